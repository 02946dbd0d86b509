/*
 * Drives the right-bar page for serial-number elements through its widgets and checks the element
 * fields, the shown texts and the undo stack after the edits. A committed field becomes one undo
 * command on the view's stack; undo and redo then write the elements and refresh the page. The
 * tests build a fixture, show elements and only then take the inner widget, since it comes from
 * the page on display. Later tests turn to several elements, locks, format buttons and undo
 * notices.
 */
#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_serial_number.h"
#include "panel_fixture.h"
#include "panels/serial_number_page.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/line_edit.h"
#include "widgets_extra/number_picker.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using Graphics::Item::SerialNumber;
using Inner = RightBar::SerialNumber::Inner;

// Sending the event straight to the widget runs its focus handler at once. No window has to be
// shown or active, and the real keyboard focus stays where it was.
void FocusIn(QWidget *widget) {
	auto e = QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason);
	QApplication::sendEvent(widget, &e);
}

void FocusOut(QWidget *widget) {
	auto e = QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason);
	QApplication::sendEvent(widget, &e);
}

// Focuses the field, replaces its text as typing would and leaves it.
void Edit(QLineEdit *field, const QString &text, bool leave = true) {
	FocusIn(field);
	// With everything selected, insert() replaces the whole text, and an empty text just deletes
	// it, which is how a case empties the field.
	field->selectAll();
	field->insert(text);
	if (leave) {
		FocusOut(field);
	}
}

struct Fixture {
	Fixture() {
		first = f.add(new SerialNumber(QPointF()));
	}

	[[nodiscard]] Inner *inner() {
		const auto page = f.page<RightBar::SerialNumber>();
		return page ? page->inner() : nullptr;
	}
	void show(QList<QGraphicsItem*> items) {
		f.select(items);
	}
	[[nodiscard]] QUndoStack *stack() {
		return f.view()->undoStack();
	}

	test::PanelFixture f;
	SerialNumber *first = nullptr;

};

TEST(SerialNumberPageTest, CommitsRecordOncePerChangeAgainstTheRememberedValue) {
	struct Case {
		const char *name;
		std::function<void(Inner*)> act;
		int commands = 0;
		int start = 1;
		int length = 1;
		QString prefix;
		QString startText;
	};
	// After the action come the expected command count, start, length, prefix and start-field
	// text, measured from an element with start 1, length 1 and no prefix.
	const auto cases = std::vector<Case>{
		{ "start typed", [](Inner *inner) {
			Edit(inner->startField(), "6");
		}, 1, 6, 1, "", "6" },
		{ "start left as it was", [](Inner *inner) {
			Edit(inner->startField(), "1");
		}, 0, 1, 1, "", "1" },
		{ "empty start becomes 1", [](Inner *inner) {
			// Two real changes, 1 to 4 and then 4 to 1, so two commands; the emptied field falls
			// back to 1 instead of staying blank.
			Edit(inner->startField(), "4");
			Edit(inner->startField(), "");
		}, 2, 1, 1, "", "1" },
		{ "leading zeros raise the digit count", [](Inner *inner) {
			Edit(inner->startField(), "007");
		}, 1, 7, 3, "", "007" },
		{ "zeros collapse while typed", [](Inner *inner) {
			// Zeros alone are no padding: they shrink to a single 0, so the length stays 1 and
			// start 0 is accepted.
			Edit(inner->startField(), "00");
		}, 1, 0, 1, "", "0" },
		{ "prefix with Return then focus loss", [](Inner *inner) {
			const auto field = inner->prefixField();
			Edit(field, "A-", false);
			// One command for both Return and the focus loss after it: a text already committed
			// must not be pushed again.
			QTest::keyClick(field, Qt::Key_Return);
			FocusOut(field);
		}, 1, 1, 1, "A-", "1" },
		{ "picker plus button", [](Inner *inner) {
			QTest::mouseClick(
				reinterpret_cast<QWidget*>(inner->picker()->plusButton()),
				Qt::LeftButton);
		}, 1, 1, 2, "", "1" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto fixture = Fixture();
		fixture.show({ fixture.first });
		const auto inner = fixture.inner();
		ASSERT_NE(inner, nullptr);
		c.act(inner);
		EXPECT_EQ(fixture.f.undoCount(), c.commands);
		EXPECT_EQ(fixture.first->serialNoStart, c.start);
		EXPECT_EQ(fixture.first->serialNoLength, c.length);
		EXPECT_EQ(fixture.first->serialNoPrefix, c.prefix);
		EXPECT_EQ(inner->startField()->text(), c.startText);
	}
}

TEST(SerialNumberPageTest, StartWithZerosShowsOnTheElementAndUndoRestoresIt) {
	auto fixture = Fixture();
	fixture.show({ fixture.first });
	const auto inner = fixture.inner();
	const auto before = fixture.first->text();
	Edit(inner->startField(), "007");
	EXPECT_EQ(fixture.first->text(), "007");
	// The three typed digits are also the least the picker allows.
	EXPECT_EQ(inner->picker()->minValue(), 3);
	EXPECT_EQ(inner->picker()->value(), 3);

	fixture.stack()->undo();
	EXPECT_EQ(fixture.first->text(), before);
	EXPECT_EQ(fixture.first->serialNoLength, 1);
	EXPECT_EQ(inner->startField()->text(), "1");
	EXPECT_EQ(inner->picker()->value(), 1);

	fixture.stack()->redo();
	EXPECT_EQ(fixture.first->text(), "007");
	// Redo refreshes the field from the stored start, 7; the zeros now come from length 3, which
	// pads the element's text to 007.
	EXPECT_EQ(inner->startField()->text(), "7");
	EXPECT_EQ(inner->picker()->value(), 3);
}

TEST(SerialNumberPageTest, TwoElementsShareTheEditAndUndoKeepsEachIncrement) {
	auto fixture = Fixture();
	const auto second = fixture.f.add(new SerialNumber(QPointF()));
	fixture.first->setStart(5);
	second->setStart(9);
	second->setIncrement(2);
	fixture.show({ fixture.first, second });
	const auto inner = fixture.inner();
	// With several elements the page shows the first one's values, not those of second.
	EXPECT_EQ(inner->startField()->text(), "5");
	EXPECT_EQ(inner->incrementField()->text(), "1");

	Edit(inner->startField(), "6");
	EXPECT_EQ(fixture.f.undoCount(), 1);
	EXPECT_EQ(fixture.first->serialNoStart, 6);
	EXPECT_EQ(second->serialNoStart, 6);

	fixture.stack()->undo();
	EXPECT_EQ(fixture.first->serialNoStart, 5);
	// Undo gives both elements the 5 that the page showed, so second does not return to 9.
	// Increments are kept per element and come back as 1 and 2.
	EXPECT_EQ(second->serialNoStart, 5);
	EXPECT_EQ(fixture.first->serialNoIncrement, 1);
	EXPECT_EQ(second->serialNoIncrement, 2);

	fixture.stack()->redo();
	EXPECT_EQ(second->serialNoStart, 6);
	// Redo applies the record as a whole: second takes increment 1 along with start 6.
	EXPECT_EQ(second->serialNoIncrement, 1);
}

TEST(SerialNumberPageTest, LockedElementsKeepTheirValuesAndLockTheFormats) {
	auto fixture = Fixture();
	const auto locked = fixture.f.add(new SerialNumber(QPointF()));
	locked->setLocked(true);
	fixture.show({ fixture.first, locked });
	const auto inner = fixture.inner();
	Edit(inner->startField(), "8");
	EXPECT_EQ(fixture.first->serialNoStart, 8);
	// The edit skips the locked element, and so does the undo below, while the unlocked one still
	// makes a command.
	EXPECT_EQ(locked->serialNoStart, 1);
	EXPECT_EQ(fixture.f.undoCount(), 1);
	fixture.stack()->undo();
	EXPECT_EQ(locked->serialNoStart, 1);

	// The format buttons follow the first element's lock.
	const auto view = inner->formatView();
	EXPECT_FALSE(view->button(1)->isDisabled());
	// The lock reaches the buttons while the page stays up, without showing the elements again.
	fixture.first->setLocked(true);
	EXPECT_TRUE(view->button(1)->isDisabled());
	fixture.first->setLocked(false);
	EXPECT_FALSE(view->button(1)->isDisabled());

	// An earlier binding's element no longer drives them.
	fixture.show({ locked });
	fixture.first->setLocked(false);
	EXPECT_TRUE(view->button(1)->isDisabled());
}

TEST(SerialNumberPageTest, FormatButtonsConvertAndEmbedThePageOfTheKind) {
	auto fixture = Fixture();
	fixture.first->setSelected(true);
	fixture.show({ fixture.first });
	const auto inner = fixture.inner();
	const auto view = inner->formatView();
	ASSERT_NE(inner->elementPage(), nullptr);
	EXPECT_EQ(inner->elementPage()->type(), RightBar::TextPage);
	EXPECT_TRUE(view->button(0)->isChecked());
	EXPECT_FALSE(view->button(3)->isHidden());

	// The checked button again changes nothing.
	QTest::mouseClick(view->button(0), Qt::LeftButton);
	EXPECT_EQ(fixture.f.undoCount(), 0);

	QTest::mouseClick(view->button(1), Qt::LeftButton);
	EXPECT_TRUE(view->button(1)->isChecked());
	EXPECT_FALSE(view->button(0)->isChecked());
	// Converting swaps the embedded page as well, and the stack must display the new one.
	EXPECT_EQ(inner->elementPage()->type(), RightBar::BarCodePage);
	EXPECT_EQ(inner->pageStack()->currentWidget(), inner->elementPage());
}

TEST(SerialNumberPageTest, OtherUndoNoticesGoToTheEmbeddedPage) {
	auto fixture = Fixture();
	fixture.show({ fixture.first });
	const auto inner = fixture.inner();
	Edit(inner->startField(), "12");
	const auto field = inner->startField();
	const auto shown = [&](const QString &text) {
		// Blocking the signals keeps the page from taking this text for an edit, so the field
		// differs from the element's 12 until a refresh.
		const auto blocker = QSignalBlocker(field);
		field->setText(text);
	};
	// Another command's notice leaves the fields alone; the serial-number
	// command's refreshes them from the element.
	shown("99");
	inner->onUndoCommand(
		Graphics::Item::Command::Id::TableFontBold,
		Graphics::Item::Command::Action::Undo);
	EXPECT_EQ(field->text(), "99");
	inner->onUndoCommand(
		Graphics::Item::Command::Id::SerialNumber,
		Graphics::Item::Command::Action::Undo);
	EXPECT_EQ(field->text(), "12");
}

} // namespace
