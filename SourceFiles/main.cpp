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
#include "network/network_services.h"
#include "panels/sticker_control.h"
#include "platform/linux/main_window_linux.h"
#include "ui/platform/ui_platform_menu_actions.h"
#include "ui/quitting_check.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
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

// Stands in for the main window until the main-window layer provides it:
// the framed window with its title bar, the program's name and version in
// its body.
class PlaceholderWindow final : public Core::MainWindowHandle {
public:
	PlaceholderWindow() : _label(_window.body()) {
		_label.setText(QString("Korvid Label Design %1").arg(KORVID_VERSION));
		_label.setAlignment(Qt::AlignCenter);
		_window.body()->sizeValue(
		) | rpl::start_with_next([=, this](QSize size) {
			_label.setGeometry(QRect(QPoint(), size));
		}, _label.lifetime());

		Ui::Platform::Triggered(
		) | rpl::start_with_next([](Ui::Platform::MenuActionType action) {
			LOG(("App Info: menu action %1 has no handler yet."
				).arg(int(action)));
		}, _label.lifetime());

		_window.init();
		_window.setTitle(QCoreApplication::applicationName());
		_window.setMinimumSize(QSize(480, 240));
		const auto size = QSize(720, 440);
		const auto screen = QGuiApplication::primaryScreen();
		const auto available = screen
			? screen->availableGeometry()
			: QRect(QPoint(), size);
		_window.setGeometry(QRect(
			available.center() - QPoint(size.width() / 2, size.height() / 2),
			size));
		_window.createGlobalMenu();
		_window.show();
	}

	void activate() override {
		_window.show();
		_window.raise();
		_window.activateWindow();
	}

	void openFile(const QString &path) override {
		LOG(("Opening file: %1").arg(path));
	}

	QWidget *widget() override {
		return &_window;
	}

private:
	Platform::MainWindow _window;
	Ui::RpWidgetBase<QLabel> _label;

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
			// The panels make the sticker client (which asks for the printer
			// models) and check its catalogue; until they exist the stand-in
			// window does.
			RightBar::Sticker::Control::instance().checkIsNeedToUpdateStickers();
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
