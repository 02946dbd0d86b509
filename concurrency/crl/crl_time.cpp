#include "crl/crl_time.h"

#include <atomic>
#include <ctime>
#include <limits>

namespace crl {
namespace details {
namespace {

std::atomic<clock_source> Source = nullptr;
std::atomic<wall_clock_source> WallSource = nullptr;

std::int64_t ReadClock() {
	const auto source = Source.load();
	return source ? source() : monotonic_nanoseconds();
}

std::int64_t ReadWallClock() {
	const auto source = WallSource.load();
	return source ? source() : std::int64_t(std::time(nullptr));
}

struct StartState {
	StartState() {
		const auto nanoseconds = monotonic_nanoseconds();
		milliseconds = nanoseconds / 1'000'000;
		microseconds = nanoseconds / 1'000;
		wall = std::time(nullptr);
	}

	std::int64_t milliseconds = 0;
	std::int64_t microseconds = 0;
	std::int64_t wall = 0;
};

const StartState Start;

std::atomic<std::uint32_t> AdjustSeconds = 0;

// Touched only by adjust_time(), which runs on one thread at a time.
time LastAdjustment = 0;
std::int64_t LastAdjustmentWall = Start.wall;

} // namespace

std::int64_t monotonic_nanoseconds() {
	auto value = timespec();
	clock_gettime(CLOCK_MONOTONIC, &value);
	return std::int64_t(value.tv_sec) * 1'000'000'000 + value.tv_nsec;
}

void set_clock_source(clock_source source) {
	Source = source;
}

void set_wall_clock_source(wall_clock_source source) {
	WallSource = source;
}

} // namespace details

time now() {
	return details::ReadClock() / 1'000'000
		- details::Start.milliseconds
		+ time(details::AdjustSeconds.load()) * 1000;
}

profile_time profile() {
	return details::ReadClock() / 1'000
		- details::Start.microseconds
		+ profile_time(details::AdjustSeconds.load()) * 1'000'000;
}

bool adjust_time() {
	using namespace details;

	const auto current = now();
	const auto elapsed = current - LastAdjustment;
	LastAdjustment = current;

	const auto wall = ReadWallClock();
	const auto wallElapsed = (wall - LastAdjustmentWall) * 1000;
	LastAdjustmentWall = wall;

	const auto delta = wallElapsed - elapsed;
	if (delta <= 999) {
		return false;
	}
	const auto seconds = delta / 1000;
	auto was = AdjustSeconds.load();
	while (true) {
		if (std::int64_t(was) + seconds
			> std::int64_t(std::numeric_limits<std::uint32_t>::max())) {
			return false;
		}
		const auto sum = std::uint32_t(std::int64_t(was) + seconds);
		if (AdjustSeconds.compare_exchange_weak(was, sum)) {
			return true;
		}
	}
}

} // namespace crl
