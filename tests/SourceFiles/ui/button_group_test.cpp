/*
 * Checks the ids, clicks, silent changes and membership of a ButtonGroup. Fixture writes the check
 * signal of each button and the four signals of the group into one log, so the tests compare whole
 * sequences. On a click that changes the check, the button's own signal comes first, then the
 * group's clicked, toggled, idClicked and idToggled. Entries carry the button's index or its id,
 * and "+" or "-" for the check state.
 */
#include "ui/widgets/button_group.h"

#include "support/mouse_clicks.h"
#include "ui/widgets/abstract_button.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Ui::AbstractButton;
using Ui::ButtonGroup;
using Log = std::vector<std::string>;

void Click(AbstractButton *button) {
	// The point lies inside the 50 x 20 area of the fixture's buttons.
	test::ClickAt(button, QPoint(5, 5));
}

// Three shown buttons in a group whose every signal, and every button's
// check signal, lands in one log.
struct Fixture {
	Fixture() {
		parent.resize(200, 100);
		for (auto i = 0; i != 3; ++i) {
			const auto button = new AbstractButton(&parent);
			button->setGeometry(10 + i * 60, 10, 50, 20);
			// The button is captured by value, as the loop variable is gone when the signal
			// arrives.
			QObject::connect(
				button,
				&AbstractButton::buttonCheckStatusChange,
				[=, this](AbstractButton*, bool checked) {
					log.push_back("check" + name(button) + (checked ? "+" : "-"));
				});
			buttons.push_back(button);
			// An id of -1 asks the group to choose one; the three buttons get 0, 1 and 2.
			group->addButton(button, -1);
		}
		parent.show();
		QObject::connect(group.get(), &ButtonGroup::buttonClicked, [this](
				AbstractButton *b) {
			log.push_back("clicked" + name(b));
		});
		QObject::connect(group.get(), &ButtonGroup::buttonToggled, [this](
				AbstractButton *b,
				bool checked) {
			log.push_back("toggled" + name(b) + (checked ? "+" : "-"));
		});
		QObject::connect(group.get(), &ButtonGroup::idClicked, [this](int id) {
			log.push_back("idClicked" + std::to_string(id));
		});
		QObject::connect(group.get(), &ButtonGroup::idToggled, [this](
				int id,
				bool checked) {
			log.push_back("idToggled" + std::to_string(id) + (checked ? "+" : "-"));
		});
	}
	// Names a button by its index in the list, so check, clicked and toggled entries stay the same
	// when its id changes.
	std::string name(AbstractButton *button) const {
		for (auto i = 0; i != int(buttons.size()); ++i) {
			if (buttons[i] == button) {
				return std::to_string(i);
			}
		}
		return "?";
	}
	Log take() {
		// Empties the log as well, so the next comparison sees only what happened since.
		return std::exchange(log, {});
	}

	// Declared first and so destroyed last: the group goes while the buttons still exist, then the
	// parent deletes them.
	QWidget parent;
	std::unique_ptr<ButtonGroup> group = std::make_unique<ButtonGroup>();
	std::vector<AbstractButton*> buttons;
	Log log;
};

TEST(ButtonGroupTest, IdsByPositionAndLookups) {
	auto f = Fixture();
	const auto &b = f.buttons;
	EXPECT_FALSE(f.group->exclusive());
	EXPECT_EQ(f.group->id(b[0]), 0);
	EXPECT_EQ(f.group->id(b[2]), 2);
	// Adding a member again neither changes its id to 7 nor lists it twice.
	f.group->addButton(b[1], 7);
	EXPECT_EQ(f.group->id(b[1]), 1);
	EXPECT_EQ(f.group->buttons().size(), 3u);

	// Declared after the fixture, so it is destroyed first and leaves the parent before the parent
	// deletes its children.
	auto foreign = AbstractButton(&f.parent);
	EXPECT_EQ(f.group->id(&foreign), -1);
	EXPECT_EQ(f.group->button(5), nullptr);
	EXPECT_EQ(f.group->checkedButton(), nullptr);
	EXPECT_EQ(f.group->checkedId(), -1);

	// Negative, used, foreign: nothing changes.
	f.group->setId(b[0], -4);
	// The id 2 already belongs to b[2].
	f.group->setId(b[0], 2);
	f.group->setId(&foreign, 9);
	EXPECT_EQ(f.group->id(b[0]), 0);
	EXPECT_EQ(f.group->button(9), nullptr);
	// The same id 9 is accepted here, because b[0] is a member and nobody holds the id.
	f.group->setId(b[0], 9);
	EXPECT_EQ(f.group->button(9), b[0]);
	EXPECT_EQ(f.group->id(b[0]), 9);
}

TEST(ButtonGroupTest, ExclusiveClicksAlwaysCheckAndReportInOrder) {
	auto f = Fixture();
	f.group->setExclusive(true);
	const auto &b = f.buttons;

	Click(b[1]);
	EXPECT_EQ(f.take(), (Log{
		"check1+", "clicked1", "toggled1+", "idClicked1", "idToggled1+" }));
	// Clicking the checked button keeps it checked and still reports.
	Click(b[1]);
	// The check doesn't change, so "check1+" is missing, but the group still reports the toggle on
	// each click.
	EXPECT_EQ(f.take(), (Log{
		"clicked1", "toggled1+", "idClicked1", "idToggled1+" }));
	// Another button unchecks the first one silently.
	Click(b[2]);
	// No "check1-" appears although b[1] loses its check, as the assertion below shows.
	EXPECT_EQ(f.take(), (Log{
		"check2+", "clicked2", "toggled2+", "idClicked2", "idToggled2+" }));
	EXPECT_FALSE(b[1]->isChecked());
	EXPECT_EQ(f.group->checkedButton(), b[2]);
	EXPECT_EQ(f.group->checkedId(), 2);
}

TEST(ButtonGroupTest, NotExclusiveClicksToggle) {
	auto f = Fixture();
	const auto &b = f.buttons;
	Click(b[0]);
	Click(b[2]);
	EXPECT_TRUE(b[0]->isChecked());
	EXPECT_TRUE(b[2]->isChecked());
	// Drops the entries of the first two clicks.
	f.take();
	Click(b[0]);
	EXPECT_EQ(f.take(), (Log{
		"check0-", "clicked0", "toggled0-", "idClicked0", "idToggled0-" }));
	// Unchecking b[0] leaves b[2] as the only checked button.
	EXPECT_EQ(f.group->checkedId(), 2);
}

TEST(ButtonGroupTest, SilentChecksAndBlockedGroup) {
	auto f = Fixture();
	f.group->setExclusive(true);
	const auto &b = f.buttons;

	// Takes an id, not a button; no member has 42, so nothing gets checked.
	f.group->setCheckedButton(42);
	EXPECT_EQ(f.group->checkedButton(), nullptr);
	f.group->setCheckedButton(0);
	f.group->setCheckedButton(2);
	// Checking through the group is silent on the buttons' side too, both for the new check and
	// for the one it removes.
	EXPECT_TRUE(f.take().empty());
	EXPECT_FALSE(b[0]->isChecked());
	EXPECT_EQ(f.group->checkedId(), 2);

	// A blocked group still changes the checks, and says nothing itself.
	{
		// Blocks the group's signals only, so the button still reports its own "check1+".
		const auto blocker = QSignalBlocker(f.group.get());
		Click(b[1]);
	}
	EXPECT_EQ(f.take(), (Log{ "check1+" }));
	EXPECT_EQ(f.group->checkedId(), 1);
	EXPECT_FALSE(b[2]->isChecked());
}

TEST(ButtonGroupTest, RemovedButtonAndDeletedGroupLeaveNoTrace) {
	auto f = Fixture();
	f.group->setExclusive(true);
	const auto &b = f.buttons;

	f.group->removeButton(b[1]);
	// Removing a button that is no longer a member does nothing.
	f.group->removeButton(b[1]);
	EXPECT_EQ(f.group->id(b[1]), -1);
	EXPECT_EQ(f.group->buttons().size(), 2u);
	// Clicking a removed button reaches the group no more, and checking it
	// leaves the group's checks alone.
	b[0]->setChecked(true);
	Click(b[1]);
	b[1]->setChecked(true);
	EXPECT_TRUE(b[0]->isChecked());
	// The click on b[1] brought none of the group's four signals, and its check is reported just
	// once.
	EXPECT_EQ(f.take(), (Log{ "check0+", "check1+" }));

	// A destroyed member leaves the group at once.
	delete b[2];
	// The fixture's own list still holds the pointer to the deleted button, so b[2] must not be
	// used from here on.
	EXPECT_EQ(f.group->buttons(), (std::vector<AbstractButton*>{ b[0] }));

	// After the group goes, its former members check freely.
	f.group = nullptr;
	b[0]->setChecked(false);
	b[1]->setChecked(false);
	b[0]->setChecked(true);
	Click(b[0]);
	// Without a group a click doesn't take the check away, whereas in a group that isn't exclusive
	// it would have toggled it off.
	EXPECT_TRUE(b[0]->isChecked());
}

} // namespace
