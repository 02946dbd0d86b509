#pragma once

#include "support/fake_clock.h"

#include <QtCore/QEvent>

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

} // namespace test
