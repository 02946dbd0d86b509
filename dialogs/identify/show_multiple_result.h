#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/identify/decoder_thread.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtGui/QFont>

#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;

namespace Data {
class DataExcelSelected;
} // namespace Data

namespace Ui {
class PushButton;
} // namespace Ui

namespace Dialog {

class HoverEventTableWidget;

// The table of several recognised codes: the checked rows become a new
// workbook, bound to the current label.
class ShowMultipleResult final : public Content {
public:
	ShowMultipleResult(
		std::vector<BarcodeResult> results,
		QWidget *parent = nullptr);

	static constexpr auto kMaxChecked = 1000;

	void setShowResults(std::vector<BarcodeResult> results);
	[[nodiscard]] int getCheckedRowCount() const;
	void updateTableCheckedCount();
	[[nodiscard]] QString getCellText(int row, int column) const;
	void checkAllCheckBoxState();
	void onSelectAllChanged(int state);
	// Next Step: the checked rows with their positions.
	void exportChecked();
	// Writes, records and imports the workbook; false (nothing recorded,
	// the page stays) when it could not be written.
	bool exportExcel(
		std::vector<std::vector<QString>> rows,
		QString fileName);
	void reBackLastWidget();

	[[nodiscard]] static QString checkBarcodeFormat(int format);
	[[nodiscard]] static bool isWrongBarcodeFormat(int format);
	// The selection handed to the label for the rows of a workbook.
	[[nodiscard]] static std::shared_ptr<Data::DataExcelSelected> MakeSelection(
		const std::vector<std::vector<QString>> &rows);

	[[nodiscard]] HoverEventTableWidget *table() const;
	[[nodiscard]] QCheckBox *selectAll() const;
	[[nodiscard]] QCheckBox *rowCheckBox(int row) const;
	[[nodiscard]] QWidget *removeButton(int row) const;
	[[nodiscard]] Ui::PlainLabel *counter() const;
	[[nodiscard]] QLineEdit *fileNameField() const;
	[[nodiscard]] QWidget *shadowBar() const;
	[[nodiscard]] Ui::PushButton *nextButton() const;

protected:
	void prepare() override;

private:
	void initTableData();
	void onRowChecked(QCheckBox *box, bool checked);
	void onRemove(QWidget *button);
	void showToast(const QString &text, int icon);

	object_ptr<HoverEventTableWidget> _table;
	object_ptr<Ui::PushButton> _next;
	object_ptr<QCheckBox> _selectAll;
	object_ptr<QLineEdit> _fileName;
	object_ptr<Ui::PlainLabel> _counter;
	object_ptr<QWidget> _shadow;
	QFont _tableFont;
	std::vector<BarcodeResult> _results;

};

// Shows the page over the main window in place of the dialog shown.
void ShowMultipleResultPage(const std::vector<BarcodeResult> &results);

} // namespace Dialog
