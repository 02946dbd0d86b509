#include "core/application.h"
#include "core/core_settings.h"
#include "core/crash_reports.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "support/test_application.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFileOpenEvent>

namespace {

class RecordingWindow final : public Core::MainWindowHandle {
public:
	explicit RecordingWindow(QStringList &opened) : _opened(opened) {
	}
	void activate() override {
	}
	void openFile(const QString &path) override {
		_opened.push_back(path);
	}
private:
	QStringList &_opened;
};

class ApplicationTest : public ::testing::Test {
protected:
	void SetUp() override {
		test::EnsureApplication();
		ASSERT_TRUE(_dir.isValid());
		gWorkingDir = _dir.path() + '/';
		_previous = &test::InstallIntegration();
		Core::SetApplicationHooks({
			.createStorage = [this]() -> std::unique_ptr<Core::Service> {
				_order.push_back("storage");
				return nullptr;
			},
			.loadLanguage = [this](const QString &file) {
				_order.push_back("language " + file);
			},
			.createMainWindow = [this] {
				_order.push_back("window");
				return std::make_unique<RecordingWindow>(_opened);
			},
		});
	}
	void TearDown() override {
		Core::SetApplicationHooks({});
		base::Integration::Set(_previous);
		gWorkingDir = QString();
		gSendPaths = QStringList();
	}

	static Core::Launcher *launcher() {
		static char program[] = "korvid";
		static char *argv[] = { program, nullptr };
		static const auto result = Core::Launcher::Create(1, argv).release();
		return result;
	}

	QTemporaryDir _dir;
	base::Integration *_previous = nullptr;
	QStringList _order;
	QStringList _opened;
};

TEST_F(ApplicationTest, FileRequestsWaitForTheWindowInOrder) {
	auto app = Core::Application(launcher());
	EXPECT_TRUE(Core::IsAppLaunched());
	app.handleOpenFileRequest("/a/first.KORVID", "test");
	app.handleOpenFileRequest("/a/notes.txt", "test");
	app.handleOpenFileRequest("/a/second.Json", "test");
	EXPECT_EQ(gSendPaths, QStringList({ "/a/first.KORVID", "/a/second.Json" }));
	EXPECT_TRUE(_opened.isEmpty());

	app.settings().setRestartSetting("language", 6);
	app.run();
	EXPECT_EQ(_order, QStringList({
		"storage",
		"language :/langs/lang_de.strings",
		"window",
	}));
	EXPECT_EQ(_opened, QStringList({ "/a/first.KORVID", "/a/second.Json" }));
	EXPECT_TRUE(gSendPaths.isEmpty());

	auto event = QFileOpenEvent(QString("/b/third.korvid"));
	EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &event));
	EXPECT_EQ(_opened.back(), "/b/third.korvid");
	EXPECT_TRUE(app.activateMainWindow());
}

// Each case runs in a test process of its own: the crash reports start
// once per process.
class CrashRecordOfferTest
: public ApplicationTest
, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
};

TEST_P(CrashRecordOfferTest, OfferedOnlyForRecordsAfterUncleanExit) {
	const auto [records, unclean] = GetParam();
	if (unclean) {
		QDir().mkpath(gWorkingDir + "tdata");
		auto marker = QFile(Core::LocalCrashReports::workingMarkerPath());
		ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
	}
	Core::LocalCrashReports::Start();
	auto offered = QStringList();
	auto hooks = Core::ApplicationHooks();
	hooks.createMainWindow = [this] {
		return std::make_unique<RecordingWindow>(_opened);
	};
	hooks.crashRecordFiles = [=] {
		return records ? QStringList{ "record.data" } : QStringList();
	};
	hooks.offerCrashRecords = [&](const QStringList &files) {
		offered = files;
	};
	Core::SetApplicationHooks(std::move(hooks));

	auto app = Core::Application(launcher());
	app.run();
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < 1200) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
	}
	Core::LocalCrashReports::Finish();
	EXPECT_EQ(offered, (records && unclean)
		? QStringList{ "record.data" }
		: QStringList());
}

INSTANTIATE_TEST_SUITE_P(
	Cases,
	CrashRecordOfferTest,
	::testing::Combine(::testing::Bool(), ::testing::Bool()));

} // namespace
