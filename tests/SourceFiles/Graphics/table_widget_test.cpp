/*
 * Plays a user's part on a table element: synthetic mouse, hover, key and input method events go
 * to the table's widget, its viewport, its cell editor or a tool button, and the results are read
 * back as column widths, row heights, selection, texts and undo count. The free helpers build the
 * events and WidgetFixture turns them into clicks and drags on cells. Events are sent
 * synchronously, so a result can be checked on the next line. Several tests count undo commands,
 * so they need a stack that starts empty.
 */
#include "table_fixture.h"

#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_helper.h"
#include "Graphics/Item/table_overlay.h"
#include "Graphics/Item/table_parts.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// Qt tells the button that caused an event apart from the buttons held during it. A move has no
// causing button but reports the left one as held, which is what makes it a drag; a release is
// caused by the left button and reports none held.
void Mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers = {}) {
	const auto buttons = (type == QEvent::MouseButtonRelease)
		? Qt::NoButton
		: Qt::LeftButton;
	auto e = QMouseEvent(
		type,
		QPointF(pos),
		QPointF(target->mapToGlobal(pos)),
		(type == QEvent::MouseMove) ? Qt::NoButton : Qt::LeftButton,
		buttons,
		modifiers);
	QApplication::sendEvent(target, &e);
}

void Hover(QWidget *target, QPoint pos) {
	auto e = QHoverEvent(QEvent::HoverMove, QPointF(pos), QPointF(pos));
	QApplication::sendEvent(target, &e);
}

// Sends a press without a release. A shortcut or arrow needs only the code, but typing needs the
// text too, since that is the character that ends up in the cell.
void Key(QWidget *target, int key, Qt::KeyboardModifiers modifiers = {}, const QString &text = {}) {
	auto e = QKeyEvent(QEvent::KeyPress, key, modifiers, text);
	QApplication::sendEvent(target, &e);
}

struct WidgetFixture : TableCanvas {
	WidgetFixture() {
		CommitCellEdits(canvas.scene(), table);
		selectTable();
	}
	[[nodiscard]] QWidget *viewport() const {
		return widget()->viewport();
	}
	// Press and release land on the same point, so no drag can start. A second call on the same
	// cell opens its editor.
	void click(int row, int column) {
		const auto at = cellCentre(row, column);
		Mouse(viewport(), QEvent::MouseButtonPress, at);
		Mouse(viewport(), QEvent::MouseButtonRelease, at);
	}
	// Passes through the midpoint before the end, so a drag is made of two moves and a test can
	// tell one command per drag from one per move. With equal ends it is a press and release
	// without any distance.
	void drag(QPoint from, QPoint to) {
		Mouse(viewport(), QEvent::MouseButtonPress, from);
		Mouse(viewport(), QEvent::MouseMove, (from + to) / 2);
		Mouse(viewport(), QEvent::MouseMove, to);
		Mouse(viewport(), QEvent::MouseButtonRelease, to);
	}
	// Gives the first range in cells, not pixels: x is the left column, y the top row, width the
	// columns and height the rows. Column 1 in row 3 alone is QRect(1, 3, 1, 1). No selection
	// gives a null rectangle.
	[[nodiscard]] QRect selected() const {
		const auto ranges = widget()->selectedRanges();
		if (ranges.isEmpty()) {
			return QRect();
		}
		const auto &r = ranges.front();
		return QRect(QPoint(r.leftColumn(), r.topRow()), QPoint(r.rightColumn(), r.bottomRow()));
	}
	// Takes the final counts, not the number to add, and appends the difference, so neither count
	// may be below the present one. The stack is cleared after the inserts so that a test counts
	// only its own commands.
	void grow(int rows, int columns) {
		table->insertRow(table->rowCount(), rows - table->rowCount(), 40);
		table->insertColumn(table->columnCount(), columns - table->columnCount(), 80);
		stack()->clear();
		fillTexts();
	}
};

TEST(TableWidget, DistributeSharesInProportionWithinTheLimits) {
	// The limits are 40 and 800 throughout. 250 over three equal sizes leaves one pixel, which
	// goes to the first. In a total of 60 both sizes rise to 40, so the sum may pass the total,
	// and for 2000 both stop at 800, so it may fall short. From 10 and 600 the first is raised to
	// 40 and the second takes the remaining 660.
	struct Case {
		QVector<int> sizes;
		int total;
		QVector<int> result;
	};
	for (const auto &[sizes, total, result] : {
			Case{ { 100, 100, 100 }, 250, { 84, 83, 83 } },
			Case{ { 40, 40 }, 100, { 50, 50 } },
			Case{ { 40, 80 }, 60, { 40, 40 } },
			Case{ { 40, 80 }, 2000, { 800, 800 } },
			Case{ { 10, 600 }, 700, { 40, 660 } },
			Case{ { 0, 0 }, 100, { 50, 50 } },
			Case{ {}, 100, {} } }) {
		EXPECT_EQ(TableWidget::distribute(sizes, total, 40, 800), result) << total;
	}
}

TEST(TableWidget, ResizingTheElementSharesOutTheNewSize) {
	auto f = WidgetFixture();
	const auto vm = f.widget()->cellsMargins();
	// The element's rectangle is larger than the viewport by the widget's margins and 10 on each
	// side, so both are added to get a viewport of the size asked for.
	const auto resizeViewport = [&](int width, int height) {
		f.table->setRect(QRectF(
			-10.,
			-10.,
			width + vm.left() + vm.right() + 20.,
			height + vm.top() + vm.bottom() + 20.), true);
	};
	resizeViewport(242, 122);
	// Two of the 242 pixels are not given to the columns: 120 + 120 = 240. The rows do the same
	// with 122.
	EXPECT_EQ(f.columnWidths(), (std::vector{ 120, 120 }));
	EXPECT_EQ(f.rowHeights(), (std::vector{ 60, 60 }));
	resizeViewport(60, 50);
	// Half of the viewport would be below 40 for rows and columns alike, so the cells stop there
	// and together exceed the viewport.
	EXPECT_EQ(f.columnWidths(), (std::vector{ 40, 40 }));
	EXPECT_EQ(f.rowHeights(), (std::vector{ 40, 40 }));
	resizeViewport(3000, 2000);
	EXPECT_EQ(f.columnWidths(), (std::vector{ 800, 800 }));
}

TEST(TableWidget, BorderDragsResizeAndPushOneCommandEach) {
	auto f = WidgetFixture();
	const auto right = f.widget()->visualRect(f.widget()->model()->index(0, 0)).right();
	// Four pixels away is a plain press on the cell.
	f.drag(QPoint(right - 4, 20), QPoint(right - 4, 20));
	EXPECT_EQ(f.stack()->count(), 0);
	// The press was one pixel outside the border's reach, so it selected the cell and left the
	// stack alone.
	EXPECT_EQ(f.selected(), QRect(0, 0, 1, 1));

	// The inner border moves both columns and keeps the total.
	const auto width = f.table->rect().width();
	f.drag(QPoint(right - 3, 20), QPoint(right + 17, 20));
	// The border moved by 20: 80 + 20 and 80 - 20, still 160 in all.
	EXPECT_EQ(f.columnWidths(), (std::vector{ 100, 60 }));
	EXPECT_EQ(f.table->rect().width(), width);
	ASSERT_EQ(f.stack()->count(), 1);
	// Far to the left it stops at the smallest column.
	f.drag(QPoint(right + 17, 20), QPoint(-200, 20));
	// The first column stops at 40 and the second gets the rest of the 160, which is 120. The drag
	// began at right + 17 because the border now lies at right + 20, again 3 away.
	EXPECT_EQ(f.columnWidths(), (std::vector{ 40, 120 }));
	// One undo for each of the two drags.
	f.stack()->undo();
	f.stack()->undo();
	EXPECT_EQ(f.columnWidths(), (std::vector{ 80, 80 }));

	// The outer border grows the cells and the element.
	const auto last = f.widget()->visualRect(f.widget()->model()->index(0, 1)).right();
	f.drag(QPoint(last, 60), QPoint(last + 30, 60));
	// No column lies beyond the last border to give up width, so the element itself grows by the
	// same 30.
	EXPECT_EQ(f.columnWidths(), (std::vector{ 80, 110 }));
	EXPECT_EQ(f.table->rect().width(), width + 30.);
	f.stack()->undo();
	EXPECT_EQ(f.table->rect().width(), width);

	// The last row's border, then a drag that ends where it began.
	const auto bottom = f.widget()->visualRect(f.widget()->model()->index(1, 0)).bottom();
	f.drag(QPoint(30, bottom - 2), QPoint(30, bottom + 8));
	EXPECT_EQ(f.rowHeights(), (std::vector{ 40, 50 }));
	const auto count = f.stack()->count();
	// The border now lies at bottom + 10, so this press does take hold of it, but without any
	// distance no command is pushed.
	f.drag(QPoint(30, bottom + 8), QPoint(30, bottom + 8));
	EXPECT_EQ(f.stack()->count(), count);
}

TEST(TableWidget, HoverMarksTheNearestBorderColumnFirst) {
	auto f = WidgetFixture();
	f.grow(3, 4);
	// Columns 1 to 3 of row 1 become one cell. Its right border counts as that of column 3, the
	// last it covers, even when asked through column 2.
	f.table->setSpan(1, 1, 1, 3);
	const auto cell = f.widget()->visualRect(f.widget()->model()->index(0, 0));
	// -1 stands for no border. Near a corner both borders are in reach and the column wins, so at
	// most one of the two is set in these cases.
	struct Case {
		QPoint at;
		int column;
		int row;
	};
	for (const auto &[at, column, row] : {
			Case{ QPoint(cell.right() - 3, 20), 0, -1 },
			Case{ QPoint(cell.right() - 4, 20), -1, -1 },
			Case{ QPoint(cell.right() - 1, cell.bottom() - 1), 0, -1 },
			Case{ QPoint(40, cell.bottom() - 2), -1, 0 },
			Case{ f.widget()->visualRect(f.widget()->model()->index(1, 2)).topRight() + QPoint(-1, 10), 3, -1 } }) {
		Hover(f.viewport(), at);
		EXPECT_EQ(f.widget()->hoverBorderColumn(), column) << at.x() << "," << at.y();
		EXPECT_EQ(f.widget()->hoverBorderRow(), row) << at.x() << "," << at.y();
	}
	// Within 3 of a cell's left or top edge the cursor changes.
	Hover(f.viewport(), QPoint(cell.right() + 2, 20));
	EXPECT_EQ(f.table->proxyWidget()->cursor().shape(), Qt::SizeHorCursor);
	Hover(f.viewport(), QPoint(20, cell.bottom() + 2));
	EXPECT_EQ(f.table->proxyWidget()->cursor().shape(), Qt::SizeVerCursor);
}

TEST(TableWidget, KeysMoveLikeASpreadsheetAroundMergedCells) {
	auto f = WidgetFixture();
	f.grow(4, 4);
	// Row 1 now has one cell over columns 0 to 2 and a plain one in column 3.
	f.table->setSpan(1, 0, 1, 3);
	const auto key = [&](int code) {
		Key(f.widget(), code);
	};
	f.click(3, 1);
	key(Qt::Key_Return);
	// Row 3 is the last, so Return and Down both stay on the cell.
	EXPECT_EQ(f.selected(), QRect(1, 3, 1, 1));
	key(Qt::Key_Down);
	EXPECT_EQ(f.selected(), QRect(1, 3, 1, 1));
	f.click(0, 3);
	key(Qt::Key_Tab);
	// Tab in the last column stays too and does not go on to the next row.
	EXPECT_EQ(f.selected(), QRect(3, 0, 1, 1));

	// Through the merged cell the column is kept.
	f.click(0, 1);
	key(Qt::Key_Down);
	EXPECT_EQ(f.selected(), QRect(0, 1, 3, 1));
	key(Qt::Key_Down);
	EXPECT_EQ(f.selected(), QRect(1, 2, 1, 1));
	// After a click on it, its left column counts.
	f.click(1, 1);
	EXPECT_EQ(f.selected(), QRect(0, 1, 3, 1));
	key(Qt::Key_Right);
	// Right leaves from the far edge of the merged cell, so it lands in column 3 and not in column
	// 1.
	EXPECT_EQ(f.selected(), QRect(3, 1, 1, 1));
	f.click(1, 1);
	key(Qt::Key_Down);
	EXPECT_EQ(f.selected(), QRect(0, 2, 1, 1));
	key(Qt::Key_Up);
	EXPECT_EQ(f.selected(), QRect(0, 1, 3, 1));
	key(Qt::Key_Left);
	EXPECT_EQ(f.selected(), QRect(0, 1, 3, 1));
}

TEST(TableWidget, PasteAndCopyTabSeparatedText) {
	auto f = WidgetFixture();
	f.grow(3, 3);
	const auto clipboard = QGuiApplication::clipboard();
	// Pasted from the middle cell of a 3 by 3 table. The spaces around b are trimmed, the empty
	// line takes no row, so c and d go to row 2, and e would fall in a fourth column and is
	// dropped.
	clipboard->setText("a\t b \n\nc\td\te");
	f.click(1, 1);
	Key(f.widget(), Qt::Key_V, Qt::ControlModifier);
	EXPECT_EQ(f.texts(), (QStringList{
		"0,0", "0,1", "0,2", "1,0", "a", "b", "2,0", "c", "d" }));
	EXPECT_EQ(f.selected(), QRect(1, 1, 2, 2));
	ASSERT_EQ(f.stack()->count(), 1);
	f.stack()->undo();
	// Texts run row by row, so index 4 is row 1, column 1. One undo takes back all four pasted
	// cells.
	EXPECT_EQ(f.texts()[4], "1,1");

	f.selectCells(0, 0, 1, 1);
	Key(f.widget(), Qt::Key_C, Qt::ControlModifier);
	EXPECT_EQ(clipboard->text(), "0,0\t0,1\n1,0\t1,1");
	Key(f.widget(), Qt::Key_X, Qt::ControlModifier);
	// The cut empties indexes 0, 1, 3 and 4; index 2 lies outside the selected columns.
	EXPECT_EQ(f.texts().mid(0, 5), (QStringList{ "", "", "0,2", "", "" }));
	const auto count = f.stack()->count();
	// Cutting empty cells fires nothing.
	Key(f.widget(), Qt::Key_X, Qt::ControlModifier);
	EXPECT_EQ(f.stack()->count(), count);
}

TEST(TableWidget, ASecondClickOrTypingEditsAndEnterCommits) {
	auto f = WidgetFixture();
	f.fillTexts();
	f.click(0, 0);
	EXPECT_FALSE(f.widget()->isEditing());
	f.click(0, 0);
	ASSERT_TRUE(f.widget()->isEditing());
	const auto editor = f.widget()->currentCellEditor();
	ASSERT_NE(editor, nullptr);
	EXPECT_EQ(editor->toPlainText(), "0,0");
	EXPECT_NE(f.table->overlayItem()->editorProxy(), nullptr);
	// In an editor opened by the mouse the arrows move the caret.
	Key(editor, Qt::Key_Left);
	EXPECT_TRUE(f.widget()->isEditing());
	Key(editor, Qt::Key_Return, Qt::AltModifier);
	EXPECT_EQ(editor->toPlainText().count('\n'), 1);
	Key(editor, Qt::Key_Return);
	EXPECT_FALSE(f.widget()->isEditing());
	// The caret began at the end and Left put it before the last 0, so Alt with Return broke the
	// line there. Plain Return then committed and moved one row down.
	EXPECT_EQ(f.texts()[0], "0,\n0");
	EXPECT_EQ(f.selected(), QRect(0, 1, 1, 1));
	ASSERT_EQ(f.stack()->count(), 1);
	f.stack()->undo();
	EXPECT_EQ(f.texts()[0], "0,0");

	// Typing opens the editor with the typed text; arrows then leave it.
	f.click(1, 1);
	Key(f.widget(), Qt::Key_X, {}, "x");
	ASSERT_TRUE(f.widget()->isEditing());
	// The typed character replaces the old text of the cell instead of being added to it.
	EXPECT_EQ(f.widget()->currentCellEditor()->toPlainText(), "x");
	Key(f.widget()->currentCellEditor(), Qt::Key_Left);
	EXPECT_FALSE(f.widget()->isEditing());
	EXPECT_EQ(f.table->item(1, 1)->text(), "x");
	EXPECT_EQ(f.selected(), QRect(0, 1, 1, 1));
	QApplication::processEvents();
}

TEST(TableWidget, AnInputMethodPreviewShowsBeforeTheEditor) {
	auto f = WidgetFixture();
	f.click(0, 1);
	auto preedit = QInputMethodEvent(QString::fromUtf8("ni"), {});
	QApplication::sendEvent(f.widget(), &preedit);
	EXPECT_TRUE(f.widget()->isImePreviewActive());
	EXPECT_EQ(f.widget()->imePreviewText(), "ni");
	EXPECT_FALSE(f.widget()->isEditing());
	// The widget must report input as enabled while no editor is open, as Qt asks this before it
	// lets an input method compose for a widget.
	EXPECT_TRUE(f.widget()->inputMethodQuery(Qt::ImEnabled).toBool());
	const auto rect = f.widget()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
	// The whole cell, 80 by 40, is reported as the caret's place.
	EXPECT_EQ(rect.size(), QSize(80, 40));

	auto commit = QInputMethodEvent();
	commit.setCommitString(QString::fromUtf8("你"));
	QApplication::sendEvent(f.widget(), &commit);
	EXPECT_FALSE(f.widget()->isImePreviewActive());
	ASSERT_TRUE(f.widget()->isEditing());
	EXPECT_EQ(f.widget()->currentCellEditor()->toPlainText(), QString::fromUtf8("你"));
	// A press ends the edit and keeps the text.
	Mouse(f.viewport(), QEvent::MouseButtonPress, f.cellCentre(1, 1));
	Mouse(f.viewport(), QEvent::MouseButtonRelease, f.cellCentre(1, 1));
	EXPECT_EQ(f.table->item(0, 1)->text(), QString::fromUtf8("你"));
	QApplication::processEvents();
}

TEST(TableWidget, TheToolViewFollowsTheSelection) {
	auto f = WidgetFixture();
	f.grow(3, 3);
	const auto tool = f.widget()->toolView();
	// Lists the view itself, then merge, split and delete. isHidden() is used because isVisible()
	// would also be false whenever a parent is not shown.
	const auto shown = [&] {
		return std::vector<bool>{
			!tool->isHidden(),
			!tool->mergeButton()->isHidden(),
			!tool->splitButton()->isHidden(),
			!tool->deleteButton()->isHidden(),
		};
	};
	f.selectCells(1, 1, 1, 1);
	f.widget()->showToolView(true);
	// A single plain cell can be neither merged nor split, so the view stays away.
	EXPECT_FALSE(shown()[0]);
	f.selectCells(0, 0, 1, 1);
	f.widget()->showToolView(true);
	EXPECT_EQ(shown(), (std::vector{ true, true, false, false }));
	f.selectCells(1, 0, 1, 2);
	f.widget()->showToolView(true);
	// Columns 0 to 2 of row 1 make a whole row, which adds the delete button.
	EXPECT_EQ(shown(), (std::vector{ true, true, false, true }));
	f.table->setSpan(0, 0, 1, 2);
	f.selectCells(0, 0, 0, 1);
	f.widget()->showToolView(true);
	EXPECT_EQ(shown(), (std::vector{ true, false, true, false }));
	// Kept inside the widget at both ends.
	f.selectCells(0, 0, 2, 0);
	f.widget()->showToolView(true);
	EXPECT_GE(tool->x(), 0);
	f.selectCells(0, 2, 2, 2);
	f.widget()->showToolView(true);
	EXPECT_LE(tool->x() + tool->width(), f.widget()->width());
}

TEST(TableWidget, HeaderSelectionTakesWholeRowsAndSpans) {
	auto f = WidgetFixture();
	f.grow(5, 3);
	f.table->setSpan(0, 1, 2, 1);
	f.widget()->_selectRow(3, true);
	f.widget()->_selectRow(1, false);
	// The flag true starts a new selection and false extends it. Rows 1 to 3 were asked for, but
	// the merged cell covers rows 0 and 1, so row 0 is drawn in.
	EXPECT_EQ(f.selected(), QRect(0, 0, 3, 4));
	f.widget()->_selectRow(4, true);
	EXPECT_EQ(f.selected(), QRect(0, 4, 3, 1));
	f.widget()->_selectColumn(2, true);
	EXPECT_EQ(f.selected(), QRect(2, 0, 1, 5));
	f.widget()->_selectRow(9, true);
	// There is no row 9 among the five, so the selection stays as it was.
	EXPECT_EQ(f.selected(), QRect(2, 0, 1, 5));

	// One merged cell, three of its cells, two separate ranges.
	const auto ranges = [&] {
		return f.widget()->QTableWidget::selectedRanges();
	};
	f.selectCells(0, 1, 1, 1);
	EXPECT_TRUE(f.widget()->isSelectedMergedCell(ranges()));
	EXPECT_TRUE(f.widget()->isSelectedOneAndMergedCell(ranges()));
	f.selectCells(0, 0, 1, 0);
	EXPECT_FALSE(f.widget()->isSelectedMergedCell(ranges()));
	f.selectCells(4, 0, 4, 0);
	f.table->item(4, 2)->setSelected(true);
	EXPECT_EQ(ranges().size(), 2);
	EXPECT_FALSE(f.widget()->isSelectedOneAndMergedCell(ranges()));
	EXPECT_EQ(f.widget()->selectedRanges().size(), 1);
}

TEST(TableWidget, TheDeleteButtonTintsWhileThePointerIsOnIt) {
	auto f = WidgetFixture();
	f.selectCells(0, 0, 0, 1);
	f.widget()->showToolView(true);
	const auto button = f.widget()->toolView()->deleteButton();
	ASSERT_FALSE(button->isHidden());
	auto hovered = std::vector<bool>();
	// Declared after the vector, so it ends first and the callback can't write to a vector that is
	// gone.
	auto lifetime = rpl::lifetime();
	f.widget()->toolView()->deleteHovered() | rpl::start_with_next([&](bool on) {
		hovered.push_back(on);
	}, lifetime);
	auto enter = QEnterEvent(QPointF(3., 3.), QPointF(3., 3.), QPointF(button->mapToGlobal(QPoint(3, 3))));
	QApplication::sendEvent(button, &enter);
	Mouse(button, QEvent::MouseMove, QPoint(3, 3));
	EXPECT_TRUE(f.widget()->isDeleteHighlight());
	EXPECT_TRUE(f.widget()->itemDelegate()->deleteHighlight());
	EXPECT_TRUE(f.widget()->horizontalHeaderView()->headerStyle()->deleteHighlight());
	f.widget()->resetDeleteBtnState();
	EXPECT_FALSE(f.widget()->isDeleteHighlight());
	// Enter and move together report a single true, and the reset reports the false.
	EXPECT_EQ(hovered, (std::vector{ true, false }));
}

TEST(TableWidget, ATableGoesWhileACellIsEdited) {
	auto f = std::make_unique<WidgetFixture>();
	f->click(0, 0);
	f->click(0, 0);
	ASSERT_TRUE(f->widget()->isEditing());
	Key(f->widget()->currentCellEditor(), Qt::Key_A, {}, "a");
	// The table goes with an editor open and its text not committed. The fixture's pointer is then
	// cleared, and queued events are run before the fixture itself is destroyed.
	delete f->table;
	f->table = nullptr;
	QApplication::processEvents();
	f = nullptr;
}

} // namespace
