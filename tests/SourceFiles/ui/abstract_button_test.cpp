/*
 * Sends made-up mouse events to an AbstractButton and checks its state and what it reports.
 * Fixture writes each kind of report into one log, so the tests compare the order of reports as
 * well as their number. The repeat tests steer time through the settings: 0 makes a timer due at
 * once, while 100000 keeps it from firing during the test. The last test uses its own buttons to
 * check an exclusive group.
 */
#include "ui/widgets/abstract_button.h"

#include "ui/widgets/button_group.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ui::AbstractButton;
using Log = std::vector<std::string>;

// A shown 50 x 20 button inside a shown parent, with every way of
// reporting a click recorded in one log.
struct Fixture {
	// The handlers capture this, so a Fixture must stay where it was built; "auto f = Fixture()"
	// constructs it in place without a move.
	Fixture() {
		parent.resize(200, 200);
		// A child becomes visible only inside a visible parent, so the parent has to be shown too.
		parent.show();
		button->setGeometry(10, 10, 50, 20);
		button->show();
		QObject::connect(button, &AbstractButton::buttonClicked, [this] {
			log.push_back("signal");
		});
		button->assignClickCallback([this] { log.push_back("callback"); });
		// These subscriptions are tied to the button's lifetime and end with it.
		button->clicks() | rpl::start_with_next([this](Qt::MouseButton b) {
			log.push_back(b == Qt::LeftButton ? "clicks:left" : "clicks:right");
		}, button->lifetime());
		button->longClicks() | rpl::start_with_next([this](auto&&) {
			log.push_back("long");
		}, button->lifetime());
		button->repeatFinishedEvents() | rpl::start_with_next([this](auto&&) {
			log.push_back("finished");
		}, button->lifetime());
	}

	// Positions are in the button's coordinates. The event goes straight to the button, so a point
	// outside it, such as (70, 5), is delivered as well.
	bool mouse(QEvent::Type type, QPoint local, Qt::MouseButton which = Qt::LeftButton) {
		// The argument after "which" is the set of buttons held once the event has happened, so it
		// is empty for a release.
		auto e = QMouseEvent(
			type,
			local,
			button->mapToGlobal(local),
			which,
			(type == QEvent::MouseButtonRelease) ? Qt::NoButton : which,
			Qt::NoModifier);
		// Qt creates mouse events as accepted; with the flag cleared, the result tells whether a
		// handler took the event.
		e.setAccepted(false);
		QCoreApplication::sendEvent(button, &e);
		return e.isAccepted();
	}
	bool press(QPoint local = { 5, 5 }, Qt::MouseButton which = Qt::LeftButton) {
		// The pointer has to be over the button before the press, as with a real mouse.
		mouse(QEvent::MouseMove, local, Qt::NoButton);
		return mouse(QEvent::MouseButtonPress, local, which);
	}
	bool release(QPoint local = { 5, 5 }, Qt::MouseButton which = Qt::LeftButton) {
		return mouse(QEvent::MouseButtonRelease, local, which);
	}
	// Each pass handles the events and timers already due and doesn't wait for later ones.
	void spin(int times = 5) {
		for (auto i = 0; i != times; ++i) {
			QCoreApplication::processEvents();
		}
	}

	QWidget parent;
	// Owned by the parent, which deletes it.
	AbstractButton *button = new AbstractButton(&parent);
	Log log;
};

TEST(AbstractButtonTest, ClickReportsInOrderForTheLeftButtonOnly) {
	struct Case {
		Qt::MouseButton button;
		bool acceptBoth;
		bool accepted;
		Log log;
	};
	// A left click reports through all three ways. A right click is taken only with
	// setAcceptBoth(true), and even then it reaches clicks() alone.
	for (const auto &[which, acceptBoth, accepted, log] : {
			Case{ Qt::LeftButton, false, true,
				{ "signal", "callback", "clicks:left" } },
			Case{ Qt::RightButton, false, false, {} },
			Case{ Qt::RightButton, true, true, { "clicks:right" } } }) {
		auto f = Fixture();
		f.button->setAcceptBoth(acceptBoth);
		EXPECT_EQ(f.press({ 5, 5 }, which), accepted);
		EXPECT_EQ(f.button->isDown(), accepted);
		EXPECT_EQ(f.release({ 5, 5 }, which), accepted);
		EXPECT_EQ(f.log, log);
		EXPECT_FALSE(f.button->isDown());
	}
}

TEST(AbstractButtonTest, DraggingOutCancelsTheClick) {
	auto f = Fixture();
	f.press();
	EXPECT_TRUE(f.button->isOver());

	// Leaving while held keeps Over until a move reaches the button.
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(f.button, &leave);
	EXPECT_TRUE(f.button->isOver());

	// The button is 50 wide, so x = 70 lies outside it while the left button is still held.
	f.mouse(QEvent::MouseMove, { 70, 5 }, Qt::LeftButton);
	EXPECT_FALSE(f.button->isOver());
	// The press belonged to the button, so it takes the release too, but reports no click.
	EXPECT_TRUE(f.release({ 70, 5 }));
	EXPECT_FALSE(f.button->isDown());
	EXPECT_TRUE(f.log.empty());
}

TEST(AbstractButtonTest, LongClickModeRepeatsWhileHeld) {
	// Released before the delay: an ordinary click.
	{
		auto f = Fixture();
		f.button->setLongClickMode(true);
		f.press();
		f.release();
		EXPECT_EQ(f.log, (Log{ "signal", "callback", "clicks:left" }));
	}

	// Held: long clicks, then no click and one repeat-finished.
	auto f = Fixture();
	f.button->setLongClickMode(true);
	f.button->setAutoRepeatDelay(0);
	// The first long click is due at once and the second far too late, so the log holds exactly
	// one.
	f.button->setAutoRepeatInterval(100000);
	f.press();
	f.spin();
	EXPECT_EQ(f.log, (Log{ "long" }));
	EXPECT_TRUE(f.button->isRepeatFired());

	f.button->setAutoRepeatInterval(0);
	// Moves out and back in while held; with the interval now 0, at least one more entry must join
	// the first "long".
	f.mouse(QEvent::MouseMove, { 70, 5 }, Qt::LeftButton);
	f.mouse(QEvent::MouseMove, { 5, 5 }, Qt::LeftButton);
	f.spin(3);
	EXPECT_GE(f.log.size(), 2u);
	f.log.clear();
	// With the long interval back, the extra passes use up a repeat that is still due, so that the
	// cleared log shows only what the release adds.
	f.button->setAutoRepeatInterval(100000);
	f.spin();
	f.log.clear();

	f.release();
	// Once a long click has fired, the release doesn't count as a click any more.
	EXPECT_EQ(f.log, (Log{ "finished" }));
	EXPECT_FALSE(f.button->isRepeatFired());
}

TEST(AbstractButtonTest, DisablingStopsTheRepeat) {
	auto f = Fixture();
	f.button->setLongClickMode(true);
	f.button->setAutoRepeatDelay(0);
	f.button->setAutoRepeatInterval(0);
	f.press();
	f.spin(1);
	// The number of repeats within one pass isn't fixed, so only their presence is required.
	ASSERT_FALSE(f.log.empty());
	f.log.clear();

	f.button->setDisabled(true);
	// The end of the repeat is reported from within setDisabled(), without waiting for the
	// release, and the later release doesn't report it again.
	EXPECT_EQ(f.log, (Log{ "finished" }));
	f.spin();
	EXPECT_FALSE(f.release());
	EXPECT_EQ(f.log, (Log{ "finished" }));
}

TEST(AbstractButtonTest, CallbackDeletingTheButtonStopsReporting) {
	auto f = Fixture();
	const auto button = f.button;
	// The button dies inside its own click handling, so the clicks() report that would come third
	// must not follow. A deleted child leaves its parent, so the fixture doesn't delete it a
	// second time.
	button->assignClickCallback([&] {
		f.log.push_back("callback");
		delete button;
	});
	f.press();
	f.release();
	EXPECT_EQ(f.log, (Log{ "signal", "callback" }));
}

TEST(AbstractButtonTest, HidingClearsPressAndHoverButKeepsDisabled) {
	auto f = Fixture();
	f.press();
	f.button->hide();
	f.button->show();
	// The default state has neither hover nor press in it.
	EXPECT_EQ(f.button->state(), AbstractButton::State());

	f.button->setDisabled(true);
	f.button->hide();
	f.button->show();
	EXPECT_TRUE(f.button->isDisabled());
	EXPECT_FALSE(f.press());
	EXPECT_TRUE(f.log.empty());

	f.button->setDisabled(false);
	f.press();
	f.release();
	// One complete click makes three entries: the signal, the callback and clicks().
	EXPECT_EQ(f.log.size(), 3u);
}

TEST(AbstractButtonTest, ExclusiveGroupUnchecksOthersSilently) {
	auto parent = QWidget();
	auto group = Ui::ButtonGroup();
	group.setExclusive(true);
	const auto first = new AbstractButton(&parent);
	const auto second = new AbstractButton(&parent);
	group.addButton(first, 7);
	group.addButton(second);
	group.addButton(second, 9);
	EXPECT_EQ(group.buttons().size(), 2u);
	// The second button got 1, its position, when it was added without an id; adding it again with
	// 9 changes nothing.
	EXPECT_EQ(group.id(first), 7);
	EXPECT_EQ(group.id(second), 1);

	auto changes = std::vector<std::pair<AbstractButton*, bool>>();
	for (const auto button : { first, second }) {
		QObject::connect(
			button,
			&AbstractButton::buttonCheckStatusChange,
			[&](AbstractButton *b, bool checked) {
				changes.emplace_back(b, checked);
			});
	}
	first->setChecked(true);
	second->setChecked(true);
	second->setChecked(true);
	EXPECT_FALSE(first->isChecked());
	// Unchecking the first button isn't in the list, and neither is the repeated check of the
	// second one.
	EXPECT_EQ(changes, (std::vector<std::pair<AbstractButton*, bool>>{
		{ first, true },
		{ second, true },
	}));

	// Blocked signals: the group is still refreshed, nothing is emitted.
	changes.clear();
	{
		const auto blocker = QSignalBlocker(first);
		first->setChecked(true);
	}
	EXPECT_FALSE(second->isChecked());
	EXPECT_TRUE(changes.empty());

	group.setExclusive(false);
	// Without exclusivity both buttons may be checked at the same time.
	second->setChecked(true);
	EXPECT_TRUE(first->isChecked());
}

} // namespace
