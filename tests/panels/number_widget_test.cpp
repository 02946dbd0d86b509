/*
 * Plays a user's clicks, typing and focus changes on the number widget and compares three things:
 * the text shown, which step buttons are enabled, and the values fired. Counter hosts the widget
 * in a shown window, starts it silently at 3 and collects what it fires. With the style used here
 * the cases show a range of 1 to 10, to which both typed values and steps are clamped.
 */
#include "panels/number_widget.h"

#include "styles/style_RightBar.h"
#include "ui/widgets/icon_button.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

using RightBar::NumberWidget;

// The events go straight to the button and are handled before the call returns, so the result can
// be checked right after it.
void Click(QWidget *button) {
	const auto at = QPointF(button->rect().center());
	auto press = QMouseEvent(
		QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, {});
	QCoreApplication::sendEvent(button, &press);
	auto release = QMouseEvent(
		QEvent::MouseButtonRelease, at, Qt::LeftButton, {}, {});
	QCoreApplication::sendEvent(button, &release);
}

// A shown counter with the values it fired.
struct Counter {
	Counter() : widget(&window, st::tablePageStyle.rowsWidget) {
		window.resize(200, 100);
		widget.setNumber(3, false);
		window.show();
		// Subscribed after the silent setNumber, so fired is empty when a test begins.
		widget.numChanges() | rpl::start_with_next([this](int n) {
			fired.push_back(n);
		}, widget.lifetime());
	}

	// Types the text into the focused field and ends with Return or a
	// focus loss.
	void type(const QString &text, bool withReturn) {
		// Selecting everything first makes the insert replace the old number. Without it "25"
		// would be added to the "3" already there.
		const auto field = widget.field();
		field->setFocus();
		QCoreApplication::processEvents();
		field->selectAll();
		field->insert(text);
		if (withReturn) {
			auto key = QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {});
			QCoreApplication::sendEvent(field, &key);
		} else {
			// The edit ends because another field in the same window takes the focus.
			other.setFocus();
		}
		QCoreApplication::processEvents();
	}

	[[nodiscard]] QString shown() const {
		return widget.field()->text();
	}
	[[nodiscard]] bool minusOn() const {
		return !widget.minusButton()->isDisabled();
	}
	[[nodiscard]] bool plusOn() const {
		return !widget.plusButton()->isDisabled();
	}

	// The window comes before the two widgets placed in it. They are destroyed first and leave its
	// child list, so the window does not try to delete members.
	QWidget window;
	NumberWidget widget;
	QLineEdit other{ &window };
	std::vector<int> fired;
};

TEST(NumberWidgetTest, EndOfEditClampsAndFiresWhatItShows) {
	struct Case {
		QString typed;
		bool withReturn = false;
		QString shown;
		int fired = 0;
		bool minusOn = false;
		bool plusOn = false;
	};
	// 25 is above the range and ends at 10 with plus off; 0 and -7 are below it and end at 1 with
	// minus off; 4 is inside, so both buttons stay on.
	const auto cases = std::vector<Case>{
		{ "25", true, "10", 10, true, false },
		{ "0", false, "1", 1, false, true },
		{ "10", false, "10", 10, true, false },
		{ "4", false, "4", 4, true, true },
		{ "-7", true, "1", 1, false, true },
	};
	for (const auto &c : cases) {
		auto counter = Counter();
		// Qt gives keyboard focus to widgets of the active window, and the edits here depend on
		// gaining and losing it.
		counter.window.activateWindow();
		counter.type(c.typed, c.withReturn);
		SCOPED_TRACE(c.typed.toStdString());
		EXPECT_EQ(counter.shown(), c.shown);
		// One edit gives one value, and it is the clamped one: 10 for a typed 25, not 25 followed
		// by 10.
		EXPECT_EQ(counter.fired, std::vector<int>{ c.fired });
		EXPECT_EQ(counter.minusOn(), c.minusOn);
		EXPECT_EQ(counter.plusOn(), c.plusOn);
	}
}

// The number is already 4 before the typing starts, so the value fired comes from the end of the
// edit and not from a change.
TEST(NumberWidgetTest, SameValueTypedAgainIsFiredAgain) {
	auto counter = Counter();
	counter.widget.setNumber(4, false);
	counter.type("4", false);
	EXPECT_EQ(counter.fired, std::vector<int>{ 4 });
}

TEST(NumberWidgetTest, StepsStopAtTheEndsAndClampATypedValue) {
	auto counter = Counter();
	counter.widget.setNumber(1, false);
	EXPECT_FALSE(counter.minusOn());
	Click(counter.widget.minusButton());
	EXPECT_TRUE(counter.fired.empty());
	Click(counter.widget.plusButton());
	EXPECT_EQ(counter.shown(), "2");
	EXPECT_TRUE(counter.minusOn());

	counter.fired.clear();
	counter.widget.setNumber(10, false);
	EXPECT_FALSE(counter.plusOn());
	Click(counter.widget.plusButton());
	EXPECT_TRUE(counter.fired.empty());

	// Shown as given, out of the range; a step starts from it and is
	// clamped.
	counter.widget.setNumber(12, false);
	EXPECT_EQ(counter.shown(), "12");
	EXPECT_FALSE(counter.plusOn());
	EXPECT_TRUE(counter.minusOn());
	// 12 - 1 is 11, still out of range, so the step lands on 10.
	Click(counter.widget.minusButton());
	EXPECT_EQ(counter.shown(), "10");
	EXPECT_EQ(counter.fired, std::vector<int>{ 10 });

	// -3 still being typed, then plus.
	counter.fired.clear();
	counter.widget.setNumber(5, false);
	// Setting the text does not end the edit, so the click has to start from the unfinished -3: -3
	// + 1 is -2, clamped to 1.
	counter.widget.field()->setText("-3");
	// Enabled by hand so that the click gets through whatever state the earlier values left the
	// button in.
	counter.widget.plusButton()->setDisabled(false);
	Click(counter.widget.plusButton());
	EXPECT_EQ(counter.shown(), "1");
	EXPECT_EQ(counter.fired, std::vector<int>{ 1 });
}

TEST(NumberWidgetTest, SetNumberNotifiesOnlyWhenAsked) {
	auto counter = Counter();
	counter.widget.setNumber(6, false);
	EXPECT_TRUE(counter.fired.empty());
	counter.widget.setNumber(7, true);
	EXPECT_EQ(counter.fired, std::vector<int>{ 7 });
	EXPECT_EQ(counter.shown(), "7");
}

TEST(NumberWidgetTest, FocusedBorderWinsOverHover) {
	auto counter = Counter();
	const auto &st = st::tablePageStyle.rowsWidget;
	// The border goes from normal to hovered to focused, and focus outranks hover. That is why the
	// leave event at the end changes nothing.
	EXPECT_EQ(counter.widget.borderColor(), st.border->c);
	auto enter = QEnterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
	QCoreApplication::sendEvent(&counter.widget, &enter);
	EXPECT_TRUE(counter.widget.hovered());
	EXPECT_EQ(counter.widget.borderColor(), st.borderOver->c);
	counter.widget.field()->setFocus();
	QCoreApplication::processEvents();
	EXPECT_TRUE(counter.widget.focused());
	EXPECT_EQ(counter.widget.borderColor(), st.borderFocus->c);
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(&counter.widget, &leave);
	EXPECT_EQ(counter.widget.borderColor(), st.borderFocus->c);
}

} // namespace
