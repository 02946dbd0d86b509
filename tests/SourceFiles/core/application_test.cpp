/*
 * Runs the application's start-up and file hand-over against fakes installed through
 * Core::SetApplicationHooks. The fixture's hooks append to _order and the windows they create
 * append to _opened, so a test can compare what ran, and in what sequence, with a literal list.
 * Where a test builds a Core::Application, its hooks are installed first. Many results arrive from
 * the event loop, so tests pump it with WaitFor until a condition holds, and with
 * test::FlushEvents where nothing more may happen. The crash record cases each run in a process of
 * their own.
 */
#include "base/bytes.h"
#include "base/concurrent_timer.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/crash_reports.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "own_process.h"
#include "process_launcher.h"
#include "storage/storage_databases.h"
#include "storage/storage_encryption.h"
#include "support/pump_events.h"
#include "support/test_application.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QFileOpenEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplashScreen>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <thread>

namespace {

// Writes through references to the fixture's list and callback, so the record outlives the window
// and an _onOpen assigned after the window was created still takes effect.
class RecordingWindow final : public Core::MainWindowHandle {
public:
	RecordingWindow(
		QStringList &opened,
		std::function<void(const QString&)> &onOpen)
	: _opened(opened)
	, _onOpen(onOpen) {
		// Shown on construction, so createMainWindow hands over a window that is already visible.
		_widget.resize(200, 100);
		_widget.show();
	}
	void activate() override {
	}
	void openFile(const QString &path) override {
		// Recorded before the callback runs, so the callback already finds the path in the list.
		_opened.push_back(path);
		// Calling an empty std::function throws, and tests that need no reaction leave _onOpen
		// empty.
		if (_onOpen) {
			_onOpen(path);
		}
	}
	QWidget *widget() override {
		// The widget is a member, so this pointer is good only as long as the handle lives.
		return &_widget;
	}
private:
	QStringList &_opened;
	std::function<void(const QString&)> &_onOpen;
	QWidget _widget;
};

// Stands in for the data session: holds and opens the cache database.
class CacheSession final : public Core::Service {
public:
	CacheSession(const QString &path, std::atomic<int> &opened)
	: _database(Core::App().cacheDatabases().get(path, {})) {
		auto key = std::vector<bytes::type>(Storage::EncryptionKey::kSize);
		_database->open(
			Storage::EncryptionKey(std::move(key)),
			[&](Storage::Cache::Error error) {
				// Three states: 0 for no answer yet, 1 for opened, -1 for failed. A test can wait
				// for any answer and then tell success from failure. The referenced counter has to
				// outlive the callback.
				opened = (error.type == Storage::Cache::Error::Type::None)
					? 1
					: -1;
			});
	}
private:
	Storage::DatabasePointer _database;
};

template <typename Condition>
bool WaitFor(Condition condition) {
	while (!condition()) {
		// Queued calls and timers are delivered between two checks of the condition. The 20 ms cap
		// bounds one pass, so a steady stream of events can't keep the condition from being looked
		// at again.
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
	}
	return condition();
}

// Hidden top-level widgets are found too, so null means that no splash object exists, not that it
// is invisible.
QSplashScreen *FindSplash() {
	for (const auto widget : QApplication::topLevelWidgets()) {
		if (const auto splash = qobject_cast<QSplashScreen*>(widget)) {
			return splash;
		}
	}
	return nullptr;
}

class ApplicationTest : public ::testing::Test {
protected:
	void SetUp() override {
		test::EnsureApplication();
		ASSERT_TRUE(_dir.isValid());
		// The trailing slash matters: paths are built by plain concatenation, as in gWorkingDir +
		// "tdata".
		gWorkingDir = _dir.path() + '/';
		// Kept so that TearDown can put this integration back.
		_previous = &test::InstallIntegration();
		// These lambdas capture the fixture, which is why TearDown has to replace them before the
		// fixture is destroyed.
		Core::SetApplicationHooks({
			.createStorage = [this]() -> std::unique_ptr<Core::Service> {
				// The call is recorded although no storage service results from it.
				_order.push_back("storage");
				return nullptr;
			},
			.loadLanguage = [this](const QString &file) {
				_order.push_back("language " + file);
			},
			.createMainWindow = [this] {
				_order.push_back("window");
				return std::make_unique<RecordingWindow>(_opened, _onOpen);
			},
		});
	}
	// Undoes the process-wide state: hooks that point into this fixture, the integration, the
	// working directory and any paths still queued, which the next test would otherwise inherit.
	void TearDown() override {
		Core::SetApplicationHooks({});
		base::Integration::Set(_previous);
		gWorkingDir = QString();
		gSendPaths = QStringList();
	}

	static Core::Launcher *launcher() {
		return test::ProcessLauncher();
	}

	QTemporaryDir _dir;
	base::Integration *_previous = nullptr;
	QStringList _order;
	QStringList _opened;
	std::function<void(const QString&)> _onOpen;
};

TEST_F(ApplicationTest, FileRequestsWaitForTheWindowInOrder) {
	auto app = Core::Application(launcher());
	EXPECT_TRUE(Core::IsAppLaunched());
	// The suffix is matched without regard to case: .KORVID and .Json are queued in gSendPaths,
	// .txt is dropped. Nothing opens yet, as there is no window before run().
	app.handleOpenFileRequest("/a/first.KORVID", "test");
	app.handleOpenFileRequest("/a/notes.txt", "test");
	app.handleOpenFileRequest("/a/second.Json", "test");
	EXPECT_EQ(gSendPaths, QStringList({ "/a/first.KORVID", "/a/second.Json" }));
	EXPECT_TRUE(_opened.isEmpty());

	// Language 6 has to lead to lang_de.strings in the order checked below.
	app.settings().setRestartSetting("language", 6);
	app.run();
	EXPECT_EQ(_order, QStringList({
		"storage",
		"language :/langs/lang_de.strings",
		"window",
	}));
	// From the event loop, one a turn.
	EXPECT_TRUE(WaitFor([&] { return _opened.size() == 2; }));
	EXPECT_EQ(_opened, QStringList({ "/a/first.KORVID", "/a/second.Json" }));
	EXPECT_TRUE(gSendPaths.isEmpty());

	auto event = QFileOpenEvent(QString("/b/third.korvid"));
	// sendEvent delivers synchronously and returns true when the event was handled. The count is
	// still 2 right after it, because the file is only queued here and opens from a later turn of
	// the loop.
	EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &event));
	EXPECT_EQ(_opened.size(), 2);
	EXPECT_TRUE(WaitFor([&] { return _opened.size() == 3; }));
	EXPECT_EQ(_opened.back(), "/b/third.korvid");
	EXPECT_TRUE(app.activateMainWindow());
}

// Whatever would hide a handed-over document goes right before it opens,
// each time.
TEST_F(ApplicationTest, HandedOverFilesOpenWithNothingOverThem) {
	// The storage and language hooks stay empty, so _order holds nothing but the hand-over
	// entries.
	auto hooks = Core::ApplicationHooks{
		.createMainWindow = [this] {
			return std::make_unique<RecordingWindow>(_opened, _onOpen);
		},
		.handingOver = [this] { _order.push_back("cleared"); },
	};
	Core::SetApplicationHooks(std::move(hooks));
	_onOpen = [&](const QString &path) { _order.push_back("open " + path); };
	auto app = Core::Application(launcher());
	app.handleOpenFileRequest("/a/first.korvid", "test");
	app.run();
	EXPECT_TRUE(WaitFor([&] { return _opened.size() == 1; }));
	// The window exists by now, so this covers the direct path, while the first file had to wait
	// for run().
	app.handleOpenFileRequest("/a/second.korvid", "test");
	EXPECT_TRUE(WaitFor([&] { return _opened.size() == 2; }));
	EXPECT_EQ(_order, QStringList({
		"cleared",
		"open /a/first.korvid",
		"cleared",
		"open /a/second.korvid",
	}));
}

// A file handed over while a document opens opens once that document is
// open, the same file again among them.
TEST_F(ApplicationTest, FilesHandedOverWhileADocumentOpensWaitForIt) {
	auto app = Core::Application(launcher());
	app.run();
	auto openings = std::vector<std::unique_ptr<Core::DocumentOpening>>();
	_onOpen = [&](const QString &) {
		// Each DocumentOpening kept here stands for a document still loading. The application
		// counts it until it is destroyed and holds back the next file meanwhile.
		openings.push_back(std::make_unique<Core::DocumentOpening>());
	};
	app.handleOpenFileRequest("/a/many.korvid", "test");
	app.handleOpenFileRequest("/a/many.korvid", "test");
	app.handleOpenFileRequest("/a/other.korvid", "test");
	EXPECT_TRUE(WaitFor([&] { return !_opened.isEmpty(); }));
	EXPECT_EQ(app.documentsOpening(), 1);
	// Gives a second file the chance to open too early before the list is compared.
	test::FlushEvents();
	EXPECT_EQ(_opened, QStringList({ "/a/many.korvid" }));

	// Ends the first opening but keeps its slot. The second file then adds its own object at index
	// 1, which holds back the third until the vector is cleared.
	openings.front() = nullptr;
	EXPECT_TRUE(WaitFor([&] { return _opened.size() == 2; }));
	test::FlushEvents();
	EXPECT_EQ(_opened.size(), 2);
	openings.clear();
	EXPECT_TRUE(WaitFor([&] { return _opened.size() == 3; }));
	EXPECT_EQ(_opened, QStringList({
		"/a/many.korvid",
		"/a/many.korvid",
		"/a/other.korvid",
	}));
	openings.clear();
	EXPECT_EQ(app.documentsOpening(), 0);
}

// The start-up's preparation (where the secret store may wait for the
// user) runs off the GUI thread and the start-up goes on from the event
// loop after it; a preparation whose context went tells nobody.
TEST_F(ApplicationTest, PreparationRunsOffTheGuiThreadThenTheStartUpGoesOn) {
	// A gate that holds the worker inside the preparation, so the test can look at the state while
	// it is still running.
	auto release = std::atomic<bool>(false);
	auto prepared = std::atomic<int>(0);
	auto applied = 0;
	auto ready = 0;
	auto preparedOn = std::thread::id();
	Core::SetApplicationHooks({
		.prepare = [&]() -> std::function<void()> {
			preparedOn = std::this_thread::get_id();
			while (!release) {
				std::this_thread::yield();
			}
			++prepared;
			// Taken on the GUI thread, before the start-up goes on.
			return [&] {
				EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
				// The returned function runs before the ready callback: in the first round
				// prepared is 1 while ready is still 0.
				EXPECT_EQ(ready, prepared - 1);
				++applied;
			};
		},
	});
	auto context = std::make_unique<QObject>();
	Core::PrepareApplication(context.get(), [&] {
		EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
		++ready;
	});
	test::FlushEvents();
	EXPECT_EQ(ready, 0);
	release = true;
	EXPECT_TRUE(WaitFor([&] { return ready == 1; }));
	EXPECT_EQ(applied, 1);
	EXPECT_NE(preparedOn, std::this_thread::get_id());

	release = false;
	Core::PrepareApplication(context.get(), [&] { ++ready; });
	// The context goes while the worker is still held at the gate. The preparation finishes and
	// prepared reaches 2, but neither its returned function nor the ready callback runs, so both
	// counts stay at 1.
	context = nullptr;
	release = true;
	EXPECT_TRUE(WaitFor([&] { return prepared == 2; }));
	test::FlushEvents();
	EXPECT_EQ(ready, 1);
	EXPECT_EQ(applied, 1);

	// Without the hook, at once.
	Core::SetApplicationHooks({});
	context = std::make_unique<QObject>();
	Core::PrepareApplication(context.get(), [&] { ++ready; });
	// No events are processed in between, so the callback must have run inside the call, taking
	// ready from 1 to 2.
	EXPECT_EQ(ready, 2);
}

TEST_F(ApplicationTest, SplashShowsUntilTheWindowIsShown) {
	// Held in an optional so that the application can be destroyed in mid-test and the splash
	// looked for afterwards.
	auto app = std::optional<Core::Application>(std::in_place, launcher());
	const auto splash = FindSplash();
	ASSERT_NE(splash, nullptr);
	EXPECT_TRUE(splash->isVisible());
	EXPECT_FALSE(splash->pixmap().isNull());

	app->run();
	// Relies on run() hiding the splash without deleting it, since the same pointer is used again
	// here.
	EXPECT_FALSE(splash->isVisible());
	app.reset();
	EXPECT_EQ(FindSplash(), nullptr);
}

TEST_F(ApplicationTest, SessionOpensTheCacheDatabaseAndReleasesIt) {
	const auto path = _dir.path() + "/cache";
	auto opened = std::atomic<int>(0);
	auto timerFired = std::atomic<bool>(false);
	Core::SetApplicationHooks({
		.createSession = [&]() -> std::unique_ptr<Core::Service> {
			// Scheduled from inside the hook, so it also checks that concurrent timers already
			// work when the session is created.
			base::ConcurrentTimerEnvironment::Schedule(
				0,
				Qt::PreciseTimer,
				[&] { timerFired = true; });
			return std::make_unique<CacheSession>(path, opened);
		},
	});
	{
		// The scope ends the application, and with it the session that holds the database, while
		// the path and both atomics are still alive.
		auto app = Core::Application(launcher());
		EXPECT_NE(app.session(), nullptr);
		// Any answer ends the wait, so a failed open shows up as -1 in the next check.
		EXPECT_TRUE(WaitFor([&] { return opened != 0 && timerFired; }));
		EXPECT_EQ(opened, 1);
		EXPECT_TRUE(QDir(path).exists());
	}
}

// The crash reports start once per process: each case runs in a fresh one.
class CrashRecordOfferTest
: public ApplicationTest
, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
};

TEST_P(CrashRecordOfferTest, OfferedOnlyForRecordsAfterUncleanExit) {
	test::InOwnProcess([&] {
		const auto [records, unclean] = GetParam();
		// A marker file left in place makes Start() see an unclean previous launch, so it has to
		// be written first, and its folder before it.
		if (unclean) {
			QDir().mkpath(gWorkingDir + "tdata");
			auto marker = QFile(Core::LocalCrashReports::workingMarkerPath());
			ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
		}
		Core::LocalCrashReports::Start();
		auto offered = QStringList();
		auto hooks = Core::ApplicationHooks();
		hooks.createMainWindow = [this] {
			return std::make_unique<RecordingWindow>(_opened, _onOpen);
		};
		// The init-capture gives the lambda its own copy of the structured binding.
		hooks.crashRecordFiles = [records = records] {
			return records ? QStringList{ "record.data" } : QStringList();
		};
		hooks.offerCrashRecords = [&](const QStringList &files) {
			offered = files;
		};
		Core::SetApplicationHooks(std::move(hooks));

		auto app = Core::Application(launcher());
		app.run();
		if (records && unclean) {
			EXPECT_TRUE(WaitFor([&] { return !offered.isEmpty(); }));
		} else {
			// Longer than the delay of an offer, which does not come.
			auto timer = QElapsedTimer();
			timer.start();
			// Events must keep running here: with a plain sleep an unwanted offer could not fire
			// and the case would prove nothing.
			while (timer.elapsed() < 1200) {
				QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
			}
		}
		Core::LocalCrashReports::Finish();
		EXPECT_EQ(offered, (records && unclean)
			? QStringList{ "record.data" }
			: QStringList());
	});
}

// Two booleans combine into four cases, and only records together with an unclean exit expects an
// offer.
INSTANTIATE_TEST_SUITE_P(
	Cases,
	CrashRecordOfferTest,
	::testing::Combine(::testing::Bool(), ::testing::Bool()));

} // namespace
