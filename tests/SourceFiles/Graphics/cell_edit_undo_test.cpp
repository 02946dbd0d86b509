// Cell edits and the undo stack: one typed cell is one step however its
// editor closes, and an editor that closes while a step is being done or
// undone records its edit after that step returns.
#include "table_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_parts.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace test::graphics;
namespace Command = Graphics::Item::Command;

struct CellDesk : TableCanvas {
	CellDesk() {
		canvas.scene()->connectTableEditCommit(table);
		fillTexts();
		selectTable();
	}

	[[nodiscard]] Graphics::View *view() const {
		return canvas.view();
	}

	// Opens the cell's editor and types into it; the editor stays open.
	void type(int row, int column, const QString &text) {
		const auto w = widget();
		w->setCurrentCell(row, column);
		w->editItem(table->item(row, column));
		ASSERT_TRUE(w->isEditing());
		const auto editor = w->currentCellEditor();
		ASSERT_NE(editor, nullptr);
		editor->setPlainText(text);
	}

	// The scene point of the table's move corner.
	[[nodiscard]] QPointF corner() const {
		const auto w = widget();
		return sceneAt(w->topLeftWidget()->geometry().center() - w->viewport()->pos());
	}
};

// Merge cells (0,0)-(0,1) or insert a row, undo, type into cell (1,1),
// then redo with the editor open. The redo would move the current cell,
// which closes the editor: the view ends the edit first, as a step of its
// own, so nothing is pushed while the redo runs (a push there freed the
// command being redone). The typed step leaves nothing to redo.
TEST(CellEditUndo, AnEditOpenAtARedoIsItsOwnStepFirst) {
	struct Case {
		const char *name;
		std::function<void(CellDesk&)> edit;
	};
	const Case cases[] = {
		{ "merge", [](CellDesk &f) {
			f.selectCells(0, 0, 0, 1);
			f.table->mergeCell();
		} },
		{ "insert a row", [](CellDesk &f) {
			f.table->insertRow(0, 1, f.table->rowHeight(0));
		} },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto f = CellDesk();
		c.edit(f);
		ASSERT_EQ(f.stack()->count(), 1);
		f.view()->undo();
		ASSERT_EQ(f.stack()->index(), 0);

		f.type(1, 1, "typed");
		ASSERT_TRUE(f.widget()->isEditing());
		f.view()->redo();
		f.canvas.settle();

		EXPECT_FALSE(f.widget()->isEditing());
		EXPECT_TRUE(f.spans().isEmpty());
		EXPECT_EQ(f.table->rowCount(), 2);
		ASSERT_EQ(f.stack()->count(), 1);
		EXPECT_EQ(f.stack()->index(), 1);
		EXPECT_EQ(f.stack()->command(0)->id(), Command::Id::TableContent);
		EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "typed" }));
		f.view()->undo();
		EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "1,1" }));
		f.view()->redo();
		EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "typed" }));
	}
}

// An edit open at an undo is taken back by it.
TEST(CellEditUndo, AnUndoTakesBackAnOpenEdit) {
	auto f = CellDesk();
	f.selectCells(0, 0, 0, 1);
	f.table->mergeCell();
	f.type(1, 1, "typed");
	f.view()->undo();
	f.canvas.settle();
	EXPECT_FALSE(f.widget()->isEditing());
	EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "1,1" }));
	EXPECT_EQ(f.spans(), (QStringList{ "0,0:1x2" }));
	ASSERT_EQ(f.stack()->count(), 2);
	EXPECT_EQ(f.stack()->index(), 1);
	f.view()->redo();
	EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "typed" }));
}

// An edit of the table's lines or spans with a cell's editor open: the
// typed text is a step of its own before it, and undo takes back the edit,
// then the text.
TEST(CellEditUndo, AnEditOpenAtATableEditIsItsOwnStepFirst) {
	for (const auto merge : { false, true }) {
		SCOPED_TRACE(merge ? "merge" : "insert a row");
		auto f = CellDesk();
		f.type(0, 0, "typed");
		if (merge) {
			f.selectCells(0, 0, 0, 1);
			f.table->mergeCell();
		} else {
			f.table->insertRow(0, 1, f.table->rowHeight(0));
		}
		f.canvas.settle();
		EXPECT_FALSE(f.widget()->isEditing());
		ASSERT_EQ(f.stack()->count(), 2);
		EXPECT_EQ(f.stack()->command(0)->id(), Command::Id::TableContent);
		EXPECT_EQ(f.stack()->command(1)->id(), merge
			? Command::Id::TableMergeCell
			: Command::Id::TableInsertRow);
		const auto done = f.texts();
		EXPECT_TRUE(done.contains("typed"));
		f.view()->undo();
		EXPECT_EQ(f.texts(), (QStringList{ "typed", "0,1", "1,0", "1,1" }));
		EXPECT_TRUE(f.spans().isEmpty());
		f.view()->undo();
		EXPECT_EQ(f.texts(), (QStringList{ "0,0", "0,1", "1,0", "1,1" }));
		f.view()->redo();
		f.view()->redo();
		EXPECT_EQ(f.texts(), done);
	}
}

// The table closes the editor itself on a press on its move corner, on a
// Ctrl+press there and when a resize starts (the scene's close of the
// table's editing): one step, whose undo gives the old text back.
TEST(CellEditUndo, AnEditTheTableClosesIsOneStep) {
	for (const auto way : { 0, 1, 2 }) {
		SCOPED_TRACE(way);
		auto f = CellDesk();
		f.type(0, 1, "typed");
		if (way == 2) {
			f.table->closeCurrentEditor();
		} else {
			const auto at = f.corner();
			ASSERT_TRUE(f.table->hitMoveAreaTest(at));
			const auto modifiers = (way == 1) ? Qt::ControlModifier : Qt::NoModifier;
			f.canvas.press(at, modifiers);
			f.canvas.release(at, modifiers);
		}
		f.canvas.settle();
		EXPECT_FALSE(f.widget()->isEditing());
		EXPECT_EQ(f.table->item(0, 1)->text(), "typed");
		ASSERT_EQ(f.stack()->count(), 1);
		EXPECT_EQ(f.stack()->command(0)->id(), Command::Id::TableContent);
		f.view()->undo();
		EXPECT_EQ(f.table->item(0, 1)->text(), "0,1");
		f.view()->redo();
		EXPECT_EQ(f.table->item(0, 1)->text(), "typed");
	}
}

} // namespace
