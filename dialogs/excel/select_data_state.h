#pragma once

#include "Data/data_excel_selected.h"

#include <QtCore/QMap>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Data {
class DataSheet;
} // namespace Data

namespace Dialog {

// The choice of the data-selection dialog while it is open: the check
// state and element kinds of each column of the shown sheet, and what is
// kept per sheet (visible columns, order of checking, columns and kinds
// added or taken away since the dialog opened). Pure model: no widgets.
class SelectDataState {
public:
	using ColumnTypes = Data::DataExcelSelected::ColumnTypes;
	using ItemOrder = Data::DataExcelSelected::ItemSelectedOrder;

	// Mode 0 first import, 2 import over a selection, 3 rebind.
	SelectDataState(int openMode, std::shared_ptr<Data::DataExcelSelected> selection);

	[[nodiscard]] int openMode() const {
		return _openMode;
	}
	[[nodiscard]] const std::shared_ptr<Data::DataExcelSelected> &selection() const {
		return _selection;
	}
	[[nodiscard]] int currentSheet() const {
		return _currentSheet;
	}

	// Fills the columns from a sheet shown at the index.
	void loadSheet(int index, const Data::DataSheet &sheet);

	// Columns of the shown sheet.
	[[nodiscard]] int columnCount() const {
		return int(_columnChecked.size());
	}
	[[nodiscard]] bool isColumnChecked(int column) const;
	[[nodiscard]] bool isColumnEnabled(int column) const;
	[[nodiscard]] bool isColumnVisible(int column) const;
	[[nodiscard]] ColumnTypes getButtonsFromColumn(int column) const;
	[[nodiscard]] const QString &columnName(int column) const;
	// A click on the column's check box: checking gives a column without
	// kinds the text kind, unchecking takes every kind away.
	void toggleColumn(int column, bool on);
	// Changes of one column; each keeps the bookkeeping in step.
	void setColumnChecked(int column, bool on);
	void addColTypeToColumn(int column, QMap<Core::GraphicsType, int> map);
	void updateColTypesToColumn(int column, ColumnTypes list);
	// Kind 0 removes every kind of the column.
	void clearButtonsFromColumn(int column, int kind);
	void clearRfidFromOtherColumn(int column);

	// Visible columns per sheet.
	[[nodiscard]] std::vector<int> visibleColumnIndexsForSheet(int sheet) const;
	void setVisibleColumnIndexsForSheet(int sheet, std::vector<int> columns);
	[[nodiscard]] std::vector<int> normalizedVisibleColumnIndexsForSheet(
		int sheet,
		int columns) const;
	void syncVisibleColumnIndexsToSelected(int sheet);
	[[nodiscard]] int visibleColumnsCount() const;

	// Order of checking.
	void syncCheckedColumnOrder(int column, bool checked);
	void setCheckedColumnOrder(std::vector<int> order);
	[[nodiscard]] std::vector<int> checkedColumnOrder() const;

	// Newly checked columns and re-added kinds since the dialog opened.
	[[nodiscard]] bool hasImportedSelectionForSheet(int sheet) const;
	void syncSessionNewCheckedColumns(int sheet, int column, bool checked);
	[[nodiscard]] std::vector<int> sessionNewCheckedColumns(int sheet) const;
	void syncSessionReaddedItems(int column, const ColumnTypes &types);
	[[nodiscard]] std::vector<ItemOrder> sessionReaddedItems(int sheet) const;
	void syncItemSelectedOrder(int column, const ColumnTypes &types);
	[[nodiscard]] const std::vector<ItemOrder> &itemSelectedOrder() const {
		return _itemSelectedOrder;
	}

	// Writes the choice into the dialog's selection at OK, for a sheet of
	// the given row count (at most 1000 data rows); false with the text
	// key of the refusal when the choice is empty.
	struct Refusal {
		bool refused = false;
		ushort key = 0;
	};
	Refusal writeSelection(bool header, int sheet, int rows);
	// The carry-over for another file.
	[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> selectionForExcelFileSwitch(
		bool header) const;

	// Normalising: ascending, no repeats, no negatives.
	[[nodiscard]] static std::vector<int> Normalized(std::vector<int> columns);
	[[nodiscard]] static ColumnTypes TextKind();

private:
	[[nodiscard]] bool qualifies(int column) const;
	[[nodiscard]] bool selectionHasImport() const;
	void recordImportedColumns(int sheet);
	void syncTypes(int column);

	int _openMode = 0;
	std::shared_ptr<Data::DataExcelSelected> _selection;
	int _currentSheet = 0;

	std::vector<bool> _columnChecked;
	std::vector<bool> _columnEnabled;
	std::vector<QString> _columnNames;
	QList<ColumnTypes> _columnTypes;

	QMap<int, std::vector<int>> _visibleColumnsBySheet;
	std::vector<int> _checkedOrder;
	std::vector<ItemOrder> _itemSelectedOrder;
	QMap<int, std::set<int>> _importedColumnsBySheet;
	QMap<int, std::set<int>> _uncheckedImportedBySheet;
	QMap<int, std::set<int>> _newCheckedBySheet;
	QMap<int, std::set<std::pair<int, int>>> _removedItemsBySheet;
	QMap<int, std::set<std::pair<int, int>>> _readdedItemsBySheet;

};

} // namespace Dialog
