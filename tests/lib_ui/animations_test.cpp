/*
 * Checks the easing functions, the global animation switches and the frame-driven animations. The
 * timed tests put a Manager on the stack and spin the Qt event loop through Pump until the
 * callbacks have got far enough. A Manager must exist before an animation starts and must not be
 * destroyed while one is active, so it is declared first and goes last. The switches are
 * process-wide, so a test that changes one sets it back.
 */
#include "ui/effects/animation_value.h"
#include "ui/effects/animations.h"
#include "ui/style/style_core.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Ui::Animations::Basic;
using Ui::Animations::Manager;
using Ui::Animations::Simple;

// Runs the event loop until the condition holds.
bool Pump(const std::function<bool()> &done) {
	// There is no time limit: the call returns only once the condition holds. It is tested first,
	// so one that already holds runs no events.
	while (!done()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return true;
}

TEST(AnimationTransitions, Values) {
	EXPECT_DOUBLE_EQ(anim::linear(10, 0.5), 5.);
	EXPECT_NEAR(anim::sineInOut(1, 0.5), 0.5, 1e-12);
	EXPECT_DOUBLE_EQ(anim::halfSine(1, 1), 1.);
	// The first argument is the whole change, the second the elapsed share: 0.5 to the fifth is
	// 0.03125, and the easing-out twin gives 1 - 0.03125.
	EXPECT_DOUBLE_EQ(anim::easeInQuint(1, 0.5), 0.03125);
	EXPECT_DOUBLE_EQ(anim::easeOutQuint(1, 0.5), 0.96875);
	EXPECT_DOUBLE_EQ(anim::easeOutCubic(1, 0.5), 0.875);
	EXPECT_DOUBLE_EQ(anim::easeInCubic(2, 0.5), 0.25);
	EXPECT_DOUBLE_EQ(anim::easeOutCirc(1, 1), 1.);
	EXPECT_DOUBLE_EQ(anim::easeInCirc(1, 1), 1.);
	// The start is not exactly zero, as rounding leaves a tiny remainder. Later the curve
	// overshoots by more than 9% before it settles at 1.
	const auto back = anim::easeOutBack(1, 0);
	EXPECT_NE(back, 0.);
	EXPECT_NEAR(back, 2.2e-16, 1e-16);
	EXPECT_GT(anim::easeOutBack(1, 0.58), 1.09);
	EXPECT_DOUBLE_EQ(anim::easeOutBack(1, 1), 1.);
}

TEST(AnimationTransitionsDeath, NanChecks) {
	const auto nan = std::numeric_limits<double>::quiet_NaN();
	// The patterns match the text of the failed checks, so rewording a check breaks these lines.
	EXPECT_DEATH((void)anim::easeInCubic(1, nan), "!std::isnan\\(result\\)");
	EXPECT_DEATH((void)anim::linear(1, nan), "!std::isnan\\(dt\\)");
	EXPECT_DEATH(anim::SetSlowMultiplier(0), "multiplier > 0");
}

TEST(AnimationSwitches, Defaults) {
	EXPECT_FALSE(anim::Disabled());
	EXPECT_EQ(anim::SlowMultiplier(), 1);
	anim::SetSlowMultiplier(3);
	EXPECT_EQ(anim::SlowMultiplier(), 3);
	anim::SetSlowMultiplier(1);
}

TEST(Animations, RunStopAndRestart) {
	Manager manager;
	auto calls = 0;
	auto last = crl::time(-1);
	auto a = Basic([&](crl::time now) {
		++calls;
		last = now;
		// The return value says whether to go on; the third call returns false and ends the
		// animation.
		return calls < 3;
	});
	a.start();
	const auto started = a.started();
	EXPECT_TRUE(a.animating());
	ASSERT_TRUE(Pump([&] { return calls == 3; }));
	EXPECT_GE(last, started);
	EXPECT_FALSE(a.animating());

	// Restarting a running animation adds no second entry.
	calls = 0;
	a.init([&](crl::time) { ++calls; return true; });
	a.start();
	a.start();
	ASSERT_TRUE(Pump([&] { return calls >= 1; }));
	const auto seen = calls;
	a.stop();
	EXPECT_FALSE(a.animating());
	// Stopping an idle animation is allowed and does nothing.
	a.stop();
	QCoreApplication::processEvents();
	EXPECT_EQ(calls, seen);
}

TEST(Animations, ChangesInsideAPass) {
	Manager manager;
	auto log = std::vector<std::string>();
	auto b = Basic([&](crl::time) {
		log.push_back("b");
		return false;
	});
	auto self = Basic();
	auto a = Basic();
	a.init([&](crl::time) {
		log.push_back("a");
		// The size test limits this to the first pass. By its third call b is idle again and would
		// otherwise be restarted.
		if (!b.animating() && log.size() == 1) {
			b.start();
			EXPECT_TRUE(b.animating());
		}
		return log.size() < 4;
	});
	self.init([&](crl::time) {
		log.push_back("self");
		self.stop();
		EXPECT_FALSE(self.animating());
		// The stop() above wins over this true.
		return true;
	});
	a.start();
	self.start();
	ASSERT_TRUE(Pump([&] { return log.size() >= 4; }));
	// The started animation runs from the next pass on, after the others;
	// the one that stopped itself is never called again.
	EXPECT_EQ(log, (std::vector<std::string>{ "a", "self", "a", "b" }));
	// The third pass logs a fifth entry, and 5 < 4 is false, so a ends.
	ASSERT_TRUE(Pump([&] { return !a.animating(); }));
	EXPECT_EQ(log.size(), 5u);
	EXPECT_FALSE(self.animating());
	EXPECT_FALSE(b.animating());
}

TEST(SimpleAnimation, RunsToTargetAndCountsAsShort) {
	Manager manager;
	auto playing = false;
	auto lifetime = rpl::lifetime();
	style::ShortAnimationPlaying() | rpl::start_with_next([&](bool value) {
		playing = value;
	}, lifetime);

	auto simple = Simple();
	auto values = std::vector<double>();
	// value() returns its argument only when idle; while running it gives the current value, hence
	// 2 right after the start.
	simple.start([&] { values.push_back(simple.value(10.)); }, 2., 10., 60);
	EXPECT_TRUE(simple.animating());
	EXPECT_TRUE(playing);
	EXPECT_EQ(simple.value(10.), 2.);
	ASSERT_TRUE(Pump([&] { return !simple.animating(); }));
	EXPECT_FALSE(playing);
	ASSERT_FALSE(values.empty());
	EXPECT_EQ(values.back(), 10.);
	EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

	// Preparing a running animation keeps its value; an idle one jumps.
	simple.prepare(0., 100);
	simple.startPrepared(1., 1000);
	ASSERT_TRUE(Pump([&] { return values.size() >= 3; }));
	// No events run between the two readings, so no frame can move the value and exact equality
	// can be asked for.
	const auto midway = simple.value(1.);
	simple.prepare(5., 100);
	EXPECT_EQ(simple.value(1.), midway);
	simple.stop();
	EXPECT_FALSE(simple.animating());
	EXPECT_EQ(simple.value(7.), 7.);
	EXPECT_FALSE(playing);
}

TEST(SimpleAnimation, DisabledReachesTargetAtOnceAndOwnerMayDie) {
	Manager manager;
	anim::SetDisabled(true);
	auto frames = 0;
	auto simple = Simple();
	// Ten seconds long, yet the first frame is also the last.
	simple.start([&] { ++frames; }, 0., 1., 10000);
	ASSERT_TRUE(Pump([&] { return !simple.animating(); }));
	EXPECT_EQ(frames, 1);
	anim::SetDisabled(false);

	// The frame callback destroys the animation that calls it.
	auto owned = std::make_unique<Simple>();
	auto calls = 0;
	// The count comes first, because the callback may be gone once its owner is reset.
	owned->start([&] { ++calls; owned = nullptr; }, 0., 1., 10000);
	ASSERT_TRUE(Pump([&] { return owned == nullptr; }));
	// Gives a stray second frame time to show up in the count.
	QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
	EXPECT_EQ(calls, 1);
}

TEST(AnimationsDeath, ManagerMisuse) {
	EXPECT_DEATH({ Manager first; Manager second; }, "ManagerInstance == nullptr");
	// Locals are destroyed in reverse order, so the Manager goes first, while a is still active.
	EXPECT_DEATH({
		auto a = Basic([](crl::time) { return true; });
		Manager manager;
		a.start();
	}, "_active.empty\\(\\)");
	EXPECT_DEATH(Basic([](crl::time) { return true; }).start(), "ManagerInstance != nullptr");
}

} // namespace
