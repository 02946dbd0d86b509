#include "support/core_application.h"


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
	while (!condition()) {
		QCoreApplication::processEvents();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

} // namespace Ui::Platform::Testing
