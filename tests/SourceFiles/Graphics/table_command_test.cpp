/*
 * Checks the undoable table commands and the table edits that push them. The fixture puts commands
 * on the canvas's undo stack, whose push() runs redo() at once, and records each callback as an id
 * with Undo or Redo. The TableCommands tests mostly build command states by hand and compare
 * texts, sizes, spans, selection and item pointers after push, undo and redo. The TableEdits tests
 * select cells and call the element's own methods or send it keys, so they also cover what must be
 * refused before anything reaches the stack.
 */
#include "table_fixture.h"

#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/table_helper.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;
namespace T = Command::Table;

using Calls = std::vector<std::tuple<int, Action>>;

// Adds a command recorder to the shared canvas. Its table starts with two rows and two columns,
// which the expected counts in the tests build on.
struct Fixture : TableCanvas {
	Calls calls;

	Command::Callback recorder() {
		return [this](int id, Action action) {
			calls.emplace_back(id, action);
		};
	}
	template <typename CommandType, typename State>
	void push(const State &state) {
		// The stack takes ownership of the command and runs its redo() before push() returns, so
		// the table is already changed on the next line. Commands for sizes differ: their first
		// redo does nothing.
		stack()->push(new CommandType(table, state, canvas.scene(), recorder()));
	}
	// Three rows of three cells "r,c", row heights 40, 55, 40.
	void threeByThree() {
		table->setColumnWidth(0, 80, true);
		push<T::InsertRow>(T::InsertRowState{ 2, 1, 40 });
		push<T::InsertColumn>(T::InsertColumnState{ 2, 1, 80 });
		// Clearing the stack deletes the two insert commands but leaves the table at three by
		// three, so tests count their own commands from zero.
		stack()->clear();
		table->setRowHeight(1, 55, true);
		fillTexts();
		// Cleared last, because the two pushes above were recorded as well.
		calls.clear();
	}
	[[nodiscard]] QList<QPoint> selectedCells() const {
		auto result = QList<QPoint>();
		for (const auto &index : table->selectionModel()->selectedIndexes()) {
			// A point holds the column as x and the row as y, so { 0, 1 } in the expected lists is
			// row 1, column 0.
			result.push_back(QPoint(index.column(), index.row()));
		}
		// The selection model promises no order for its indexes, so they are sorted by row and
		// then by column to make lists comparable.
		std::sort(result.begin(), result.end(), [](QPoint a, QPoint b) {
			return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x());
		});
		return result;
	}
};

TEST(TableCommands, InsertRowsCreateCellsOnceAndMoveTheSameItemsAfter) {
	auto f = Fixture();
	f.fillTexts();
	f.table->item(0, 0)->setSelected(true);
	// Two rows of height 44 go in before row 0. With two columns that makes four empty cells ahead
	// of the old texts.
	f.push<T::InsertRow>(T::InsertRowState{ 0, 2, 44 });
	ASSERT_EQ(f.table->rowCount(), 4);
	EXPECT_EQ(f.rowHeights(), (std::vector{ 44, 44, 40, 40 }));
	EXPECT_EQ(f.texts(), (QStringList{ "", "", "", "", "0,0", "0,1", "1,0", "1,1" }));
	// The pointer is kept to prove below that redo puts back the same items instead of creating
	// new ones; other commands on the stack may refer to them.
	const auto created = f.table->item(1, 1);
	EXPECT_EQ(created->font().family(), f.table->defaultFont().family());
	EXPECT_EQ(created->textAlignment(), int(f.table->textAlignment()));
	// The cell selection is dropped, but the table element itself stays selected in the scene.
	EXPECT_TRUE(f.table->selectedItems().isEmpty());
	EXPECT_TRUE(f.table->isSelected());

	f.stack()->undo();
	EXPECT_EQ(f.table->rowCount(), 2);
	EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "1,1" }));
	f.stack()->redo();
	EXPECT_EQ(f.table->item(1, 1), created);
	EXPECT_EQ(f.calls, (Calls{
		{ 65, Action::Redo },
		{ 65, Action::Undo },
		{ 65, Action::Redo },
	}));

	// Undone and dropped by the next push, it frees the cells it holds.
	f.stack()->undo();
	f.push<T::InsertColumn>(T::InsertColumnState{ 2, 1, 60 });
	EXPECT_EQ(f.stack()->count(), 1);
	EXPECT_EQ(f.columnWidths(), (std::vector{ 80, 80, 60 }));
	EXPECT_EQ(f.table->item(1, 2)->text(), QString());
	f.stack()->undo();
	EXPECT_EQ(f.table->columnCount(), 2);
	EXPECT_EQ(f.calls.back(), std::make_tuple(66, Action::Undo));
}

TEST(TableCommands, DeletedRowsComeBackWithSizesSpansAndItems) {
	auto f = Fixture();
	f.threeByThree();
	// The span lies wholly in the row that is deleted next, so it has to vanish with the row and
	// return on undo.
	f.table->setSpan(1, 0, 1, 2);
	const auto kept = f.table->item(1, 1);
	f.push<T::DeleteRow>(T::DeleteRowState{ 1, 1 });
	EXPECT_EQ(f.table->rowCount(), 2);
	EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "0,2", "2,0", "2,1", "2,2" }));
	EXPECT_TRUE(f.spans().isEmpty());

	f.stack()->undo();
	EXPECT_EQ(f.rowHeights(), (std::vector{ 40, 55, 40 }));
	EXPECT_EQ(f.table->item(1, 1), kept);
	// Texts are listed row by row, so with three columns index 4 is row 1, column 1.
	EXPECT_EQ(f.texts()[4], "1,1");
	EXPECT_EQ(f.spans(), (QStringList{ "1,0:1x2" }));
	// Undo selects the whole row it brought back.
	EXPECT_EQ(f.selectedCells(), (QList<QPoint>{ { 0, 1 }, { 1, 1 }, { 2, 1 } }));

	f.stack()->redo();
	EXPECT_TRUE(f.selectedCells().isEmpty());
	EXPECT_EQ(f.calls, (Calls{
		{ 67, Action::Redo },
		{ 67, Action::Undo },
		{ 67, Action::Redo },
	}));
	// Dropped while done (the stack is cleared), it frees the row.
	f.stack()->clear();

	f.push<T::DeleteColumn>(T::DeleteColumnState{ 0, 2 });
	EXPECT_EQ(f.table->columnCount(), 1);
	f.stack()->undo();
	EXPECT_EQ(f.columnWidths(), (std::vector{ 80, 80, 80 }));
	// Row 1 is still deleted here, so the rows left are the former 0 and 2, and index 3 is the
	// first cell of the second one.
	EXPECT_EQ(f.texts()[3], "2,0");
	// Two restored columns in two rows make four selected cells.
	EXPECT_EQ(f.selectedCells().size(), 4);
}

TEST(TableCommands, MergeKeepsHiddenTextsAndUndoBringsBackFormerSpans) {
	auto f = Fixture();
	f.threeByThree();
	// An older span inside the block to be merged: the merge has to swallow it and undo has to
	// bring it back.
	f.table->setSpan(0, 1, 1, 2);
	setJsonInitDrawState(f.table->item(1, 2), true);
	auto state = T::SpanState{ 0, 0, 2, 3, {} };
	for (auto r = 0; r != 2; ++r) {
		for (auto c = 0; c != 3; ++c) {
			// Only the start cell of a span records its real size. A cell hidden under it is
			// stored as 1 by 1, so that undo does not try to span from it.
			const auto start = f.table->isMergeStartCell(r, c);
			state.cells.emplace(CellKey(r, c), T::SpanCellState{
				r,
				c,
				start ? f.table->rowSpan(r, c) : 1,
				start ? f.table->columnSpan(r, c) : 1,
				f.table->item(r, c)->text(),
			});
		}
	}
	f.push<T::MergeCell>(state);
	EXPECT_EQ(f.spans(), (QStringList{ "0,0:2x3" }));
	// Index 5 is row 1, column 2, now hidden under the merged cell but still holding its text.
	EXPECT_EQ(f.texts()[5], "1,2");
	EXPECT_FALSE(jsonInitDrawState(f.table->item(1, 2)));

	f.stack()->undo();
	EXPECT_EQ(f.spans(), (QStringList{ "0,1:1x2" }));
	EXPECT_EQ(f.texts().mid(0, 6), (QStringList{ "0,0", "0,1", "0,2", "1,0", "1,1", "1,2" }));
	// The merge cleared this cell's flag, and undo restores the value it had before.
	EXPECT_TRUE(jsonInitDrawState(f.table->item(1, 2)));
	EXPECT_EQ(f.selectedCells().size(), 6);
	EXPECT_EQ(f.table->selectionModel()->currentIndex(), f.table->model()->index(0, 0));
	EXPECT_EQ(f.calls, (Calls{ { 69, Action::Redo }, { 69, Action::Undo } }));

	// Splitting empties the hidden texts; its undo brings them back.
	f.stack()->redo();
	// The copy keeps the block's origin and size of 2 by 3; only the cells are collected again,
	// each as a 1 by 1 cell with its current text.
	auto split = state;
	split.cells.clear();
	for (auto r = 0; r != 2; ++r) {
		for (auto c = 0; c != 3; ++c) {
			split.cells.emplace(CellKey(r, c), T::SpanCellState{
				r, c, 1, 1, f.table->item(r, c)->text() });
		}
	}
	f.push<T::SplitCell>(split);
	EXPECT_TRUE(f.spans().isEmpty());
	EXPECT_EQ(f.texts().mid(0, 6), (QStringList{ "0,0", "", "", "", "", "" }));
	f.stack()->undo();
	EXPECT_EQ(f.spans(), (QStringList{ "0,0:2x3" }));
	EXPECT_EQ(f.texts().mid(0, 6), (QStringList{ "0,0", "0,1", "0,2", "1,0", "1,1", "1,2" }));
	EXPECT_EQ(f.calls.back(), std::make_tuple(70, Action::Undo));
}

TEST(TableCommands, SizeCommandsSkipTheirFirstRedoAndRestoreBothRows) {
	auto f = Fixture();
	f.threeByThree();
	setJsonInitDrawState(f.table->item(0, 1), true);
	// A drag of the inner border under row 0 left 50 and 45.
	f.table->setRowHeight(0, 50, false);
	f.table->setRowHeight(1, 45, false);
	auto inner = T::SetRowHeightState();
	inner.row = 0;
	inner.oldHeight = 40;
	inner.newHeight = 50;
	inner.nextRow = 1;
	inner.nextOldHeight = 55;
	inner.nextNewHeight = 45;
	// Holds the flag as it was before the drag. The live flag is turned off on the next line, so
	// only the state can give undo the value true.
	inner.cellInitDraw = { { CellKey(0, 1), true } };
	setJsonInitDrawState(f.table->item(0, 1), false);
	f.push<T::SetRowHeight>(inner);
	// The first redo is skipped without a callback, since it would only repeat what the drag did.
	EXPECT_TRUE(f.calls.empty());
	EXPECT_EQ(f.rowHeights(), (std::vector{ 50, 45, 40 }));
	f.stack()->undo();
	EXPECT_EQ(f.rowHeights(), (std::vector{ 40, 55, 40 }));
	EXPECT_TRUE(jsonInitDrawState(f.table->item(0, 1)));
	f.stack()->redo();
	EXPECT_EQ(f.rowHeights(), (std::vector{ 50, 45, 40 }));
	EXPECT_FALSE(jsonInitDrawState(f.table->item(0, 1)));
	EXPECT_EQ(f.calls, (Calls{ { 71, Action::Undo }, { 71, Action::Redo } }));

	// The outer border changes the cells and the element follows them.
	const auto before = f.table->rect();
	// No following column is set in the state, so nothing makes up for the change: the element
	// grows by 120 - 80 = 40 and shrinks back on undo.
	f.table->setColumnWidth(2, 120, true);
	auto outer = T::SetColumnWidthState();
	outer.column = 2;
	outer.oldWidth = 80;
	outer.newWidth = 120;
	f.push<T::SetColumnWidth>(outer);
	EXPECT_EQ(f.table->rect().width(), before.width() + 40.);
	f.stack()->undo();
	EXPECT_EQ(f.columnWidths(), (std::vector{ 80, 80, 80 }));
	EXPECT_EQ(f.table->rect(), before);
	EXPECT_EQ(f.calls.back(), std::make_tuple(72, Action::Undo));
}

TEST(TableCommands, ContentSetsTextsAndSelectsTheChangedCells) {
	auto f = Fixture();
	const auto cell = f.table->item(1, 0);
	cell->setText("A");
	setJsonInitDrawState(cell, true);
	f.table->item(0, 0)->setSelected(true);
	f.stack()->push(new T::Content(
		f.table,
		{ { cell, "A", "B" }, { nullptr, "x", "y" } },
		f.canvas.scene(),
		f.recorder()));
	EXPECT_EQ(cell->text(), "B");
	EXPECT_FALSE(jsonInitDrawState(cell));
	EXPECT_EQ(f.table->selectedItems(), (QList<QTableWidgetItem*>{ cell }));
	EXPECT_TRUE(f.table->isSelected());
	// Another cell is selected so that undo has to move the selection back to the changed one.
	f.table->item(0, 0)->setSelected(true);
	f.stack()->undo();
	EXPECT_EQ(cell->text(), "A");
	EXPECT_TRUE(jsonInitDrawState(cell));
	EXPECT_EQ(f.table->selectedItems(), (QList<QTableWidgetItem*>{ cell }));
	EXPECT_EQ(f.calls, (Calls{ { 56, Action::Redo }, { 56, Action::Undo } }));
}

TEST(TableCommands, TheTablesCallbackRefreshesCountsTheSceneAndListeners) {
	auto f = Fixture();
	auto rows = std::vector<int>();
	auto changes = 0;
	auto scene = Calls();
	auto lifetime = rpl::lifetime();
	f.table->rowCountChanges() | rpl::start_with_next([&](int count) {
		rows.push_back(count);
	}, lifetime);
	f.table->changes() | rpl::start_with_next([&](rpl::empty_value) {
		++changes;
	}, lifetime);
	f.canvas.scene()->undoCommandChanged(
	) | rpl::start_with_next([&](std::tuple<int, Action> call) {
		scene.push_back(call);
	}, lifetime);

	f.selectTable();
	f.selectCells(1, 0, 1, 1);
	f.table->insertOneRowDown();
	EXPECT_EQ(rows, (std::vector{ 3 }));
	f.stack()->undo();
	EXPECT_EQ(rows, (std::vector{ 3, 2 }));
	// Only a lower bound, one change for the insertion and one for its undo, so further
	// notifications do not break the test.
	EXPECT_GE(changes, 2);
	// Inserting a row and undoing it are not passed on to the scene's stream.
	EXPECT_TRUE(scene.empty());

	f.table->setRowHeight(0, 70, true);
	auto height = T::SetRowHeightState();
	height.row = 0;
	height.oldHeight = 40;
	height.newHeight = 70;
	f.stack()->push(new T::SetRowHeight(
		f.table,
		height,
		f.canvas.scene(),
		f.table->undoCallback()));
	f.stack()->undo();
	EXPECT_EQ(scene, (Calls{ { 71, Action::Undo } }));
}

TEST(TableEdits, InsertionsTakeTheirSizesAndStopAtTen) {
	auto f = Fixture();
	f.threeByThree();
	f.push<T::InsertRow>(T::InsertRowState{ 3, 3, 40 });
	f.table->setRowHeight(4, 66, true);
	f.calls.clear();
	f.selectTable();
	f.selectCells(3, 0, 5, 0);
	f.table->insertOneRowDown();
	EXPECT_EQ(f.table->rowCount(), 7);
	// Rows 3 to 5 are 40, 66 and 40 high. The new row takes 66, not the height of row 5 right
	// above it.
	EXPECT_EQ(f.table->rowHeight(6), 66);
	f.selectCells(0, 0, 0, 0);
	f.table->insertOneRowUp();
	EXPECT_EQ(f.table->rowHeight(0), 40);
	f.table->setColumnWidth(1, 90, true);
	f.selectCells(0, 2, 0, 2);
	f.table->insertOneColRight();
	// Likewise the new column takes 90 from column 1, although the selected column 2 is 80 wide.
	EXPECT_EQ(f.table->columnWidth(3), 90);
	f.selectCells(0, 0, 0, 0);
	f.table->insertOneColLeft();
	EXPECT_EQ(f.table->columnCount(), 5);
	EXPECT_EQ(f.table->columnWidth(0), 80);

	// Six rows and two insertions make eight, so two more reach the limit of ten exactly.
	f.table->insertRow(f.table->rowCount(), 2, 40);
	ASSERT_EQ(f.table->rowCount(), 10);
	const auto pushed = f.stack()->count();
	f.selectCells(0, 0, 0, 0);
	f.table->insertOneRowUp();
	// The refused insertion leaves the stack untouched, so there is no empty step to undo.
	EXPECT_EQ(f.stack()->count(), pushed);
	EXPECT_EQ(f.table->rowCount(), 10);
	EXPECT_EQ(ToastTexts(f.canvas.mainWidget()), (QStringList{ "Maximum 10 rows" }));
	// Columns still go in while there are fewer than ten.
	f.table->insertOneColLeft();
	EXPECT_EQ(f.table->columnCount(), 6);
}

TEST(TableEdits, RefusedEditsPushNothing) {
	auto f = Fixture();
	f.selectTable();
	const auto count = [&] {
		return f.stack()->count();
	};
	// No selection: no merge (it would span nothing).
	f.table->clearSelection();
	f.table->mergeCell();
	f.table->insertOneRowUp();
	EXPECT_EQ(count(), 0);
	// Backspace over empty cells.
	f.selectCells(0, 0, 1, 1);
	auto backspace = QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
	f.canvas.scene()->sendEvent(f.table, &backspace);
	EXPECT_EQ(count(), 0);
	// A merged cell does not merge again, a plain one does not split.
	f.table->splitCell();
	EXPECT_EQ(count(), 0);
	// Outside a scene nothing is pushed.
	auto loose = Table(QPointF(), nullptr);
	loose.setSelected(true);
	loose.tableWidget()->selectAll();
	loose.insertOneRowUp();
	loose.mergeCell();
	EXPECT_EQ(loose.rowCount(), 2);
}

TEST(TableEdits, DeletingAWholeColumnDeletesTheElementInstead) {
	auto f = Fixture();
	auto deleted = 0;
	// The callback only counts, so the element survives and can be used for the second half of the
	// test.
	f.table->setDeleteItem([&] { ++deleted; });
	f.selectTable();
	// Column 0 over both rows touches every row, so deleting the selected rows would leave none.
	f.selectCells(0, 0, 1, 0);
	f.table->deleteSelectedRow();
	EXPECT_EQ(deleted, 1);
	EXPECT_EQ(f.stack()->count(), 0);
	// A whole row alone removes the row.
	f.selectCells(0, 0, 0, 1);
	f.table->deleteSelectedRow();
	EXPECT_EQ(deleted, 1);
	EXPECT_EQ(f.table->rowCount(), 1);
}

TEST(TableEdits, BackspaceEmptiesTheSelectedTexts) {
	auto f = Fixture();
	f.fillTexts();
	f.selectTable();
	f.selectCells(0, 0, 0, 1);
	// Delete is sent here and Backspace in the test of refused edits; a single undo brings back
	// both texts, so they were changed by one command.
	auto key = QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
	f.canvas.scene()->sendEvent(f.table, &key);
	EXPECT_EQ(f.texts(), (QStringList{ "", "", "1,0", "1,1" }));
	f.stack()->undo();
	EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "1,1" }));
}

TEST(TableEdits, MergeAndSplitThroughTheElement) {
	auto f = Fixture();
	f.threeByThree();
	f.selectTable();
	f.selectCells(0, 0, 1, 1);
	f.table->mergeCell();
	EXPECT_EQ(f.spans(), (QStringList{ "0,0:2x2" }));
	EXPECT_TRUE(f.widget()->isSelectedMergedCell());
	// The selection is already one merged cell, so this second call pushes nothing and the count
	// stays at 1.
	f.table->mergeCell();
	EXPECT_EQ(f.stack()->count(), 1);
	f.table->splitCell();
	EXPECT_TRUE(f.spans().isEmpty());
	// The text "0,2" lies outside the 2 by 2 block and survives; the other three cells of the
	// block come out empty.
	EXPECT_EQ(f.texts().mid(0, 5), (QStringList{ "0,0", "", "0,2", "", "" }));
	// The first undo takes back the split and the second the merge, which returns the texts that
	// the split had emptied.
	f.stack()->undo();
	f.stack()->undo();
	EXPECT_EQ(f.texts().mid(0, 5), (QStringList{ "0,0", "0,1", "0,2", "1,0", "1,1" }));
	// A selection reaching into a span takes the whole span.
	f.table->setSpan(1, 1, 2, 2);
	f.selectCells(0, 0, 1, 1);
	f.table->mergeCell();
	EXPECT_EQ(f.spans(), (QStringList{ "0,0:3x3" }));
}

} // namespace
