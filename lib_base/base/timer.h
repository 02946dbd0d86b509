#pragma once

#include "base/flat_map.h"
#include "base/unique_function.h"
#include "crl/crl_time.h"

#include <QtCore/QObject>

#include <cstdint>
#include <functional>

class QThread;
class QTimerEvent;

namespace base {

// A single-shot or repeating callback on the thread the timer lives on.
class Timer final : public QObject {
public:
	enum class Repeat : unsigned char {
		Interval = 0,
		SingleShot = 1,
	};

	explicit Timer(std::function<void()> callback = nullptr);
	Timer(QThread *thread, std::function<void()> callback = nullptr);

	void start(crl::time timeout, Qt::TimerType type, Repeat repeat);

	// Precise for up to 240 ms, coarse above.
	void callOnce(crl::time timeout);

	void cancel();

	[[nodiscard]] bool isActive() const {
		return (_timerId != 0);
	}

	// -1 when not running, else the time to the next expiry, at least 0.
	[[nodiscard]] crl::time remainingTime() const;

	[[nodiscard]] crl::time timeout() const {
		return _timeout;
	}
	void setTimeout(crl::time timeout);

	// Re-arms every timer with its remaining time, each on its own thread.
	static void Adjust();

protected:
	void timerEvent(QTimerEvent *e) override;

private:
	void adjust();

	void setType(Qt::TimerType type);
	[[nodiscard]] Qt::TimerType type() const;
	void setRepeat(Repeat repeat);
	[[nodiscard]] Repeat repeat() const;
	void setAdjusted(bool adjusted);
	[[nodiscard]] bool adjusted() const;

	std::function<void()> _callback;
	crl::time _next = 0;
	int _timeout = 0;
	int _timerId = 0;
	std::uint8_t _flags = 0;

};

// One hidden object firing every delayed call of its thread once.
class DelayedCallTimer final : public QObject {
public:
	// The Qt timer id, or 0 when nothing was scheduled.
	int call(
		crl::time timeout,
		unique_function<void()> callback,
		Qt::TimerType type = Qt::PreciseTimer);
	void cancel(int id);

protected:
	void timerEvent(QTimerEvent *e) override;

private:
	flat_map<int, unique_function<void()>> _callbacks;

};

// When the wall clock jumped ahead, moves crl::now() forward and re-arms
// the timers.
void CheckLocalTime();

} // namespace base
