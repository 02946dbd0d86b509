/*
 * Wraps Qt's object timers and keeps them right when the clock is adjusted. A Timer stores its
 * expected expiry in _next, from which adjust() computes the time left and re-arms.
 * CheckLocalTime() starts this for all timers through one shared signal, so no list of timers is
 * kept. DelayedCallTimer instead maps Qt timer ids to callbacks that run once.
 */
#include "base/timer.h"

#include "base/assertion.h"
#include "base/concurrent_timer.h"
#include "base/unixtime.h"

#include <gsl/gsl>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>

#include <algorithm>
#include <limits>

namespace base {
namespace {

constexpr auto kTypeMask = std::uint8_t(0x03);
constexpr auto kAdjustedFlag = std::uint8_t(0x04);
constexpr auto kSingleShotFlag = std::uint8_t(0x08);

constexpr auto kPreciseLimit = crl::time(240);

// Its destroyed() signal reaches every timer as a queued adjust().
QObject *TimersAdjuster() {
	static auto result = QObject();
	return &result;
}

} // namespace

Timer::Timer(std::function<void()> callback)
: _callback(std::move(callback)) {
	// Queued delivery runs adjust() on the timer's own thread, which Qt requires for killing and
	// starting its timers.
	connect(
		TimersAdjuster(),
		&QObject::destroyed,
		this,
		[this] { adjust(); },
		Qt::QueuedConnection);
}

Timer::Timer(QThread *thread, std::function<void()> callback)
: Timer(std::move(callback)) {
	moveToThread(gsl::not_null<QThread*>(thread));
}

void Timer::start(crl::time timeout, Qt::TimerType type, Repeat repeat) {
	cancel();

	setType(type);
	setRepeat(repeat);
	setAdjusted(false);
	setTimeout(timeout);
	// Qt returns 0 when it cannot start a timer; the object then counts as inactive.
	_timerId = startTimer(_timeout, type);
	_next = _timerId ? (crl::now() + _timeout) : 0;
}

void Timer::callOnce(crl::time timeout) {
	start(
		timeout,
		(timeout <= kPreciseLimit) ? Qt::PreciseTimer : Qt::CoarseTimer,
		Repeat::SingleShot);
}

void Timer::cancel() {
	if (isActive()) {
		killTimer(std::exchange(_timerId, 0));
	}
}

crl::time Timer::remainingTime() const {
	if (!isActive()) {
		return -1;
	}
	return std::max(_next - crl::now(), crl::time(0));
}

void Timer::setTimeout(crl::time timeout) {
	Assert(timeout >= 0 && timeout <= std::numeric_limits<int>::max());

	_timeout = int(timeout);
}

void Timer::Adjust() {
	if (QCoreApplication::closingDown()) {
		return;
	}
	// The emitter dies at the end of this function, and its destroyed() signal is forwarded as the
	// adjuster's own, which the timers listen to.
	auto emitter = QObject();
	connect(&emitter, &QObject::destroyed, TimersAdjuster(), &QObject::destroyed);
}

void Timer::adjust() {
	const auto remaining = remainingTime();
	if (remaining < 0) {
		return;
	}
	const auto kind = type();
	cancel();
	// The Qt timer now has the remaining time as its period. With 300 ms left of a 1000 ms
	// interval it fires after 300, and the flag makes timerEvent() restart it with 1000.
	_timerId = startTimer(int(remaining), kind);
	setAdjusted(true);
}

void Timer::timerEvent(QTimerEvent *e) {
	(void)e;
	// Cancelled before the callback runs, so the callback sees an inactive timer and may start it
	// again.
	if (repeat() == Repeat::SingleShot) {
		cancel();
	} else if (adjusted()) {
		start(_timeout, type(), Repeat::Interval);
	} else {
		_next = crl::now() + _timeout;
	}
	// The callback is copied and no member is used after the call, so it may replace or delete
	// this timer.
	if (const auto callback = _callback) {
		callback();
	}
}

void Timer::setType(Qt::TimerType type) {
	_flags = (_flags & ~kTypeMask) | (std::uint8_t(type) & kTypeMask);
}

Qt::TimerType Timer::type() const {
	return Qt::TimerType(_flags & kTypeMask);
}

void Timer::setRepeat(Repeat repeat) {
	_flags = (repeat == Repeat::SingleShot)
		? (_flags | kSingleShotFlag)
		: (_flags & ~kSingleShotFlag);
}

Timer::Repeat Timer::repeat() const {
	return (_flags & kSingleShotFlag) ? Repeat::SingleShot : Repeat::Interval;
}

void Timer::setAdjusted(bool adjusted) {
	_flags = adjusted ? (_flags | kAdjustedFlag) : (_flags & ~kAdjustedFlag);
}

bool Timer::adjusted() const {
	return (_flags & kAdjustedFlag) != 0;
}

int DelayedCallTimer::call(
		crl::time timeout,
		unique_function<void()> callback,
		Qt::TimerType type) {
	Assert(timeout >= 0);

	if (!callback) {
		return 0;
	}
	const auto id = startTimer(int(timeout), type);
	if (id) {
		_callbacks.emplace(id, std::move(callback));
	}
	return id;
}

void DelayedCallTimer::cancel(int id) {
	if (id) {
		killTimer(id);
		_callbacks.erase(id);
	}
}

void DelayedCallTimer::timerEvent(QTimerEvent *e) {
	const auto id = e->timerId();
	// Qt timers repeat until killed.
	killTimer(id);

	const auto i = _callbacks.find(id);
	if (i != _callbacks.end()) {
		// Taken out of the map before the call, since the callback may itself add or cancel calls
		// and so change the map.
		auto callback = std::move(i->second);
		_callbacks.erase(i);
		callback();
	}
}

void CheckLocalTime() {
	if (crl::adjust_time()) {
		Timer::Adjust();
		ConcurrentTimerEnvironment::Adjust();
		unixtime::http_invalidate();
	}
}

} // namespace base
