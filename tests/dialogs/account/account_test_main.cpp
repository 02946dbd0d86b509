// The account dialogs' tests run inside one application object (settings,
// the logged-in user, the back-end client) with the widget styles, on the
// offscreen platform, in a temporary working folder.
#include "Data/data_session.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/label_table.h"
#include "network/network_services.h"
#include "support/loopback_http.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/main_queue_processor.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

namespace {

class MemoryPasscodes final : public Storage::PasscodeStore {
public:
	bool available() override {
		return true;
	}
	std::optional<QByteArray> load() override {
		return _stored;
	}
	bool save(const QByteArray &passcode) override {
		_stored = passcode;
		return true;
	}

private:
	std::optional<QByteArray> _stored;

};

} // namespace

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	qunsetenv("KORVID_CONNECT_BASE_URL");
	qunsetenv("KORVID_CONNECT_ENV");
	test::EnsureApplication();

	auto folder = QTemporaryDir();
	gWorkingDir = QDir(folder.path()).absolutePath() + '/';
	QDir::setCurrent(gWorkingDir);
	Database::SetSettingsProvider([] {
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	Database::InstallLabelTable();
	Net::InstallServices();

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
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto result = 0;
	{
		auto application = Core::Application(launcher.get());
		auto storage = Storage::Storage(
			application.settings(),
			std::make_unique<MemoryPasscodes>());
		result = RUN_ALL_TESTS();
	}
	style::stopManager();
	QThreadPool::globalInstance()->waitForDone();
	Core::SetApplicationHooks({});
	return result;
}
