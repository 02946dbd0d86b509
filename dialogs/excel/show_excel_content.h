#pragma once

#include "Data/data_excel_document.h"
#include "dialogs/dialog_content.h"

#include <QtCore/QPointer>
#include <QtWidgets/QTableWidget>

#include <memory>
#include <vector>

namespace Dialog {

// One sheet of a spreadsheet as a read-only table: row 0 gives the column
// titles, the other rows are the data; blank rows fill the space below.
class ShowExcelContent final : public Content {
public:
	ShowExcelContent(
		std::shared_ptr<Data::DataExcelDocument> document,
		int sheetIndex,
		std::vector<int> visibleColumns,
		QWidget *parent);

	[[nodiscard]] QTableWidget *table() const {
		return _table.data();
	}
	[[nodiscard]] int dataRowCount() const {
		return _dataRows;
	}
	[[nodiscard]] std::vector<int> resolvedVisibleColumns(int count) const;

	void parentResized() override;

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void loadSheet();
	void updateTableGeometry();
	void syncTableRowsToViewport();
	[[nodiscard]] QSize adaptiveContentSize() const;

	std::shared_ptr<Data::DataExcelDocument> _document;
	QPointer<QTableWidget> _table;
	int _sheetIndex = 0;
	int _dataRows = 0;

};

} // namespace Dialog
