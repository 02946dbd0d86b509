/*
 * Builds the surroundings of an application in dependency order, calls the given function inside
 * them and takes them down again. Platform and scale come first, then fonts and styles, the
 * working folder, the database and finally the application with its storage. The inner block ends
 * the application before the styles stop.
 */
#include "support/app_environment/app_environment.h"

#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/label_table.h"
#include "lang/lang_instance.h"
#include "network/net_rest_client.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/main_queue_processor.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"
#include "support/memory_passcodes.h"
#include "support/network_bounds.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <memory>
#include <optional>

namespace test {
int RunInApplication(const AppEnvironment &environment, const std::function<int()> &run) {
	// Qt picks its platform when the application object is constructed, so this must precede
	// EnsureApplication().
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	qunsetenv("KORVID_CONNECT_BASE_URL");
	qunsetenv("KORVID_CONNECT_ENV");
	if (environment.echoLog) {
		InstallIntegration().setEchoToStderr(true);
	}
	EnsureApplication();
	// Unset or non-numeric text reads as 0 and keeps the current scale; the style manager below
	// starts with whatever is set here.
	if (const auto scale = qEnvironmentVariableIntValue("KORVID_TEST_SCALE")) {
		style::SetScale(scale);
	}
	style::internal::StartFonts();
	style::startManager(style::Scale());

	// Deletes the folder when it goes out of scope, after the final wait for the pool.
	auto folder = QTemporaryDir();
	gWorkingDir = QDir(folder.path()).absolutePath() + '/';
	QDir::setCurrent(gWorkingDir);
	Database::SetSettingsProvider([] {
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	Database::InstallLabelTable();
	if (environment.prepare) {
		environment.prepare();
	}

	// Static, so the argument array stays valid for the rest of the process.
	static char program[] = "korvid";
	static char *launcherArgv[] = { program, nullptr };
	const auto launcher = Core::Launcher::Create(1, launcherArgv);
	auto &integration = InstallIntegration();
	base::Integration::Set(&integration);

	const auto processor = Ui::MainQueueProcessor();
	auto result = 0;
	{
		auto texts = Lang::Instance();
		if (environment.texts) {
			Lang::SetInstance(&texts);
		}
		const auto bounds = ScaledNetworkBounds();
		Net::RestClient::Start();
		auto application = Core::Application(launcher.get());
		auto storage = Storage::Storage(
			application.settings(),
			std::make_unique<MemoryPasscodes>());
		result = run();
		// As the program's application does when it goes.
		Net::RestClient::Shutdown();
		// Cleared while `texts` still exists, so the global never points to a destroyed object.
		if (environment.texts) {
			Lang::SetInstance(nullptr);
		}
	}
	style::stopManager();
	// Nothing of the pool outlives the working folder.
	QThreadPool::globalInstance()->waitForDone();
	return result;
}

} // namespace test
