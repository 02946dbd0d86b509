/*
 * Keeps the column choices for one loaded sheet: which columns are named, visible and checked,
 * which element kinds each has, and in what order they were picked. loadSheet() must run first, as
 * it sizes the per-column lists from the sheet and fills them from the earlier selection or from
 * defaults. Edits then pass through small sync methods that keep the order lists and the session
 * records in step. Those records and the visible columns are stored by sheet and survive a reload,
 * while the per-column lists are rebuilt. writeSelection() puts the result into the shared
 * selection, and selectionForExcelFileSwitch() builds a separate one.
 */
#include "dialogs/excel/select_data_state.h"

#include "Data/data_excel_document.h"
#include "lang/lang_instance.h"

#include <algorithm>

namespace Dialog {
namespace {

// Upper limit for the rows writeSelection() selects: a sheet of 5000 rows gives rows 1 to 1000.
constexpr auto kMaxRows = 1000;

[[nodiscard]] bool Contains(const std::vector<int> &list, int value) {
	return std::find(begin(list), end(list), value) != end(list);
}

[[nodiscard]] bool HasKind(
		const QMap<Core::GraphicsType, int> &map,
		int kind) {
	return map.contains(Core::GraphicsType(kind));
}

} // namespace

// A null selection is replaced by an empty one, which is why the other methods use _selection
// without checking it.
SelectDataState::SelectDataState(
	int openMode,
	std::shared_ptr<Data::DataExcelSelected> selection)
: _openMode(openMode)
, _selection(selection
	? std::move(selection)
	: std::make_shared<Data::DataExcelSelected>()) {
}

// Sorting has to come before std::unique, which removes only neighbouring duplicates. {3, -1, 1,
// 3} becomes {1, 3}.
std::vector<int> SelectDataState::Normalized(std::vector<int> columns) {
	columns.erase(
		std::remove_if(begin(columns), end(columns), [](int c) {
			return c < 0;
		}),
		end(columns));
	std::sort(begin(columns), end(columns));
	columns.erase(std::unique(begin(columns), end(columns)), end(columns));
	return columns;
}

// A list with one map, which holds the text kind with code type 0.
SelectDataState::ColumnTypes SelectDataState::TextKind() {
	auto result = ColumnTypes();
	result.push_back({ { Core::GraphicsType::Text, 0 } });
	return result;
}

// In other modes a filled selection does not count as an import, and neither does one without rows
// or without columns.
bool SelectDataState::selectionHasImport() const {
	return (_openMode == 2 || _openMode == 3)
		&& !_selection->selectedRows.empty()
		&& !_selection->columnOrder.empty();
}

// Stores the baseline that later checks are compared with. The entry is made even when the set is
// empty, since its presence tells loadSheet() that the sheet has been visited.
void SelectDataState::recordImportedColumns(int sheet) {
	auto columns = std::set<int>();
	if (selectionHasImport()) {
		columns.insert(
			begin(_selection->columnOrder),
			end(_selection->columnOrder));
	}
	_importedColumnsBySheet.insert(sheet, columns);
}

void SelectDataState::loadSheet(int index, const Data::DataSheet &sheet) {
	_currentSheet = index;
	_columnTypes.clear();
	_columnChecked.clear();
	_columnEnabled.clear();
	_columnNames.clear();
	_checkedOrder.clear();
	// Starts from the full saved order. Each updateColTypesToColumn() call in the loop then drops
	// the entries its column no longer has, and kinds that stay keep their place.
	_itemSelectedOrder = _selection->itemOrder;

	const auto rows = sheet.rowCount;
	const auto columns = std::max(sheet.colCount, 0);
	// Must precede the loop: isColumnVisible() looks this list up under _currentSheet and would
	// find every column hidden on a first visit.
	setVisibleColumnIndexsForSheet(
		index,
		normalizedVisibleColumnIndexsForSheet(index, columns));
	// Read before recordImportedColumns() adds the entry, or no sheet would ever count as a first
	// visit.
	const auto first = !_importedColumnsBySheet.contains(index);
	if (first) {
		recordImportedColumns(index);
	}
	const auto imported = first && hasImportedSelectionForSheet(index);

	_columnChecked.assign(columns, false);
	_columnEnabled.assign(columns, false);
	_columnNames.assign(columns, QString());
	const auto header = (rows > 0 && sheet.tableRows() > 0)
		? sheet.rowData(0)
		: std::vector<QString>();
	const auto ownSheet = (index == _selection->selectedSheet);
	// Mode 3 applies the saved column numbers to any sheet, mode 2 only to the sheet they came
	// from.
	const auto fromSelection = (_openMode >= 2)
		&& (_openMode == 3 || ownSheet);
	auto defaultChecked = false;
	for (auto i = 0; i != columns; ++i) {
		const auto named = (i < int(header.size()))
			&& !header[i].trimmed().isEmpty();
		if (named) {
			_columnNames[i] = header[i];
		}
		// Only a column with a name in row 0 can be used. A name of spaces leaves it disabled,
		// while " Name " is accepted and stored with its spaces.
		_columnEnabled[i] = named;
		const auto visible = isColumnVisible(i);
		auto checked = false;
		if (fromSelection && visible && named) {
			checked = _selection->selectedColumns.count(i) > 0;
		} else {
			// Without a saved choice just the first visible named column is checked: the header
			// {"", "Name", "Price"} gives column 1. Hidden or unnamed columns also land here and
			// come out unchecked.
			checked = visible && named && !defaultChecked;
			defaultChecked = defaultChecked || checked;
		}
		_columnChecked[i] = checked;
		if (imported) {
			syncSessionNewCheckedColumns(index, i, checked);
		}
		auto kinds = ColumnTypes();
		if (named) {
			// Saved kinds fit only the sheet they were saved for, and are restored even for an
			// unchecked column. On another sheet in mode 3 a checked column starts with plain
			// text.
			if (_openMode >= 2 && ownSheet) {
				if (i < _selection->columnTypes.size()) {
					kinds = _selection->columnTypes[i];
				}
				if (checked && kinds.isEmpty()) {
					kinds = TextKind();
				}
			} else if (checked) {
				kinds = TextKind();
			}
		}
		// Called with an empty list too, so that _columnTypes gets one entry per column and the
		// indexes match.
		updateColTypesToColumn(i, kinds);
	}
	// Runs after the loop because it filters by the checks and names set there.
	setCheckedColumnOrder(fromSelection
		? _selection->columnOrder
		: std::vector<int>());
}

bool SelectDataState::isColumnChecked(int column) const {
	return column >= 0
		&& column < int(_columnChecked.size())
		&& _columnChecked[column];
}

bool SelectDataState::isColumnEnabled(int column) const {
	return column >= 0
		&& column < int(_columnEnabled.size())
		&& _columnEnabled[column];
}

bool SelectDataState::isColumnVisible(int column) const {
	return Contains(visibleColumnIndexsForSheet(_currentSheet), column);
}

SelectDataState::ColumnTypes SelectDataState::getButtonsFromColumn(
		int column) const {
	return (column >= 0 && column < _columnTypes.size())
		? _columnTypes[column]
		: ColumnTypes();
}

const QString &SelectDataState::columnName(int column) const {
	static const auto empty = QString();
	return (column >= 0 && column < int(_columnNames.size()))
		? _columnNames[column]
		: empty;
}

// The enabled test also covers the range, and it blocks unchecking as well as checking. Setting
// the same value again changes nothing, so a column keeps its place in the order.
void SelectDataState::setColumnChecked(int column, bool on) {
	if (!isColumnEnabled(column) || _columnChecked[column] == on) {
		return;
	}
	_columnChecked[column] = on;
	syncCheckedColumnOrder(column, on);
	syncSessionNewCheckedColumns(_currentSheet, column, on);
}

void SelectDataState::toggleColumn(int column, bool on) {
	if (!isColumnEnabled(column)) {
		return;
	} else if (on) {
		// The kind is added before the check, so a checked column is not left without one; the
		// empty map turns into text.
		if (getButtonsFromColumn(column).isEmpty()) {
			addColTypeToColumn(column, {});
		}
		setColumnChecked(column, true);
	} else {
		clearButtonsFromColumn(column, 0);
		setColumnChecked(column, false);
	}
}

// Must follow each change of a column's kinds, or the item order and the record of removed items
// would go on describing the old ones.
void SelectDataState::syncTypes(int column) {
	const auto list = getButtonsFromColumn(column);
	syncItemSelectedOrder(column, list);
	syncSessionReaddedItems(column, list);
}

// Appends to an existing column and, unlike updateColTypesToColumn(), never grows the list.
void SelectDataState::addColTypeToColumn(
		int column,
		QMap<Core::GraphicsType, int> map) {
	if (column < 0 || column >= _columnTypes.size()) {
		return;
	}
	if (map.isEmpty()) {
		map.insert(Core::GraphicsType::Text, 0);
	}
	_columnTypes[column].push_back(map);
	syncTypes(column);
}

void SelectDataState::updateColTypesToColumn(int column, ColumnTypes list) {
	if (column < 0) {
		return;
	}
	// Empty maps are dropped so that an empty list reliably means the column has no kinds.
	list.erase(
		std::remove_if(list.begin(), list.end(), [](const auto &map) {
			return map.isEmpty();
		}),
		list.end());
	// Fills a gap with empty entries: with 2 entries and column 4, entries 2 and 3 are added empty
	// and 4 is then appended.
	while (_columnTypes.size() < column) {
		_columnTypes.push_back(ColumnTypes());
	}
	if (column == _columnTypes.size()) {
		_columnTypes.push_back(list);
	} else {
		_columnTypes[column] = list;
	}
	syncTypes(column);
}

// Kind 0 clears the whole column. Any other kind removes each map that contains it, along with
// whatever else is in that map. The check then follows what is left: on if kinds remain, off if
// none do.
void SelectDataState::clearButtonsFromColumn(int column, int kind) {
	if (column < 0 || column >= _columnTypes.size()) {
		return;
	}
	auto &list = _columnTypes[column];
	if (kind == 0) {
		list.clear();
	} else {
		list.erase(
			std::remove_if(list.begin(), list.end(), [&](const auto &map) {
				return HasKind(map, kind);
			}),
			list.end());
	}
	setColumnChecked(column, !list.isEmpty());
	syncTypes(column);
}

void SelectDataState::clearRfidFromOtherColumn(int column) {
	const auto rfid = int(Core::GraphicsType::Rfid);
	for (auto i = 0; i != _columnTypes.size(); ++i) {
		if (i == column) {
			continue;
		}
		auto &list = _columnTypes[i];
		const auto before = list.size();
		list.erase(
			std::remove_if(list.begin(), list.end(), [&](const auto &map) {
				return HasKind(map, rfid);
			}),
			list.end());
		// Only columns that really lost something are updated; the others keep their check as it
		// was, even if they have kinds.
		if (list.size() != before) {
			setColumnChecked(i, !list.isEmpty());
			syncTypes(i);
		}
	}
}

std::vector<int> SelectDataState::visibleColumnIndexsForSheet(int sheet) const {
	// An unknown sheet yields an empty list and adds no entry.
	return _visibleColumnsBySheet.value(sheet);
}

void SelectDataState::setVisibleColumnIndexsForSheet(
		int sheet,
		std::vector<int> columns) {
	_visibleColumnsBySheet.insert(sheet, Normalized(std::move(columns)));
}

// Falls back to all columns when nothing usable is stored. With 3 columns, a stored {1, 5} gives
// {1}, while {5, 7} gives {0, 1, 2}.
std::vector<int> SelectDataState::normalizedVisibleColumnIndexsForSheet(
		int sheet,
		int columns) const {
	const auto all = [&] {
		auto result = std::vector<int>();
		for (auto i = 0; i < columns; ++i) {
			result.push_back(i);
		}
		return result;
	};
	auto stored = Normalized(_visibleColumnsBySheet.value(sheet));
	if (stored.empty()) {
		return all();
	}
	stored.erase(
		std::remove_if(begin(stored), end(stored), [&](int c) {
			return c >= columns;
		}),
		end(stored));
	return stored.empty() ? all() : stored;
}

void SelectDataState::syncVisibleColumnIndexsToSelected(int sheet) {
	const auto list = visibleColumnIndexsForSheet(sheet);
	_selection->visibleColumns = std::set<int>(begin(list), end(list));
}

int SelectDataState::visibleColumnsCount() const {
	return int(visibleColumnIndexsForSheet(_currentSheet).size());
}

// A newly checked column goes to the end, so unchecking and checking again moves it there.
void SelectDataState::syncCheckedColumnOrder(int column, bool checked) {
	if (checked) {
		if (!Contains(_checkedOrder, column)) {
			_checkedOrder.push_back(column);
		}
	} else {
		_checkedOrder.erase(
			std::remove(begin(_checkedOrder), end(_checkedOrder), column),
			end(_checkedOrder));
	}
}

bool SelectDataState::qualifies(int column) const {
	return isColumnChecked(column)
		&& isColumnVisible(column)
		&& isColumnEnabled(column);
}

void SelectDataState::setCheckedColumnOrder(std::vector<int> order) {
	_checkedOrder.clear();
	// Adding every column after the given order catches checked ones it lacks, and the loop below
	// skips repeats. With 0, 2 and 3 checked and the order {3, 0}, the result is 3, 0, 2.
	for (auto i = 0; i != int(_columnChecked.size()); ++i) {
		order.push_back(i);
	}
	for (const auto column : order) {
		if (qualifies(column) && !Contains(_checkedOrder, column)) {
			_checkedOrder.push_back(column);
		}
	}
}

// Filters again on each call because visibility can change after a column was checked. A hidden
// column is left out here but keeps its check and its place in _checkedOrder.
std::vector<int> SelectDataState::checkedColumnOrder() const {
	auto result = std::vector<int>();
	auto candidates = _checkedOrder;
	for (auto i = 0; i != int(_columnChecked.size()); ++i) {
		candidates.push_back(i);
	}
	for (const auto column : candidates) {
		if (qualifies(column) && !Contains(result, column)) {
			result.push_back(column);
		}
	}
	return result;
}

bool SelectDataState::hasImportedSelectionForSheet(int sheet) const {
	return selectionHasImport() && _importedColumnsBySheet.contains(sheet);
}

// Tracks which checked columns count as new against the imported baseline. With {1, 2} imported,
// checking 3 makes it new and unchecking it takes that back. Unchecking 1 and checking it again
// makes 1 new too, because its entry in the unchecked set is never removed.
void SelectDataState::syncSessionNewCheckedColumns(
		int sheet,
		int column,
		bool checked) {
	auto &imported = _importedColumnsBySheet[sheet];
	auto &unchecked = _uncheckedImportedBySheet[sheet];
	auto &fresh = _newCheckedBySheet[sheet];
	if (!imported.count(column)) {
		if (checked) {
			fresh.insert(column);
		} else {
			fresh.erase(column);
		}
	} else if (!checked) {
		unchecked.insert(column);
		fresh.erase(column);
	} else if (unchecked.count(column)) {
		fresh.insert(column);
	} else {
		fresh.erase(column);
	}
}

// The order comes from the loaded sheet, so the sheet passed in has to be that one. Without an
// import every checked column counts as new.
std::vector<int> SelectDataState::sessionNewCheckedColumns(int sheet) const {
	const auto order = checkedColumnOrder();
	if (!hasImportedSelectionForSheet(sheet)) {
		return order;
	}
	const auto fresh = _newCheckedBySheet.value(sheet);
	auto result = std::vector<int>();
	for (const auto column : order) {
		if (fresh.count(column)) {
			result.push_back(column);
		}
	}
	return result;
}

// Compares the column's present kinds with those in the selection. A kind that was there and is
// now gone is marked removed; if it returns, it is marked as added again. Kinds the selection
// never had are not recorded.
void SelectDataState::syncSessionReaddedItems(
		int column,
		const ColumnTypes &types) {
	if (!hasImportedSelectionForSheet(_currentSheet)
		|| column < 0
		|| column >= _selection->columnTypes.size()) {
		return;
	}
	auto present = std::set<int>();
	for (const auto &map : types) {
		for (auto i = map.begin(); i != map.end(); ++i) {
			present.insert(int(i.key()));
		}
	}
	auto &removed = _removedItemsBySheet[_currentSheet];
	auto &readded = _readdedItemsBySheet[_currentSheet];
	for (const auto &map : _selection->columnTypes[column]) {
		for (auto i = map.begin(); i != map.end(); ++i) {
			const auto item = std::make_pair(column, int(i.key()));
			if (!present.count(item.second)) {
				removed.insert(item);
				readded.erase(item);
			} else if (removed.count(item)) {
				readded.insert(item);
			}
		}
	}
}

auto SelectDataState::sessionReaddedItems(int sheet) const
-> std::vector<ItemOrder> {
	auto result = std::vector<ItemOrder>();
	for (const auto &[column, kind] : _readdedItemsBySheet.value(sheet)) {
		result.push_back({ column, Core::GraphicsType(kind), 0 });
	}
	return result;
}

// Brings the order in line with one column and leaves the entries of others alone. If the column
// had text and now has text and RFID, text keeps its position with its code type refreshed and
// RFID goes to the end. A kind listed twice gives one entry, with the last code type.
void SelectDataState::syncItemSelectedOrder(
		int column,
		const ColumnTypes &types) {
	auto items = std::vector<ItemOrder>();
	for (const auto &map : types) {
		for (auto i = map.begin(); i != map.end(); ++i) {
			items.push_back({ column, i.key(), i.value() });
		}
	}
	const auto listed = [&](Core::GraphicsType kind) {
		return std::any_of(begin(items), end(items), [&](const auto &item) {
			return item.type == kind;
		});
	};
	auto &order = _itemSelectedOrder;
	order.erase(
		std::remove_if(begin(order), end(order), [&](const ItemOrder &entry) {
			return entry.column == column && !listed(entry.type);
		}),
		end(order));
	for (const auto &item : items) {
		const auto i = std::find_if(begin(order), end(order), [&](
				const ItemOrder &entry) {
			return entry.column == column && entry.type == item.type;
		});
		if (i != end(order)) {
			i->codeType = item.codeType;
		} else {
			order.push_back(item);
		}
	}
}

SelectDataState::Refusal SelectDataState::writeSelection(
		bool header,
		int sheet,
		int rows) {
	const auto columns = int(_columnChecked.size());
	// Also refuses when no sheet has been loaded, as there are no columns then.
	if (rows <= 0 || columns <= 0) {
		return { true, lng_table_data_desc4 };
	}
	auto selectedRows = std::set<int>();
	// Row 0 is left out whatever the header flag says, since the column names are read from it. A
	// sheet with one row therefore selects nothing and is refused below.
	for (auto row = 1; row <= std::min(rows - 1, kMaxRows); ++row) {
		selectedRows.insert(row);
	}
	const auto order = checkedColumnOrder();
	// Kept so that a refusal can put the old kinds back; up to that point nothing else in the
	// selection has been changed.
	auto saved = _selection->columnTypes;
	_selection->columnTypes.clear();
	for (auto i = 0; i != columns; ++i) {
		_selection->columnTypes.push_back(
			(isColumnVisible(i) && isColumnChecked(i))
				? getButtonsFromColumn(i)
				: ColumnTypes());
	}
	if (order.empty() || selectedRows.empty()) {
		_selection->columnTypes = std::move(saved);
		return {
			true,
			order.empty() ? lng_table_data_desc2 : lng_table_data_desc4,
		};
	}
	auto &selection = *_selection;
	selection.firstRowAsHeader = header;
	selection.selectedSheet = sheet;
	selection.selectedRows = std::move(selectedRows);
	selection.selectedColumns.clear();
	selection.columnOrder.clear();
	selection.setColSelected(order);
	// Must come after columnOrder has been refilled: it is read again through
	// selectionHasImport(), and while it is empty every checked column would be reported as new.
	selection.setSessionNewColumns(sessionNewCheckedColumns(sheet));
	selection.reAddedItems = sessionReaddedItems(sheet);
	selection.itemOrder = _itemSelectedOrder;
	syncVisibleColumnIndexsToSelected(sheet);
	return {};
}

// Builds a selection to carry over to another file and leaves _selection as it is. Saved columns
// that this sheet cannot judge, being out of range, hidden or unnamed, are kept. With 3 usable
// columns, the saved order {5, 1, 0} and 0 and 2 checked, the result is 5, 0, 2.
std::shared_ptr<Data::DataExcelSelected>
SelectDataState::selectionForExcelFileSwitch(bool header) const {
	auto result = _selection->copy();
	const auto n = int(_columnChecked.size());
	const auto order = checkedColumnOrder();
	auto merged = std::vector<int>();
	for (const auto column : _selection->columnOrder) {
		const auto judged = column >= 0
			&& column < n
			&& isColumnVisible(column)
			&& isColumnEnabled(column);
		if ((!judged || Contains(order, column))
			&& !Contains(merged, column)) {
			merged.push_back(column);
		}
	}
	for (const auto column : order) {
		if (!Contains(merged, column)) {
			merged.push_back(column);
		}
	}
	auto kinds = _selection->columnTypes;
	// Only pads, never shortens, so kinds saved for columns beyond this sheet are kept as well.
	while (kinds.size() < n) {
		kinds.push_back(ColumnTypes());
	}
	for (auto i = 0; i != n; ++i) {
		if (isColumnVisible(i) && isColumnEnabled(i)) {
			kinds[i] = isColumnChecked(i)
				? getButtonsFromColumn(i)
				: ColumnTypes();
		}
	}
	result->firstRowAsHeader = header;
	result->selectedColumns.clear();
	result->columnOrder.clear();
	result->setColSelected(merged);
	result->columnTypes = kinds;
	// The session's marks and the visible columns are not carried over.
	result->sessionNewColumns.clear();
	result->reAddedItems.clear();
	result->visibleColumns.clear();
	// With no items recorded here, the order already in the copy stays.
	if (!_itemSelectedOrder.empty()) {
		result->itemOrder = _itemSelectedOrder;
	}
	return result;
}

} // namespace Dialog
