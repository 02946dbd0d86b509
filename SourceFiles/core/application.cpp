/*
 * Starts the program, owns its long-lived services and opens the files handed to it.
 * PrepareApplication() can run slow work on a thread first; the constructor then makes the
 * settings, databases and session and shows the splash, and run() brings up styles, storage,
 * language and the main window. Paths handed over wait in gSendPaths and open one at a time from
 * the event loop, held back while a DocumentOpening lives. Each stage looks up its hook as it
 * runs, so SetApplicationHooks() has to come first.
 */
#include "core/application.h"

#include "base/assertion.h"
#include "base/concurrent_timer.h"
#include "base/logs.h"
#include "core/core_settings.h"
#include "core/crash_reports.h"
#include "core/device_manager.h"
#include "core/settings_globals.h"
#include "storage/storage_databases.h"
#include "ui/image/image_process.h"
#include "ui/effects/animations.h"
#include "ui/plain_text.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QMimeDatabase>
#include <QtCore/QTimer>
#include <QtGui/QFileOpenEvent>
#include <QtGui/QPixmap>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplashScreen>

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

// The splash picture lives in a static library: its resource is
// registered by name, outside any namespace.
static void InitSplashResources() {
	Q_INIT_RESOURCE(splash);
}

namespace Core {
namespace {

constexpr auto kCrashRecordsOfferDelay = 800;

ApplicationHooks &Hooks() {
	static auto result = ApplicationHooks();
	return result;
}

} // namespace

Application *Application::Instance = nullptr;

void SetApplicationHooks(ApplicationHooks hooks) {
	Hooks() = std::move(hooks);
}

void PrepareApplication(
		gsl::not_null<QObject*> context,
		std::function<void()> ready) {
	const auto &prepare = Hooks().prepare;
	if (!prepare) {
		ready();
		return;
	}
	// The thread may outlive the context: the context is reached only
	// while it lives, under the lock its destruction takes.
	struct State {
		std::mutex mutex;
		QObject *context = nullptr;
	};
	const auto state = std::make_shared<State>();
	state->context = context;
	QObject::connect(context, &QObject::destroyed, [=] {
		const auto lock = std::lock_guard(state->mutex);
		state->context = nullptr;
	});
	LOG(("Application Info: preparing the start-up off the GUI thread..."));
	// Its results reach the program only through what it returns, never
	// through a variable that may be gone by the time it ends.
	std::thread([=] {
		// The lambda holds its own copy of the hook, although `prepare` is a reference, so
		// replacing the hooks later does not disturb this call. It runs without the lock, so
		// destroying the context does not wait for slow work.
		auto apply = prepare();
		const auto lock = std::lock_guard(state->mutex);
		if (const auto context = state->context) {
			// Posted while the lock is held: a context being destroyed waits in its destroyed()
			// handler until this is done, and Qt then discards the events still posted to it.
			QMetaObject::invokeMethod(context, [=] {
				if (apply) {
					apply();
				}
				ready();
			}, Qt::QueuedConnection);
		}
	}).detach();
}

Application::Application(gsl::not_null<Launcher*> launcher)
: _launcher(launcher) {
	Expects(Instance == nullptr);

	// Set before the hooks run, so they can already reach App(). The `started` hook must not ask
	// for settings or databases, which are made after it.
	Instance = this;
	if (const auto &started = Hooks().started) {
		started();
	}
	_settings = std::make_unique<Settings>();
	_timerEnvironment = std::make_unique<base::ConcurrentTimerEnvironment>();
	_databases = std::make_unique<Storage::Databases>();
	if (const auto &create = Hooks().createLanguage) {
		_language = create();
	}
	_animationsManager = std::make_unique<Ui::Animations::Manager>();
	_deviceManager = DeviceManager::Create();
	if (const auto &create = Hooks().createSession) {
		_session = create();
	}
	showSplash();
}

// Releases the members in the reverse of their declaration order, with Instance already null. A
// service whose destructor calls App() would fail its assertion, so work that needs the
// application belongs in the closing hook.
Application::~Application() {
	if (const auto &closing = Hooks().closing) {
		closing();
	}
	if (_styleStarted) {
		style::stopManager();
	}
	Instance = nullptr;
	_lifetime.destroy();
	_storage = nullptr;
	_session = nullptr;
	_deviceManager = nullptr;
	_mainWindow = nullptr;
	_animationsManager = nullptr;
	_translator = nullptr;
	_language = nullptr;
	_databases = nullptr;
	_timerEnvironment = nullptr;
	_settings = nullptr;
	_splash = nullptr;
}

void Application::showSplash() {
	// Has to precede the QPixmap: the logo is a ":/" path, and an unregistered resource would load
	// as an empty picture.
	InitSplashResources();
	_splash = std::make_unique<QSplashScreen>(QPixmap(_settings->startLogo()));
	_splash->show();
	// Painted now without running the event loop: start-up runs inside
	// the single-instance channel's handlers, which must not be re-entered.
	_splash->QWidget::repaint();
}

void Application::run() {
	// Ready by the time the first picture is read.
	Images::Outside::StartAhead();
	style::internal::StartFonts();
	// A checked scale of 0 gives way to the screen's scale, while any other value wins over it.
	// The style sheet and startManager() below read the result through style::Scale(), so it is
	// set first.
	gConfigScale = style::CheckScale(gConfigScale);
	style::SetScale(gConfigScale ? gConfigScale : gScreenScale);
	// The program's style sheet is written at 100 %.
	if (const auto app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
		Ui::SetStyleSheet(app, style::ScaleSheetPixels(app->styleSheet(), style::Scale()));
	}
	if (const auto &create = Hooks().createTranslator) {
		_translator = create();
	}
	style::startManager(style::Scale());
	_styleStarted = true;

	DEBUG_LOG(("Application Info: inited..."));
	DEBUG_LOG(("Application Info: starting app..."));

	// Installed before the window exists: a file-open event that comes early only joins gSendPaths
	// and waits there for _launched.
	QCoreApplication::instance()->installEventFilter(this);
	[[maybe_unused]] const auto type = QMimeDatabase().mimeTypeForName(
		"text/plain");

	if (const auto &create = Hooks().createStorage) {
		_storage = create();
	}
	// Sits between two steps that depend on it: the storage has to be in place so that pending
	// values are known, and languageFile() below has to see a language that was waiting for this
	// start.
	_settings->checkRestartSettings();
	if (const auto &load = Hooks().loadLanguage) {
		load(_settings->languageFile());
	}
	if (const auto &create = Hooks().createMainWindow) {
		_mainWindow = create();
	}
	_launched = true;
	checkSendPaths();
	_splash->finish(_mainWindow ? _mainWindow->widget() : nullptr);

	const auto &records = Hooks().crashRecordFiles;
	const auto &offer = Hooks().offerCrashRecords;
	const auto files = records ? records() : QStringList();
	// Records left after a clean exit are not offered. The list is fixed here, so a record written
	// during the delay is not part of the offer.
	if (offer && !files.isEmpty() && LocalCrashReports::previousLaunchUnclean()) {
		QTimer::singleShot(kCrashRecordsOfferDelay, this, [=, this] {
			if (_mainWindow) {
				offer(files);
			}
		});
	}
}

Settings &Application::settings() {
	return *_settings;
}

const Settings &Application::settings() const {
	return *_settings;
}

bool Application::isChinese() const {
	return _settings->isChinese();
}

bool Application::isEnglish() const {
	return _settings->isEnglish();
}

bool Application::isFrench() const {
	return _settings->isFrench();
}

bool Application::isItalian() const {
	return _settings->isItalian();
}

bool Application::isGerman() const {
	return _settings->isGerman();
}

bool Application::isSpanish() const {
	return _settings->isSpanish();
}

bool Application::isJapanese() const {
	return _settings->isJapanese();
}

bool Application::isKorean() const {
	return _settings->isKorean();
}

bool Application::isPortugal() const {
	return _settings->isPortugal();
}

bool Application::isUnitsOfLengthMM() const {
	return _settings->isUnitsOfLengthMM();
}

MainWindowHandle *Application::mainWindow() const {
	return _mainWindow.get();
}

Storage::Databases &Application::cacheDatabases() {
	return *_databases;
}

Service *Application::session() const {
	return _session.get();
}

Service *Application::storage() const {
	return _storage.get();
}

bool Application::activateMainWindow() {
	if (!_mainWindow) {
		return false;
	}
	_mainWindow->activate();
	return true;
}

void Application::handleOpenFileRequest(
		const QString &path,
		const QString &context) {
	LOG(("Open file request from %2 (%3): %1"
		).arg(path, context).arg(_launched ? 1 : 0));
	if (!path.endsWith(".korvid", Qt::CaseInsensitive)
		&& !path.endsWith(".json", Qt::CaseInsensitive)) {
		return;
	}
	// Appended at the end, so files open in order of arrival; a path handed over twice is queued
	// twice.
	cSetSendPaths(gSendPaths + QStringList{ path });
	checkSendPaths();
}

// Several requests share one posted call: three files arriving in the same turn leave one timer,
// and openSendPaths() asks again for the next file.
void Application::checkSendPaths() {
	if (gSendPaths.isEmpty() || _sendPathsPosted) {
		return;
	}
	// Never under the caller: a socket's signal, an event filter.
	_sendPathsPosted = true;
	QTimer::singleShot(0, this, [=, this] {
		// Cleared before opening, or the checkSendPaths() that ends openSendPaths() would see a
		// call still pending and post nothing for the remaining files.
		_sendPathsPosted = false;
		openSendPaths();
	});
}

void Application::openSendPaths() {
	// Returning here keeps the list as it is and posts no retry. run() asks again once _launched
	// is set, and documentOpened() does when the last opening document is done.
	if (!_launched || !_mainWindow || _documentsOpening > 0) {
		return;
	}
	auto paths = gSendPaths;
	// Paths with other endings are dropped on the way to the first match: from { a.png, b.korvid,
	// c.json } this opens b.korvid and leaves { c.json }.
	while (!paths.isEmpty()) {
		const auto path = paths.takeFirst();
		if (path.endsWith(".korvid", Qt::CaseInsensitive)
			|| path.endsWith(".json", Qt::CaseInsensitive)) {
			cSetSendPaths(paths);
			LOG(("Open file request from the files handed over (1): %1").arg(path));
			if (const auto &handing = Hooks().handingOver) {
				handing();
			}
			_mainWindow->openFile(path);
			break;
		}
	}
	cSetSendPaths(paths);
	// The next one a turn later, once this one is open.
	checkSendPaths();
}

int Application::documentsOpening() const {
	return _documentsOpening;
}

void Application::documentOpened() {
	LOG(("Application Info: a document opened, %1 still opening, "
		"%2 files waiting").arg(_documentsOpening - 1).arg(gSendPaths.size()));
	// Only the step to zero resumes the queue: with two documents opening, the first to end leaves
	// 1 and posts nothing. The log line above subtracts one because the count has not dropped yet.
	if (!--_documentsOpening) {
		checkSendPaths();
	}
}

// The count is a plain int without a lock, so these guards must be made and destroyed on the
// application's thread. Without an application nothing is counted.
DocumentOpening::DocumentOpening()
: _application(Application::Instance) {
	if (_application) {
		++_application->_documentsOpening;
	}
}

// The QPointer turns null when the application is destroyed, so a guard that outlives it skips the
// count.
DocumentOpening::~DocumentOpening() {
	if (_application) {
		_application->documentOpened();
	}
}

void Application::terminate() {
	if (const auto &hook = Hooks().terminate; hook && _mainWindow) {
		hook();
	} else {
		Quit();
	}
}

bool Application::preventsQuit(QuitReason) const {
	return false;
}

bool Application::readyToQuit() const {
	return true;
}

// Being installed on the application object, this sees the events of every object in the GUI
// thread, so other types must pass through quickly. Returning true ends the delivery of the event.
bool Application::eventFilter(QObject *object, QEvent *e) {
	if (e->type() == QEvent::FileOpen) {
		handleOpenFileRequest(
			static_cast<QFileOpenEvent*>(e)->file(),
			"QEvent::FileOpen");
		return true;
	}
	return QObject::eventFilter(object, e);
}

Application &App() {
	Assert(Application::Instance != nullptr);

	return *Application::Instance;
}

// True from the constructor on, well before run() has made the window; _launched is the flag for
// that later point.
bool IsAppLaunched() {
	return Application::Instance != nullptr;
}

QString mmToInch(double mm) {
	// For example, 50 mm is 50 / 25.4 = 1.9685, which gives "1.97".
	return QString::number(mm / 25.4, 'f', 2);
}

QString labelSizeToInch(const QString &size) {
	return labelSizeToInch(size, App().isUnitsOfLengthMM());
}

// Turns "50*20mm" into "1.97*0.79in". Text that already contains "in", has no '*' or does not
// yield two numbers comes back unchanged, so converting a result again does no harm.
QString labelSizeToInch(const QString &size, bool unitsAreMM) {
	if (unitsAreMM || size.contains("in") || !size.contains('*')) {
		return size;
	}
	const auto parts = size.split('*');
	const auto metres = [&](int index) {
		return parts.size() == 2
			&& parts[index].endsWith('m')
			&& !parts[index].endsWith("mm");
	};
	// Decided before "mm" is stripped, since the unit is lost afterwards. In "50*3m" only the
	// second part counts as metres: 3 becomes 3000 mm, and the result is "1.97*118.11in".
	const bool inMetres[2] = { metres(0), metres(1) };
	auto text = size;
	text.remove("mm");
	const auto bytes = text.trimmed().toLatin1();
	auto numbers = std::array<float, 2>();
	if (std::sscanf(bytes.constData(), "%f*%f", &numbers[0], &numbers[1]) < 2) {
		return size;
	}
	for (auto i = 0; i != 2; ++i) {
		if (inMetres[i]) {
			// A continuous roll's length is given in metres.
			numbers[i] *= 1000.f;
		}
	}
	return QString("%1*%2in").arg(mmToInch(numbers[0]), mmToInch(numbers[1]));
}

} // namespace Core
