#pragma once

#include "crl/crl_time.h"

#include <QtCore/QEvent>

#include <cstdint>
#include <functional>

class QObject;

namespace test {

// The test application with the one main-queue processor of the process.
QObject *EnsureProcessor();

// The processor's own wake-up event.
inline constexpr auto kProcessorEvent = QEvent::Type(QEvent::User + 1);

// Delivers one widget update request, which drains the main queue.
void SendUpdateRequest();

// Runs the event loop until the condition holds; false after a minute.
bool ProcessEventsUntil(const std::function<bool()> &condition);

// While it lives, crl::now() moves only when advance() is called, and
// the wall clock that crl::adjust_time() reads only by jumpWall().
class FakeClock final {
public:
	FakeClock();
	~FakeClock();

	void advance(crl::time milliseconds);
	void jumpWall(std::int64_t seconds);

private:
	static std::int64_t Read();
	static std::int64_t ReadWall();

};

} // namespace test
