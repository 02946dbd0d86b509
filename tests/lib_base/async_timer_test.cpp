/*
 * Drives timers, delayed calls and the server time helpers through a real Qt event loop. Tests arm
 * a timer, move a fake clock or pump events until a condition holds, then read what the callbacks
 * stored through captured references. Advancing the clock alone changes the remaining time but
 * delivers no event. Death tests and the exit test run the ending code in a child process, so the
 * exit status or the printed assertion is what gets compared.
 */
#include "async_helpers.h"

#include "base/call_delayed.h"
#include "base/concurrent_timer.h"
#include "base/timer.h"
#include "base/unixtime.h"
#include "crl/crl.h"
#include "support/test_application.h"
#include "support/test_integration.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <limits>
#include <optional>
#include <vector>

namespace {

// The one Qt timer of the object: its interval and type.
std::optional<QAbstractEventDispatcher::TimerInfo> QtTimer(QObject *object) {
	const auto list = QAbstractEventDispatcher::instance()->registeredTimers(object);
	// An object without a timer and one with several both give nullopt, so a value always means
	// exactly one registered timer.
	if (list.size() != 1) {
		return std::nullopt;
	}
	return list.front();
}

class Timers : public ::testing::Test {
protected:
	void SetUp() override {
		test::EnsureProcessor();
	}
};

using TimersDeathTest = Timers;

TEST_F(Timers, CallOncePicksPreciseUpTo240Milliseconds) {
	struct Case {
		crl::time timeout = 0;
		Qt::TimerType type = Qt::PreciseTimer;
	};
	// 240 and 241 sit on both sides of the switch from precise to coarse, and 0 is the smallest
	// timeout.
	const auto cases = std::vector<Case>{
		{ 0, Qt::PreciseTimer },
		{ 240, Qt::PreciseTimer },
		{ 241, Qt::CoarseTimer },
		{ 5'000, Qt::CoarseTimer },
	};
	for (const auto &[timeout, type] : cases) {
		auto timer = base::Timer([] {});
		timer.callOnce(timeout);
		const auto info = QtTimer(&timer);
		// Must stop here on failure, because the checks below dereference info.
		ASSERT_TRUE(info.has_value()) << timeout;
		EXPECT_EQ(info->interval, timeout);
		EXPECT_EQ(info->timerType, type) << timeout;
		EXPECT_EQ(timer.timeout(), timeout);
	}
}

TEST_F(Timers, RemainingTimeCountsDownAndNeverGoesBelowZero) {
	auto clock = test::FakeClock();
	auto timer = base::Timer([] {});
	// -1 means not running, which differs from 0, meaning due but not delivered.
	EXPECT_EQ(timer.remainingTime(), -1);

	timer.start(1000, Qt::CoarseTimer, base::Timer::Repeat::Interval);
	EXPECT_EQ(timer.remainingTime(), 1000);
	// 1000 - 400 leaves 600. The next advance brings the total to 5400, where a plain subtraction
	// would give -4400 instead of the expected 0.
	clock.advance(400);
	EXPECT_EQ(timer.remainingTime(), 600);
	// Past the fire time, the event not delivered yet.
	clock.advance(5000);
	EXPECT_EQ(timer.remainingTime(), 0);

	timer.cancel();
	EXPECT_FALSE(timer.isActive());
	EXPECT_EQ(timer.remainingTime(), -1);
}

TEST_F(Timers, SingleShotIsStoppedInItsCallbackAndMayRestart) {
	auto fired = 0;
	auto remainingInside = std::vector<crl::time>();
	// The optional exists before the timer does, so the callback can refer to the timer that owns
	// it.
	auto timer = std::optional<base::Timer>();
	timer.emplace([&] {
		remainingInside.push_back(timer->remainingTime());
		// Only the first firing restarts the timer, so the sequence ends after two. Both record
		// -1, showing that the timer was already stopped when its callback began.
		if (++fired == 1) {
			timer->callOnce(0);
		}
	});
	timer->callOnce(0);
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return fired == 2; }));
	EXPECT_EQ(remainingInside, (std::vector<crl::time>{ -1, -1 }));
	EXPECT_FALSE(timer->isActive());
}

TEST_F(Timers, CallbackMayDestroyItsTimer) {
	auto fired = 0;
	auto timer = std::optional<base::Timer>();
	timer.emplace([&] {
		// Counted before the reset, because destroying the timer may also destroy this callback
		// and its captures.
		++fired;
		timer.reset();
	});
	// A repeating zero interval would fire again at once if the timer survived its reset.
	timer->start(0, Qt::PreciseTimer, base::Timer::Repeat::Interval);
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return fired == 1; }));
	// One more pass gives a surviving timer its chance to raise the count to 2.
	QCoreApplication::processEvents();
	EXPECT_EQ(fired, 1);
}

TEST_F(Timers, AdjustRearmsWithTheRemainingTimeOnce) {
	auto clock = test::FakeClock();
	auto fired = 0;
	auto timer = base::Timer([&] { ++fired; });
	timer.start(200, Qt::PreciseTimer, base::Timer::Repeat::Interval);
	clock.advance(150);

	base::Timer::Adjust();
	// The new interval is 200 - 150 = 50. Stopping on a firing as well keeps the wait from running
	// on after the short interval has already passed.
	ASSERT_TRUE(test::ProcessEventsUntil([&] {
		const auto info = QtTimer(&timer);
		return fired > 0 || (info && info->interval == 50);
	}));
	// The exact value holds because the fake clock does not follow the real time spent pumping
	// events.
	EXPECT_EQ(timer.remainingTime(), 50);

	// The first expiry after the adjustment restores the full period.
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return fired > 0; }));
	const auto info = QtTimer(&timer);
	ASSERT_TRUE(info.has_value());
	EXPECT_EQ(info->interval, 200);
	EXPECT_EQ(timer.remainingTime(), 200);
}

TEST_F(Timers, TimerMovedToAThreadFiresThere) {
	auto thread = QThread();
	thread.start();
	// Atomic because the worker thread writes it while the test thread polls it.
	auto firedOn = std::atomic<QThread*>(nullptr);
	{
		auto timer = base::Timer(&thread, [&] {
			firedOn = QThread::currentThread();
		});
		// A Qt timer has to be started from the thread of its object, so the call is queued to the
		// worker instead of made directly.
		QMetaObject::invokeMethod(&timer, [&] { timer.callOnce(0); });
		ASSERT_TRUE(test::ProcessEventsUntil([&] { return firedOn != nullptr; }));
		// The thread is finished before the scope ends, so the timer is not destroyed while its
		// thread may still be running its events.
		thread.quit();
		thread.wait();
	}
	EXPECT_EQ(firedOn.load(), &thread);
}

TEST_F(Timers, WallClockJumpRearmsTimersAndDropsTheSecondShift) {
	auto clock = test::FakeClock();
	auto fired = false;
	auto timer = base::Timer([&] { fired = true; });
	timer.callOnce(60'000);
	// Gives the http shift a valid state first, so that losing it after the jump can be observed.
	base::unixtime::http_update(base::unixtime::now());
	ASSERT_TRUE(base::unixtime::http_valid());

	// Without a jump nothing changes.
	base::CheckLocalTime();
	EXPECT_TRUE(base::unixtime::http_valid());

	// The wall clock moves past the 60 seconds of the timer, so the check leaves a remaining time
	// of 0 and the timer fires without a real wait.
	clock.jumpWall(61);
	base::CheckLocalTime();
	EXPECT_FALSE(base::unixtime::http_valid());
	EXPECT_EQ(timer.remainingTime(), 0);
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return fired; }));
}

TEST_F(TimersDeathTest, SetTimeoutAcceptsOnlyTheIntRange) {
	// Death tests match the child's stderr, so the assertion line has to be echoed there.
	test::InstallIntegration().setEchoToStderr(true);
	auto timer = base::Timer();
	// 2147483647 is the largest int and still accepted; one more, or -1, fails the check in the
	// second loop.
	for (const auto timeout : { crl::time(0), crl::time(2147483647) }) {
		timer.setTimeout(timeout);
		EXPECT_EQ(timer.timeout(), timeout);
	}
	for (const auto timeout : { crl::time(-1), crl::time(2147483648) }) {
		EXPECT_EXIT(
			timer.setTimeout(timeout),
			::testing::KilledBySignal(SIGSEGV),
			"Assertion Failed! \"timeout >= 0 && timeout <= "
			"std::numeric_limits<int>::max\\(\\)\" timer:[0-9]+");
	}
}

TEST_F(TimersDeathTest, NullThreadFailsTheNotNullCheck) {
	test::InstallIntegration().setEchoToStderr(true);
	// The cast gives the null pointer the thread type that the constructor expects.
	EXPECT_EXIT(
		base::Timer(static_cast<QThread*>(nullptr)),
		::testing::KilledBySignal(SIGSEGV),
		"Assertion Failed! \"ptr_ != nullptr\" pointers:[0-9]+");
}

TEST_F(Timers, DelayedCallsRunInTurnAndNestedOnesLater) {
	auto calls = std::vector<int>();
	// Scheduled first but with 30 ms to wait, so the zero delay call below overtakes it.
	base::call_delayed(30, [&] { calls.push_back(2); });
	base::call_delayed(0, [&] {
		calls.push_back(1);
		base::call_delayed(0, [&] { calls.push_back(3); });
		// Scheduling never runs the call right away.
		EXPECT_EQ(calls, (std::vector<int>{ 1 }));
	});
	// Waiting for all three also keeps the captured vector alive until the last call has used it.
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return calls.size() == 3; }));
	// Only the first place is fixed: the nested call and the 30 ms one may finish in either order
	// on a slow run.
	EXPECT_EQ(calls.front(), 1);
	EXPECT_EQ(calls.size(), 3);
}

TEST_F(Timers, DelayedCallWithAGuardSkipsADeadGuard) {
	auto calls = std::vector<int>();
	auto gone = std::make_unique<QObject>();
	base::call_delayed(0, crl::guard(gone.get(), [&] { calls.push_back(1); }));
	// The unguarded call is the marker: once it has run, the guarded one before it has had its
	// turn.
	base::call_delayed(0, [&] { calls.push_back(2); });
	gone = nullptr;
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return !calls.empty(); }));
	EXPECT_EQ(calls, (std::vector<int>{ 2 }));
}

TEST(TimersExit, DelayedCallsStopAtQuitAndPendingOnesDieUncalled) {
	// The threadsafe style starts the test binary anew for the child, so no application or thread
	// of earlier tests is carried over.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT({
		auto &application = test::EnsureApplication();
		auto pending = std::make_shared<int>(0);
		auto watch = std::weak_ptr<int>(pending);
		base::call_delayed(60'000, [pending] { std::_Exit(1); });
		pending = nullptr;

		QTimer::singleShot(0, &application, [] { QCoreApplication::quit(); });
		QCoreApplication::exec();

		// After aboutToQuit nothing is scheduled any more.
		base::call_delayed(0, [] { std::_Exit(2); });
		QCoreApplication::processEvents();
		if (watch.expired()) {
			// The pending call must still own its value here; it is released only when the
			// application is deleted, and code 4 reports that it was not.
			std::_Exit(3);
		}
		delete &application;
		std::_Exit(watch.expired() ? 0 : 4);
	}, ::testing::ExitedWithCode(0), "");
}

TEST_F(Timers, ConcurrentTimerWithoutEnvironmentNeverFires) {
	auto clock = test::FakeClock();
	auto fired = false;
	auto timer = base::ConcurrentTimer(
		[](base::unique_function<void()> method) { crl::on_main(std::move(method)); },
		[&] { fired = true; });
	timer.callOnce(0);
	clock.advance(10);
	QCoreApplication::processEvents();
	test::SendUpdateRequest();
	EXPECT_FALSE(fired);
	// The timer is overdue but still armed, hence 0; only the cancel turns it into -1.
	EXPECT_EQ(timer.remainingTime(), 0);
	timer.cancel();
	EXPECT_EQ(timer.remainingTime(), -1);
}

TEST_F(Timers, ConcurrentTimerFiresThroughItsRunner) {
	// Declared before the timer, so it is destroyed after it.
	auto environment = base::ConcurrentTimerEnvironment();
	auto fired = 0;
	auto posted = std::atomic<int>(0);
	auto timer = base::ConcurrentTimer([&](base::unique_function<void()> method) {
		++posted;
		crl::on_main(std::move(method));
	}, [&] { ++fired; });
	timer.callOnce(0);
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return fired == 1; }));
	EXPECT_FALSE(timer.isActive());

	// A cancelled schedule still comes back, but calls nothing.
	timer.callOnce(0);
	timer.cancel();
	// The first post came from the firing above, the second from the cancelled schedule, which
	// reaches the runner all the same.
	ASSERT_TRUE(test::ProcessEventsUntil([&] { return posted == 2; }));
	test::SendUpdateRequest();
	EXPECT_EQ(fired, 1);
}

TEST(Unixtime, ParseAndSerializeAroundZero) {
	// Zero and negative times give a null date, and a null date serializes back to 0.
	EXPECT_TRUE(base::unixtime::parse(0).isNull());
	EXPECT_TRUE(base::unixtime::parse(-5).isNull());
	EXPECT_EQ(base::unixtime::serialize(QDateTime()), 0);
	const auto date = base::unixtime::parse(1'700'000'000);
	EXPECT_EQ(base::unixtime::serialize(date), 1'700'000'000);
}

TEST(Unixtime, LaterUpdatesApplyOnlyWhenForced) {
	test::EnsureProcessor();
	auto lifetime = rpl::lifetime();
	auto updates = 0;
	base::unixtime::updates() | rpl::start_with_next([&](const auto &) {
		++updates;
	}, lifetime);
	const auto local = base::unixtime::now();

	base::unixtime::http_update(local + 500);
	EXPECT_TRUE(base::unixtime::http_valid());
	base::unixtime::update(local + 1000, true);
	EXPECT_FALSE(base::unixtime::http_valid());
	// The one second of tolerance covers a clock tick between the two readings.
	const auto shifted = base::unixtime::now() - local;
	EXPECT_GE(shifted, 999);
	EXPECT_LE(shifted, 1001);
	// Not forced, so the shift of about 1000 stays; the same value with force then moves it to
	// about 5000.
	base::unixtime::update(local + 5000);
	EXPECT_LE(base::unixtime::now() - local, 1001);
	base::unixtime::update(local + 5000, true);
	EXPECT_GE(base::unixtime::now() - local, 4999);

	// Fired on the GUI thread, once per change.
	EXPECT_EQ(updates, 0);
	test::SendUpdateRequest();
	EXPECT_EQ(updates, 2);
}

} // namespace
