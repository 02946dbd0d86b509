#pragma once

#include "support/pump_events.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <QtCore/QStringList>

#include <functional>

namespace test {

// Runs the GUI thread's events until the condition holds.
bool WaitUntil(const std::function<bool()> &condition);

// Runs the GUI thread's events for a while: a window for what must not
// come. What should come is waited for with WaitUntil, and posted events
// are delivered with FlushEvents.
void RunEventsFor(int milliseconds);

// Every main and debug log line so far, and the Qt messages.
[[nodiscard]] QStringList AllLogLines();
void ClearLogLines();

// Keeps the Qt messages of the process from now on.
void CaptureQtMessages();

// Lets background requests, the cache and the thread pool settle.
void WaitForBackgroundWork();

// A socket listening on an ephemeral port of 127.0.0.1; the port is
// written to the given place.
[[nodiscard]] int ListenOnLoopback(quint16 &port);

// Sets an environment variable for the life of the object.
class ScopedEnvironment final {
public:
	ScopedEnvironment(const char *name, const QString &value);
	~ScopedEnvironment();

private:
	const char *_name = nullptr;
	QByteArray _previous;
	bool _wasSet = false;

};

} // namespace test
