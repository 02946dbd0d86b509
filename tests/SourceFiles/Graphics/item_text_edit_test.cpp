// Editing a text element in place on a shown canvas.
#include "graphics_fixture.h"
#include "text_fixture.h"

#include "lang/lang_instance.h"

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// Each test gets a shown canvas with one unselected "Hello" text. Input is sent to the viewport,
// so it passes through the view and the scene as a user's would, and phases records each start
// (true) and end (false) of editing.
class Editing : public testing::Test {
protected:
	void SetUp() override {
		canvas = std::make_unique<Canvas>(QSizeF(400., 240.));
		auto owned = MakeText("Hello");
		text = owned.get();
		canvas->scene()->addItem(owned.release());
		text->setPos(100., 80.);
		text->setSelected(false);
		// Subscribed before any test acts, so phases holds the whole sequence.
		text->editStatusChanged() | rpl::start_with_next([this](bool editing) {
			phases.push_back(editing);
		}, lifetime);
		const auto view = canvas->view();
		// Key input and the hasFocus() checks need an active window with a focused viewport.
		QApplication::setActiveWindow(view);
		view->viewport()->setFocus();
		canvas->settle();
	}

	QPoint at(QPointF scenePoint) const {
		return canvas->at(scenePoint);
	}
	QPointF centre() const {
		return text->sceneContentRect().center();
	}
	void doubleClick(QPointF scenePoint) {
		// A real double click ends with a release.
		const auto viewport = canvas->view()->viewport();
		QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(scenePoint));
		QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(scenePoint));
		canvas->settle();
	}
	void type(const QString &keys) {
		QTest::keyClicks(canvas->view()->viewport(), keys);
		canvas->settle();
	}
	[[nodiscard]] int cursorPosition() const {
		// Qt gives this position within the current block, which equals the position in the text
		// as long as it has one line.
		return text->inputMethodQuery(Qt::ImCursorPosition).toInt();
	}
	[[nodiscard]] QString selection() const {
		return text->inputMethodQuery(Qt::ImCurrentSelection).toString();
	}
	void makePlaceholder() {
		text->setText(Lang::details::Current(lng_draw_default_text));
		text->setIsEdited(false);
	}

	std::unique_ptr<Canvas> canvas;
	// Owned by the scene; a test that deletes it must also null it.
	Text *text = nullptr;
	std::vector<bool> phases;
	// Declared last so that it is destroyed first: the subscription ends before phases and the
	// canvas with its text go away.
	rpl::lifetime lifetime;
};

TEST_F(Editing, PanelPhases) {
	text->setEditStart(false);
	// Starting this way reports the phase to listeners but opens no editor in the text.
	EXPECT_FALSE(text->isEditing());
	text->setEditFinish();
	text->setEditStart(false);
	EXPECT_EQ(phases, std::vector<bool>({ true, false, true }));
}

TEST_F(Editing, PlaceholderEmptiesAndTypingUsesTheFont) {
	makePlaceholder();
	EXPECT_EQ(text->defaultTextColor(), QColor(Qt::gray));
	doubleClick(centre());
	ASSERT_TRUE(text->isEditing());
	EXPECT_EQ(phases, std::vector<bool>({ true }));
	EXPECT_EQ(text->text(), QString());
	EXPECT_TRUE(text->hasFocus());

	type("ab");
	EXPECT_EQ(text->text(), "ab");
	EXPECT_TRUE(text->isEdited());
	EXPECT_EQ(text->defaultTextColor(), QColor(Qt::black));
	auto cursor = QTextCursor(text->document());
	// A cursor reports the format of the character before it, so position 1 reads the typed "a".
	cursor.setPosition(1);
	const auto format = cursor.charFormat();
	EXPECT_EQ(format.fontFamily(), kFixtureFamily);
	EXPECT_EQ(format.property(QTextFormat::FontPixelSize).toInt(), 20);

	// Another double click while editing selects everything.
	doubleClick(centre());
	EXPECT_EQ(selection(), "ab");
}

TEST_F(Editing, EditedTextPutsTheCursorUnderThePointer) {
	const auto content = text->sceneContentRect();
	// Two units inside the left edge is still in the left half of the "H", so the cursor lands
	// before it, at 0.
	doubleClick(QPointF(content.left() + 2., content.center().y()));
	ASSERT_TRUE(text->isEditing());
	EXPECT_EQ(text->text(), "Hello");
	EXPECT_EQ(cursorPosition(), 0);

	// A right press does not move it.
	QTest::mousePress(canvas->view()->viewport(), Qt::RightButton, {}, at(QPointF(content.right() - 2., content.center().y())));
	QTest::mouseRelease(canvas->view()->viewport(), Qt::RightButton, {}, at(QPointF(content.right() - 2., content.center().y())));
	canvas->settle();
	// Had the right press moved the cursor, it would now be near the end of "Hello".
	EXPECT_EQ(cursorPosition(), 0);
}

TEST_F(Editing, EmptiedTextBecomesThePlaceholder) {
	doubleClick(centre());
	// The first double click starts editing; this one selects the whole text for Backspace to
	// remove.
	doubleClick(centre());
	EXPECT_EQ(selection(), "Hello");
	QTest::keyClick(canvas->view()->viewport(), Qt::Key_Backspace);
	canvas->settle();
	EXPECT_EQ(text->text(), QString());

	// Clicking elsewhere ends the edit.
	canvas->click(QPointF(20., 20.));
	EXPECT_FALSE(text->isEditing());
	EXPECT_FALSE(text->hasFocus());
	EXPECT_EQ(text->text(), Lang::details::Current(lng_draw_default_text));
	EXPECT_FALSE(text->isEdited());
	EXPECT_EQ(text->defaultTextColor(), QColor(Qt::gray));
	EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction);
	EXPECT_EQ(phases, std::vector<bool>({ true, false }));
}

TEST_F(Editing, PasteInsertsPlainTextOnly) {
	doubleClick(centre());
	// Offers bold HTML beside the plain text, so a rich paste would show up in the font weight.
	// The clipboard takes ownership of the data.
	auto mime = new QMimeData();
	mime->setHtml("<b>Bold</b>");
	mime->setText("Bold");
	QApplication::clipboard()->setMimeData(mime);
	// The double click left the cursor under the pointer, in the middle of the word. End moves it
	// so that the paste gives "HelloBold".
	QTest::keyClick(canvas->view()->viewport(), Qt::Key_End);
	QTest::keyClick(canvas->view()->viewport(), Qt::Key_V, Qt::ControlModifier);
	canvas->settle();
	EXPECT_EQ(text->text(), "HelloBold");
	auto cursor = QTextCursor(text->document());
	// The end position reads the format of the last pasted character.
	cursor.setPosition(text->text().size());
	EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Normal);
}

TEST_F(Editing, LockEndsEditing) {
	doubleClick(centre());
	ASSERT_TRUE(text->isEditing());
	text->setLocked(true);
	// Checked without settling: the lock has to end the edit before setLocked() returns.
	EXPECT_FALSE(text->isEditing());
	EXPECT_FALSE(text->hasFocus());
	EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction);

	// A locked text ignores double clicks.
	doubleClick(centre());
	EXPECT_FALSE(text->isEditing());
}

TEST_F(Editing, MenuKeepsEditing) {
	doubleClick(centre());
	ASSERT_TRUE(text->isEditing());
	auto shown = false;
	// Armed before the event is sent, because the open menu holds up sendEvent() in its own event
	// loop until something closes it.
	QTimer::singleShot(50, [&] {
		if (const auto popup = QApplication::activePopupWidget()) {
			shown = true;
			popup->close();
		}
	});
	const auto point = at(centre());
	auto e = QContextMenuEvent(
		QContextMenuEvent::Mouse,
		point,
		canvas->view()->viewport()->mapToGlobal(point));
	QApplication::sendEvent(canvas->view()->viewport(), &e);
	canvas->settle();
	EXPECT_TRUE(shown);
	EXPECT_TRUE(text->isEditing());
	// A second entry here would mean that the menu taking the focus had ended the edit.
	EXPECT_EQ(phases, std::vector<bool>({ true }));
}

TEST_F(Editing, ElementGoneWhileItsMenuIsOpen) {
	doubleClick(centre());
	ASSERT_TRUE(text->isEditing());
	auto closed = false;
	QTimer::singleShot(50, [&] {
		// The text is deleted before the popup closes, so the menu call returns when its element
		// no longer exists.
		delete text;
		text = nullptr;
		if (const auto popup = QApplication::activePopupWidget()) {
			popup->close();
			closed = true;
		}
	});
	const auto point = at(centre());
	auto e = QContextMenuEvent(
		QContextMenuEvent::Mouse,
		point,
		canvas->view()->viewport()->mapToGlobal(point));
	QApplication::sendEvent(canvas->view()->viewport(), &e);
	canvas->settle();
	EXPECT_TRUE(closed);
	EXPECT_EQ(text, nullptr);
	// The null pointer only proves that the timer ran; the scan shows that the scene holds no text
	// either.
	const auto items = canvas->scene()->items();
	EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](QGraphicsItem *item) {
		return dynamic_cast<Text*>(item) != nullptr;
	}));
}

} // namespace
