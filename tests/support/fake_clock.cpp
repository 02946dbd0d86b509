/*
 * Puts two process-wide counters behind crl's monotonic and wall clocks while a FakeClock lives.
 * They are atomic, so other threads may read the time during a change, and shared, so two
 * instances must not overlap.
 */
#include "support/fake_clock.h"

#include "crl/crl_time.h"

#include <atomic>
#include <ctime>

namespace test {
namespace {

std::atomic<std::int64_t> FakeNanoseconds = 0;
std::atomic<std::int64_t> FakeWallSeconds = 0;

} // namespace

FakeClock::FakeClock() {
	// Starting from the real reading keeps crl::now() from jumping when the source changes.
	FakeNanoseconds = crl::details::monotonic_nanoseconds();
	crl::details::set_clock_source(Read);

	// Behind the real wall clock: the first adjustment check only sets
	// its baseline.
	FakeWallSeconds = std::time(nullptr) - 10;
	crl::details::set_wall_clock_source(ReadWall);
	crl::adjust_time();
}

FakeClock::~FakeClock() {
	crl::details::set_wall_clock_source(nullptr);
	crl::details::set_clock_source(nullptr);
}

void FakeClock::advance(crl::time milliseconds) {
	// advance(5) adds 5'000'000 nanoseconds.
	FakeNanoseconds += milliseconds * 1'000'000;
}

void FakeClock::jumpWall(std::int64_t seconds) {
	FakeWallSeconds += seconds;
}

std::int64_t FakeClock::Read() {
	return FakeNanoseconds.load();
}

std::int64_t FakeClock::ReadWall() {
	return FakeWallSeconds.load();
}

} // namespace test
