#include "support/core_application.h"

#include <QtCore/QAbstractEventDispatcher>

#include <chrono>
#include <thread>

namespace Ui::Platform::Testing {

QCoreApplication &EnsureCoreApplication() {
	static auto argc = 1;
	static char name[] = "test_printing";
	static char *argv[] = { name, nullptr };
	static auto app = QCoreApplication(argc, argv);
	return app;
}

bool WaitFor(const std::function<bool()> &condition) {
	// As the event loop does: the next pass at once while there is work,
	// a short pause only when a pass found none.
	const auto dispatcher = QAbstractEventDispatcher::instance();
	while (!condition()) {
		QCoreApplication::sendPostedEvents();
		if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
	return true;
}

} // namespace Ui::Platform::Testing
