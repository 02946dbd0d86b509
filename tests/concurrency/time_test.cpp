/*
 * Replaces the monotonic and wall clocks behind crl with counters that move only when a test adds
 * to them, so differences can be checked exactly. The sources are shared by the whole process, so
 * a test sets them back to null before it ends.
 */
#include "crl/crl_time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

std::atomic<std::int64_t> FakeNanoseconds = 0;

std::atomic<std::int64_t> FakeWallSeconds = 0;

std::int64_t FakeClock() {
	return FakeNanoseconds.load();
}

std::int64_t FakeWallClock() {
	return FakeWallSeconds.load();
}

TEST(Time, NowAndProfileFollowTheClockSource) {
	// A whole millisecond, so that the steps below land on known values.
	FakeNanoseconds = crl::details::monotonic_nanoseconds() / 1'000'000 * 1'000'000;
	crl::details::set_clock_source(FakeClock);
	const auto now = crl::now();
	const auto profile = crl::profile();

	// Both readings round down: 1,500,999 ns gives 1,500 us and 1 ms. The next 240 ms bring the
	// total to 241,500,999 ns, so 241,500 us and 241 ms.
	FakeNanoseconds += 1'500'999;
	EXPECT_EQ(crl::profile() - profile, 1'500);
	EXPECT_EQ(crl::now() - now, 1);

	FakeNanoseconds += 240'000'000;
	EXPECT_EQ(crl::profile() - profile, 241'500);
	EXPECT_EQ(crl::now() - now, 241);

	crl::details::set_clock_source(nullptr);
	EXPECT_GE(crl::now(), 0);
	EXPECT_GE(crl::profile(), 0);
}

TEST(Time, AdjustMovesForwardOnlyForWallJumpsOfASecondOrMore) {
	FakeNanoseconds = crl::details::monotonic_nanoseconds();
	crl::details::set_clock_source(FakeClock);
	// Behind the real wall clock, so this first call only sets the baseline.
	FakeWallSeconds = std::time(nullptr) - 10;
	crl::details::set_wall_clock_source(FakeWallClock);
	EXPECT_FALSE(crl::adjust_time());

	struct Step {
		crl::time monotonic = 0;
		std::int64_t wall = 0;
		bool adjusted = false;
		crl::time nowMoves = 0;
	};
	// A call compares the wall clock's advance with the time elapsed since the previous call. In
	// the third row 1 s against 1 ms leaves 999 ms, just under the limit. The step back and the
	// huge leap are refused but still become the new baseline, so the last row adds only its own 3
	// s.
	const auto steps = std::vector<Step>{
		{ 0, 1, true, 1000 },
		// The adjustment itself counts as elapsed time at the next call.
		{ 0, 1, false, 0 },
		{ 1, 1, false, 1 },
		{ 0, 2, true, 2000 },
		{ 5000, 5, false, 5000 },
		{ 2000, -30, false, 2000 },
		{ 0, 5'000'000'000, false, 0 },
		{ 0, 3, true, 3000 },
	};
	for (const auto &step : steps) {
		const auto before = crl::now();
		FakeNanoseconds += step.monotonic * 1'000'000;
		FakeWallSeconds += step.wall;
		EXPECT_EQ(crl::adjust_time(), step.adjusted) << step.wall;
		EXPECT_EQ(crl::now() - before, step.nowMoves) << step.wall;
	}

	crl::details::set_wall_clock_source(nullptr);
	crl::details::set_clock_source(nullptr);
}

} // namespace
