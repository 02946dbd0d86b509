#include "base/concurrent_timer.h"

#include "base/assertion.h"

#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QTimer>

#include <algorithm>
#include <limits>

namespace base {
namespace {

constexpr auto kCoarseAbove = crl::time(1000);

QMutex EnvironmentMutex;
ConcurrentTimerEnvironment *Environment = nullptr;

} // namespace

ConcurrentTimerEnvironment::ConcurrentTimerEnvironment()
: _responsible(std::make_unique<QObject>()) {
	_thread.setObjectName("Concurrent Timer Thread");
	_responsible->moveToThread(&_thread);
	_thread.start();

	const auto lock = QMutexLocker(&EnvironmentMutex);
	Assert(Environment == nullptr);
	Environment = this;
}

ConcurrentTimerEnvironment::~ConcurrentTimerEnvironment() {
	{
		const auto lock = QMutexLocker(&EnvironmentMutex);
		Assert(Environment == this);
		Environment = nullptr;
	}
	// Pending timers belong to the timer thread: stop them there.
	const auto responsible = _responsible.get();
	QMetaObject::invokeMethod(responsible, [=] {
		qDeleteAll(responsible->findChildren<QTimer*>(
			QString(),
			Qt::FindDirectChildrenOnly));
	}, Qt::BlockingQueuedConnection);
	_thread.quit();
	_thread.wait();
	_responsible = nullptr;
}

void ConcurrentTimerEnvironment::Schedule(
		crl::time timeout,
		Qt::TimerType type,
		std::function<void()> fire) {
	const auto lock = QMutexLocker(&EnvironmentMutex);
	if (Environment) {
		Environment->schedule(timeout, type, std::move(fire));
	}
}

void ConcurrentTimerEnvironment::Adjust() {
	const auto lock = QMutexLocker(&EnvironmentMutex);
	if (Environment) {
		Environment->adjust();
	}
}

void ConcurrentTimerEnvironment::schedule(
		crl::time timeout,
		Qt::TimerType type,
		std::function<void()> fire) {
	const auto responsible = _responsible.get();
	QMetaObject::invokeMethod(responsible, [=] {
		const auto timer = new QTimer(responsible);
		timer->setSingleShot(true);
		timer->setTimerType(type);
		QObject::connect(timer, &QTimer::timeout, [=] {
			fire();
			timer->deleteLater();
		});
		timer->start(int(timeout));
	}, Qt::QueuedConnection);
}

void ConcurrentTimerEnvironment::adjust() {
	const auto responsible = _responsible.get();
	QMetaObject::invokeMethod(responsible, [=] {
		for (const auto timer : responsible->findChildren<QTimer*>()) {
			if (timer->isActive()) {
				timer->start(timer->remainingTime());
			}
		}
	}, Qt::QueuedConnection);
}

ConcurrentTimer::ConcurrentTimer(
	Runner runner,
	std::function<void()> callback)
: _runner(std::move(runner))
, _callback(std::move(callback)) {
}

void ConcurrentTimer::start(
		crl::time timeout,
		Qt::TimerType type,
		Repeat repeat) {
	_type = type;
	_singleShot = (repeat == Repeat::SingleShot);
	setTimeout(timeout);
	schedule();
}

void ConcurrentTimer::callOnce(crl::time timeout) {
	start(
		timeout,
		(timeout > kCoarseAbove) ? Qt::CoarseTimer : Qt::PreciseTimer,
		Repeat::SingleShot);
}

void ConcurrentTimer::cancel() {
	_running = binary_guard();
	_active = false;
}

crl::time ConcurrentTimer::remainingTime() const {
	if (!isActive()) {
		return -1;
	}
	return std::max(_next - crl::now(), crl::time(0));
}

void ConcurrentTimer::setTimeout(crl::time timeout) {
	Assert(timeout >= 0 && timeout <= std::numeric_limits<int>::max());

	_timeout = int(timeout);
}

void ConcurrentTimer::schedule() {
	auto guard = std::make_shared<binary_guard>(_running.make_guard());
	_next = crl::now() + _timeout;
	_active = true;
	ConcurrentTimerEnvironment::Schedule(_timeout, _type, [
			this,
			guard,
			runner = _runner] {
		runner([this, guard] {
			if (guard->alive()) {
				fired();
			}
		});
	});
}

void ConcurrentTimer::fired() {
	if (_singleShot) {
		cancel();
	} else {
		schedule();
	}
	if (const auto callback = _callback) {
		callback();
	}
}

} // namespace base
