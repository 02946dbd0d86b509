/*
 * Sets up the application with its one processor and drives event delivery for the main-queue
 * tests.
 */
#include "async_helpers.h"

#include "support/test_application.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

namespace test {

QObject *EnsureProcessor() {
	EnsureApplication();
	static const auto result = new Ui::MainQueueProcessor();
	return result;
}

void SendUpdateRequest() {
	// A bare QObject is enough, as the application reacts to the event before its receiver does.
	auto receiver = QObject();
	auto event = QEvent(QEvent::UpdateRequest);
	QCoreApplication::sendEvent(&receiver, &event);
}

bool ProcessEventsUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return true;
}

} // namespace test
