/*
 * Undo commands for a table: cell values, inserted and deleted lines, border drags, merges and
 * splits. Rows and columns share one template each for insertion, deletion and resizing, with
 * Along<A> turning a line and an index across it into a row and a column. Two kinds of state
 * travel with the commands: the JSON init draw states, cleared by a redo and given back by an
 * undo, and the cell items of lines out of the table, whose ownership passes between SavedCells
 * and the table. A command ends by setting the selection and then calling back, and does nothing
 * to a table that is null.
 */
#include "Graphics/Item/Command/command_table.h"

#include "Graphics/Item/Command/command_table_lines.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_helper.h"

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QTableWidgetItem>

namespace Graphics::Item::Command::Table {
namespace {

[[nodiscard]] QList<QGraphicsItem*> OnlyTable(Element *table) {
	// A null table gives an empty list, not a list with a null in it.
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
	// The last index is inclusive: 3 rows from row 2 end at row 2 + 3 - 1 = 4.
	const auto last = model->index(top + rows - 1, left + columns - 1);
	if (!first.isValid() || !last.isValid()) {
		return;
	}
	selection->select(
		QItemSelection(first, last),
		QItemSelectionModel::ClearAndSelect);
	if (makeCurrent) {
		// NoUpdate moves the current cell without touching the selection made just above.
		selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
	}
}

// Clears the JSON init draw state of the cells of a rectangle that have
// an item.
void ClearRectangle(Element *table, int top, int left, int rows, int columns) {
	// Both loops stop on equality, so the counts must not be negative; zero does nothing.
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
				// A cell with no recorded state gets false, as value() answers that for an unknown
				// key.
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
			// The key is the item's position at this moment, so a later lookup works while the
			// item stands in the same row and column. Null items are skipped.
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
			// Here every cell of the rectangle gets an entry, also one without an item. Recording
			// a cell again overwrites its earlier state.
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
	// The item is looked up by where it stands now, not by its pointer; a null item gives false.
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

// The first run takes its snapshots before runRedo() changes the table: the whole-table value when
// one is needed, then the init draw states. Later runs reuse them. The selection is set here and
// the callback comes last, so the callback sees the finished table.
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
	// The states recorded by the first redo are put back before the old values, so a redo must
	// have run first; otherwise every cell would get false.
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

// The hooks do nothing by default; a command overrides those it needs. runUndo() and runRedo() are
// called with a table that is not null.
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
		// Null items may go in here, because record() skips them.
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
	// Replaces the selection by the cells that still have an item; states with a null item are
	// left out.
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

// The template bodies are in this file, so a command on another value type needs its own
// instantiation here to link.
template class CellBase<QString>;
template class CellBase<int>;
template class CellBase<bool>;
template class CellBase<double>;

// The false is the whole-table flag: after an undo or redo the edited cells are selected, not the
// selection cleared.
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

// Items are freed here just while they are out of the table. Deleting them when the table holds
// them would leave it with dangling pointers.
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
	// An unknown line or an index outside it gives null, which the insertion code takes as an
	// empty cell.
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
	// The first item stored for a line fixes its length, with null in the other places. Later
	// lengths are ignored and an index outside the line is dropped.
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

namespace {

// Selects every cell of `count` lines from `first`, all across: the
// rectangle (first, 0, count, across) read along the axis.
template <Axis A>
void SelectLines(Element *table, int first, int count) {
	using L = Along<A>;
	const auto across = L::across(table);
	SelectRectangle(
		table,
		L::row(first, 0),
		L::column(first, 0),
		L::row(count, across),
		L::column(count, across),
		false);
}

// The first line, count and size of an insertion or deletion.
struct LineRun {
	int first = 0;
	int count = 0;
	int size = 0;
};

[[nodiscard]] LineRun Run(const InsertRowState &state) {
	return { state.row, state.count, state.height };
}
[[nodiscard]] LineRun Run(const InsertColumnState &state) {
	return { state.column, state.count, state.width };
}
[[nodiscard]] LineRun Run(const DeleteRowState &state) {
	// A deletion knows no common size; each line's own is recorded in the first redo.
	return { state.row, state.count, 0 };
}
[[nodiscard]] LineRun Run(const DeleteColumnState &state) {
	return { state.column, state.count, 0 };
}

// One side (old or new) of a border drag.
struct LineSizes {
	int line = 0;
	int size = 0;
	// -1 stands for no neighbour: the dragged border is the outer one.
	int next = -1;
	int nextSize = 0;
};

[[nodiscard]] LineSizes Sizes(const SetRowHeightState &state, bool after) {
	return {
		state.row,
		after ? state.newHeight : state.oldHeight,
		state.nextRow,
		after ? state.nextNewHeight : state.nextOldHeight,
	};
}
[[nodiscard]] LineSizes Sizes(const SetColumnWidthState &state, bool after) {
	return {
		state.column,
		after ? state.newWidth : state.oldWidth,
		state.nextColumn,
		after ? state.nextNewWidth : state.nextOldWidth,
	};
}

// Inserts `count` lines from `first`, each of size(line), and puts in each
// cell the item cell(line, index, across) gives, if any.
template <Axis A, typename Size, typename Cell>
void InsertLinesAt(
		Element *table,
		int first,
		int count,
		Size &&size,
		Cell &&cell) {
	using L = Along<A>;
	// Adding lines along one axis leaves the number of cells across unchanged, so it is read once.
	const auto across = L::across(table);
	for (auto i = 0; i < count; ++i) {
		const auto line = first + i;
		L::insert(table, line);
		L::setSize(table, line, size(line), true);
		for (auto index = 0; index != across; ++index) {
			if (const auto item = cell(line, index, across)) {
				table->setItem(L::row(line, index), L::column(line, index), item);
			}
		}
	}
}

// Removes `count` lines at `first`: each cell's item goes to
// taken(line, index, across, item) and the line, where it stood before the
// removal, to removing(line) just before it goes.
template <Axis A, typename Taken, typename Removing>
void RemoveLinesAt(
		Element *table,
		int first,
		int count,
		Taken &&taken,
		Removing &&removing) {
	using L = Along<A>;
	const auto across = L::across(table);
	for (auto i = 0; i < count; ++i) {
		for (auto index = 0; index != across; ++index) {
			taken(first + i, index, across, table->takeItem(
				L::row(first, index),
				L::column(first, index)));
		}
		removing(first + i);
		L::remove(table, first);
	}
}

template <Axis A>
inline constexpr auto kInsertId = (A == Axis::Row)
	? Id::TableInsertRow
	: Id::TableInsertColumn;
template <Axis A>
inline constexpr auto kDeleteId = (A == Axis::Row)
	? Id::TableDeleteRow
	: Id::TableDeleteColumn;
template <Axis A>
inline constexpr auto kResizeId = (A == Axis::Row)
	? Id::TableSetRowHeight
	: Id::TableSetColumnWidth;

} // namespace

template <Axis A>
InsertLines<A>::InsertLines(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(kInsertId<A>), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

template <Axis A>
void InsertLines<A>::redo() {
	if (!_table) {
		return;
	}
	const auto run = Run(_state);
	// Read before the loop, because the first run fills _items as it goes. Tested inside, it would
	// turn true after the first cell and the other new cells would get null.
	const auto saved = !_items.empty();
	InsertLinesAt<A>(_table, run.first, run.count, [&](int) {
		return run.size;
	}, [&](int line, int index, int length) {
		if (saved) {
			return _items.item(line, index);
		}
		const auto item = _table->createItem(QString());
		// The pointer is stored as the item is made, so undo need not collect it and a later redo
		// puts the same item back.
		_items.setItem(line, index, length, item);
		return item;
	});
	// The table holds the items from here on, so the destructor must leave them alone.
	_items.setOwned(false);
	selectItems();
	_table->clearSelection();
	callBack(Action::Redo);
}

template <Axis A>
void InsertLines<A>::undo() {
	if (!_table) {
		return;
	}
	const auto run = Run(_state);
	// What is taken out is ignored: the pointers were saved by the first redo.
	RemoveLinesAt<A>(
		_table,
		run.first,
		run.count,
		[](int, int, int, QTableWidgetItem*) {},
		[](int) {});
	// With the items out of the table, the command is the one to free them if it is destroyed in
	// this state.
	_items.setOwned(true);
	selectItems();
	_table->clearSelection();
	callBack(Action::Undo);
}

template <Axis A>
int InsertLines<A>::id() const {
	return kInsertId<A>;
}

template <Axis A>
QList<QGraphicsItem*> InsertLines<A>::getItems() const {
	return OnlyTable(_table);
}

template <Axis A>
QTableWidgetItem *InsertLines<A>::item(int row, int column) const {
	// Takes table coordinates and turns them into the line and index the items are stored by.
	return _items.item(Along<A>::line(row, column), Along<A>::index(row, column));
}

template <Axis A>
bool InsertLines<A>::ownsItems() const {
	return _items.owned();
}

template class InsertLines<Axis::Row>;
template class InsertLines<Axis::Column>;

template <Axis A>
DeleteLines<A>::DeleteLines(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(kDeleteId<A>), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

template <Axis A>
void DeleteLines<A>::redo() {
	using L = Along<A>;
	if (!_table) {
		return;
	}
	const auto run = Run(_state);
	// Sizes are tested as well as items: lines without a single item leave _items empty, yet have
	// recorded sizes, so a later redo is not taken for the first.
	const auto first = _items.empty() && _sizes.empty();
	if (first) {
		// Every merge the deletion cuts, also one that starts outside the
		// deleted lines and reaches into them.
		for (auto row = 0, rows = _table->rowCount(); row != rows; ++row) {
			for (auto column = 0, columns = _table->columnCount(); column != columns; ++column) {
				const auto down = _table->rowSpan(row, column);
				const auto right = _table->columnSpan(row, column);
				const auto start = L::line(row, column);
				const auto length = (A == Axis::Row) ? down : right;
				if ((down > 1 || right > 1)
					&& _table->isMergeStartCell(row, column)
					&& start < run.first + run.count
					&& start + length > run.first) {
					_spans.emplace(CellKey(row, column), std::make_tuple(down, right));
				}
			}
		}
	}
	RemoveLinesAt<A>(_table, run.first, run.count, [&](
			int line,
			int index,
			int length,
			QTableWidgetItem *item) {
		// Later runs take out the items that undo put back from _items, so there is nothing to
		// save again.
		if (first && item) {
			_items.setItem(line, index, length, item);
		}
	}, [&](int line) {
		if (first) {
			_sizes[line] = L::size(_table, run.first);
		}
	});
	_items.setOwned(true);
	selectItems();
	_table->clearSelection();
	callBack(Action::Redo);
}

template <Axis A>
void DeleteLines<A>::undo() {
	if (!_table) {
		return;
	}
	const auto run = Run(_state);
	InsertLinesAt<A>(_table, run.first, run.count, [&](int line) {
		return savedSize(line);
	}, [&](int line, int index, int) {
		// A cell that had no item gives null here and stays without one.
		return _items.item(line, index);
	});
	// Merges come back after all the lines, since a span may cover several of them and lines
	// outside the deletion.
	for (const auto &[key, span] : _spans) {
		// The key holds the row in its low 32 bits and the column above them: 8589934595 is 2 *
		// 4294967296 + 3, so row 3, column 2.
		const auto row = int(key & 0xFFFFFFFF);
		const auto column = int(key >> 32);
		_table->setSpan(row, column, std::get<0>(span), std::get<1>(span));
	}
	// The items are back in the table, which holds them until the next redo.
	_items.setOwned(false);
	selectItems();
	SelectLines<A>(_table, run.first, run.count);
	callBack(Action::Undo);
}

template <Axis A>
int DeleteLines<A>::id() const {
	return kDeleteId<A>;
}

template <Axis A>
QList<QGraphicsItem*> DeleteLines<A>::getItems() const {
	return OnlyTable(_table);
}

template <Axis A>
QTableWidgetItem *DeleteLines<A>::item(int row, int column) const {
	return _items.item(Along<A>::line(row, column), Along<A>::index(row, column));
}

template <Axis A>
bool DeleteLines<A>::ownsItems() const {
	return _items.owned();
}

template <Axis A>
int DeleteLines<A>::savedSize(int line) const {
	const auto i = _sizes.find(line);
	// A line with no recorded size gives 0.
	return (i != _sizes.end()) ? i->second : 0;
}

template class DeleteLines<Axis::Row>;
template class DeleteLines<Axis::Column>;

template <Axis A>
ResizeLine<A>::ResizeLine(
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(Text(kResizeId<A>), scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

namespace {

// Sets one side of a border drag: the dragged line reports the new cell
// area when it is the outer one, an inner border sets two lines quietly.
template <Axis A>
void ApplySizes(Element *table, const LineSizes &sizes) {
	const auto outer = (sizes.next == -1);
	Along<A>::setSize(table, sizes.line, sizes.size, outer);
	if (outer) {
		table->notifyCellsSizeChanged();
	} else {
		// At an inner border the neighbour gets its own size from the same side of the drag, and
		// the change of the cell area is not reported.
		Along<A>::setSize(table, sizes.next, sizes.nextSize, false);
	}
}

} // namespace

template <Axis A>
void ResizeLine<A>::redo() {
	using L = Along<A>;
	// This run also leaves the init draw states, the selection and the callback untouched.
	if (_firstRun) {
		// The drag has already set both sizes.
		_firstRun = false;
		return;
	}
	if (!_table) {
		return;
	}
	const auto sizes = Sizes(_state, true);
	for (auto index = 0, across = L::across(_table); index != across; ++index) {
		// The states are cleared across the dragged line; those of its neighbour are left as they
		// are.
		setJsonInitDrawState(L::item(_table, sizes.line, index), false);
	}
	ApplySizes<A>(_table, sizes);
	selectItems();
	callBack(Action::Redo);
}

template <Axis A>
void ResizeLine<A>::undo() {
	using L = Along<A>;
	if (!_table) {
		return;
	}
	const auto sizes = Sizes(_state, false);
	// These states come with the drag's own record, as the first redo takes none here. A cell
	// missing from it gets false.
	const auto &recorded = _state.cellInitDraw;
	for (auto index = 0, across = L::across(_table); index != across; ++index) {
		if (const auto item = L::item(_table, sizes.line, index)) {
			const auto i = recorded.find(CellKey(
				L::row(sizes.line, index),
				L::column(sizes.line, index)));
			setJsonInitDrawState(item, (i != recorded.end()) && i->second);
		}
	}
	ApplySizes<A>(_table, sizes);
	selectItems();
	callBack(Action::Undo);
}

template <Axis A>
int ResizeLine<A>::id() const {
	return kResizeId<A>;
}

template <Axis A>
QList<QGraphicsItem*> ResizeLine<A>::getItems() const {
	return OnlyTable(_table);
}

template class ResizeLine<Axis::Row>;
template class ResizeLine<Axis::Column>;

SpanBase::SpanBase(
	const QString &text,
	Element *table,
	const State &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Command::Base *parent)
: Base(text, scene, std::move(callback), parent)
, _table(table)
, _state(state) {
}

QList<QGraphicsItem*> SpanBase::getItems() const {
	return OnlyTable(_table);
}

Element *SpanBase::table() const {
	return _table;
}

const SpanBase::State &SpanBase::state() const {
	return _state;
}

void SpanBase::setCellChangedState() {
	const auto &s = _state;
	if (_firstRun) {
		// The states are recorded before the clearing below, and just once: a later redo finds the
		// ones undo has put back.
		_cellInitDraw.record(_table, s.row, s.column, s.rowCount, s.columnCount);
		_firstRun = false;
	}
	ClearRectangle(_table, s.row, s.column, s.rowCount, s.columnCount);
}

void SpanBase::resetCellChangedState() const {
	const auto &s = _state;
	RestoreRectangle(
		_table,
		_cellInitDraw,
		s.row,
		s.column,
		s.rowCount,
		s.columnCount);
}

void SpanBase::selectCells(bool withCurrent) {
	SelectRectangle(
		_table,
		_state.row,
		_state.column,
		_state.rowCount,
		_state.columnCount,
		withCurrent);
}

void MergeCell::redo() {
	const auto t = table();
	if (!t) {
		return;
	}
	const auto &s = state();
	setCellChangedState();
	for (auto r = s.row; r != s.row + s.rowCount; ++r) {
		for (auto c = s.column; c != s.column + s.columnCount; ++c) {
			// Merges that start inside the rectangle are taken apart first, so none is left within
			// the new span. The cell texts are not changed here.
			if (t->isMergeStartCell(r, c)) {
				t->setSpan(r, c, 1, 1);
			}
		}
	}
	t->setSpan(s.row, s.column, s.rowCount, s.columnCount);
	selectItems();
	selectCells(true);
	callBack(Action::Redo);
}

void MergeCell::undo() {
	const auto t = table();
	if (!t) {
		return;
	}
	const auto &s = state();
	resetCellChangedState();
	// The merge is undone before the saved spans are set, as they lie in the area it covers.
	t->setSpan(s.row, s.column, 1, 1);
	for (auto r = s.row; r != s.row + s.rowCount; ++r) {
		for (auto c = s.column; c != s.column + s.columnCount; ++c) {
			const auto i = s.cells.find(CellKey(r, c));
			if (i == s.cells.end()) {
				// A cell with no saved record keeps its span and text.
				continue;
			}
			const auto &cell = i->second;
			// A saved span of 1 by 1 needs no call, since the cell is already single.
			if (cell.rowSpan > 1 || cell.columnSpan > 1) {
				t->setSpan(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
			}
			if (const auto item = t->item(cell.row, cell.column)) {
				item->setData(Qt::DisplayRole, cell.text);
			}
		}
	}
	selectItems();
	selectCells(true);
	callBack(Action::Undo);
}

void SplitCell::redo() {
	const auto t = table();
	if (!t) {
		return;
	}
	const auto &s = state();
	setCellChangedState();
	for (auto r = s.row; r != s.row + s.rowCount; ++r) {
		for (auto c = s.column; c != s.column + s.columnCount; ++c) {
			if (t->isMergeStartCell(r, c)) {
				t->setSpan(r, c, 1, 1);
			}
			const auto item = t->item(r, c);
			// The top-left cell keeps its text and the others are emptied: splitting 2 by 2 cells
			// from (1, 1) empties (1, 2), (2, 1) and (2, 2).
			if (item && (r != s.row || c != s.column)) {
				item->setData(Qt::DisplayRole, QString());
			}
		}
	}
	selectItems();
	// Unlike a merge, a split leaves the current cell where it was.
	selectCells(false);
	callBack(Action::Redo);
}

void SplitCell::undo() {
	const auto t = table();
	if (!t) {
		return;
	}
	const auto &s = state();
	resetCellChangedState();
	// One call restores the merge over the whole rectangle.
	t->setSpan(s.row, s.column, s.rowCount, s.columnCount);
	// The texts the split emptied come back, hidden under the span again.
	for (const auto &[key, cell] : s.cells) {
		// The split did not touch the text of the top-left cell, so it is not written back.
		if (cell.row == s.row && cell.column == s.column) {
			continue;
		}
		if (const auto item = t->item(cell.row, cell.column)) {
			item->setData(Qt::DisplayRole, cell.text);
		}
	}
	selectItems();
	selectCells(false);
	callBack(Action::Undo);
}

} // namespace Graphics::Item::Command::Table
