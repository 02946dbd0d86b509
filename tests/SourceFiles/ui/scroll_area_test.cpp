#include "scroll_fixture.h"

#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

using namespace test::scroll;
using Ui::details::DecelerateSpeed;
using Ui::details::GlideDelta;
using Ui::details::TouchSpeed;

// Records the context-menu events that reach a window.
class MenuFilter final : public QObject {
public:
	explicit MenuFilter(std::vector<Content::Menu> &menus) : _menus(menus) {
	}

protected:
	bool eventFilter(QObject *watched, QEvent *e) override {
		if (e->type() == QEvent::ContextMenu) {
			const auto menu = static_cast<QContextMenuEvent*>(e);
			_menus.push_back({
				menu->reason(),
				menu->pos(),
				menu->globalPos(),
			});
		}
		return QObject::eventFilter(watched, e);
	}

private:
	std::vector<Content::Menu> &_menus;

};

// Deletes the area when a mouse press reaches the window.
class DeleteOnPress final : public QObject {
public:
	explicit DeleteOnPress(Ui::ScrollArea *area) : area(area) {
	}

	QPointer<Ui::ScrollArea> area;
	int presses = 0;

protected:
	bool eventFilter(QObject *watched, QEvent *e) override {
		if (e->type() == QEvent::MouseButtonPress
			|| e->type() == QEvent::MouseButtonRelease
			|| e->type() == QEvent::ContextMenu) {
			++presses;
			delete area.data();
			return true;
		}
		return QObject::eventFilter(watched, e);
	}

};

// Area 100 × 200 over content 1000 high: the top goes from 0 to 800.
struct Tall : Fixture {
	Tall() : Fixture(0, QSize(100, 200), QSize(100, 1000)) {
	}
};

TEST(ScrollAreaTest, ScrollToY) {
	struct Case {
		int from;
		int top;
		int bottom;
		int result;
	};
	for (const auto &[from, top, bottom, result] : {
			// Exact requests, clamped.
			Case{ 0, 300, -1, 300 },
			Case{ 0, 2000, -1, 800 },
			Case{ 400, -50, -1, 0 },
			// Already visible.
			Case{ 100, 150, 250, 100 },
			Case{ 100, 100, 300, 100 },
			// Below the view: just far enough to show the bottom.
			Case{ 100, 350, 400, 200 },
			// Taller than the view: the top goes to the top.
			Case{ 100, 350, 700, 350 },
			// Above the current top: exactly there.
			Case{ 300, 100, 150, 100 },
			// A bottom above the top counts as the top.
			Case{ 0, 500, 10, 300 },
			Case{ 0, 900, 1200, 800 } }) {
		auto f = Tall();
		f.area->scrollToY(from);
		ASSERT_EQ(f.area->scrollTop(), from);
		f.area->scrollTo({ .top = top, .bottom = bottom });
		EXPECT_EQ(f.area->scrollTop(), result)
			<< from << " " << top << " " << bottom;
		EXPECT_EQ(f.content->y(), -result);
	}
}

TEST(ScrollAreaTest, ScrollToWidgetAndSizes) {
	auto f = Tall();
	const auto child = new QWidget(f.content);
	child->setGeometry(0, 500, 50, 50);
	f.area->scrollToWidget(child);
	EXPECT_EQ(f.area->scrollTop(), 350);
	f.area->scrollToWidget(child);
	EXPECT_EQ(f.area->scrollTop(), 350);

	EXPECT_EQ(f.area->scrollHeight(), 1000);
	EXPECT_EQ(f.area->scrollWidth(), 100);
	EXPECT_EQ(f.area->scrollTopMax(), 800);
	EXPECT_EQ(f.area->scrollLeftMax(), 0);

	// Without content the area's own size counts and nothing scrolls.
	f.area->setOwnedWidget(object_ptr<QWidget>(nullptr));
	EXPECT_TRUE(f.content.isNull());
	EXPECT_EQ(f.area->scrollHeight(), 200);
	EXPECT_EQ(f.area->scrollTopMax(), 0);
	f.area->scrollToWidget(&f.window);
}

TEST(ScrollAreaTest, GeometryAndInnerResizeStreams) {
	auto f = Tall();
	auto geometry = 0;
	auto inner = 0;
	auto lifetime = rpl::lifetime();
	f.area->geometryChanged() | rpl::start_with_next([&](rpl::empty_value) {
		++geometry;
	}, lifetime);
	f.area->innerResizes() | rpl::start_with_next([&](rpl::empty_value) {
		++inner;
	}, lifetime);
	f.area->move(20, 20);
	f.area->resize(100, 300);
	EXPECT_EQ(geometry, 2);
	EXPECT_EQ(f.vertical()->geometry(), QRect(90, 3, 10, 294));

	// The area's own height changed the range too.
	EXPECT_EQ(inner, 1);
	f.content->resize(100, 1200);
	Ui::SendPendingMoveResizeEvents(f.content);
	EXPECT_EQ(inner, 2);
	EXPECT_EQ(f.area->verticalScrollBar()->maximum(), 900);
	EXPECT_EQ(f.area->scrollTopMax(), 900);
}

TEST(ScrollAreaTest, RightToLeftPutsTheVerticalBarOnTheLeft) {
	style::SetRightToLeft(true);
	{
		auto f = Tall();
		EXPECT_EQ(f.area->layoutDirection(), Qt::RightToLeft);
		EXPECT_EQ(f.vertical()->geometry(), QRect(0, 3, 10, 194));
	}
	style::SetRightToLeft(false);
	auto f = Tall();
	EXPECT_EQ(f.area->layoutDirection(), Qt::LeftToRight);
	EXPECT_EQ(f.vertical()->geometry(), QRect(90, 3, 10, 194));
}

TEST(ScrollAreaTest, FocusMovesWithoutScrolling) {
	auto f = Tall();
	const auto first = new QLineEdit(f.content);
	first->setGeometry(0, 0, 50, 20);
	const auto second = new QLineEdit(f.content);
	second->setGeometry(0, 900, 50, 20);
	first->show();
	second->show();
	QApplication::setActiveWindow(&f.window);
	first->setFocus();
	ASSERT_TRUE(Pump([&] { return first->hasFocus(); }));
	auto tab = QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
	QCoreApplication::sendEvent(first, &tab);
	EXPECT_TRUE(second->hasFocus());
	EXPECT_EQ(f.area->scrollTop(), 0);
	EXPECT_EQ(f.content->y(), 0);
}

TEST(ScrollAreaTest, ScrollTopUpdatesFireEachAcceptedValue) {
	auto f = Tall();
	auto tops = std::vector<int>();
	auto scrolls = 0;
	auto lifetime = rpl::lifetime();
	f.area->scrollTopUpdates() | rpl::start_with_next([&](int top) {
		tops.push_back(top);
	}, lifetime);
	f.area->scrolls() | rpl::start_with_next([&](rpl::empty_value) {
		++scrolls;
	}, lifetime);
	f.area->scrollToY(100);
	f.area->scrollToY(100);
	f.area->scrollToY(5000);
	EXPECT_EQ(tops, (std::vector<int>{ 100, 800 }));
	EXPECT_EQ(scrolls, 2);

	// The stream ends with the area.
	auto done = false;
	f.area->scrollTopUpdates() | rpl::start_with_next_done([](int) {
	}, [&] {
		done = true;
	}, lifetime);
	delete f.area;
	EXPECT_TRUE(done);
}

TEST(ScrollAreaTest, DisabledScrollTurnsSliderChangesBack) {
	auto f = Tall();
	f.area->scrollToY(100);
	auto tops = std::vector<int>();
	auto lifetime = rpl::lifetime();
	f.area->scrollTopUpdates() | rpl::start_with_next([&](int top) {
		tops.push_back(top);
	}, lifetime);

	f.area->disableScroll(true);
	f.area->verticalScrollBar()->setValue(300);
	EXPECT_EQ(f.area->verticalScrollBar()->value(), 100);
	EXPECT_EQ(f.area->scrollTop(), 100);
	EXPECT_EQ(f.content->y(), -100);
	f.area->scrollToY(0);
	EXPECT_EQ(f.area->scrollTop(), 100);
	EXPECT_TRUE(tops.empty());

	f.area->disableScroll(false);
	f.area->scrollToY(0);
	EXPECT_EQ(f.content->y(), 0);
	EXPECT_EQ(tops, (std::vector<int>{ 0 }));
}

TEST(ScrollAreaTest, Keys) {
	auto f = Tall();
	const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
		auto e = QKeyEvent(QEvent::KeyPress, key, modifiers);
		QCoreApplication::sendEvent(f.area, &e);
		return e.isAccepted();
	};
	EXPECT_FALSE(press(Qt::Key_Down, Qt::AltModifier));
	EXPECT_FALSE(press(Qt::Key_Up, Qt::AltModifier));
	EXPECT_EQ(f.area->scrollTop(), 0);
	EXPECT_TRUE(f.content->keys.empty());

	press(Qt::Key_Escape, Qt::NoModifier);
	press(Qt::Key_Back, Qt::NoModifier);
	EXPECT_EQ(
		f.content->keys,
		(std::vector<int>{ Qt::Key_Escape, Qt::Key_Back }));
	EXPECT_EQ(f.area->scrollTop(), 0);

	press(Qt::Key_Down, Qt::NoModifier);
	EXPECT_GT(f.area->scrollTop(), 0);
	const auto step = f.area->scrollTop();
	press(Qt::Key_PageDown, Qt::NoModifier);
	EXPECT_EQ(f.area->scrollTop(), step + 200);
}

TEST(ScrollAreaTest, OwnedWidgetIsReplacedAndTaken) {
	auto f = Tall();
	const auto first = f.content;
	EXPECT_TRUE(first->testAttribute(Qt::WA_AcceptTouchEvents));
	EXPECT_FALSE(first->autoFillBackground());

	// The replaced widget goes at once.
	auto touchy = object_ptr<QWidget>(new QWidget());
	touchy->setAttribute(Qt::WA_AcceptTouchEvents);
	touchy->setAutoFillBackground(true);
	const auto second = f.area->setOwnedWidget(std::move(touchy));
	EXPECT_TRUE(first.isNull());
	EXPECT_EQ(f.area->widget(), second.data());
	EXPECT_FALSE(second->autoFillBackground());

	// Taking it back hands out the owning pointer.
	auto taken = f.area->takeWidget<QWidget>();
	EXPECT_EQ(taken.data(), second.data());
	EXPECT_EQ(f.area->widget(), nullptr);
	EXPECT_EQ(taken->parent(), nullptr);
	EXPECT_EQ(f.area->scrollHeight(), 200);

	// The touch attribute and the filter stay on a taken widget.
	EXPECT_TRUE(taken->testAttribute(Qt::WA_AcceptTouchEvents));
	auto plain = object_ptr<QWidget>(new QWidget());
	const auto raw = plain.data();
	f.area->setOwnedWidget(std::move(plain));
	EXPECT_TRUE(raw->testAttribute(Qt::WA_AcceptTouchEvents));
	auto back = f.area->takeWidget<QWidget>();
	EXPECT_TRUE(back->testAttribute(Qt::WA_AcceptTouchEvents));

	// A null widget only deletes the current one.
	f.area->setOwnedWidget(std::move(taken));
	f.area->setOwnedWidget(object_ptr<QWidget>(nullptr));
	EXPECT_TRUE(second.isNull());
	EXPECT_EQ(f.area->widget(), nullptr);
}

TEST(ScrollAreaTest, TouchTapClicksAtTheStartPosition) {
	auto f = Tall();
	const auto point = QPoint(40, 60);
	f.touch(QEvent::TouchBegin, point);
	f.touch(QEvent::TouchUpdate, point + QPoint(2, 3));
	f.touch(QEvent::TouchEnd, point + QPoint(2, 3));

	using Mouse = Content::Mouse;
	const auto &mouse = f.content->mouse;
	ASSERT_EQ(mouse.size(), 3u);
	const auto expected = std::vector<Mouse>{
		{ QEvent::MouseMove, Qt::NoButton, point },
		{ QEvent::MouseButtonPress, Qt::LeftButton, point },
		{ QEvent::MouseButtonRelease, Qt::LeftButton, point },
	};
	for (auto i = 0; i != 3; ++i) {
		EXPECT_EQ(mouse[i].type, expected[i].type) << i;
		EXPECT_EQ(mouse[i].button, expected[i].button) << i;
		EXPECT_EQ(mouse[i].position, expected[i].position) << i;
	}
	EXPECT_TRUE(f.content->menus.empty());
	EXPECT_EQ(f.area->scrollTop(), 0);

	// A touch pad takes Qt's own path: no click.
	f.content->mouse.clear();
	f.touch(QEvent::TouchBegin, point, Fixture::PadDevice());
	f.touch(QEvent::TouchEnd, point, Fixture::PadDevice());
	EXPECT_TRUE(f.content->mouse.empty());

	// Touches reaching the content itself are handled the same way.
	f.touch(QEvent::TouchBegin, point, Fixture::ScreenDevice(), f.content);
	f.touch(QEvent::TouchEnd, point, Fixture::ScreenDevice(), f.content);
	EXPECT_EQ(f.content->mouse.size(), 3u);

	// An end without a begin is ignored.
	f.content->mouse.clear();
	f.touch(QEvent::TouchEnd, point);
	EXPECT_TRUE(f.content->mouse.empty());
}

TEST(ScrollAreaTest, LongPressGivesRightClickAndContextMenu) {
	auto f = Tall();
	f.area->scrollToY(100);
	const auto point = QPoint(30, 50);
	auto windowMenus = std::vector<Content::Menu>();
	auto filter = MenuFilter(windowMenus);
	ASSERT_NE(f.window.windowHandle(), nullptr);
	f.window.windowHandle()->installEventFilter(&filter);
	f.touch(QEvent::TouchBegin, point);
	// Started after the area's long-press timer with the same time, so it
	// fires after that one, also when both are moved to now.
	auto longPressed = false;
	auto after = base::Timer([&] { longPressed = true; });
	after.callOnce(QApplication::startDragTime());
	f.clock.advanceTimers(QApplication::startDragTime());
	ASSERT_TRUE(Pump([&] { return longPressed; }));
	f.touch(QEvent::TouchEnd, point);

	const auto inner = point + QPoint(0, 100);
	const auto &mouse = f.content->mouse;
	ASSERT_GE(mouse.size(), 3u);
	EXPECT_EQ(mouse[0].type, QEvent::MouseMove);
	EXPECT_EQ(mouse[1].type, QEvent::MouseButtonPress);
	EXPECT_EQ(mouse[1].button, Qt::RightButton);
	EXPECT_EQ(mouse[1].position, inner);
	EXPECT_EQ(mouse[2].type, QEvent::MouseButtonRelease);
	EXPECT_EQ(mouse[2].button, Qt::RightButton);

	// The area hands its menu event to the window.
	ASSERT_EQ(windowMenus.size(), 1u);
	EXPECT_EQ(windowMenus[0].reason, QContextMenuEvent::Mouse);
	EXPECT_EQ(windowMenus[0].globalPosition, f.area->mapToGlobal(point));
	EXPECT_EQ(
		windowMenus[0].position,
		f.window.mapFromGlobal(f.area->mapToGlobal(point)));

	// The content gets exactly one menu at the touch.
	ASSERT_EQ(f.content->menus.size(), 1u);
	const auto &menu = f.content->menus.back();
	EXPECT_EQ(menu.reason, QContextMenuEvent::Mouse);
	EXPECT_EQ(menu.position, inner);
	EXPECT_EQ(menu.globalPosition, f.area->mapToGlobal(point));

	// The next short tap is a left click again.
	f.content->mouse.clear();
	f.touch(QEvent::TouchBegin, point);
	f.touch(QEvent::TouchEnd, point);
	ASSERT_EQ(mouse.size(), 3u);
	EXPECT_EQ(mouse[1].button, Qt::LeftButton);
}

TEST(ScrollAreaTest, AreaDestroyedByTheTapIsLeftAlone) {
	auto f = Tall();
	auto filter = DeleteOnPress(f.area);
	f.window.windowHandle()->installEventFilter(&filter);
	const auto point = QPoint(40, 60);
	f.touch(QEvent::TouchBegin, point);
	f.touch(QEvent::TouchEnd, point);
	EXPECT_EQ(filter.presses, 1);
	EXPECT_TRUE(filter.area.isNull());
	EXPECT_TRUE(f.content.isNull());
}

TEST(ScrollAreaTest, FingerDragScrollsVerticallyOnly) {
	struct Case {
		QPoint step;
		int result;
	};
	for (const auto &[step, result] : {
			// The first step reaches the drag distance and only starts
			// the scroll; the next ones move the content.
			Case{ QPoint(0, -20), 40 },
			Case{ QPoint(0, 20), 0 },
			Case{ QPoint(-20, 0), 0 },
			Case{ QPoint(20, 0), 0 } }) {
		auto f = Tall();
		auto position = QPoint(50, 150);
		f.touch(QEvent::TouchBegin, position);
		for (auto i = 0; i != 3; ++i) {
			f.clock.advance(10);
			position += step;
			f.touch(QEvent::TouchUpdate, position);
		}
		EXPECT_EQ(f.area->scrollTop(), result) << step.x() << " " << step.y();
		f.touch(QEvent::TouchCancel, position);
		EXPECT_TRUE(f.content->mouse.empty());
	}
}

TEST(ScrollAreaTest, FlickGlidesToTheEndAndStops) {
	auto f = Tall();
	auto position = QPoint(50, 180);
	f.touch(QEvent::TouchBegin, position);
	for (auto i = 0; i != 4; ++i) {
		f.clock.advance(10);
		position -= QPoint(0, 25);
		f.touch(QEvent::TouchUpdate, position);
	}
	f.touch(QEvent::TouchEnd, position);
	const auto lifted = f.area->scrollTop();
	EXPECT_EQ(lifted, 75);
	EXPECT_TRUE(f.content->mouse.empty());

	// Gliding on after the finger is up.
	f.clock.advance(100);
	EXPECT_TRUE(Pump([&] { return f.area->scrollTop() > lifted + 100; }));

	// Far enough ahead in time the glide meets the end and stops there.
	f.clock.advance(10000);
	EXPECT_TRUE(Pump([&] { return f.area->scrollTop() == 800; }));
	Turn();

	// Stopped: a tap is a click again, not a boost of a glide.
	f.touch(QEvent::TouchBegin, QPoint(30, 30));
	f.touch(QEvent::TouchEnd, QPoint(30, 30));
	EXPECT_EQ(f.content->mouse.size(), 3u);
	EXPECT_EQ(f.area->scrollTop(), 800);
}

TEST(ScrollAreaTest, TouchStopsAGlide) {
	auto f = Tall();
	auto position = QPoint(50, 180);
	f.touch(QEvent::TouchBegin, position);
	for (auto i = 0; i != 4; ++i) {
		f.clock.advance(10);
		position -= QPoint(0, 25);
		f.touch(QEvent::TouchUpdate, position);
	}
	f.touch(QEvent::TouchEnd, position);

	// A finger that comes down and stays still: the boost waits 40 ms for
	// movement, then the glide is over.
	f.touch(QEvent::TouchBegin, position);
	f.clock.advance(41);
	Turn();
	const auto stopped = f.area->scrollTop();
	f.clock.advance(1000);
	Turn();
	EXPECT_EQ(f.area->scrollTop(), stopped);
	f.touch(QEvent::TouchEnd, position);
	EXPECT_TRUE(f.content->mouse.empty());
	f.clock.advance(1000);
	Turn();
	EXPECT_EQ(f.area->scrollTop(), stopped);
}

TEST(ScrollAreaTest, TouchSpeed) {
	struct Case {
		QPoint speed;
		QPoint moved;
		int elapsed;
		bool gliding;
		QPoint result;
	};
	for (const auto &[speed, moved, elapsed, gliding, result] : {
			// Three pixels per second or less count as none; four count.
			Case{ {}, { 3, -3 }, 1000, false, { 0, 0 } },
			Case{ {}, { 4, -4 }, 1000, false, { 4, -4 } },
			// 1000 / 15 truncates to 66.
			Case{ {}, { 1, -2 }, 15, false, { 66, -132 } },
			// The first speed is taken as it is, even above the cap.
			Case{ {}, { 0, 30 }, 10, false, { 0, 3000 } },
			// Then three quarters new, one quarter old, capped at 2500.
			Case{ { 0, 1000 }, { 0, 20 }, 10, false, { 0, 1750 } },
			Case{ { 0, 3000 }, { 0, 40 }, 10, false, { 0, 2500 } },
			Case{ { 0, -3000 }, { 0, -40 }, 10, false, { 0, -2500 } },
			Case{ { 0, -7 }, { 0, 1 }, 100, false, { 0, 6 } },
			// Gliding: the same direction adds a quarter, capped at 4000.
			Case{ { 0, -1000 }, { 0, -20 }, 10, true, { 0, -1500 } },
			Case{ { 0, 3900 }, { 0, 20 }, 10, true, { 0, 4000 } },
			Case{ { 0, -3900 }, { 0, -20 }, 10, true, { 0, -4000 } },
			// The opposite way stops it.
			Case{ { -100, 1000 }, { 1, -20 }, 10, true, { 0, 0 } },
			// No time, no new speed.
			Case{ { 5, 5 }, { 100, 100 }, 0, false, { 5, 5 } } }) {
		EXPECT_EQ(TouchSpeed(speed, moved, elapsed, gliding), result)
			<< speed.y() << " " << moved.y() << " " << elapsed;
	}
}

TEST(ScrollAreaTest, GlideStepsAndDeceleration) {
	EXPECT_EQ(GlideDelta(QPoint(1000, -2000), 15), QPoint(15, -30));
	EXPECT_EQ(GlideDelta(QPoint(333, 30), 15), QPoint(5, 0));
	EXPECT_EQ(GlideDelta(QPoint(), 15), QPoint());

	EXPECT_EQ(DecelerateSpeed(QPoint(1000, -1000), 15), QPoint(985, -985));
	EXPECT_EQ(DecelerateSpeed(QPoint(10, -10), 15), QPoint(0, 0));
	EXPECT_EQ(DecelerateSpeed(QPoint(0, 20), 15), QPoint(0, 5));

	// A flick of 2000 px/s glides for two seconds over about 2000 px.
	auto speed = QPoint(0, 2000);
	auto distance = 0;
	auto steps = 0;
	while (!speed.isNull()) {
		distance += GlideDelta(speed, 15).y();
		speed = DecelerateSpeed(speed, 15);
		++steps;
	}
	EXPECT_EQ(steps, 134);
	EXPECT_NEAR(distance, 2000, 50);
}

TEST(ScrollAreaDeathTest, ShadowNeedsAStyleWithAColour) {
	auto style = Style(0);
	auto window = QWidget();
	const auto area = new Ui::ScrollArea(&window, style.st, false);
	EXPECT_DEATH(
		(void)new Ui::ScrollShadow(area, nullptr),
		"_st != nullptr");
	auto colourless = style.st;
	colourless.shColor = style::internal::Color();
	EXPECT_DEATH(
		(void)new Ui::ScrollShadow(area, &colourless),
		"_st->shColor.v\\(\\) != nullptr");
}

} // namespace
