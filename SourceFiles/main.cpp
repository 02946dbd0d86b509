// Korvid Label Design.
#include "Data/data_session.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "base/logs.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/label_table.h"
#include "lang/lang_cloud_manager.h"
#include "lang/lang_instance.h"
#include "lang/lang_translator.h"
#include "network/data_machine_type.h"
#include "network/data_manager.h"
#include "network/network_services.h"
#include "ui/quitting_check.h"

#include <QtWidgets/QLabel>

namespace {

// The language table of the running application and its switcher.
class Language final : public Core::Service {
public:
	Language() : _switcher(_table) {
		Lang::SetInstance(&_table);
	}
	~Language() {
		Lang::SetInstance(nullptr);
	}

	void load(const QString &file) {
		_switcher.switchToCustomFile(file);
	}

private:
	Lang::Instance _table;
	Lang::CloudManager _switcher;

};

class Translator final : public Core::Service {
public:
	Translator() {
		QCoreApplication::installTranslator(&_translator);
	}
	~Translator() {
		QCoreApplication::removeTranslator(&_translator);
	}

private:
	Lang::Translator _translator;

};

// Stands in for the main window until the window layer provides it.
class PlaceholderWindow final : public Core::MainWindowHandle {
public:
	PlaceholderWindow() {
		_label.setText(QString("Korvid Label Design %1").arg(KORVID_VERSION));
		_label.setAlignment(Qt::AlignCenter);
		_label.resize(480, 240);
		_label.setWindowTitle(QCoreApplication::applicationName());
		_label.show();
	}

	void activate() override {
		_label.show();
		_label.raise();
		_label.activateWindow();
	}

	void openFile(const QString &path) override {
		LOG(("Opening file: %1").arg(path));
	}

	QWidget *widget() override {
		return &_label;
	}

private:
	QLabel _label;

};

Language *CurrentLanguage = nullptr;

void InstallServices() {
	Core::SetApplicationHooks({
		.createLanguage = []() -> std::unique_ptr<Core::Service> {
			auto result = std::make_unique<Language>();
			CurrentLanguage = result.get();
			return result;
		},
		.createSession = []() -> std::unique_ptr<Core::Service> {
			return std::make_unique<Data::Session>();
		},
		.createTranslator = []() -> std::unique_ptr<Core::Service> {
			return std::make_unique<Translator>();
		},
		.createStorage = []() -> std::unique_ptr<Core::Service> {
			return std::make_unique<Storage::Storage>(
				Core::App().settings(),
				Storage::CreateSecretServicePasscodeStore());
		},
		.loadLanguage = [](const QString &file) {
			CurrentLanguage->load(file);
		},
		.createMainWindow = [] {
			auto result = std::make_unique<PlaceholderWindow>();
			// The sticker client asks for the printer models once the panels
			// exist; until then the stand-in window does.
			Data::Manager::instance()->machineType().reqMachineTypeList(nullptr);
			return result;
		},
	});
	Database::SetSettingsProvider([] {
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	Database::InstallLabelTable();
	Net::InstallServices();
	Ui::SetQuittingCheck([] { return Global::isQuitingApp(); });
	Global::SetEnvironment({
		.newLabelText = [] {
			return Lang::details::Current(lng_new_label_default_label);
		},
		.newCableLabelText = [] {
			return Lang::details::Current(lng_new_cable_label);
		},
		.newLabelNumber = [] {
			return Core::App().settings().newLabelNumber();
		},
		.labelFolder = [] {
			return Core::App().settings().labelFolder();
		},
	});
}

} // namespace

int main(int argc, char *argv[]) {
	InstallServices();
	return Core::Launcher::Create(argc, argv)->exec();
}
