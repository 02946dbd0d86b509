/*
 * Drives the panel's property converter directly with lists of elements, old values and a new
 * value, then checks the elements and the view's undo stack. The cases cover which element class a
 * mixed selection changes, what undo and redo restore, and how held size buttons shrink to one
 * command. Elements are often set up by hand first, since the old values passed in are what undo
 * writes back. Several checks depend on how QUndoStack counts: an undone command stays in count()
 * until the next push drops it.
 */
#include "panel_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"

#include <QtWidgets/QTableWidgetItem>

#include <gtest/gtest.h>

namespace {

using Graphics::Item::Address;
using Graphics::Item::BarCode;
using Graphics::Item::QrCode;
using Graphics::Item::Table;
using Graphics::Item::Text;
using Items = QList<QGraphicsItem*>;

[[nodiscard]] Text *MakeText(test::PanelFixture &f) {
	return f.add(new Text(QPointF(), "abc", false, false, false, false, false));
}

[[nodiscard]] BarCode *MakeBarCode(test::PanelFixture &f) {
	return f.add(new BarCode(QPointF(), false, false, false, nullptr));
}

// The first element picks the command; its undo and redo touch only the
// elements of that command's class.
TEST(PropertyChangeTest, FirstElementPicksTheCommand) {
	auto f = test::PanelFixture();
	const auto change = f.change();
	const auto stack = f.view()->undoStack();
	const auto address = f.add(new Address(QPointF(), "Street"));
	const auto text = MakeText(f);
	const auto code = MakeBarCode(f);
	// Makes the text's real state agree with the old value true passed for it below, so undo has a
	// different value to restore for each element.
	text->setBold(true);

	// An address first: the text command, each element back to its own.
	change->onFontBoldChanged({ address, text }, { false, true }, false);
	ASSERT_EQ(stack->count(), 1);
	EXPECT_FALSE(text->bold());
	stack->undo();
	EXPECT_FALSE(address->bold());
	EXPECT_TRUE(text->bold());

	// A bar code first: only bar codes change.
	change->onFontBoldChanged({ code, text }, { false, true }, false);
	// The undone command is still counted, and a push at index 0 would drop it first, so the count
	// is 1 with one new command as well.
	EXPECT_EQ(stack->count(), 1);
	change->onFontBoldChanged({ code, text }, { false, false }, true);
	EXPECT_TRUE(code->bold());
	// This bold comes from the undo above. The call with false in between had the bar code first
	// and was to leave the text as it was.
	EXPECT_TRUE(text->bold());
	change->onFontItalicChanged(
		{ code, address },
		{ false, false },
		true);
	EXPECT_FALSE(address->italic());

	// Text-only settings with a bar code first, empty lists and fit flags
	// of another length push nothing.
	const auto count = stack->count();
	change->onLetterSpacingChanged({ code, text }, { 0., 0. }, 2.);
	change->onRowSpacingChanged({ code }, { 1. }, 2.);
	change->onTextDirectionChanged(
		{ code },
		{ Graphics::Item::HorizontalText },
		Graphics::Item::VerticalText);
	change->onFontBoldChanged({}, {}, true);
	change->onAutoPixelSizeChanged(
		{ text, address, code },
		{ true, true },
		false);
	EXPECT_EQ(stack->count(), count);
}

// Shapes and lines: the twin of the first element's class, only its
// class changes; other first elements push nothing.
TEST(PropertyChangeTest, OutlineCommandsByFirstElement) {
	auto f = test::PanelFixture();
	const auto change = f.change();
	const auto stack = f.view()->undoStack();
	const auto shape = f.add(new Graphics::Item::Shape(
		QPointF(),
		QSize(40, 40),
		nullptr));
	const auto line = f.add(new Graphics::Item::Line(
		QLineF(0, 0, 60, 0),
		nullptr));
	const auto text = MakeText(f);
	shape->setLinePattern(0);
	line->setLinePattern(0);

	change->onLineStyleChanged({ shape, line }, { 0, 0 }, 2);
	EXPECT_EQ(shape->linePattern(), 2);
	EXPECT_EQ(line->linePattern(), 0);
	change->onLineStyleChanged({ line, shape }, { 0, 2 }, 3);
	EXPECT_EQ(line->linePattern(), 3);
	EXPECT_EQ(shape->linePattern(), 2);
	change->onLineWidthChanged({ line }, { line->lineWidth() }, 4.);
	EXPECT_EQ(line->lineWidth(), 4.);
	ASSERT_EQ(stack->count(), 3);
	// The first undo takes back the width and the second the line's pattern, from 3 to 0. The
	// shape's command stays applied, so its pattern is still 2 at the end.
	stack->undo();
	stack->undo();
	EXPECT_EQ(line->linePattern(), 0);

	// Two of the three commands are undone at this point, so the index is 1. A stray push would
	// drop those two and add one, turning the count from 3 into 2, which the comparison below
	// notices.
	const auto count = stack->count();
	change->onLineStyleChanged({ text, shape }, { 0, 2 }, 1);
	change->onShapeChanged({ line }, { 0 }, { QRectF() }, 3);
	change->onTimeFormatChanged({ text }, { 0 }, 1);
	change->onQrCodeErrLevelChanged({ text }, { 0 }, 1);
	change->onImageStatusChanged({ shape }, 4, 10, 0);
	EXPECT_EQ(stack->count(), count);
	EXPECT_EQ(shape->linePattern(), 2);
}

// Content commands: the first element's kind picks the bar-code or the
// two-dimensional code command; undo and redo set each element's own text
// and rectangle.
TEST(PropertyChangeTest, CodeContentByFirstElement) {
	auto f = test::PanelFixture();
	const auto change = f.change();
	const auto stack = f.view()->undoStack();
	const auto code = MakeBarCode(f);
	const auto qr = f.add(new QrCode(QPointF(), false, false, false, nullptr));
	const auto text = MakeText(f);
	code->setText("111");
	qr->setText("old");
	// Both rectangles are read while the short contents are set; they are the old rectangles that
	// undo has to bring back.
	const auto codeRect = code->rect();
	const auto qrRect = qr->rect();

	// The new content is set before the call so that rect(), read for the list of new rectangles,
	// is measured with that content in place.
	code->setText("2222222222");
	change->onContentChanged(
		{ code },
		{ "111" },
		"2222222222",
		{ codeRect },
		{ code->rect() });
	qr->setText(QString(200, 'q'));
	// The rectangle the longer content's symbol takes.
	const auto qrNew = qr->rect();
	// With equal rectangles the later checks could not tell an undone rectangle from a redone one.
	ASSERT_NE(qrNew, qrRect);
	change->onContentChanged(
		{ qr, code },
		{ "old", "2222222222" },
		QString(200, 'q'),
		{ qrRect, code->rect() },
		{ qrNew, code->rect() });
	ASSERT_EQ(stack->count(), 2);
	EXPECT_EQ(code->text(), "2222222222"); // Not a two-dimensional code.
	EXPECT_EQ(qr->rect(), qrNew);

	stack->undo();
	// The old text comes from the first place of the lists, the code's own. The bar code in the
	// second place was passed along but is not part of this command, so it keeps its digits.
	EXPECT_EQ(qr->text(), "old");
	EXPECT_EQ(qr->rect(), qrRect);
	EXPECT_EQ(code->text(), "2222222222");
	stack->undo();
	EXPECT_EQ(code->text(), "111");
	EXPECT_EQ(code->rect(), codeRect);
	stack->redo();
	stack->redo();
	EXPECT_EQ(code->text(), "2222222222");
	EXPECT_EQ(qr->text(), QString(200, 'q'));
	EXPECT_EQ(qr->rect(), qrNew);

	// Other first elements and empty lists push nothing.
	change->onContentChanged({ text, code }, { "abc", "1" }, "x", {}, {});
	// Both commands were redone, so the index equals the count of 2 and any push would raise it to
	// 3.
	change->onContentChanged({}, {}, "x", {}, {});
	EXPECT_EQ(stack->count(), 2);
	EXPECT_EQ(code->text(), "2222222222");
}

// The converter gets the old flags from its caller, because by the time of the call the element
// already has the new one. Undo must therefore use the list { false, true }: the first text loses
// its highlight and the second, highlighted from the start, keeps it.
TEST(PropertyChangeTest, HighlightIsAppliedByThePageAndUndoneByEach) {
	auto f = test::PanelFixture();
	const auto a = MakeText(f);
	const auto b = MakeText(f);
	b->setHighlightText(true);
	// The page has applied it.
	a->setHighlightText(true);
	f.change()->onTextHighlightChanged({ a, b }, { false, true }, true);
	const auto stack = f.view()->undoStack();
	ASSERT_EQ(stack->count(), 1);
	EXPECT_TRUE(a->isHighlightText());
	stack->undo();
	EXPECT_FALSE(a->isHighlightText());
	EXPECT_TRUE(b->isHighlightText());
	stack->redo();
	EXPECT_TRUE(a->isHighlightText());
}

// In the cable editor a typed size switches the fitting of a bound text
// off, unless the size stays or the text is locked.
TEST(PropertyChangeTest, TypedSizeAndTheCableFitting) {
	struct Case {
		const char *name;
		bool locked;
		int step; // From the fitted size.
		bool fitAfter;
	};
	// If the fitted size were 30, the first case would ask for 25 and lose the fitting, the second
	// would ask for 30 and keep it, and the third would ask for 25 but keep it because of the
	// lock.
	for (const auto &[name, locked, step, fitAfter] : {
			Case{ "new size", false, -5, false },
			Case{ "same size", false, 0, true },
			Case{ "locked", true, -5, true },
	}) {
		SCOPED_TRACE(name);
		auto f = test::PanelFixture(
			RightBar::CableConfig(),
			Graphics::View::EditorKind::Cable);
		const auto text = MakeText(f);
		text->setBoundLayoutEnabled(true);
		text->setAutoPixelSize(true);
		text->setLocked(locked);
		// Read only after the fitting is switched on, so that the old size handed over and
		// expected after undo is the one the fitting gave.
		const auto fitted = text->pixelSize();
		f.change()->onFontSizeChanged(
			{ text },
			{ fitted },
			fitted + step,
			{});
		// A command is expected in all three cases, even for the unchanged size. Its undo has to
		// restore the fitting flag as well as the size.
		ASSERT_EQ(f.view()->undoStack()->count(), 1);
		EXPECT_EQ(text->autoPixelSize(), fitAfter);
		f.view()->undoStack()->undo();
		EXPECT_TRUE(text->autoPixelSize());
		EXPECT_EQ(text->pixelSize(), fitted);
	}
}

TEST(PropertyChangeTest, HeldSizeButtonUndoesToTheFirstSize) {
	auto f = test::PanelFixture();
	const auto text = MakeText(f);
	const auto code = MakeBarCode(f);
	text->setPixelSize(20);
	code->setPixelSize(20);
	const auto change = f.change();
	// Each round passes the same old size of 20 and a new one from 21 to 25. The final command
	// thus spans 20 to 25, and a single undo returns to 20 instead of 24.
	for (auto size = 21; size <= 25; ++size) {
		change->beginFontSizeRepeat();
		change->onFontSizeChanged({ text, code }, { 20, 20 }, size, {});
	}
	EXPECT_EQ(code->pixelSize(), 25);
	// The hold is ended before the commit; the one command is looked for only after both.
	change->endFontSizeRepeat();
	change->commitFontSizePreview();
	const auto stack = f.view()->undoStack();
	ASSERT_EQ(stack->count(), 1);
	stack->undo();
	EXPECT_EQ(text->pixelSize(), 20);
	// Text first: the text command, the bar code keeps the previewed size.
	EXPECT_EQ(code->pixelSize(), 25);
}

// A cell without a font of its own yields a default QFont, since QVariant::value() returns a
// default-constructed value when it holds nothing convertible.
[[nodiscard]] QFont CellFont(QTableWidgetItem *cell) {
	return cell->data(Qt::FontRole).value<QFont>();
}

TEST(PropertyChangeTest, TableCellEditsAreOneUndoStepEach) {
	auto f = test::PanelFixture();
	const auto table = f.add(new Table(QPointF(), nullptr));
	const auto cells = QList<QTableWidgetItem*>{
		table->item(0, 0),
		table->item(0, 1),
	};
	ASSERT_TRUE(cells[0] && cells[1]);
	auto events = std::vector<std::tuple<int, Graphics::Item::Command::Action>>();
	// Declared after the vector, so it is destroyed first and the subscription ends before the
	// vector it writes to is gone.
	auto lifetime = rpl::lifetime();
	f.change()->undoCommandEvent() | rpl::start_with_next([&](auto event) {
		events.push_back(event);
	}, lifetime);
	const auto stack = f.view()->undoStack();
	// The checks count from here, so they hold whether or not adding the table put something on
	// the stack.
	const auto base = stack->count();

	// No cells: nothing pushed.
	f.change()->onTableFontBoldChanged(table, false, {}, {}, true);
	EXPECT_EQ(stack->count(), base);

	f.change()->onTableFontBoldChanged(table, false, cells, { false, false }, true);
	ASSERT_EQ(stack->count(), base + 1);
	EXPECT_TRUE(CellFont(cells[0]).bold());
	EXPECT_TRUE(CellFont(cells[1]).bold());
	stack->undo();
	EXPECT_FALSE(CellFont(cells[0]).bold());
	EXPECT_FALSE(CellFont(cells[1]).bold());
	// Only the last report is compared, because pushing the command may have sent reports before
	// the undo did.
	ASSERT_FALSE(events.empty());
	EXPECT_EQ(events.back(), std::make_tuple(
		int(Graphics::Item::Command::Id::TableFontBold),
		Graphics::Item::Command::Action::Undo));

	const auto oldText = cells[0]->text();
	// The bold command above is undone, so this push takes its place on the stack, and one undo is
	// enough to return to the old text.
	f.change()->onTableContentChanged(table, { cells[0] }, { oldText }, "new");
	EXPECT_EQ(cells[0]->text(), "new");
	stack->undo();
	EXPECT_EQ(cells[0]->text(), oldText);
}

TEST(PropertyChangeTest, HeldTableSizeIsOneCommandWithTheWholeTableFlag) {
	auto f = test::PanelFixture();
	const auto table = f.add(new Table(QPointF(), nullptr));
	auto cells = QList<QTableWidgetItem*>();
	auto sizes = QList<int>();
	for (auto column = 0; column != 2; ++column) {
		const auto cell = table->item(0, column);
		ASSERT_TRUE(cell);
		cells.push_back(cell);
		sizes.push_back(CellFont(cell).pixelSize());
	}
	const auto oldDefault = table->defaultFont().pixelSize();
	// The size of the last round below: a first cell at 12 would go through 13, 14 and 15.
	const auto size = sizes[0] + 3;
	const auto stack = f.view()->undoStack();
	const auto base = stack->count();

	const auto change = f.change();
	for (auto step = 1; step <= 3; ++step) {
		change->beginFontSizeRepeat();
		// The old sizes stay those from before the hold in every round, and true asks for the
		// table's default font to change along with the cells.
		change->onTableFontSizeChanged(table, true, cells, sizes, sizes[0] + step);
	}
	EXPECT_EQ(stack->count(), base); // Previewed only.
	EXPECT_EQ(table->defaultFont().pixelSize(), size);
	change->endFontSizeRepeat();
	change->commitFontSizePreview();
	// Both previews are committed, yet only one command may result: the hold changed a table, so
	// the commit for plain elements has nothing to add.
	change->commitTableFontSizePreview();
	ASSERT_EQ(stack->count(), base + 1);
	// The second cell takes the first cell's new size, whatever its own size was before.
	EXPECT_EQ(CellFont(cells[1]).pixelSize(), size);

	stack->undo();
	EXPECT_EQ(CellFont(cells[0]).pixelSize(), sizes[0]);
	// The default font was changed through the whole-table flag, so the same undo must bring it
	// back together with the cells.
	EXPECT_EQ(table->defaultFont().pixelSize(), oldDefault);

	// A hold that ends where it began pushes nothing.
	change->beginFontSizeRepeat();
	change->onTableFontSizeChanged(table, false, cells, sizes, sizes[0]);
	change->endFontSizeRepeat();
	change->commitTableFontSizePreview();
	EXPECT_EQ(stack->count(), base + 1);
	// The index is what tells here. After the undo above it stands at base with one undone
	// command, and a push would replace that command, leaving the count at base + 1 but moving the
	// index to base + 1.
	EXPECT_EQ(stack->index(), base);
}

} // namespace
