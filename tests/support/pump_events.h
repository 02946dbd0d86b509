#pragma once

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>

namespace test {

// Delivers events for the given time, timers among them: a window for
// something that must not come, before a check that it did not.
inline void PumpEventsFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

// Delivers the events already posted, the deferred deletes among them,
// and those they post in turn, until a pass finds nothing to do. No time
// decides it; a timer that keeps firing at once ends it after many
// passes.
inline void FlushEvents() {
	constexpr auto kMaxPasses = 1000;
	const auto dispatcher = QAbstractEventDispatcher::instance();
	for (auto i = 0; i != kMaxPasses; ++i) {
		QCoreApplication::sendPostedEvents();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) {
			return;
		}
	}
}

// Runs the single-shot timers due within withinMs that are started so far,
// and those they start in turn, delivering posted events between them,
// until none is left: the short follow-ups a widget starts after a change
// have run then. Longer timers (a toast's, a guide's) are left alone; it
// waits for the timers, not for a time.
inline void FlushShortTimers(int withinMs) {
	const auto dispatcher = QAbstractEventDispatcher::instance();
	if (!dispatcher) {
		return;
	}
	const auto pending = [&] {
		for (const auto child : dispatcher->children()) {
			if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer")) {
				continue;
			}
			for (const auto &timer : dispatcher->registeredTimers(child)) {
				const auto left = dispatcher->remainingTime(timer.timerId);
				if (left >= 0 && left <= withinMs) {
					return true;
				}
			}
		}
		return false;
	};
	while (true) {
		FlushEvents();
		if (!pending()) {
			return;
		}
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

} // namespace test
