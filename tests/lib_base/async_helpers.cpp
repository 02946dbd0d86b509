#include "async_helpers.h"

#include "support/test_application.h"
#include "ui/main_queue_processor.h"
#include "support/wait_cap.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>

namespace test {

QObject *EnsureProcessor() {
	EnsureApplication();
	static const auto result = new Ui::MainQueueProcessor();
	return result;
}

void SendUpdateRequest() {
	auto receiver = QObject();
	auto event = QEvent(QEvent::UpdateRequest);
	QCoreApplication::sendEvent(&receiver, &event);
}

bool ProcessEventsUntil(const std::function<bool()> &condition) {
	const auto deadline = QDeadlineTimer(test::WaitCap(60'000));
	while (!condition()) {
		if (deadline.hasExpired()) {
			return false;
		}
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return true;
}

} // namespace test
