#pragma once

#include <cstdint>

namespace crl {

// Milliseconds on the monotonic clock since program start.
using time = std::int64_t;

// Microseconds on the same clock.
using profile_time = std::int64_t;

[[nodiscard]] time now();
[[nodiscard]] profile_time profile();

// Moves the clock forward by whole seconds when the wall clock jumped
// ahead of the monotonic one by a second or more since the last call.
bool adjust_time();

namespace details {

// Nanoseconds of CLOCK_MONOTONIC.
[[nodiscard]] std::int64_t monotonic_nanoseconds();

// Where now() and profile() read the monotonic clock; tests install their
// own source to steer the time. Null restores CLOCK_MONOTONIC.
using clock_source = std::int64_t(*)();
void set_clock_source(clock_source source);

// Where adjust_time() reads the wall clock (seconds); null restores time().
using wall_clock_source = std::int64_t(*)();
void set_wall_clock_source(wall_clock_source source);

} // namespace details
} // namespace crl
