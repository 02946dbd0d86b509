#include "Graphics/Item/Command/command_table.h"

#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_helper.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QTableWidgetItem>

namespace Graphics::Item::Command::Table {
namespace {

[[nodiscard]] QList<QGraphicsItem*> OnlyTable(Element *table) {
	return table ? QList<QGraphicsItem*>{ table } : QList<QGraphicsItem*>();
}

// Selects the cells of a rectangle as one selection replacing the current
// one; the top-left cell becomes current when asked.
void SelectRectangle(
		Element *table,
		int top,
		int left,
		int rows,
		int columns,
		bool makeCurrent) {
	const auto model = table->model();
	const auto selection = table->selectionModel();
	if (!model || !selection || rows <= 0 || columns <= 0) {
		return;
	}
	const auto first = model->index(top, left);
	const auto last = model->index(top + rows - 1, left + columns - 1);
	if (!first.isValid() || !last.isValid()) {
		return;
	}
	selection->select(
		QItemSelection(first, last),
		QItemSelectionModel::ClearAndSelect);
	if (makeCurrent) {
		selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
	}
}

// Clears the JSON init draw state of the cells of a rectangle that have
// an item.
void ClearRectangle(Element *table, int top, int left, int rows, int columns) {
	for (auto r = top; r != top + rows; ++r) {
		for (auto c = left; c != left + columns; ++c) {
			setJsonInitDrawState(table->item(r, c), false);
		}
	}
}

void RestoreRectangle(
		Element *table,
		const InitDrawStates &states,
		int top,
		int left,
		int rows,
		int columns) {
	for (auto r = top; r != top + rows; ++r) {
		for (auto c = left; c != left + columns; ++c) {
			if (const auto item = table->item(r, c)) {
				setJsonInitDrawState(item, states.value(r, c));
			}
		}
	}
}

} // namespace

void InitDrawStates::record(
		const Element *table,
		const QList<QTableWidgetItem*> &items) {
	(void)table;
	for (const auto item : items) {
		if (item) {
			_values[CellKey(item->row(), item->column())]
				= jsonInitDrawState(item);
		}
	}
}

void InitDrawStates::record(
		const Element *table,
		int top,
		int left,
		int rows,
		int columns) {
	for (auto r = top; r != top + rows; ++r) {
		for (auto c = left; c != left + columns; ++c) {
			_values[CellKey(r, c)] = jsonInitDrawState(table->item(r, c));
		}
	}
}

bool InitDrawStates::value(int row, int column) const {
	const auto i = _values.find(CellKey(row, column));
	return (i != _values.end()) && i->second;
}

bool InitDrawStates::value(
		const Element *table,
		const QTableWidgetItem *item) const {
	(void)table;
	return item && value(item->row(), item->column());
}

const CellKeyMap &InitDrawStates::values() const {
	return _values;
}

void InitDrawStates::setValues(CellKeyMap values) {
	_values = std::move(values);
}

template <typename T>
CellBase<T>::CellBase(
	const QString &text,
	Element *table,
	const QList<CellState<T>> &states,
	bool wholeTable,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback)
: Base(text, scene, std::move(callback))
, _table(table)
, _states(states)
, _wholeTable(wholeTable) {
}

template <typename T>
void CellBase<T>::redo() {
	if (!_table) {
		return;
	}
	if (_wholeTable && _firstRun) {
		_tableState = getTableState();
	}
	if (_firstRun) {
		initCellChangedState();
		_firstRun = false;
	}
	runRedo();
	setCellChangedState();
	selectItems();
	if (_wholeTable) {
		_table->clearSelection();
	} else {
		selectCells();
	}
	callBack(Action::Redo);
}

template <typename T>
void CellBase<T>::undo() {
	if (!_table) {
		return;
	}
	resetCellChangedState();
	runUndo();
	selectItems();
	if (_wholeTable) {
		_table->clearSelection();
	} else {
		selectCells();
	}
	callBack(Action::Undo);
}

template <typename T>
QList<QGraphicsItem*> CellBase<T>::getItems() const {
	return OnlyTable(_table);
}

template <typename T>
const QList<CellState<T>> &CellBase<T>::states() const {
	return _states;
}

template <typename T>
bool CellBase<T>::wholeTable() const {
	return _wholeTable;
}

template <typename T>
void CellBase<T>::runUndo() {
}

template <typename T>
void CellBase<T>::runRedo() {
}

template <typename T>
T CellBase<T>::getTableState() const {
	return T();
}

template <typename T>
void CellBase<T>::initCellChangedState() {
	auto items = QList<QTableWidgetItem*>();
	for (const auto &state : _states) {
		items.push_back(state.item);
	}
	_cellInitDraw.record(_table, items);
}

template <typename T>
void CellBase<T>::setCellChangedState() const {
	for (const auto &state : _states) {
		setJsonInitDrawState(state.item, false);
	}
}

template <typename T>
void CellBase<T>::resetCellChangedState() const {
	for (const auto &state : _states) {
		if (state.item) {
			setJsonInitDrawState(
				state.item,
				_cellInitDraw.value(_table, state.item));
		}
	}
}

template <typename T>
void CellBase<T>::selectCells() {
	auto items = QList<QTableWidgetItem*>();
	for (const auto &state : _states) {
		if (state.item) {
			items.push_back(state.item);
		}
	}
	_table->setSelectedItems(items);
}

template <typename T>
Element *CellBase<T>::table() const {
	return _table;
}

template <typename T>
const T &CellBase<T>::tableState() const {
	return _tableState;
}

template class CellBase<QString>;
template class CellBase<int>;
template class CellBase<bool>;
template class CellBase<double>;

Content::Content(
	Element *table,
	const QList<CellState<QString>> &states,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback)
: CellBase(
	Text(Id::TableContent),
	table,
	states,
	false,
	scene,
	std::move(callback)) {
}

int Content::id() const {
	return Id::TableContent;
}

void Content::runUndo() {
	for (const auto &state : states()) {
		if (state.item) {
			state.item->setText(state.oldValue);
		}
	}
}

void Content::runRedo() {
	for (const auto &state : states()) {
		if (state.item) {
			state.item->setText(state.newValue);
		}
	}
}

SavedCells::~SavedCells() {
	if (!_owned) {
		return;
	}
	for (const auto &[line, items] : _items) {
		for (const auto item : items) {
			delete item;
		}
	}
}

bool SavedCells::empty() const {
	return _items.empty();
}

QTableWidgetItem *SavedCells::item(int line, int index) const {
	const auto i = _items.find(line);
	if (i == _items.end() || index < 0 || index >= int(i->second.size())) {
		return nullptr;
	}
	return i->second[index];
}

void SavedCells::setItem(
		int line,
		int index,
		int length,
		QTableWidgetItem *item) {
	auto &items = _items[line];
	if (items.empty()) {
		items.resize(std::max(length, 0), nullptr);
	}
	if (index >= 0 && index < int(items.size())) {
		items[index] = item;
	}
}

void SavedCells::setOwned(bool owned) {
	_owned = owned;
}

bool SavedCells::owned() const {
	return _owned;
}

InsertRow::InsertRow(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableInsertRow), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void InsertRow::redo() {
	if (!_table) {
		return;
	}
	const auto saved = !_items.empty();
	const auto columns = _table->columnCount();
	for (auto i = 0; i < _state.count; ++i) {
		const auto r = _state.row + i;
		_table->insertRow(r);
		_table->setRowHeight(r, _state.height, true);
		for (auto c = 0; c != columns; ++c) {
			auto item = saved ? _items.item(r, c) : nullptr;
			if (!saved) {
				item = _table->createItem(QString());
				_items.setItem(r, c, columns, item);
			}
			if (item) {
				_table->setItem(r, c, item);
			}
		}
	}
	_items.setOwned(false);
	selectItems();
	_table->clearSelection();
	callBack(Action::Redo);
}

void InsertRow::undo() {
	if (!_table) {
		return;
	}
	const auto columns = _table->columnCount();
	for (auto i = 0; i < _state.count; ++i) {
		for (auto c = 0; c != columns; ++c) {
			(void)_table->takeItem(_state.row, c);
		}
		_table->removeRow(_state.row);
	}
	_items.setOwned(true);
	selectItems();
	_table->clearSelection();
	callBack(Action::Undo);
}

int InsertRow::id() const {
	return Id::TableInsertRow;
}

QList<QGraphicsItem*> InsertRow::getItems() const {
	return OnlyTable(_table);
}

QTableWidgetItem *InsertRow::item(int row, int column) const {
	return _items.item(row, column);
}

bool InsertRow::ownsItems() const {
	return _items.owned();
}

InsertColumn::InsertColumn(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableInsertColumn), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void InsertColumn::redo() {
	if (!_table) {
		return;
	}
	const auto saved = !_items.empty();
	const auto rows = _table->rowCount();
	for (auto i = 0; i < _state.count; ++i) {
		const auto c = _state.column + i;
		_table->insertColumn(c);
		_table->setColumnWidth(c, _state.width, true);
		for (auto r = 0; r != rows; ++r) {
			auto item = saved ? _items.item(c, r) : nullptr;
			if (!saved) {
				item = _table->createItem(QString());
				_items.setItem(c, r, rows, item);
			}
			if (item) {
				_table->setItem(r, c, item);
			}
		}
	}
	_items.setOwned(false);
	selectItems();
	_table->clearSelection();
	callBack(Action::Redo);
}

void InsertColumn::undo() {
	if (!_table) {
		return;
	}
	const auto rows = _table->rowCount();
	for (auto i = 0; i < _state.count; ++i) {
		for (auto r = 0; r != rows; ++r) {
			(void)_table->takeItem(r, _state.column);
		}
		_table->removeColumn(_state.column);
	}
	_items.setOwned(true);
	selectItems();
	_table->clearSelection();
	callBack(Action::Undo);
}

int InsertColumn::id() const {
	return Id::TableInsertColumn;
}

QList<QGraphicsItem*> InsertColumn::getItems() const {
	return OnlyTable(_table);
}

QTableWidgetItem *InsertColumn::item(int row, int column) const {
	return _items.item(column, row);
}

bool InsertColumn::ownsItems() const {
	return _items.owned();
}

DeleteRow::DeleteRow(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableDeleteRow), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void DeleteRow::redo() {
	if (!_table) {
		return;
	}
	const auto first = _items.empty() && _heights.empty();
	const auto columns = _table->columnCount();
	if (first) {
		for (auto r = _state.row; r != _state.row + _state.count; ++r) {
			for (auto c = 0; c != columns; ++c) {
				const auto rows = _table->rowSpan(r, c);
				const auto cols = _table->columnSpan(r, c);
				if ((rows > 1 || cols > 1) && _table->isMergeStartCell(r, c)) {
					_spans.emplace(CellKey(r, c), std::make_tuple(rows, cols));
				}
			}
		}
	}
	for (auto i = 0; i < _state.count; ++i) {
		for (auto c = 0; c != columns; ++c) {
			const auto item = _table->takeItem(_state.row, c);
			if (first && item) {
				_items.setItem(_state.row + i, c, columns, item);
			}
		}
		if (first) {
			_heights[_state.row + i] = _table->rowHeight(_state.row);
		}
		_table->removeRow(_state.row);
	}
	_items.setOwned(true);
	selectItems();
	_table->clearSelection();
	callBack(Action::Redo);
}

void DeleteRow::undo() {
	if (!_table) {
		return;
	}
	const auto columns = _table->columnCount();
	for (auto i = 0; i < _state.count; ++i) {
		const auto r = _state.row + i;
		_table->insertRow(r);
		_table->setRowHeight(r, rowHeight(r), true);
		for (auto c = 0; c != columns; ++c) {
			if (const auto item = _items.item(r, c)) {
				_table->setItem(r, c, item);
			}
		}
	}
	for (const auto &[key, span] : _spans) {
		const auto row = int(key & 0xFFFFFFFF);
		const auto column = int(key >> 32);
		_table->setSpan(row, column, std::get<0>(span), std::get<1>(span));
	}
	_items.setOwned(false);
	selectItems();
	SelectRectangle(_table, _state.row, 0, _state.count, columns, false);
	callBack(Action::Undo);
}

int DeleteRow::id() const {
	return Id::TableDeleteRow;
}

QList<QGraphicsItem*> DeleteRow::getItems() const {
	return OnlyTable(_table);
}

QTableWidgetItem *DeleteRow::item(int row, int column) const {
	return _items.item(row, column);
}

bool DeleteRow::ownsItems() const {
	return _items.owned();
}

int DeleteRow::rowHeight(int row) const {
	const auto i = _heights.find(row);
	return (i != _heights.end()) ? i->second : 0;
}

DeleteColumn::DeleteColumn(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableDeleteColumn), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void DeleteColumn::redo() {
	if (!_table) {
		return;
	}
	const auto first = _items.empty() && _widths.empty();
	const auto rows = _table->rowCount();
	if (first) {
		for (auto c = _state.column; c != _state.column + _state.count; ++c) {
			for (auto r = 0; r != rows; ++r) {
				const auto spanRows = _table->rowSpan(r, c);
				const auto spanColumns = _table->columnSpan(r, c);
				if ((spanRows > 1 || spanColumns > 1)
					&& _table->isMergeStartCell(r, c)) {
					_spans.emplace(
						CellKey(r, c),
						std::make_tuple(spanRows, spanColumns));
				}
			}
		}
	}
	for (auto i = 0; i < _state.count; ++i) {
		for (auto r = 0; r != rows; ++r) {
			const auto item = _table->takeItem(r, _state.column);
			if (first && item) {
				_items.setItem(_state.column + i, r, rows, item);
			}
		}
		if (first) {
			_widths[_state.column + i] = _table->columnWidth(_state.column);
		}
		_table->removeColumn(_state.column);
	}
	_items.setOwned(true);
	selectItems();
	_table->clearSelection();
	callBack(Action::Redo);
}

void DeleteColumn::undo() {
	if (!_table) {
		return;
	}
	const auto rows = _table->rowCount();
	for (auto i = 0; i < _state.count; ++i) {
		const auto c = _state.column + i;
		_table->insertColumn(c);
		_table->setColumnWidth(c, columnWidth(c), true);
		for (auto r = 0; r != rows; ++r) {
			if (const auto item = _items.item(c, r)) {
				_table->setItem(r, c, item);
			}
		}
	}
	for (const auto &[key, span] : _spans) {
		const auto row = int(key & 0xFFFFFFFF);
		const auto column = int(key >> 32);
		_table->setSpan(row, column, std::get<0>(span), std::get<1>(span));
	}
	_items.setOwned(false);
	selectItems();
	SelectRectangle(_table, 0, _state.column, rows, _state.count, false);
	callBack(Action::Undo);
}

int DeleteColumn::id() const {
	return Id::TableDeleteColumn;
}

QList<QGraphicsItem*> DeleteColumn::getItems() const {
	return OnlyTable(_table);
}

QTableWidgetItem *DeleteColumn::item(int row, int column) const {
	return _items.item(column, row);
}

bool DeleteColumn::ownsItems() const {
	return _items.owned();
}

int DeleteColumn::columnWidth(int column) const {
	const auto i = _widths.find(column);
	return (i != _widths.end()) ? i->second : 0;
}

MergeCell::MergeCell(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableMergeCell), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void MergeCell::redo() {
	if (!_table) {
		return;
	}
	const auto &s = _state;
	if (_firstRun) {
		_cellInitDraw.record(_table, s.row, s.column, s.rowCount, s.columnCount);
		_firstRun = false;
	}
	ClearRectangle(_table, s.row, s.column, s.rowCount, s.columnCount);
	for (auto r = s.row; r != s.row + s.rowCount; ++r) {
		for (auto c = s.column; c != s.column + s.columnCount; ++c) {
			if (_table->isMergeStartCell(r, c)) {
				_table->setSpan(r, c, 1, 1);
			}
		}
	}
	_table->setSpan(s.row, s.column, s.rowCount, s.columnCount);
	selectItems();
	selectCells(true);
	callBack(Action::Redo);
}

void MergeCell::undo() {
	if (!_table) {
		return;
	}
	const auto &s = _state;
	RestoreRectangle(_table, _cellInitDraw, s.row, s.column, s.rowCount, s.columnCount);
	_table->setSpan(s.row, s.column, 1, 1);
	for (auto r = s.row; r != s.row + s.rowCount; ++r) {
		for (auto c = s.column; c != s.column + s.columnCount; ++c) {
			const auto i = s.cells.find(CellKey(r, c));
			if (i == s.cells.end()) {
				continue;
			}
			const auto &cell = i->second;
			if (cell.rowSpan > 1 || cell.columnSpan > 1) {
				_table->setSpan(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
			}
			if (const auto item = _table->item(cell.row, cell.column)) {
				item->setData(Qt::DisplayRole, cell.text);
			}
		}
	}
	selectItems();
	selectCells(true);
	callBack(Action::Undo);
}

int MergeCell::id() const {
	return Id::TableMergeCell;
}

QList<QGraphicsItem*> MergeCell::getItems() const {
	return OnlyTable(_table);
}

void MergeCell::selectCells(bool withCurrent) {
	SelectRectangle(
		_table,
		_state.row,
		_state.column,
		_state.rowCount,
		_state.columnCount,
		withCurrent);
}

SplitCell::SplitCell(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableSplitCell), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void SplitCell::redo() {
	if (!_table) {
		return;
	}
	const auto &s = _state;
	if (_firstRun) {
		_cellInitDraw.record(_table, s.row, s.column, s.rowCount, s.columnCount);
		_firstRun = false;
	}
	ClearRectangle(_table, s.row, s.column, s.rowCount, s.columnCount);
	for (auto r = s.row; r != s.row + s.rowCount; ++r) {
		for (auto c = s.column; c != s.column + s.columnCount; ++c) {
			if (_table->isMergeStartCell(r, c)) {
				_table->setSpan(r, c, 1, 1);
			}
			const auto item = _table->item(r, c);
			if (item && (r != s.row || c != s.column)) {
				item->setData(Qt::DisplayRole, QString());
			}
		}
	}
	selectItems();
	selectCells();
	callBack(Action::Redo);
}

void SplitCell::undo() {
	if (!_table) {
		return;
	}
	const auto &s = _state;
	RestoreRectangle(_table, _cellInitDraw, s.row, s.column, s.rowCount, s.columnCount);
	_table->setSpan(s.row, s.column, s.rowCount, s.columnCount);
	// The texts the split emptied come back, hidden under the span again.
	for (const auto &[key, cell] : s.cells) {
		if (cell.row == s.row && cell.column == s.column) {
			continue;
		}
		if (const auto item = _table->item(cell.row, cell.column)) {
			item->setData(Qt::DisplayRole, cell.text);
		}
	}
	selectItems();
	selectCells();
	callBack(Action::Undo);
}

int SplitCell::id() const {
	return Id::TableSplitCell;
}

QList<QGraphicsItem*> SplitCell::getItems() const {
	return OnlyTable(_table);
}

void SplitCell::selectCells() {
	SelectRectangle(
		_table,
		_state.row,
		_state.column,
		_state.rowCount,
		_state.columnCount,
		false);
}

SetRowHeight::SetRowHeight(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableSetRowHeight), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void SetRowHeight::redo() {
	if (_firstRun) {
		// The drag has already set both heights.
		_firstRun = false;
		return;
	}
	if (!_table) {
		return;
	}
	const auto &s = _state;
	for (auto c = 0, columns = _table->columnCount(); c != columns; ++c) {
		setJsonInitDrawState(_table->item(s.row, c), false);
	}
	const auto outer = (s.nextRow == -1);
	_table->setRowHeight(s.row, s.newHeight, outer);
	if (outer) {
		_table->notifyCellsSizeChanged();
	} else {
		_table->setRowHeight(s.nextRow, s.nextNewHeight, false);
	}
	selectItems();
	callBack(Action::Redo);
}

void SetRowHeight::undo() {
	if (!_table) {
		return;
	}
	const auto &s = _state;
	for (auto c = 0, columns = _table->columnCount(); c != columns; ++c) {
		if (const auto item = _table->item(s.row, c)) {
			const auto i = s.cellInitDraw.find(CellKey(s.row, c));
			setJsonInitDrawState(item, (i != s.cellInitDraw.end()) && i->second);
		}
	}
	const auto outer = (s.nextRow == -1);
	_table->setRowHeight(s.row, s.oldHeight, outer);
	if (outer) {
		_table->notifyCellsSizeChanged();
	} else {
		_table->setRowHeight(s.nextRow, s.nextOldHeight, false);
	}
	selectItems();
	callBack(Action::Undo);
}

int SetRowHeight::id() const {
	return Id::TableSetRowHeight;
}

QList<QGraphicsItem*> SetRowHeight::getItems() const {
	return OnlyTable(_table);
}

SetColumnWidth::SetColumnWidth(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(Id::TableSetColumnWidth), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

void SetColumnWidth::redo() {
	if (_firstRun) {
		_firstRun = false;
		return;
	}
	if (!_table) {
		return;
	}
	const auto &s = _state;
	for (auto r = 0, rows = _table->rowCount(); r != rows; ++r) {
		setJsonInitDrawState(_table->item(r, s.column), false);
	}
	const auto outer = (s.nextColumn == -1);
	_table->setColumnWidth(s.column, s.newWidth, outer);
	if (outer) {
		_table->notifyCellsSizeChanged();
	} else {
		_table->setColumnWidth(s.nextColumn, s.nextNewWidth, false);
	}
	selectItems();
	callBack(Action::Redo);
}

void SetColumnWidth::undo() {
	if (!_table) {
		return;
	}
	const auto &s = _state;
	for (auto r = 0, rows = _table->rowCount(); r != rows; ++r) {
		if (const auto item = _table->item(r, s.column)) {
			const auto i = s.cellInitDraw.find(CellKey(r, s.column));
			setJsonInitDrawState(item, (i != s.cellInitDraw.end()) && i->second);
		}
	}
	const auto outer = (s.nextColumn == -1);
	_table->setColumnWidth(s.column, s.oldWidth, outer);
	if (outer) {
		_table->notifyCellsSizeChanged();
	} else {
		_table->setColumnWidth(s.nextColumn, s.nextOldWidth, false);
	}
	selectItems();
	callBack(Action::Undo);
}

int SetColumnWidth::id() const {
	return Id::TableSetColumnWidth;
}

QList<QGraphicsItem*> SetColumnWidth::getItems() const {
	return OnlyTable(_table);
}

} // namespace Graphics::Item::Command::Table
