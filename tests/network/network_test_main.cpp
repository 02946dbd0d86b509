// The back-end client's tests run inside one application object with its
// data session (the download cache) in a temporary working folder.
#include "Data/data_session.h"
#include "base/concurrent_timer.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "network/network_services.h"
#include "network_test_support.h"
#include "support/loopback_http.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/main_queue_processor.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Listing the tests needs no application, so it ends here before any of the setup below.
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	// Values from the caller's shell would otherwise decide which back end the tests talk to.
	qunsetenv("KORVID_CONNECT_BASE_URL");
	qunsetenv("KORVID_CONNECT_ENV");
	test::EnsureApplication();

	// Declared before the application, so the folder is removed only after the application is
	// gone.
	auto folder = QTemporaryDir();
	// The slash is added because absolutePath() returns the folder without one.
	gWorkingDir = QDir(folder.path()).absolutePath() + '/';
	QDir::setCurrent(gWorkingDir);
	Database::SetSettingsProvider([] {
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	test::LoopbackHttpServer::TrustCertificate();
	Net::InstallServices();

	// Static, so the argument strings stay valid for as long as the launcher may use them.
	static char program[] = "korvid";
	static char *launcherArgv[] = { program, nullptr };
	const auto launcher = Core::Launcher::Create(1, launcherArgv);
	auto &integration = test::InstallIntegration();
	base::Integration::Set(&integration);

	const auto processor = Ui::MainQueueProcessor();
	Core::SetApplicationHooks({
		.createSession = []() -> std::unique_ptr<Core::Service> {
			return std::make_unique<Data::Session>();
		},
	});
	auto result = 0;
	{
		// The inner block ends the application before the last wait on the thread pool and before
		// the hooks are reset.
		auto application = Core::Application(launcher.get());
		result = RUN_ALL_TESTS();
		// Work still running gets to finish while the application it may use exists.
		test::WaitForBackgroundWork();
	}
	QThreadPool::globalInstance()->waitForDone();
	Core::SetApplicationHooks({});
	return result;
}
