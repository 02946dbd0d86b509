/*
 * Checks how a tooltip bubble gets its size, finds its place on the screen and attaches to the
 * widget it explains. A hook replaces text measuring with a fixed 40.2 x 17.5, which makes a text
 * bubble 51 x 37, so positions can be worked out as plain sums. Text, direction and object widget
 * are set first, then showToolTip() places the bubble: a null point means the object widget's
 * edge. The hooks are global, so the fixture sets them before each test and clears them after.
 */
#include "ui/widgets/tooltip_widget.h"

#include "support/settle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtWidgets/QLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Ui::TipDirection;
using Ui::ToolTipWidget;

constexpr auto kGap = 5;
constexpr auto kArrowHeight = 8;
constexpr auto kArrowWidth = 16;
constexpr auto kMargin = 5;

class ToolTipTest : public testing::Test {
protected:
	void SetUp() override {
		// The measured text gets a fixed size, so the bubble's size is known.
		auto hooks = Ui::ToolTipHooks();
		hooks.measureText = [](const QString &, const QFont &, int) {
			return QSizeF(40.2, 17.5);
		};
		Ui::SetToolTipHooks(std::move(hooks));
	}
	void TearDown() override {
		Ui::SetToolTipHooks({});
	}

	// A shown object widget at the given screen geometry with a bubble.
	ToolTipWidget *makeBubble(QRect geometry, TipDirection direction) {
		object.setGeometry(geometry);
		object.show();
		// The object widget owns the bubble, so one that a test doesn't delete goes with the
		// fixture.
		const auto result = new ToolTipWidget(&object);
		result->setTipText("Hint");
		result->setTipDirection(direction);
		result->setObjectWidget(&object);
		return result;
	}

	QWidget object;

};

TEST_F(ToolTipTest, TextSizeHasMarginsArrowAndMinimumWidth) {
	const auto bubble = makeBubble(QRect(100, 100, 60, 20), TipDirection::Up);
	// Both sides are rounded up, the height after adding 1: 40.2 becomes 41 and 17.5 + 1 becomes
	// 19.
	EXPECT_EQ(bubble->size(), QSize(
		41 + 2 * kMargin,
		19 + 2 * kMargin + kArrowHeight));

	// The plain measure of a one-letter text is narrower than the arrow.
	Ui::SetToolTipHooks({});
	// The text is measured when it is set, so the hooks have to be cleared first.
	bubble->setTipText("i");
	auto font = bubble->font();
	font.setPixelSize(14);
	const auto height = QFontMetricsF(font).boundingRect(
		QRectF(0, 0, 364, 1e6),
		Qt::TextWrapAnywhere,
		"i").height();
	EXPECT_EQ(bubble->size(), QSize(
		kArrowWidth + 2 * kMargin,
		int(std::ceil(height + 1)) + 2 * kMargin + kArrowHeight));
}

TEST_F(ToolTipTest, PlacedAboveOrBelowTheObjectWidget) {
	struct Case {
		TipDirection direction;
		QPoint anchor;
		int offsetY;
	};
	for (const auto &[direction, anchor, offsetY] : {
			Case{ TipDirection::Up, QPoint(30, 0), -1 },
			Case{ TipDirection::Down, QPoint(30, 20), +1 } }) {
		const auto bubble = makeBubble(QRect(100, 200, 60, 20), direction);
		bubble->showToolTip(QPoint());
		// The anchor is the middle of the top or bottom edge. For Up it is (130, 200) on the
		// screen, which puts the bubble at x = 130 - 25 = 105 and y = 200 - 37 - 5 = 158.
		const auto global = object.mapToGlobal(anchor);
		const auto y = (offsetY < 0)
			? (global.y() - bubble->height() - kGap)
			: (global.y() + kGap);
		EXPECT_EQ(bubble->pos(), QPoint(global.x() - bubble->width() / 2, y));
		EXPECT_TRUE(bubble->isVisible());
		delete bubble;
	}
}

TEST_F(ToolTipTest, ExplicitPointAndSecondShow) {
	const auto bubble = makeBubble(QRect(100, 200, 60, 20), TipDirection::Down);
	const auto w = bubble->width();
	bubble->showToolTip(QPoint(400, 300));
	EXPECT_EQ(bubble->pos(), QPoint(400 - w / 2, 300 + kGap));

	// Already shown: the new point waits for the next show.
	bubble->showToolTip(QPoint(200, 100));
	EXPECT_EQ(bubble->pos(), QPoint(400 - w / 2, 300 + kGap));
	bubble->closeToolTip();
	EXPECT_FALSE(bubble->isVisible());
	bubble->closeToolTip();
	EXPECT_FALSE(bubble->isVisible());
	bubble->showToolTip(QPoint(200, 100));
	EXPECT_EQ(bubble->pos(), QPoint(200 - w / 2, 100 + kGap));
}

TEST_F(ToolTipTest, ClampedToTheBounds) {
	// The offscreen screen is 800 x 600.
	const auto bubble = makeBubble(QRect(0, 0, 10, 10), TipDirection::Up);
	const auto w = bubble->width();
	const auto h = bubble->height();

	// Centring gives x = 795 - 25 = 770, and a width of 51 runs past the right edge, so x becomes
	// 799 - 51 = 748.
	bubble->showToolTip(QPoint(795, 300));
	EXPECT_EQ(bubble->pos(), QPoint(799 - w, 300 - h - kGap));
	bubble->closeToolTip();

	bubble->showToolTip(QPoint(3, 2));
	EXPECT_EQ(bubble->pos(), QPoint(0, 0));
	bubble->closeToolTip();

	bubble->setTipDirection(TipDirection::Down);
	// 598 + 5 = 603 lies below the screen, so the bubble moves up to 599 - 37 = 562 and covers its
	// own anchor.
	bubble->showToolTip(QPoint(400, 598));
	EXPECT_EQ(bubble->pos(), QPoint(400 - w / 2, 599 - h));
	bubble->closeToolTip();

	// Bounds narrower and lower than the bubble: left and bottom win.
	auto hooks = Ui::ToolTipHooks();
	hooks.measureText = [](const QString &, const QFont &, int) {
		return QSizeF(40., 17.);
	};
	hooks.boundsRect = [] { return QRect(50, 60, 20, 10); };
	Ui::SetToolTipHooks(std::move(hooks));
	bubble->showToolTip(QPoint(400, 300));
	// The last row of the bounds is 69, so y is 69 - 37 = 32, above their top. The height is the
	// one measured before the hooks changed: showing must not measure again.
	EXPECT_EQ(bubble->pos(), QPoint(50, 60 + 9 - h));
}

TEST_F(ToolTipTest, ContentWidgetLeavesRoomForTheArrow) {
	for (const auto direction : { TipDirection::Up, TipDirection::Down }) {
		const auto bubble = new ToolTipWidget(&object);
		// Becoming the content reparents it, so deleting the bubble frees it too.
		const auto content = new QWidget();
		content->resize(70, 30);
		bubble->setTipDirection(direction);
		bubble->setTipWidget(content);
		EXPECT_EQ(content->parentWidget(), bubble);
		EXPECT_EQ(bubble->size(), QSize(70, 30 + kArrowHeight));
		// A bubble below its anchor has the arrow on top, so the content starts 8 lower; for Up
		// the extra 8 stay free under it.
		const auto top = (direction == TipDirection::Down) ? kArrowHeight : 0;
		EXPECT_EQ(bubble->layout()->contentsMargins(), QMargins(0, top, 0, 0));
		delete bubble;
	}
}

// Counts the events it filters for itself.
class SelfFiltering final : public QWidget {
public:
	int filtered = 0;

protected:
	bool eventFilter(QObject *watched, QEvent *) override {
		filtered += (watched == this) ? 1 : 0;
		return false;
	}

};

TEST_F(ToolTipTest, ObjectWidgetFiltersItsOwnEventsUntilReplaced) {
	auto first = SelfFiltering();
	auto second = SelfFiltering();
	auto bubble = ToolTipWidget(nullptr);
	const auto poke = [](QWidget *widget) {
		auto e = QEvent(QEvent::Enter);
		QCoreApplication::sendEvent(widget, &e);
	};
	bubble.setObjectWidget(&first);
	poke(&first);
	// Replacing the object widget has to take the filter off the old one, or the next poke would
	// raise first.filtered to 2.
	bubble.setObjectWidget(&second);
	poke(&first);
	poke(&second);
	bubble.setObjectWidget(nullptr);
	poke(&second);
	EXPECT_EQ(first.filtered, 1);
	EXPECT_EQ(second.filtered, 1);
	EXPECT_EQ(bubble.objectWidget(), nullptr);
}

TEST_F(ToolTipTest, WatchClosesWhenTheMouseIsElsewhere) {
	// The pointer is put outside the object widget before the show, so the watch has a reason to
	// close the bubble without a mouse event.
	QCursor::setPos(QPoint(700, 500));
	const auto bubble = makeBubble(QRect(100, 200, 60, 20), TipDirection::Up);
	bubble->showToolTip(QPoint());
	ASSERT_TRUE(bubble->isVisible());

	// The watch's timer finds the pointer elsewhere.
	test::WaitFor([&] { return !bubble->isVisible(); });

	// Closed by the watch: the next show works again.
	bubble->showToolTip(QPoint());
	EXPECT_TRUE(bubble->isVisible());
}

} // namespace
