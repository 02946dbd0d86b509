#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace test {

// Delivers events for the given time, timers among them: work a widget
// starts on timers after it is shown has run when this returns.
inline void PumpEventsFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

} // namespace test
