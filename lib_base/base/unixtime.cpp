/*
 * Keeps two offsets from the local clock in atomics, so any thread can read them: the main one
 * converts times both ways, the http one stands in for a second source.
 */
#include "base/unixtime.h"

#include "crl/crl_main_queue.h"
#include "rpl/event_stream.h"

#include <atomic>
#include <ctime>

namespace base::unixtime {
namespace {

std::atomic<TimeId> Shift = 0;
std::atomic<bool> ShiftSet = false;

std::atomic<TimeId> HttpShift = 0;
std::atomic<bool> HttpShiftValid = false;

TimeId LocalNow() {
	return TimeId(std::time(nullptr));
}

rpl::event_stream<> &Updates() {
	static auto result = rpl::event_stream<>();
	return result;
}

} // namespace

TimeId now() {
	return LocalNow() + Shift.load();
}

void update(TimeId now, bool force) {
	// The flag is set by forced calls too, so a later unforced one is ignored.
	if (ShiftSet.exchange(true) && !force) {
		return;
	}
	// With a local time of 1000 and a server time of 1030 the shift is 30, and parse(1030) gives
	// local second 1000.
	const auto shift = now - LocalNow();
	const auto was = Shift.exchange(shift);
	HttpShift = 0;
	HttpShiftValid = false;
	if (was != shift) {
		crl::on_main([] {
			Updates().fire({});
		});
	}
}

rpl::producer<> updates() {
	return Updates().events();
}

QDateTime parse(TimeId value) {
	return (value > 0)
		? QDateTime::fromSecsSinceEpoch(value - Shift.load())
		: QDateTime();
}

TimeId serialize(const QDateTime &date) {
	return date.isNull()
		? TimeId(0)
		: TimeId(date.toSecsSinceEpoch() + Shift.load());
}

void http_update(TimeId now) {
	HttpShift = now - LocalNow();
	// Set after the shift, so a reader that sees true finds the new shift.
	HttpShiftValid = true;
}

bool http_valid() {
	return HttpShiftValid.load();
}

TimeId http_now() {
	return LocalNow() + HttpShift.load();
}

void http_invalidate() {
	HttpShiftValid = false;
}

} // namespace base::unixtime
