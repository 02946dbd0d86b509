#include "scroll_fixture.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace test::scroll;
using Ui::ScrollBar;
using Ui::details::ComputeScrollThumb;
using Ui::details::ThumbDragShift;
using Ui::details::TrackPressValue;

// The vertical bar of the default fixture: 194 long, 3 below the top.
constexpr auto kBarX = 95;
constexpr auto kBarTop = 3;
constexpr auto kBarLength = 194;

// The thumb of that bar over content 400 high.
[[nodiscard]] Ui::details::ScrollThumb Thumb(int value) {
	return ComputeScrollThumb(kBarLength, 200, 400, 200, value, 20);
}

TEST(ScrollBarTest, ThumbGeometry) {
	struct Case {
		int bar;
		int area;
		int scroll;
		int value;
		bool hidden;
		int position;
		int length;
	};
	for (const auto &[bar, area, scroll, value, hidden, position, length] : {
			// Content as tall as the area.
			Case{ 194, 200, 200, 0, true, 0, 0 },
			// A bar shorter than the least thumb.
			Case{ 15, 200, 400, 0, true, 0, 0 },
			Case{ 194, 200, 400, 0, false, 0, 97 },
			Case{ 194, 200, 400, 100, false, 48, 97 },
			// At the end the thumb touches the bar's end.
			Case{ 194, 200, 400, 200, false, 97, 97 },
			// A short thumb is lengthened; its free track shrinks.
			Case{ 194, 200, 20000, 0, false, 0, 20 },
			Case{ 194, 200, 20000, 9900, false, 87, 20 },
			Case{ 194, 200, 20000, 19800, false, 174, 20 },
			// Nothing to scroll.
			Case{ 194, 0, 0, 0, true, 0, 0 } }) {
		const auto thumb = ComputeScrollThumb(
			bar,
			area,
			scroll,
			scroll - area,
			value,
			20);
		EXPECT_EQ(thumb.hidden, hidden) << scroll << " " << value;
		if (!hidden) {
			EXPECT_EQ(thumb.position, position) << scroll << " " << value;
			EXPECT_EQ(thumb.length, length) << scroll << " " << value;
		}
	}
}

TEST(ScrollBarTest, PaintedThumbFollowsTheScroll) {
	auto f = Fixture(0);
	ASSERT_TRUE(f.vertical()->isVisible());
	EXPECT_FALSE(f.horizontal()->isVisible());
	EXPECT_EQ(
		f.vertical()->geometry(),
		QRect(90, kBarTop, 10, kBarLength));

	struct Case {
		int top;
		int thumbY;
		int trackY;
	};
	for (const auto &[top, thumbY, trackY] : {
			Case{ 0, kBarTop + 50, kBarTop + 150 },
			Case{ 200, kBarTop + 150, kBarTop + 50 } }) {
		f.area->scrollToY(top);
		const auto image = f.grab();
		EXPECT_TRUE(IsThumb(image.pixelColor(kBarX, thumbY))) << top;
		EXPECT_TRUE(IsTrack(image.pixelColor(kBarX, trackY))) << top;
		// Outside the inset across the bar the content shows.
		EXPECT_TRUE(IsWhite(image.pixelColor(91, thumbY))) << top;
		EXPECT_TRUE(IsWhite(image.pixelColor(50, thumbY))) << top;
	}

	// Content that fits hides the bar.
	f.content->resize(100, 200);
	EXPECT_FALSE(f.vertical()->isVisible());
}

TEST(ScrollBarTest, NegativeRadiusRoundsTheEnds) {
	// The track is 4 pixels wide: -1 gives a radius of 2.
	struct Case {
		int radius;
		bool squareCorner;
	};
	for (const auto &[radius, squareCorner] : {
			Case{ 0, true },
			Case{ -1, false } }) {
		auto f = Fixture(0);
		f.style.st.barRadius = radius;
		f.vertical()->update();
		const auto image = f.grab();
		EXPECT_TRUE(IsThumb(image.pixelColor(kBarX, kBarTop + 50)));
		EXPECT_EQ(IsThumb(image.pixelColor(93, kBarTop)), squareCorner);
		EXPECT_TRUE(IsThumb(image.pixelColor(94, kBarTop + 1)));
	}
}

TEST(ScrollBarTest, TrackPressPutsTheThumbUnderThePointer) {
	// Pressing the track at p jumps to p × max / length in bar coordinates
	// (the bar already starts after the start skip), and the thumb then
	// holds the pointer at the same share of its length.
	struct Case {
		int press;
		int value;
	};
	for (const auto &[press, value] : {
			Case{ 150, 154 },
			Case{ 190, 195 },
			Case{ 5, 5 } }) {
		auto f = Fixture(0);
		if (press < 97) {
			f.area->scrollToY(200);
		}
		const auto bar = f.vertical();
		f.mouse(bar, QEvent::MouseButtonPress, QPoint(5, press));
		EXPECT_EQ(f.area->scrollTop(), value) << press;
		EXPECT_EQ(value, TrackPressValue(press, kBarLength, 200));

		const auto thumb = Thumb(value);
		EXPECT_LE(thumb.position, press) << press;
		EXPECT_GT(thumb.position + thumb.length, press) << press;
		const auto image = f.grab();
		EXPECT_TRUE(IsThumb(image.pixelColor(kBarX, kBarTop + press)));

		// The thumb then moves with the pointer.
		const auto delta = (press > 97) ? -30 : 30;
		f.mouse(bar, QEvent::MouseMove, QPoint(5, press + delta));
		const auto moved = f.area->scrollTop();
		EXPECT_EQ(moved, value + delta * 200 / 97) << press;
		const auto after = Thumb(moved);
		EXPECT_NEAR(after.position - thumb.position, delta, 1) << press;
		f.mouse(bar, QEvent::MouseButtonRelease, QPoint(5, press + delta));
	}
}

TEST(ScrollBarTest, ThumbDragMovesWithThePointerAndClamps) {
	auto f = Fixture(0);
	const auto bar = f.vertical();
	auto scrolledTo = std::vector<int>();
	auto lifetime = rpl::lifetime();
	f.area->scrollTopUpdates() | rpl::start_with_next([&](int top) {
		scrolledTo.push_back(top);
	}, lifetime);

	// The free track is 194 - 97 = 97 pixels for a maximum of 200.
	f.mouse(bar, QEvent::MouseButtonPress, QPoint(5, 20));
	EXPECT_EQ(f.area->scrollTop(), 0);
	struct Case {
		int y;
		int top;
	};
	for (const auto &[y, top] : {
			Case{ 50, 61 },
			Case{ 117, 200 },
			Case{ 190, 200 },
			Case{ 20, 0 },
			Case{ -50, 0 } }) {
		f.mouse(bar, QEvent::MouseMove, QPoint(5, y));
		EXPECT_EQ(f.area->scrollTop(), top) << y;
	}
	f.mouse(bar, QEvent::MouseButtonRelease, QPoint(5, -50));
	EXPECT_EQ(scrolledTo, (std::vector<int>{ 61, 200, 0 }));

	// After the release moves only hover.
	f.mouse(bar, QEvent::MouseMove, QPoint(5, 100));
	EXPECT_EQ(f.area->scrollTop(), 0);

	// A horizontal bar drags the same way along x.
	f.content->resize(400, 400);
	const auto horizontal = f.horizontal();
	ASSERT_TRUE(horizontal->isVisible());
	EXPECT_EQ(horizontal->geometry(), QRect(3, 190, 94, 10));
	// Thumb 100 × 94 / 400 = 23, free 71, maximum 300.
	f.mouse(horizontal, QEvent::MouseButtonPress, QPoint(10, 5));
	f.mouse(horizontal, QEvent::MouseMove, QPoint(20, 5));
	EXPECT_EQ(f.area->scrollLeft(), 10 * 300 / 71);
	f.mouse(horizontal, QEvent::MouseButtonRelease, QPoint(20, 5));
}

TEST(ScrollBarTest, ThumbHoverAfterAPressWithoutMoves) {
	// A press on the track lights the thumb it moves under the pointer; a
	// press on the thumb lights it only for the drag, the hover itself is
	// left to the pointer's moves.
	struct Case {
		int press;
		int red;
	};
	for (const auto &[press, red] : {
			Case{ 50, 254 },
			Case{ 150, 180 } }) {
		auto f = Fixture(0);
		const auto bar = f.vertical();
		f.mouse(bar, QEvent::MouseButtonPress, QPoint(5, press));
		f.mouse(bar, QEvent::MouseButtonRelease, QPoint(5, press));
		for (auto i = 0; i != 2; ++i) {
			f.clock.advance(f.style.st.fadeDuration);
			Turn();
		}
		const auto color = f.grab().pixelColor(kBarX, kBarTop + press);
		EXPECT_TRUE(IsThumb(color)) << press;
		EXPECT_EQ(color.red(), red) << press;
	}
}

TEST(ScrollBarTest, DragMathsHandleDegenerateBars) {
	EXPECT_EQ(ThumbDragShift(10, 50, 50, 100), 0);
	EXPECT_EQ(ThumbDragShift(10, 40, 50, 100), 0);
	EXPECT_EQ(ThumbDragShift(-10, 150, 50, 100), -10);
	EXPECT_EQ(TrackPressValue(10, 0, 100), 0);
	EXPECT_EQ(TrackPressValue(-5, 100, 100), 0);
	EXPECT_EQ(TrackPressValue(120, 100, 100), 100);
}

TEST(ScrollBarTest, HidesUntilTheFirstScrollAndFadesOutAfterTheDelay) {
	auto f = Fixture(1000);
	const auto bar = f.vertical();
	const auto thumbAt = [&] {
		return f.grab().pixelColor(kBarX, kBarTop + 50);
	};
	ASSERT_TRUE(bar->isVisible());
	Turn();
	EXPECT_TRUE(IsWhite(thumbAt()));

	// Scrolling fades it in over the duration.
	f.area->scrollToY(10);
	f.clock.advance(f.style.st.fadeDuration);
	EXPECT_TRUE(Pump([&] { return IsThumb(thumbAt()); }));

	// The hide delay after the last scroll it fades out.
	f.clock.advanceTimers(f.style.st.autoHide);
	EXPECT_TRUE(Pump([&] {
		f.clock.advance(f.style.st.fadeDuration);
		return IsWhite(thumbAt());
	}));

	// Entering the area shows it, leaving fades it out at once.
	auto enter = QEnterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(15, 15));
	QCoreApplication::sendEvent(f.area, &enter);
	EXPECT_TRUE(Pump([&] {
		f.clock.advance(f.style.st.fadeDuration);
		return IsThumb(thumbAt());
	}));
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(f.area, &leave);
	EXPECT_TRUE(Pump([&] {
		f.clock.advance(f.style.st.fadeDuration);
		return IsWhite(thumbAt());
	}));

	// Disabling the scroll fades both bars out at once.
	f.area->scrollToY(20);
	EXPECT_TRUE(Pump([&] {
		f.clock.advance(f.style.st.fadeDuration);
		return IsThumb(thumbAt());
	}));
	f.area->disableScroll(true);
	EXPECT_TRUE(Pump([&] {
		f.clock.advance(f.style.st.fadeDuration);
		return IsWhite(thumbAt());
	}));
}

TEST(ScrollBarTest, HoverOverTheBarKeepsItAndDragHoldsTheTimer) {
	auto f = Fixture(1000);
	const auto bar = f.vertical();
	const auto thumbAt = [&] {
		return f.grab().pixelColor(kBarX, kBarTop + 50);
	};
	auto enter = QEnterEvent(QPointF(5, 5), QPointF(5, 5), QPointF(95, 15));
	QCoreApplication::sendEvent(bar, &enter);
	EXPECT_TRUE(Pump([&] {
		f.clock.advance(f.style.st.fadeDuration);
		return IsThumb(thumbAt());
	}));

	// While the thumb is dragged the delay passes without a fade.
	f.mouse(bar, QEvent::MouseButtonPress, QPoint(5, 50));
	f.mouse(bar, QEvent::MouseMove, QPoint(5, 60));
	EXPECT_GT(f.area->scrollTop(), 0);
	f.clock.advanceTimers(5000);
	Turn();
	f.clock.advance(f.style.st.fadeDuration);
	Turn();
	EXPECT_FALSE(IsWhite(thumbAt()));

	// The drag ends off the bar: the fade follows the last delay.
	f.mouse(bar, QEvent::MouseButtonRelease, QPoint(50, 60));
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(bar, &leave);
	Turn();
	EXPECT_FALSE(IsWhite(thumbAt()));
	f.clock.advanceTimers(f.style.st.autoHide);
	EXPECT_TRUE(Pump([&] {
		f.clock.advance(f.style.st.fadeDuration);
		return IsWhite(thumbAt());
	}));
}

TEST(ScrollBarTest, WithoutHideDelayTheBarStaysVisible) {
	auto f = Fixture(0);
	const auto thumbAt = [&] {
		return f.grab().pixelColor(kBarX, kBarTop + 50);
	};
	EXPECT_TRUE(IsThumb(thumbAt()));
	f.area->scrollToY(10);
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(f.area, &leave);
	f.clock.advanceTimers(5000);
	Turn();
	f.clock.advance(f.style.st.fadeDuration);
	Turn();
	EXPECT_TRUE(IsThumb(thumbAt()));
}

TEST(ScrollBarTest, ShadowStates) {
	struct Case {
		int topAfter;
		int bottomAfter;
		int contentHeight;
		int top;
		bool topShown;
		bool bottomShown;
	};
	for (const auto &[topAfter, bottomAfter, height, top, topOn, bottomOn] : {
			// Content as tall as the area.
			Case{ 0, 0, 200, 0, false, false },
			Case{ -1, -1, 200, 0, true, true },
			Case{ 5, 5, 400, 0, false, true },
			Case{ 5, 5, 400, 5, false, true },
			Case{ 5, 5, 400, 6, true, true },
			Case{ 5, 5, 400, 195, true, false },
			Case{ 5, 5, 400, 194, true, true },
			Case{ -1, 5, 400, 0, true, true },
			Case{ 5, -1, 400, 200, true, true } }) {
		auto style = Style(0);
		style.st.topShadowAfter = topAfter;
		style.st.bottomShadowAfter = bottomAfter;
		auto window = QWidget();
		window.resize(120, 220);
		const auto area = new Ui::ScrollArea(&window, style.st, false);
		area->setGeometry(0, 0, 100, 200);
		const auto content = area->setOwnedWidget(
			object_ptr<QWidget>(new QWidget()));
		content->resize(100, height);
		window.show();
		area->scrollToY(top);

		auto shadows = std::vector<Ui::ScrollShadow*>();
		for (const auto child : area->children()) {
			if (const auto shadow = dynamic_cast<Ui::ScrollShadow*>(child)) {
				shadows.push_back(shadow);
			}
		}
		ASSERT_EQ(shadows.size(), 2u);
		EXPECT_EQ(shadows[0]->isVisible(), topOn) << height << " " << top;
		EXPECT_EQ(shadows[1]->isVisible(), bottomOn) << height << " " << top;
		EXPECT_EQ(shadows[0]->geometry(), QRect(0, 0, 100, std::abs(topAfter)));
		EXPECT_EQ(
			shadows[1]->geometry(),
			QRect(
				0,
				200 - std::abs(bottomAfter),
				100,
				std::abs(bottomAfter)));
	}
}

TEST(ScrollBarTest, ForceAnnouncesBothShadowStates) {
	auto style = Style(0);
	style.st.topShadowAfter = 5;
	style.st.bottomShadowAfter = 5;
	auto window = QWidget();
	const auto area = new Ui::ScrollArea(&window, style.st, false);
	area->setGeometry(0, 0, 100, 200);
	area->setOwnedWidget(object_ptr<QWidget>(new QWidget()))->resize(100, 400);
	window.resize(120, 220);
	window.show();
	auto bar = (ScrollBar*)nullptr;
	for (const auto child : area->children()) {
		if (const auto found = dynamic_cast<ScrollBar*>(child)) {
			bar = found;
		}
	}
	ASSERT_NE(bar, nullptr);

	auto events = std::vector<std::pair<int, bool>>();
	auto lifetime = rpl::lifetime();
	bar->shadowVisibilityChanged(
	) | rpl::start_with_next([&](ScrollBar::ShadowVisibility shadow) {
		events.emplace_back(shadow.side, shadow.visible);
	}, lifetime);

	bar->updateBar(true);
	EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{
		{ 0, false },
		{ 1, true } }));
	events.clear();
	bar->updateBar(false);
	EXPECT_TRUE(events.empty());
	area->scrollToY(100);
	EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{ { 0, true } }));
	events.clear();
	area->scrollToY(200);
	EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{ { 1, false } }));
}

TEST(ScrollBarTest, WheelOverTheBarScrollsTheArea) {
	auto f = Fixture(0);
	const auto bar = f.vertical();
	auto e = QWheelEvent(
		QPointF(5, 50),
		QPointF(bar->mapToGlobal(QPoint(5, 50))),
		QPoint(),
		QPoint(0, -120),
		Qt::NoButton,
		Qt::NoModifier,
		Qt::NoScrollPhase,
		false);
	QCoreApplication::sendEvent(bar, &e);
	EXPECT_GT(f.area->scrollTop(), 0);
}

} // namespace
