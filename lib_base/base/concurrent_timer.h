#pragma once

#include "base/binary_guard.h"
#include "base/unique_function.h"
#include "crl/crl_time.h"

#include <QtCore/QObject>
#include <QtCore/QThread>

#include <cstdint>
#include <functional>
#include <memory>

namespace base {

// The thread on which concurrent timers are counted down. One may exist
// at a time; without one, concurrent timers never fire.
class ConcurrentTimerEnvironment final {
public:
	ConcurrentTimerEnvironment();
	ConcurrentTimerEnvironment(const ConcurrentTimerEnvironment &other) = delete;
	ConcurrentTimerEnvironment &operator=(
		const ConcurrentTimerEnvironment &other) = delete;
	~ConcurrentTimerEnvironment();

	// Hands the call to the environment thread, which passes it to the
	// fire function after the timeout. Discarded without an environment.
	static void Schedule(
		crl::time timeout,
		Qt::TimerType type,
		std::function<void()> fire);

	// Re-arms every pending schedule with its remaining time.
	static void Adjust();

private:
	void schedule(
		crl::time timeout,
		Qt::TimerType type,
		std::function<void()> fire);
	void adjust();

	QThread _thread;
	std::unique_ptr<QObject> _responsible;

};

// A timer whose callback runs on its owner's queue: the runner posts a
// call there, as crl's weak_async::runner() does.
class ConcurrentTimer final {
public:
	using Runner = std::function<void(unique_function<void()>)>;

	enum class Repeat : unsigned char {
		Interval = 0,
		SingleShot = 1,
	};

	ConcurrentTimer(Runner runner, std::function<void()> callback = nullptr);

	void start(crl::time timeout, Qt::TimerType type, Repeat repeat);

	// Coarse only above 1000 ms.
	void callOnce(crl::time timeout);

	void cancel();

	[[nodiscard]] bool isActive() const {
		return _active;
	}

	// -1 when not running, else the time to the next expiry, at least 0.
	[[nodiscard]] crl::time remainingTime() const;

	[[nodiscard]] crl::time timeout() const {
		return _timeout;
	}
	void setTimeout(crl::time timeout);

private:
	void schedule();
	void fired();

	Runner _runner;
	std::function<void()> _callback;
	binary_guard _running;
	bool _active = false;
	crl::time _next = 0;
	int _timeout = 0;
	Qt::TimerType _type = Qt::PreciseTimer;
	bool _singleShot = false;

};

} // namespace base
