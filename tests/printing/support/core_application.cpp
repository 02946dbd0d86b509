#include "support/core_application.h"

namespace Ui::Platform::Testing {

QCoreApplication &EnsureCoreApplication() {
	static auto argc = 1;
	static char name[] = "test_printing";
	static char *argv[] = { name, nullptr };
	static auto app = QCoreApplication(argc, argv);
	return app;
}

} // namespace Ui::Platform::Testing
