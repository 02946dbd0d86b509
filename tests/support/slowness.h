#pragma once

#include <QtCore/QtGlobal>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include <time.h>

namespace test {

// Whether this build runs with the sanitizers, whose checks make the code
// about three times slower: a heavy sweep runs a lighter form there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr auto kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr auto kSanitizerBuild = true;
#else
inline constexpr auto kSanitizerBuild = false;
#endif
#else
inline constexpr auto kSanitizerBuild = false;
#endif

// How busy the machine is as this run starts: the wall time a short spin
// of this thread takes, against the processor time it took.
[[nodiscard]] inline int MeasuredBusyness() {
	const auto processor = [] {
		auto now = timespec();
		::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
		return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
	};
	constexpr auto kSpin = std::int64_t(20'000'000);
	const auto wallStart = std::chrono::steady_clock::now();
	const auto start = processor();
	auto sink = 0u;
	while (processor() - start < kSpin) {
		for (auto i = 0u; i != 1000u; ++i) {
			sink += i * i;
		}
	}
	const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
		std::chrono::steady_clock::now() - wallStart).count();
	(void)sink;
	return std::clamp(int(std::ceil(double(wall) / double(kSpin))), 1, 10);
}

// How many times slower than an idle machine's optimized build this run
// may go: a busy machine runs at a third of its speed (or slower, as
// measured when the run starts), the sanitizers' checks make the code
// about three times slower again, and KORVID_TEST_SLOWNESS multiplies in
// a slow checker's own factor (valgrind). The program's deadlines that a
// test drives grow by it, so that they hold for a slow run as they do for
// a quick one. Waits for what should come have no cap at all; the
// runner's limit ends a broken test.
[[nodiscard]] inline int Slowness() {
	static const auto result = [] {
		constexpr auto kBusyMachine = 3;
		constexpr auto kBuild = kSanitizerBuild ? 3 : 1;
		const auto checker = qMax(
			1,
			qEnvironmentVariableIntValue("KORVID_TEST_SLOWNESS"));
		return std::max(kBusyMachine, MeasuredBusyness()) * kBuild * checker;
	}();
	return result;
}

// A program deadline of ms milliseconds, grown for this run.
[[nodiscard]] inline int Scaled(int ms) {
	return ms * Slowness();
}

template <typename Rep, typename Period>
[[nodiscard]] auto Scaled(std::chrono::duration<Rep, Period> duration) {
	return duration * Slowness();
}

} // namespace test
