#pragma once

#include "core/sandbox.h"
#include "rpl/lifetime.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QSplashScreen;
class QWidget;

namespace base {
class ConcurrentTimerEnvironment;
} // namespace base

namespace Storage {
class Databases;
} // namespace Storage

namespace Ui::Animations {
class Manager;
} // namespace Ui::Animations

namespace Core {

class Launcher;
class DeviceManager;
class Settings;

// A service of a later layer that the application owns.
class Service {
public:
	virtual ~Service() = default;
};

// The main window as the application sees it.
class MainWindowHandle : public Service {
public:
	virtual void activate() = 0;
	virtual void openFile(const QString &path) = 0;
	// The shown window; the splash screen closes once it is on screen.
	[[nodiscard]] virtual QWidget *widget() = 0;
};

// Later layers plug their services into the start-up order here; a hook
// that is not installed leaves its place empty.
struct ApplicationHooks {
	// Run on a thread of its own before the application is made: the work
	// that may wait for the user (the secret store's unlock prompt). What
	// it returns runs on the GUI thread, taking its results, before the
	// start-up goes on from the event loop; a program that ends first
	// drops it. Meanwhile the single-instance channel is answered and the
	// files handed over wait.
	std::function<std::function<void()>()> prepare;
	// Made with the application: the language table and its switcher.
	std::function<std::unique_ptr<Service>()> createLanguage;
	// Made with the application after the device manager: the data
	// session, which opens the cache database through cacheDatabases().
	std::function<std::unique_ptr<Service>()> createSession;
	// Made by run(): the translator of Qt's own texts, installed.
	std::function<std::unique_ptr<Service>()> createTranslator;
	// Made after the style manager started; reads the settings file.
	std::function<std::unique_ptr<Service>()> createStorage;
	// Loads the language file chosen by the settings.
	std::function<void(const QString &file)> loadLanguage;
	// Made and shown after the settings and the language are in place.
	std::function<std::unique_ptr<MainWindowHandle>()> createMainWindow;
	// Right before a file handed over opens: what stands over the window
	// and would hide the document (the home page's welcome box) goes.
	std::function<void()> handingOver;
	// The crash records of unsaved labels, and the offer to restore them
	// after an unclean exit.
	std::function<QStringList()> crashRecordFiles;
	std::function<void(const QStringList &files)> offerCrashRecords;
	// First as the application is made, and first as it goes: the work of
	// other threads that must end before it (their network requests).
	std::function<void()> started;
	std::function<void()> closing;
	// The system asks the program to end (SIGTERM): no prompt can be
	// answered, the window's documents are kept or closed and the program
	// quits.
	std::function<void()> terminate;
};
void SetApplicationHooks(ApplicationHooks hooks);

// Runs the prepare hook off the GUI thread, then `ready` on the thread of
// `context`, unless `context` is gone by then; `ready` at once when no
// hook is installed.
void PrepareApplication(
	gsl::not_null<QObject*> context,
	std::function<void()> ready);

class Application final : public QObject {
public:
	explicit Application(gsl::not_null<Launcher*> launcher);
	~Application();

	void run();

	[[nodiscard]] Settings &settings();
	[[nodiscard]] const Settings &settings() const;

	[[nodiscard]] bool isChinese() const;
	[[nodiscard]] bool isEnglish() const;
	[[nodiscard]] bool isFrench() const;
	[[nodiscard]] bool isItalian() const;
	[[nodiscard]] bool isGerman() const;
	[[nodiscard]] bool isSpanish() const;
	[[nodiscard]] bool isJapanese() const;
	[[nodiscard]] bool isKorean() const;
	[[nodiscard]] bool isPortugal() const;
	[[nodiscard]] bool isUnitsOfLengthMM() const;

	[[nodiscard]] Storage::Databases &cacheDatabases();
	[[nodiscard]] MainWindowHandle *mainWindow() const;
	[[nodiscard]] Service *session() const;
	[[nodiscard]] Service *storage() const;

	// Activates the main window; false when there is none yet.
	bool activateMainWindow();

	// The files handed over open from the event loop, one a turn, each
	// once the documents opening before it are open.
	void handleOpenFileRequest(const QString &path, const QString &context);
	void checkSendPaths();
	[[nodiscard]] int documentsOpening() const;

	// Ends the program as the system asks: through the window's
	// termination hook once the window is up, else a plain quit.
	void terminate();

	[[nodiscard]] bool preventsQuit(QuitReason reason) const;
	[[nodiscard]] bool readyToQuit() const;

	static Application *Instance;

protected:
	bool eventFilter(QObject *object, QEvent *e) override;

private:
	friend class DocumentOpening;

	void showSplash();
	void openSendPaths();
	void documentOpened();

	std::unique_ptr<QSplashScreen> _splash;
	bool _launched = false;
	// The style manager is stopped only by the application that started it.
	bool _styleStarted = false;
	gsl::not_null<Launcher*> _launcher;
	std::unique_ptr<Settings> _settings;
	// The timer thread of the cache databases; outlives the registry.
	std::unique_ptr<base::ConcurrentTimerEnvironment> _timerEnvironment;
	std::unique_ptr<Storage::Databases> _databases;
	std::unique_ptr<Service> _language;
	std::unique_ptr<Service> _translator;
	std::unique_ptr<Ui::Animations::Manager> _animationsManager;
	std::unique_ptr<MainWindowHandle> _mainWindow;
	std::unique_ptr<DeviceManager> _deviceManager;
	std::unique_ptr<Service> _session;
	std::unique_ptr<Service> _storage;
	int _documentsOpening = 0;
	bool _sendPathsPosted = false;
	rpl::lifetime _lifetime;

};

// While one lives a document is opening (its pictures are still read):
// the files handed over meanwhile open after it.
class DocumentOpening final {
public:
	DocumentOpening();
	DocumentOpening(const DocumentOpening &) = delete;
	DocumentOpening &operator=(const DocumentOpening &) = delete;
	~DocumentOpening();

private:
	QPointer<Application> _application;

};

[[nodiscard]] Application &App();
[[nodiscard]] bool IsAppLaunched();

// Millimetres as inches, with two decimals.
[[nodiscard]] QString mmToInch(double mm);

// A label size text such as "50*20mm" in inches, while inches are the unit.
[[nodiscard]] QString labelSizeToInch(const QString &size);
[[nodiscard]] QString labelSizeToInch(const QString &size, bool unitsAreMM);

} // namespace Core
