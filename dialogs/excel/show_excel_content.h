#pragma once

#include "Data/data_excel_document.h"
#include "dialogs/dialog_content.h"
#include "ui/rp_widget.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QPointer>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableView>

#include <memory>
#include <vector>


namespace Dialog {

// Header sections filled by whether their column has a title, with one
// white separator between neighbours and the title elided at the right.
class ExcelHeaderView final : public QHeaderView {
public:
	explicit ExcelHeaderView(QWidget *parent);

protected:
	void paintSection(
		QPainter *painter,
		const QRect &rect,
		int logicalIndex) const override;

};

// Cells without a focus frame, in the text colour of their column's kind,
// with the inner grid edges drawn.
class NoFocusDelegate final : public QStyledItemDelegate {
public:
	using QStyledItemDelegate::QStyledItemDelegate;

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

};

// Over the whole table: grid lines at whole rows of the viewport and the
// rounded outline, with the corners outside it whitened.
class TableBorderOverlay final : public QWidget {
public:
	explicit TableBorderOverlay(QTableView *table);

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	QPointer<QTableView> _table;

};

// The cells of one sheet, read-only: sheet row 0 gives the column titles,
// the rows below it the data, and blank filler rows may follow. Texts are
// looked up in the sheet when asked for, so that the table costs what the
// sheet holds, not the range it spans. A column is untitled (Qt::UserRole)
// when its title is empty.
class SheetContentModel final : public QAbstractTableModel {
public:
	using QAbstractTableModel::QAbstractTableModel;

	// The sheet's rows from 1 on as data rows, in the given columns; no
	// sheet gives blank rows and untitled columns.
	void setSheet(
		std::shared_ptr<Data::DataExcelDocument> document,
		int sheetIndex,
		int dataRows,
		int columns);
	void clear();
	// Data rows first, filler rows after them.
	void setRowCount(int rows);

	[[nodiscard]] int rowCount(
		const QModelIndex &parent = QModelIndex()) const override;
	[[nodiscard]] int columnCount(
		const QModelIndex &parent = QModelIndex()) const override;
	[[nodiscard]] QVariant data(
		const QModelIndex &index,
		int role = Qt::DisplayRole) const override;
	[[nodiscard]] QVariant headerData(
		int section,
		Qt::Orientation orientation,
		int role = Qt::DisplayRole) const override;
	[[nodiscard]] Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
	[[nodiscard]] const Data::DataSheet *sheet() const;

	std::shared_ptr<Data::DataExcelDocument> _document;
	int _sheetIndex = 0;
	std::vector<QString> _titles;
	int _dataRows = 0;
	int _rows = 0;
	int _columns = 0;

};

// A table whose own scroll bars are off; two thin bars lie over it.
class TableWidget final : public Ui::RpWidgetBase<QTableView> {
public:
	explicit TableWidget(QWidget *parent);

	[[nodiscard]] SheetContentModel *content() const {
		return _model;
	}
	[[nodiscard]] int rowCount() const;
	[[nodiscard]] int columnCount() const;

	void syncOverlayScrollBars();
	void refreshOverlayScrollBars();

	[[nodiscard]] QScrollBar *horizontalOverlay() const {
		return _horizontal.data();
	}
	[[nodiscard]] QScrollBar *verticalOverlay() const {
		return _vertical.data();
	}

protected:
	void resizeEvent(QResizeEvent *e) override;
	void updateGeometries() override;

private:
	SheetContentModel *_model = nullptr;
	QPointer<TableBorderOverlay> _border;
	QPointer<QScrollBar> _horizontal;
	QPointer<QScrollBar> _vertical;

};

// One sheet of a spreadsheet as a read-only table: row 0 gives the column
// titles, the other rows are the data; blank rows fill the space below and
// the box height is snapped so that the viewport holds whole rows.
class ShowExcelContent final : public Content {
public:
	ShowExcelContent(
		std::shared_ptr<Data::DataExcelDocument> document,
		int sheetIndex,
		std::vector<int> visibleColumns,
		QWidget *parent);

	[[nodiscard]] TableWidget *table() const {
		return _table.data();
	}
	[[nodiscard]] int dataRowCount() const {
		return _dataRows;
	}
	[[nodiscard]] std::vector<int> resolvedVisibleColumns(int count) const;
	[[nodiscard]] QSize adaptiveContentSize() const;

	void parentResized() override;

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void loadSheet();
	void updateTableGeometry();
	void updateTableColumnWidths();
	void syncTableRowsToViewport();
	void requestTableRowsSynchronization();
	void requestContentHeightAdjustment(int height);

	std::shared_ptr<Data::DataExcelDocument> _document;
	QPointer<TableWidget> _table;
	int _sheetIndex = 0;
	int _dataRows = 0;
	bool _heightAdjustmentPending = false;
	bool _rowSynchronizationPending = false;

};

} // namespace Dialog
