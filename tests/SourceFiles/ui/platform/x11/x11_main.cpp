// The window frame on a private X server (Xvfb) with a window manager
// (openbox), so that frames, frameless windows and moves are real.
#include "base/platform/linux/base_linux_xcb_utilities.h"
#include "lang/lang_instance.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "support/virtual_display.h"
#include "ui/effects/animations.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

// openbox on the display; it ends with the object and with the test.
class WindowManager final {
public:
	WindowManager() {
		start();
	}
	~WindowManager() {
		stop();
	}

	// On a busy machine openbox may fail to reach a display that has just
	// started: it is started again then.
	[[nodiscard]] bool waitRunning() {
		auto starts = 1;
		while (true) {
			if (!base::Platform::XCB::GetWindowManagerName().isEmpty()) {
				return true;
			} else if (waitpid(_pid, nullptr, WNOHANG) == _pid) {
				_pid = -1;
				if (++starts > 5) {
					return false;
				}
				start();
			}
			QThread::msleep(50);
		}
	}

private:
	void start() {
		_pid = fork();
		if (!_pid) {
			prctl(PR_SET_PDEATHSIG, SIGTERM);
			const auto null = open("/dev/null", O_WRONLY);
			dup2(null, STDOUT_FILENO);
			dup2(null, STDERR_FILENO);
			execlp(
				"openbox",
				"openbox",
				"--sm-disable",
				static_cast<char*>(nullptr));
			_exit(127);
		}
	}
	void stop() {
		if (_pid > 0) {
			kill(_pid, SIGTERM);
			waitpid(_pid, nullptr, 0);
		}
	}

	pid_t _pid = -1;

};

} // namespace

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	const auto display = std::make_unique<test::VirtualDisplay>("1024x768x24");
	if (display->name().empty()) {
		std::fprintf(stderr, "Xvfb did not start.\n");
		return 1;
	}
	qputenv("DISPLAY", QByteArray::fromStdString(display->name()));
	qputenv("QT_QPA_PLATFORM", "xcb");
	const auto runtime = QTemporaryDir();
	if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
		QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
		qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
	}
	const auto manager = std::make_unique<WindowManager>();
	if (!manager->waitRunning()) {
		std::fprintf(stderr, "openbox did not start.\n");
		return 1;
	}
	test::InstallIntegration().setEchoToStderr(true);
	test::EnsureApplication();
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto animations = std::make_unique<Ui::Animations::Manager>();
	auto language = Lang::Instance();
	Lang::SetInstance(&language);
	const auto result = RUN_ALL_TESTS();
	Lang::SetInstance(nullptr);
	animations = nullptr;
	style::stopManager();
	return result;
}
