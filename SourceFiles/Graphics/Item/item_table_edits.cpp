// The table's structure edits: each one undo command on the scene's view.
#include "Graphics/Item/item_table.h"

#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/Command/command_table_lines.h"
#include "Graphics/Item/item_table_impl.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <limits>
#include <map>
#include <optional>

namespace Graphics::Item {
namespace {

namespace C = Command::Table;

} // namespace

// Gives the scene only when it is a Graphics::Scene that has a view, because pushCommand reaches
// the undo stack through that view. Null means that no undo step can be recorded.
Graphics::Scene *Table::editScene() const {
	const auto result = dynamic_cast<Graphics::Scene*>(scene());
	return (result && result->view()) ? result : nullptr;
}

// Takes ownership of the command. Without a scene nothing else will hold it, so it is deleted
// here, and a caller must not use the pointer after the call.
void Table::pushCommand(QUndoCommand *command) {
	const auto scene = editScene();
	if (!scene) {
		delete command;
		return;
	}
	scene->view()->push(command);
}

void Table::toast(int key) {
	ShowToast(
		Lang::details::Current(ushort(key)),
		Ui::Toast::Warning,
		3000);
}

// Checks shared by the four insert actions; rows picks the axis. No selection or no scene gives an
// empty result silently, while a table at its limit also shows a toast. As these actions add one
// line at a time, testing for a count at or above the limit is enough. With several selected
// ranges, the first one decides the position.
std::optional<QTableWidgetSelectionRange> Table::insertionRange(bool rows) {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty() || !editScene()) {
		return std::nullopt;
	} else if (rows ? (rowCount() >= kTableMaxRows) : (columnCount() >= kTableMaxColumns)) {
		toast(rows ? lng_table_max_ten_row : lng_table_max_ten_col);
		return std::nullopt;
	}
	return ranges.front();
}

void Table::insertOneRowUp() {
	if (const auto range = insertionRange(true)) {
		// The row goes in at the index of the top selected row with the height of the row above:
		// for top 3 that is position 3 and the height of row 2. At top 0 there is no row above, so
		// row 0 gives the height.
		const auto top = range->topRow();
		insertRow(top, 1, rowHeight((top > 0) ? (top - 1) : 0));
	}
}

void Table::insertOneRowDown() {
	if (const auto range = insertionRange(true)) {
		// The position is one past the last selected row, so bottom 4 inserts at 5. When the
		// table's last row is selected this equals rowCount(), an append.
		const auto bottom = range->bottomRow();
		insertRow(bottom + 1, 1, rowHeight((bottom > 0) ? (bottom - 1) : 0));
	}
}

void Table::insertOneColLeft() {
	if (const auto range = insertionRange(false)) {
		// Same rule as for a row above: left 2 inserts at 2 with the width of column 1, and left 0
		// falls back to column 0.
		const auto left = range->leftColumn();
		insertColumn(left, 1, columnWidth((left > 0) ? (left - 1) : 0));
	}
}

void Table::insertOneColRight() {
	if (const auto range = insertionRange(false)) {
		const auto right = range->rightColumn();
		insertColumn(right + 1, 1, columnWidth((right > 0) ? (right - 1) : 0));
	}
}

// An open cell editor is closed first by each edit of the table's lines
// and spans: the typed text is a step of its own before it.
template <typename CommandType>
void Table::pushEdit(const typename CommandType::State &state) {
	// The command's constructor needs the scene, so it is looked up first; without one no command
	// is made and the edit is dropped.
	if (const auto scene = editScene()) {
		pushCommand(new CommandType(this, state, scene, _impl->undoCallback));
	}
}

// The values go to the command unchecked, so a caller must keep the row limit itself, as
// insertionRange does for the one-row inserts.
void Table::insertRow(int position, int count, int height) {
	_impl->closeEditor();
	pushEdit<C::InsertRow>({ position, count, height });
}

void Table::insertColumn(int position, int count, int width) {
	_impl->closeEditor();
	pushEdit<C::InsertColumn>({ position, count, width });
}

void Table::deleteRow(int position, int count) {
	_impl->closeEditor();
	pushEdit<C::DeleteRow>({ position, count });
}

void Table::deleteColumn(int position, int count) {
	_impl->closeEditor();
	pushEdit<C::DeleteColumn>({ position, count });
}

void Table::deleteWholeTable() {
	// deleteItem may destroy this table, and _tableWidget with it. The weak pointer tells whether
	// members may still be touched; if the table survived, its delete button state is reset.
	const auto weak = QPointer<Table>(this);
	if (_impl->deleteItem) {
		_impl->deleteItem();
	}
	if (weak) {
		_tableWidget->resetDeleteBtnState();
	}
}

namespace {

// Whether some row (column) of the table is wholly selected.
[[nodiscard]] bool AnyWholeLine(const Table *table, bool rows) {
	// An empty root index asks about the top level of the model, which is where a table's cells
	// are. A table with no lines gives false.
	const auto selection = table->selectionModel();
	const auto count = rows ? table->rowCount() : table->columnCount();
	for (auto line = 0; line != count; ++line) {
		if (rows
			? selection->isRowSelected(line, QModelIndex())
			: selection->isColumnSelected(line, QModelIndex())) {
			return true;
		}
	}
	return false;
}

} // namespace

void Table::deleteSelectedRow() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty()) {
		return;
	} else if (AnyWholeLine(this, false)) {
		// A wholly selected column touches every row, so deleting the selected rows would leave
		// none. The table itself is removed instead of being left with zero rows.
		deleteWholeTable();
		return;
	}
	// Both ends are inclusive, hence the + 1: rows 2 to 4 become deleteRow(2, 3). Only the first
	// range is used.
	const auto &range = ranges.front();
	deleteRow(range.topRow(), range.bottomRow() - range.topRow() + 1);
}

void Table::deleteSelectedCol() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty()) {
		return;
	} else if (AnyWholeLine(this, true)) {
		// The mirror case: a wholly selected row touches every column, so no column would remain.
		deleteWholeTable();
		return;
	}
	const auto &range = ranges.front();
	deleteColumn(
		range.leftColumn(),
		range.rightColumn() - range.leftColumn() + 1);
}

void Table::deleteFromToolView() {
	// Both answers are taken before anything is deleted. With just one of them true, the method
	// called below can't take its own whole-table branch, since that tests the other axis. A
	// selection without a whole line does nothing.
	const auto wholeRow = AnyWholeLine(this, true);
	const auto wholeColumn = AnyWholeLine(this, false);
	if (wholeRow && wholeColumn) {
		deleteWholeTable();
	} else if (wholeRow) {
		deleteSelectedRow();
	} else if (wholeColumn) {
		deleteSelectedCol();
	}
}

namespace {

// The bounding rectangle of the selected cells grown to whole spans, as
// (left column, top row, columns, rows); empty without a selection.
[[nodiscard]] QRect SelectedRectangle(const TableWidget *widget) {
	const auto indexes = widget->selectionModel()->selectedIndexes();
	if (indexes.isEmpty()) {
		return QRect();
	}
	// The minimums start at the largest int so that the first index replaces them; the maximums
	// can start at 0 because indexes of selected cells are never negative.
	auto top = std::numeric_limits<int>::max();
	auto left = std::numeric_limits<int>::max();
	auto bottom = 0;
	auto right = 0;
	for (const auto &index : indexes) {
		top = std::min(top, index.row());
		left = std::min(left, index.column());
		bottom = std::max(bottom, index.row());
		right = std::max(right, index.column());
	}
	// This QRect constructor takes both corners as inside, so columns 1 to 3 give a width of 3.
	// The loops below therefore run with <=.
	auto result = QRect(QPoint(left, top), QPoint(right, bottom));
	// Taking in one span can bring in cells whose own spans stick out, so passes repeat until one
	// adds nothing. Say row 1, columns 0 and 1 are selected and a span covers rows 0 and 1 of
	// column 1: the rectangle grows to row 0, but r is already past it, so cell (0, 0) is looked
	// at only in the next pass.
	for (auto grown = true; grown;) {
		grown = false;
		for (auto r = result.top(); r <= result.bottom(); ++r) {
			for (auto c = result.left(); c <= result.right(); ++c) {
				const auto area = TableHelper::span(widget, r, c);
				if (!result.contains(area)) {
					result |= area;
					grown = true;
				}
			}
		}
	}
	return result;
}

[[nodiscard]] C::SpanState SpanStateOf(const Table *table, const QRect &rect) {
	// A snapshot by value: it keeps positions, spans and texts but no item pointers. A cell
	// without an item is still entered, with its default text.
	auto result = C::SpanState();
	result.row = rect.top();
	result.column = rect.left();
	result.rowCount = rect.height();
	result.columnCount = rect.width();
	for (auto r = rect.top(); r <= rect.bottom(); ++r) {
		for (auto c = rect.left(); c <= rect.right(); ++c) {
			auto cell = C::SpanCellState();
			cell.row = r;
			cell.column = c;
			// Other cells keep the default spans, so the extent of a merged area is recorded once,
			// at its start.
			if (table->isMergeStartCell(r, c)) {
				cell.rowSpan = table->rowSpan(r, c);
				cell.columnSpan = table->columnSpan(r, c);
			}
			if (const auto item = table->item(r, c)) {
				cell.text = item->text();
			}
			result.cells.emplace(CellKey(r, c), cell);
		}
	}
	return result;
}

} // namespace

void Table::mergeCell() {
	if (!editScene() || _tableWidget->isSelectedMergedCell()) {
		return;
	}
	const auto rect = SelectedRectangle(_tableWidget);
	if (rect.isEmpty() || (rect.width() == 1 && rect.height() == 1)) {
		// Nothing selected, or one plain cell: no span to make.
		return;
	}
	// A cell typed into is its own step, before the span takes its text.
	_impl->closeEditor();
	// The cells are read here, after closeEditor, so that text just typed is in the recorded
	// state. Reading them together with rect would record the text from before the edit.
	pushEdit<C::MergeCell>(SpanStateOf(this, rect));
	// The focus change waits for the next turn of the event loop, and the widget may be gone by
	// then. It is passed as the timer's context, which cancels the call if it is destroyed, and
	// the lambda holds a weak pointer rather than this.
	const auto widget = QPointer<TableWidget>(_tableWidget.get());
	QTimer::singleShot(0, widget, [=] {
		if (widget) {
			widget->setFocus(Qt::OtherFocusReason);
			widget->updateInputMethodStatus();
		}
	});
}

void Table::splitCell() {
	if (!editScene() || !_tableWidget->isSelectedMergedCell()) {
		return;
	}
	// For a merged cell the rectangle grows to its full span, so the state covers each cell that
	// the split uncovers.
	const auto rect = SelectedRectangle(_tableWidget);
	if (rect.isEmpty()) {
		return;
	}
	_impl->closeEditor();
	pushEdit<C::SplitCell>(SpanStateOf(this, rect));
}

namespace {

// Keeps the sizes a border drag starts from and the init draw states of
// the dragged line's cells, which the drag clears.
template <C::Axis A>
void BeginBorderDrag(
		Table *table,
		int line,
		int &oldSize,
		int &oldNextSize,
		std::map<qint64, bool> &savedDrawStates) {
	using L = C::Along<A>;
	oldSize = L::size(table, line);
	// The last line has no neighbour; 0 marks that, and EndBorderDrag reads it as no next line.
	oldNextSize = (line < L::count(table) - 1) ? L::size(table, line + 1) : 0;
	// A drag that ends without a size change leaves its entries here, so they are dropped before a
	// new one starts.
	savedDrawStates.clear();
	for (auto index = 0; index != L::across(table); ++index) {
		const auto cell = L::item(table, line, index);
		// L turns (line, index) into a row and column, so the keys have the same form for both
		// axes. The state has to be read before the call below resets it.
		savedDrawStates[CellKey(L::row(line, index), L::column(line, index))]
			= jsonInitDrawState(cell);
		setJsonInitDrawState(cell, false);
	}
}

// What a finished border drag changed; the next line counts when the
// drag resized it too.
template <C::Axis A>
[[nodiscard]] typename C::ResizeLine<A>::State EndBorderDrag(
		const Table *table,
		int line,
		int oldSize,
		int oldNextSize,
		const std::map<qint64, bool> &savedDrawStates) {
	using L = C::Along<A>;
	const auto last = (line == L::count(table) - 1);
	// The neighbour is recorded whenever it exists and had a size above 0 at the start, even if
	// its size is the same now. In a table of 4 columns, dragging column 1 gives next 2, and
	// dragging column 3 gives -1.
	const auto next = (oldNextSize > 0 && !last) ? (line + 1) : -1;
	return {
		line,
		oldSize,
		L::size(table, line),
		next,
		oldNextSize,
		(next >= 0) ? L::size(table, next) : 0,
		savedDrawStates,
	};
}

} // namespace

void Table::columnBorderDragBegin(int column) {
	BeginBorderDrag<C::Axis::Column>(
		this,
		column,
		_impl->oldColumnWidth,
		_impl->oldNextColumnWidth,
		_impl->savedDrawStates);
}

void Table::columnBorderDragEnd(int column) {
	// A border pressed and released at the same width makes no undo step.
	if (columnWidth(column) == _impl->oldColumnWidth || !editScene()) {
		return;
	}
	pushEdit<C::SetColumnWidth>(EndBorderDrag<C::Axis::Column>(
		this,
		column,
		_impl->oldColumnWidth,
		_impl->oldNextColumnWidth,
		_impl->savedDrawStates));
	// Reset only after EndBorderDrag has read both values into the command's state.
	_impl->oldColumnWidth = 0;
	_impl->oldNextColumnWidth = 0;
}

void Table::rowBorderDragBegin(int row) {
	// savedDrawStates is shared with column drags, so one drag has to end before another begins.
	BeginBorderDrag<C::Axis::Row>(
		this,
		row,
		_impl->oldRowHeight,
		_impl->oldNextRowHeight,
		_impl->savedDrawStates);
}

void Table::rowBorderDragEnd(int row) {
	if (rowHeight(row) == _impl->oldRowHeight || !editScene()) {
		return;
	}
	pushEdit<C::SetRowHeight>(EndBorderDrag<C::Axis::Row>(
		this,
		row,
		_impl->oldRowHeight,
		_impl->oldNextRowHeight,
		_impl->savedDrawStates));
	_impl->oldRowHeight = 0;
	_impl->oldNextRowHeight = 0;
}

void Table::commitContents(const QMap<QTableWidgetItem*, QString> &contents) {
	auto states = QList<C::CellState<QString>>();
	for (auto i = contents.begin(); i != contents.end(); ++i) {
		const auto cell = i.key();
		if (!cell || !(cell->flags() & Qt::ItemIsEditable)) {
			continue;
		}
		// The old text has to be taken before setText replaces it. States refer to cells by item
		// pointer, not by position.
		states.push_back({ cell, cell->text(), i.value() });
		cell->setText(i.value());
		clearJsonInitDrawState(cell);
	}
	if (states.isEmpty()) {
		return;
	}
	// The texts are already in the cells at this point. Without a scene they stay there, with no
	// step to undo them.
	if (const auto scene = editScene()) {
		pushCommand(new C::Content(this, states, scene, _impl->undoCallback));
	}
}

void Table::showMenu() {
	_impl->showMenu();
}

} // namespace Graphics::Item
