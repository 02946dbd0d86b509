// In-place edits that become undo steps, and bound elements turned into
// other kinds.
#include "scene_excel_fixture.h"
#include "table_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/Command/command_content.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/table_delegate.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QApplication>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;
namespace Command = Graphics::Item::Command;

// Looked up at each call, so the checks compare with the language in use rather than a fixed
// string.
[[nodiscard]] QString Placeholder() {
	return Lang::details::Current(lng_draw_default_text);
}

// A canvas with one text on it, wired so that finishing an in-place edit reaches the undo stack.
// The text starts as "Hello" and marked edited, which sets it apart from a placeholder.
struct TextDesk {
	TextDesk() {
		auto owned = MakeText("Hello");
		text = owned.get();
		// The scene takes ownership here, so the raw pointer kept in the fixture must not be
		// deleted and is valid only while the scene holds the text.
		canvas.scene()->addItem(owned.release());
		text->setPos(40., 40.);
		text->setIsEdited(true);
		canvas.scene()->connectTextEditCommit(text);
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas.view()->undoStack();
	}
	// Plays one whole in-place edit. Nothing is committed until setEditFinish, so the stack is
	// worth checking only after this returns.
	void edit(const QString &now) {
		text->setEditStart(false);
		EXPECT_TRUE(canvas.scene()->isTextEditing());
		text->setPlainText(now, true);
		// An emptied text gets no new edited mark; the commit itself turns it into the placeholder
		// and clears the flag.
		if (!now.isEmpty()) {
			text->setIsEdited(true);
		}
		text->setEditFinish();
		EXPECT_FALSE(canvas.scene()->isTextEditing());
	}

	Canvas canvas;
	Graphics::Item::Text *text = nullptr;
};

TEST(SceneEditCommit, OnlyAChangedTextIsOneStep) {
	auto f = TextDesk();
	// The editor opens and closes on the same words, so the commit finds no difference and the
	// stack stays empty.
	f.edit("Hello");
	EXPECT_EQ(f.stack()->count(), 0);

	f.edit("World");
	ASSERT_EQ(f.stack()->count(), 1);
	EXPECT_EQ(f.stack()->command(0)->id(), Command::Id::TextContent);
	// The push itself changes nothing.
	EXPECT_EQ(f.text->text(), "World");
	f.stack()->undo();
	EXPECT_EQ(f.text->text(), "Hello");
	EXPECT_TRUE(f.text->isEdited());
	f.stack()->redo();
	EXPECT_EQ(f.text->text(), "World");
	EXPECT_TRUE(f.text->isEdited());

	// An emptied text is a step too, ending as the placeholder.
	f.edit(QString());
	ASSERT_EQ(f.stack()->count(), 2);
	f.stack()->undo();
	EXPECT_EQ(f.text->text(), "World");
	f.stack()->redo();
	EXPECT_EQ(f.text->text(), Placeholder());
	EXPECT_FALSE(f.text->isEdited());
}

TEST(SceneEditCommit, AnUntouchedPlaceholderIsNoStep) {
	auto f = TextDesk();
	f.text->setPlainText(Placeholder(), true);
	f.text->setIsEdited(false);
	f.text->setEditStart(false);
	f.text->setEditFinish();
	EXPECT_EQ(f.stack()->count(), 0);
}

TEST(SceneEditCommit, UndoingTheFirstTextShowsThePlaceholderAsWideAsItsText) {
	auto f = TextDesk();
	// The width of 10 is deliberately not what the placeholder needs, while x and the height of 33
	// are values that undo has to bring back.
	const auto old = QRectF(0., 0., 10., 33.);
	auto state = Command::Content::ContentState();
	state.items = { f.text };
	// An empty old text means there was nothing before the edit, so undo has to show the
	// placeholder instead of a blank.
	state.oldTexts = { QString() };
	state.newText = "Typed";
	state.newEdited = true;
	state.oldRects = { old };
	// The new text is applied before its rectangle is read, because the command records an edit
	// that has already happened.
	f.text->setPlainText("Typed", true);
	state.newRects = { f.text->rect() };
	f.canvas.view()->push(new Command::TextContent(
		state,
		f.canvas.scene(),
		nullptr));
	EXPECT_EQ(f.text->text(), "Typed");

	f.stack()->undo();
	EXPECT_EQ(f.text->text(), Placeholder());
	EXPECT_FALSE(f.text->isEdited());
	const auto advance = QFontMetricsF(f.text->font()).horizontalAdvance(
		Placeholder());
	// The width is measured afresh from the placeholder in the text's own font, plus the border
	// and the spare space on both sides. Only the width departs from the old rectangle.
	EXPECT_NEAR(
		f.text->rect().width(),
		advance + st::itemBorder.width + 2 * st::defaultTextItem.spareX,
		0.01);
	EXPECT_DOUBLE_EQ(f.text->rect().height(), old.height());
	EXPECT_DOUBLE_EQ(f.text->rect().x(), old.x());

	f.stack()->redo();
	EXPECT_EQ(f.text->text(), "Typed");
	EXPECT_TRUE(f.text->isEdited());
	EXPECT_EQ(f.text->rect(), state.newRects.front());
}

TEST(SceneEditCommit, TableCellsCommitOnlyAChange) {
	auto f = TableCanvas();
	f.canvas.scene()->connectTableEditCommit(f.table);
	f.fillTexts();
	const auto widget = f.widget();
	// Edits one cell through its real editor and commits with Return. A null text leaves the
	// cell's content as it is. The ASSERT macros return from this lambda only, so the test goes on
	// after a failure here.
	const auto edit = [&](int row, int column, const QString &text) {
		widget->setCurrentCell(row, column);
		widget->editItem(f.table->item(row, column));
		ASSERT_TRUE(widget->isEditing());
		const auto editor = widget->currentCellEditor();
		ASSERT_NE(editor, nullptr);
		if (!text.isNull()) {
			editor->setPlainText(text);
		}
		auto enter = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {});
		// sendEvent delivers at once and does not take the event over, so it can live on the
		// stack; processEvents then runs whatever the commit has left queued.
		QApplication::sendEvent(editor, &enter);
		QApplication::processEvents();
	};
	edit(0, 0, QString());
	EXPECT_EQ(f.stack()->count(), 0);
	edit(0, 1, "new");
	ASSERT_EQ(f.stack()->count(), 1);
	EXPECT_EQ(f.stack()->command(0)->id(), Command::Id::TableContent);
	f.stack()->undo();
	EXPECT_EQ(f.table->item(0, 1)->text(), "0,1");

	// Nothing is recorded while the program quits.
	Global::setIsQuitingApp(1);
	edit(1, 1, "late");
	// The flag is global to the process, so it is put back before the checks to keep later tests
	// unaffected.
	Global::setIsQuitingApp(0);
	EXPECT_EQ(f.stack()->count(), 1);
	// The undone step is still waiting for redo. A wrongly recorded edit would replace it and
	// leave the count at 1 but move the index to 1, so the index is the telling check.
	EXPECT_EQ(f.stack()->index(), 0);
}

// Kind changes of bound elements.

struct KindDesk {
	KindDesk() {
		scene()->bindExcelText(MemoryBook({
			{ "Name", "Code" },
			{ "Alice", "111" },
		}), Binding(2, { 0, 1 }, { 1 }));
	}
	[[nodiscard]] Graphics::Scene *scene() const {
		return canvas.scene();
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas.view()->undoStack();
	}
	// Looks the element up anew each time, so after a kind change it gives the replacement, and
	// after an undo the original. Null when nothing is bound to the column.
	[[nodiscard]] Graphics::Item::Excel *column(int index) const {
		const auto list = scene()->findExcelItemByColumn(index);
		return list.isEmpty() ? nullptr : list.front();
	}
	// Kind changes act on the selection, so it is narrowed to this one element first.
	void select(QGraphicsItem *item) const {
		scene()->clearSelection();
		item->setSelected(true);
	}

	Canvas canvas;
	SheetServices services;
};

TEST(SceneExcelKind, ABoundTextBecomesTheOnlyRfidOfTheLabel) {
	auto f = KindDesk();
	const auto name = QPointer<Graphics::Item::Excel>(f.column(0));
	ASSERT_NE(name, nullptr);
	// An unbound RFID element already on the label, which the change has to push out.
	const auto free = QPointer<Graphics::Item::Rfid>(new Graphics::Item::Rfid(false, false));
	f.scene()->addItem(free);
	// Binding may have left steps of its own, so this count is the baseline and also the index of
	// the next command.
	const auto steps = f.stack()->count();

	f.select(name);
	f.scene()->changeItemsType(Type::Rfid);
	ASSERT_EQ(f.stack()->count(), steps + 1);
	EXPECT_EQ(f.stack()->command(steps)->id(), Command::Id::ChangeType);
	const auto made = f.column(0);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->ID(), int(Type::Rfid));
	// Codes show the cell without the header.
	EXPECT_EQ(made->text(), "Alice");
	EXPECT_TRUE(made->isMatchExcel());
	// Both replaced elements have left the scene but stay alive, since undo must put these same
	// objects back.
	EXPECT_EQ(name->scene(), nullptr);
	EXPECT_EQ(free->scene(), nullptr);
	EXPECT_EQ(f.scene()->getRfidItem(), made);
	const auto kinds = f.scene()->excelSelected()->columnTypes[0];
	ASSERT_EQ(kinds.size(), 1);
	EXPECT_TRUE(kinds.front().contains(Type::Rfid));

	// One undo restores both, because removing the free RFID element belongs to the same step as
	// the kind change.
	f.stack()->undo();
	EXPECT_EQ(name->scene(), f.scene());
	EXPECT_EQ(free->scene(), f.scene());
	EXPECT_EQ(made->scene(), nullptr);
	EXPECT_TRUE(f.scene()->excelSelected()->columnTypes[0].front().contains(Type::Text));
}

TEST(SceneExcelKind, ABoundTextBecomesABarCodeInItsPlace) {
	auto f = KindDesk();
	const auto name = QPointer<Graphics::Item::Excel>(f.column(0));
	name->setPos(40., 50.);
	// Taken in scene coordinates from the bounding rectangle, so the old and new kinds are
	// compared by their visible corner and not by their position alone.
	const auto corner = name->mapToScene(name->boundingRect().topLeft());
	// Selecting raises the element in its band; the value it then holds
	// is the one carried over.
	f.select(name);
	name->setZValue(2003.7);
	f.scene()->changeItemsType(Type::BarCode);
	const auto made = f.column(0);
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->ID(), int(Type::BarCode));
	EXPECT_EQ(made->text(), "Alice");
	EXPECT_EQ(made->mapToScene(made->boundingRect().topLeft()), corner);
	// The fraction is dropped on the way: 2003.7 arrives as 2003.
	EXPECT_DOUBLE_EQ(made->zValue(), 2003.);
	EXPECT_EQ(f.scene()->excelTextItems().count(made), 1);
	EXPECT_FALSE(f.scene()->isContainsExcelTextItem(name));

	// Two columns at once: the kinds after hold the new kind for each.
	f.stack()->undo();
	const auto code = f.column(1);
	f.scene()->clearSelection();
	name->setSelected(true);
	code->setSelected(true);
	f.scene()->changeItemsType(Type::QrCode);
	const auto kinds = f.scene()->excelSelected()->columnTypes;
	EXPECT_TRUE(kinds[0].front().contains(Type::QrCode));
	EXPECT_TRUE(kinds[1].front().contains(Type::QrCode));
	EXPECT_EQ(f.column(0)->ID(), int(Type::QrCode));
	EXPECT_EQ(f.column(1)->ID(), int(Type::QrCode));
}

TEST(SceneExcelKind, ElementsWithoutTextOrOfTheKindAreLeftAlone) {
	auto f = KindDesk();
	const auto steps = f.stack()->count();
	const auto name = f.column(0);
	f.select(name);
	f.scene()->changeItemsType(Type::Text);
	EXPECT_EQ(f.stack()->count(), steps);
	// Asking for the kind it already has yields no new element, and no step was pushed above.
	EXPECT_EQ(f.scene()->editExcel(name, Type::Text), nullptr);

	// A serial number is not changed as a spreadsheet element.
	const auto serial = f.scene()->addExcel("1", QPointF(), Type::Text, false, true);
	EXPECT_EQ(f.scene()->editExcel(serial, Type::Rfid), nullptr);
	EXPECT_EQ(serial->scene(), f.scene());
}

TEST(SceneExcelKind, ASerialNumberKeepsItsNumbering) {
	auto f = KindDesk();
	const auto serial = QPointer<Graphics::Item::Excel>(
		f.scene()->addExcel("1", QPointF(30., 30.), Type::Text, false, true));
	serial->serialNoStart = 5;
	serial->serialNoIncrement = 2;
	serial->serialNoPrefix = "A";
	serial->serialNoLength = 3;
	serial->serialNoIndex = 1;
	serial->updateSerialNumberText();
	const auto shown = serial->text();
	// The start of 5 plus index 1 times increment 2 gives 7, padded to three digits and prefixed:
	// "A007".
	EXPECT_EQ(shown, "A007");
	const auto steps = f.stack()->count();

	f.select(serial);
	f.scene()->changeSerialNumberItemsType(Type::Rfid);
	ASSERT_EQ(f.stack()->count(), steps + 1);
	// A serial number is not tied to a column, so the new element is fetched as the label's RFID
	// element instead of through column().
	const auto made = dynamic_cast<Graphics::Item::Excel*>(f.scene()->getRfidItem());
	ASSERT_NE(made, nullptr);
	EXPECT_TRUE(made->isMatchSerialNumber());
	EXPECT_FALSE(made->isMatchExcel());
	EXPECT_EQ(made->text(), shown);
	EXPECT_EQ(made->serialNoStart, 5);
	EXPECT_EQ(serial->scene(), nullptr);
	// The new element must stay out of the spreadsheet-bound set, as it follows its numbering and
	// not a cell.
	EXPECT_FALSE(f.scene()->isContainsExcelTextItem(made));
	f.stack()->undo();
	EXPECT_EQ(serial->scene(), f.scene());
}

} // namespace
