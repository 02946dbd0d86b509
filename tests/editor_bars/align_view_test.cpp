/*
 * Exercises the align popup: its size per number of selected elements, the switch between its two
 * tabs, the clicks its rows report and the ways it closes. AlignPopup::open places a popup in a
 * 600 x 500 window and gathers its clicks in one list, as pairs of a row's number and its group. A
 * closing popup is destroyed through the event loop, so tests hold a QPointer and wait for it to
 * turn null. Closing on leave depends on the pointer, whose position the tests set through
 * SetCursor.
 */
#include "editor_bars/align_view.h"
#include "editor_bars/cursor_source.h"
#include "editor_bars/custom_push_button.h"

#include "chrome_fixture.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace ChromeTest {
namespace {

using ToolBar::AlignView;
using Click = std::tuple<int, int>;

class AlignPopup : public ::testing::Test {
protected:
	void SetUp() override {
		window = std::make_unique<QWidget>();
		window->resize(600, 500);
		window->show();
		// Parks the pointer far outside the window, so that it is inside a popup only where a test
		// moves it there.
		SetCursor(QPoint(-1000, -1000));
	}
	void TearDown() override {
		// The window is the popups' parent and deletes those still open; the cursor source is
		// reset only after they are gone.
		window = nullptr;
		ToolBar::SetCursorSource(nullptr);
	}
	// Nothing here calls show, so the popup has to appear by itself. Popups opened in the same
	// test add to the same list, which a test clears if it wants to start afresh.
	QPointer<AlignView> open(int count) {
		const auto popup = new AlignView(count, window.get());
		popup->move(100, 80);
		popup->clicked() | rpl::start_with_next([=, this](const Click &click) {
			clicks.push_back(click);
		}, lifetime);
		return popup;
	}
	std::vector<Click> clicks;
	rpl::lifetime lifetime;
	std::unique_ptr<QWidget> window;
};

// Delivers the event directly, before returning, and leaves the pointer where it is; a test that
// needs it elsewhere calls SetCursor first.
void SendLeave(QWidget *widget) {
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(widget, &leave);
}

TEST(AlignViewRules, SizesPerCountAndGroup) {
	// A default QSize is -1 x -1, so an empty selection has an invalid size rather than one of 0 x
	// 0.
	EXPECT_EQ(ToolBar::AlignViewSize(0, 1), QSize());
	EXPECT_EQ(ToolBar::AlignViewSize(1, 1), QSize(192, 208));
	EXPECT_EQ(ToolBar::AlignViewSize(2, 1), QSize(192, 240));
	EXPECT_EQ(ToolBar::AlignViewSize(2, 2), QSize(192, 240));
	EXPECT_EQ(ToolBar::AlignViewSize(3, 1), QSize(192, 240));
	// The object group grows only from three elements on, by 313 - 240 = 73 pixels for the
	// distribute rows.
	EXPECT_EQ(ToolBar::AlignViewSize(3, 2), QSize(192, 313));
}

TEST_F(AlignPopup, OneElementShowsTheLabelRowsOnly) {
	const auto popup = open(1);
	EXPECT_EQ(popup->size(), QSize(192, 208));
	EXPECT_TRUE(popup->labelTab()->isHidden());
	EXPECT_TRUE(popup->objectTab()->isHidden());
	ASSERT_EQ(popup->labelRows().size(), 6u);
	for (const auto row : popup->labelRows()) {
		EXPECT_TRUE(row->isVisible());
	}
	EXPECT_EQ(popup->labelRows().front()->textLabel()->text(), "Left");
	Press(popup->labelRows().front(), QPoint(5, 5));
	Press(popup->labelRows().front(), QPoint(5, 5));
	Press(popup->labelRows()[5], QPoint(5, 5));
	// The first number is 11 plus the row's index, so index 5 gives 16; the second is the group.
	// Pressing the same row again reports it again.
	EXPECT_EQ(clicks, (std::vector<Click>{ { 11, 1 }, { 11, 1 }, { 16, 1 } }));
	Spin(5);
	EXPECT_TRUE(popup && popup->isVisible());
}

TEST_F(AlignPopup, TabsAndTheDistributeRows) {
	const auto two = open(2);
	EXPECT_EQ(two->size(), QSize(192, 240));
	// The tab of the current group is the disabled one, so a popup starts in the label group.
	EXPECT_FALSE(two->labelTab()->isEnabled());
	Press(two->objectTab(), QPoint(20, 10));
	EXPECT_EQ(two->group(), 2);
	EXPECT_EQ(two->size(), QSize(192, 240));
	// The distribute rows, at index 6 and 7, exist for two elements as well but stay hidden.
	EXPECT_TRUE(two->objectRows()[6]->isHidden());
	Press(two->objectRows()[1], QPoint(5, 5));
	EXPECT_EQ(clicks, (std::vector<Click>{ { 12, 2 } }));
	two->close();
	clicks.clear();

	// With the distribute rows the popup widens for their texts.
	const auto three = open(3);
	const auto extra = three->extraWidth();
	EXPECT_GT(extra, 0);
	EXPECT_EQ(three->size(), QSize(192 + extra, 240));
	Press(three->objectTab(), QPoint(20, 10));
	EXPECT_EQ(three->size(), QSize(192 + extra, 313));
	// The extra width goes to the popup and to its rows alike, so the 192 - 168 = 24 pixels beside
	// them stay the same. No text may be narrower than its size hint, or a long translation would
	// be cut.
	for (const auto row : three->objectRows()) {
		EXPECT_GE(row->textLabel()->width(), row->textLabel()->sizeHint().width());
		EXPECT_EQ(row->width(), 168 + extra);
	}
	EXPECT_EQ(three->objectTab()->x() + three->objectTab()->width(), 192 + extra);
	EXPECT_FALSE(three->objectTab()->isEnabled());
	EXPECT_TRUE(three->labelTab()->isEnabled());
	EXPECT_TRUE(three->objectRows()[6]->isVisible());
	EXPECT_EQ(three->objectRows()[6]->y(), 201);
	EXPECT_EQ(three->objectRows()[7]->y(), 233);
	EXPECT_EQ(three->objectRows()[7]->textLabel()->text(), "Distribute Vertically");
	Press(three->objectRows()[6], QPoint(5, 5));
	Press(three->objectRows()[7], QPoint(5, 5));
	// With the pointer on the tab: the popup shrinks around it.
	Press(three->labelTab(), QPoint(20, 10));
	EXPECT_EQ(three->group(), 1);
	EXPECT_EQ(three->size(), QSize(192 + extra, 240));
	Press(three->labelRows()[3], QPoint(5, 5));
	EXPECT_EQ(clicks, (std::vector<Click>{ { 17, 2 }, { 18, 2 }, { 14, 1 } }));
}

TEST_F(AlignPopup, NoSelectionClosesAtOnce) {
	const auto popup = open(0);
	// Even an explicit show must not bring up a popup without a selection. It is hidden at once,
	// while its destruction has to be waited for.
	popup->show();
	EXPECT_FALSE(popup->isVisible());
	ASSERT_TRUE(WaitFor([&] { return !popup; }));
}

TEST_F(AlignPopup, LeavingClosesIt) {
	const auto alignButton = new QWidget(window.get());
	alignButton->setGeometry(90, 10, 60, 60);
	alignButton->show();

	// Leaving the popup itself closes it at once.
	auto popup = open(1);
	SendLeave(popup);
	ASSERT_TRUE(WaitFor([&] { return !popup; }));

	// Moving between rows keeps it: the pointer is still inside.
	popup = open(1);
	SetCursor(popup->mapToGlobal(QPoint(20, 50)));
	SendLeave(popup->labelRows().front());
	// Waits longer than the delay of the leave check, so the check has had its turn before the
	// popup is expected to be still there.
	Spin(AlignView::kLeaveCheckMs + 100);
	EXPECT_TRUE(popup && popup->isVisible());

	// Leaving the Align button without reaching the popup closes it after
	// the check.
	SetCursor(alignButton->mapToGlobal(QPoint(5, 5)));
	// The test connects nothing between this button and the popup, so the popup has to notice by
	// itself that the pointer left another widget.
	SendLeave(alignButton);
	Spin(10);
	EXPECT_TRUE(popup);
	ASSERT_TRUE(WaitFor([&] { return !popup; }));
}

TEST_F(AlignPopup, PressOnItsSurfaceDeletesIt) {
	const auto popup = open(2);
	// Two pixels from the right and four from the bottom of a 192 x 240 popup, a spot that belongs
	// to no row, so no click is reported.
	Press(popup, QPoint(190, 236));
	ASSERT_TRUE(WaitFor([&] { return !popup; }));
	EXPECT_TRUE(clicks.empty());
}

// Counts the presses and releases that reach it.
class PressTarget final : public QWidget {
public:
	using QWidget::QWidget;
	int presses = 0;
	int releases = 0;

protected:
	void mousePressEvent(QMouseEvent *e) override {
		++presses;
		e->accept();
	}
	void mouseReleaseEvent(QMouseEvent *e) override {
		++releases;
		e->accept();
	}
};

TEST_F(AlignPopup, EscapeClosesIt) {
	// The focus is on another widget and the key goes to the window, so the popup has to catch
	// Escape without having the focus.
	const auto focused = new QWidget(window.get());
	focused->setFocusPolicy(Qt::StrongFocus);
	focused->show();
	focused->setFocus();
	const auto popup = open(2);
	QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
	ASSERT_TRUE(WaitFor([&] { return !popup; }));
	EXPECT_TRUE(clicks.empty());
}

TEST_F(AlignPopup, PressOutsideOnlyClosesIt) {
	// Under the popup's right edge and beside it: a press there is the
	// popup's, neither the widget nor a row sees it.
	const auto target = new PressTarget(window.get());
	target->setGeometry(0, 0, 600, 500);
	target->show();
	const auto popup = open(1);
	popup->raise();
	// With the popup at (100, 80) and 192 wide, its top right is (291, 80) and the press lands at
	// (311, 140). The target starts at the window's corner, so the point is the same in its own
	// coordinates.
	const auto outside = popup->geometry().topRight() + QPoint(20, 60);
	Press(target, outside);
	ASSERT_TRUE(WaitFor([&] { return !popup; }));
	EXPECT_EQ(target->presses, 0);
	EXPECT_EQ(target->releases, 0);
	EXPECT_TRUE(clicks.empty());

	// With the popup gone presses reach the widget again.
	Press(target, outside);
	EXPECT_EQ(target->presses, 1);
	EXPECT_EQ(target->releases, 1);
}

TEST_F(AlignPopup, PressOnARowKeepsItOpen) {
	const auto popup = open(1);
	Press(popup->labelRows()[2], QPoint(5, 5));
	// Lets the event loop run, so that a popup about to be deleted would be gone before the check.
	Spin(5);
	EXPECT_TRUE(popup && popup->isVisible());
	EXPECT_EQ(clicks, (std::vector<Click>{ { 13, 1 } }));
}

} // namespace
} // namespace ChromeTest
