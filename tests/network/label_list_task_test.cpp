/*
 * Runs LabelListTask against a fake back end on the loopback interface and checks its downloads,
 * cached lists, catalogue loads, label lookups and print record uploads. A fixture points the
 * settings at a temporary folder, sets a fake login and makes the task when a test first asks for
 * it. The task's callbacks and events feed counters and lists in the fixture, and tests compare
 * these with the requests the fake server saw. Work runs on threads of the task, so tests wait for
 * a condition and then check. Settings, login state and machine types are process-wide, so
 * whatever a test changes there has to be put back.
 */
#include "Data/data_file_name.h"
#include "Data/data_login_state.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/tables.h"
#include "network/alibaba_oss.h"
#include "network/data_environment.h"
#include "network/data_login.h"
#include "network/data_machine_type.h"
#include "network/data_manager.h"
#include "network/label_list_task.h"
#include "network/net_rest_client.h"
#include "network_test_support.h"
#include "rpl/lifetime.h"
#include "support/fake_backend/fake_backend.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>

namespace {

using Dialog::LabelListTask;
using test::FakeBackEnd;
using test::HttpRequest;
using test::HttpResponse;

// TearDown searches all captured log lines for this text, so it must not be something that
// ordinary log lines contain.
constexpr auto kToken = "catalogue-secret-token-4711";

// The logged-in user as the tests set it.
class FakeLogin final : public Data::LoginState {
public:
	QString token() const override {
		const auto lock = std::lock_guard(_mutex);
		return _token;
	}
	void setToken(const QString &token) override {
		const auto lock = std::lock_guard(_mutex);
		_token = token;
	}
	int userId() const override {
		// The id is part of the cache file names, as in "print_42.data", and of the spreadsheet
		// rows in the database; the tests spell it out in both places.
		return 42;
	}
	rpl::producer<int> loginResEvent() const override {
		return _events.events();
	}
	void fireLoginRes(int code) override {
		_events.fire_copy(code);
	}

private:
	// Guards the token, which threads of the task may read while a test logs in or out.
	mutable std::mutex _mutex;
	QString _token;
	rpl::event_stream<int> _events;

};

// Filler of an exact length. The download tests look at the size alone, so it need not be a real
// picture.
[[nodiscard]] QByteArray Bytes(int size) {
	return QByteArray(size, 'k');
}

// Text that is not a JSON object gives an empty object, whose fields read as 0 or an empty string.
// A check against those values needs another one beside it that a broken reply would fail.
[[nodiscard]] QJsonObject Object(const QByteArray &json) {
	return QJsonDocument::fromJson(json).object();
}

class CatalogueWorker : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_folder.isValid());
		Data::SetLoginState(_login);
		_login->setToken(kToken);
		// filePath() returns no trailing slash, so it is added here for both folders.
		Core::App().settings().setUserFolder(_folder.filePath("User") + '/');
		Core::App().settings().setLabelFolder(_folder.filePath("Label") + '/');
		// Tests put files into this folder before a task exists, so it has to be there from the
		// start.
		QDir().mkpath(_folder.filePath("User"));
		// Drops lines of earlier tests, so that the token check in TearDown speaks for this test
		// alone.
		test::ClearLogLines();
		test::CaptureQtMessages();
		Global::generalNotificationEvents(
		) | rpl::start_with_next([this](const auto &event) {
			// Keeps the notification code, the first part of the event. Tests count codes in this
			// list, since other notifications may come in between.
			_notifications.push_back(std::get<0>(event));
		}, _lifetime);
	}
	void TearDown() override {
		// The task goes first, because its callbacks use this fixture and its threads may still
		// ask for the login state. The log is searched last, so lines written while the task shuts
		// down are covered too.
		_worker = nullptr;
		_lifetime.destroy();
		Data::SetLoginState(nullptr);
		// No log line holds the user's token.
		EXPECT_TRUE(test::AllLogLines().filter(kToken).isEmpty());
	}

	LabelListTask &worker() {
		// Made on first use, so a test can prepare files, settings and replies before the task
		// sees them. Resetting _worker and calling this again gives a task with empty memory,
		// which is how tests play a restart.
		if (!_worker) {
			_worker = std::make_unique<LabelListTask>(LabelListTask::Environment{
				.currentDocument = [this] { return _document; },
				.printerName = [this] { return _printerName; },
				.writeSettings = [this] { ++_settingsWrites; },
				.reloadLocalLists = [this] { ++_reloads; },
				.objectStore = [this] {
					// The task may ask for the store from more than one thread; the lock makes
					// sure they all share one.
					const auto lock = std::lock_guard(_storeMutex);
					if (!_store) {
						_store = std::make_shared<Storage::alibabaOss>(
							Net::ObjectStoreConfiguration{
								.caFile = test::LoopbackHttpServer::CertificateFile()
									.toStdString(),
							});
					}
					return _store;
				},
				.startDelay = -1,
			});
			_worker->taskDownResEvent(
			) | rpl::start_with_next([this](const LabelListTask::DownloadResult &r) {
				_downloads.push_back(r);
			}, _lifetime);
			_worker->printerLabelChangedEvent(
			) | rpl::start_with_next([this](rpl::empty_value) {
				++_printerLabelEvents;
			}, _lifetime);
		}
		return *_worker;
	}
	[[nodiscard]] QString url(const QString &path) const {
		return _backEnd.origin() + path;
	}
	[[nodiscard]] int count(const QString &path) {
		return _backEnd.server().count(path);
	}
	[[nodiscard]] QString userFile(const QString &name) const {
		return _folder.filePath("User/" + name);
	}
	void waitForDownloads() {
		// Calls worker(), so it would make a task if there were none. The wait covers the queue
		// and its thread, not the delivery of results.
		EXPECT_TRUE(test::WaitUntil([&] {
			return !worker().hasActiveDownloadWork();
		}));
		// The results are on their way to the GUI thread then.
		test::FlushEvents();
	}
	[[nodiscard]] std::optional<int> downloadResult(int id) const {
		// No value means that nothing was reported, which differs from a reported failure of -1.
		// The first match wins, so an id used twice shows its earlier result.
		for (const auto &[kind, entry, result, name] : _downloads) {
			if (entry == id) {
				return result;
			}
		}
		return std::nullopt;
	}

	QTemporaryDir _folder;
	FakeBackEnd _backEnd;
	// Has to stand after _backEnd, whose address its initialiser reads.
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _backEnd.baseUrl() };
	std::shared_ptr<FakeLogin> _login = std::make_shared<FakeLogin>();
	LabelListTask::Document _document;
	QString _printerName;
	int _settingsWrites = 0;
	int _reloads = 0;
	int _printerLabelEvents = 0;
	std::vector<LabelListTask::DownloadResult> _downloads;
	std::vector<int> _notifications;
	std::mutex _storeMutex;
	std::shared_ptr<Storage::alibabaOss> _store;
	// Declared after the members its callbacks touch, so it is destroyed before them even if
	// TearDown did not reset it.
	std::unique_ptr<LabelListTask> _worker;
	rpl::lifetime _lifetime;
};

// Entries are kind, id and address. The expectations show the kinds at work: 0 stores in the label
// folder, 2 as a preview in the user folder, 4 as a printer picture, while 1 and 6 are dropped.
TEST_F(CatalogueWorker, DownloadQueueBodiesKindsAndNames) {
	auto &server = _backEnd.server();
	const auto body = [](QByteArray bytes) {
		return [=](const HttpRequest &) {
			auto result = HttpResponse();
			result.body = bytes;
			return result;
		};
	};
	server.route("/t/32.png", body(Bytes(32)));
	server.route("/t/33.png", body(Bytes(33)));
	// One byte over the limit, the smallest body that has to be refused.
	server.route("/t/big.png", body(Bytes(int(LabelListTask::kMaxDownloadSize) + 1)));
	// The entry below asks for "..%2Fx.png"; the server sees it decoded, so the route carries the
	// slash.
	server.route("/t/../x.png", body(Bytes(40)));
	server.route("/t/kinds.png", body(Bytes(40)));
	server.route("/t/kept.png", body(Bytes(40)));
	server.route("/t/label.png", body(Bytes(40)));
	server.route("/t/printer.png", body(Bytes(40)));
	server.route("/t/temlate_42.data", body(Bytes(40)));
	{
		// With this file in place the entry for kept.png should cause no request, which the count
		// of 0 below confirms.
		auto kept = QFile(userFile("preview-kept.png"));
		ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
		kept.write("x");
	}
	// The printer folder is the working folder's.
	QFile::remove(Data::MachineType::PicturePath(url("/t/printer.png")));
	auto &task = worker();
	task.add({ 2, 0, url("/t/32.png") });
	task.add({ 2, 1, url("/t/33.png") });
	task.add({ 1, 2, url("/t/kinds.png") });
	task.add({ 6, 3, url("/t/kinds.png") });
	task.add({ 2, 4, url("/t/..%2Fx.png") });
	task.add({ 5, 5, "http://downloads.korvid.example/t/plain.png" });
	task.add({ 3, 6, url("/t/kept.png") });
	task.add({ 2, 7, url("/t/big.png") });
	task.add({ 0, 8, url("/t/label.png") });
	task.add({ 4, -999, url("/t/printer.png") });
	task.add({ 2, 9, url("/t/temlate_42.data") });
	task.start();
	waitForDownloads();

	// 32 bytes are no picture; 33 are.
	EXPECT_EQ(downloadResult(0), std::nullopt);
	EXPECT_FALSE(QFileInfo::exists(userFile("preview-32.png")));
	EXPECT_EQ(downloadResult(1), 0);
	EXPECT_EQ(QFileInfo(userFile("preview-33.png")).size(), 33);
	// Kinds 1 and 6 are dropped without a request.
	EXPECT_EQ(count("/t/kinds.png"), 0);
	EXPECT_EQ(downloadResult(2), std::nullopt);
	EXPECT_EQ(downloadResult(3), std::nullopt);
	// A name that climbs out of the folder is stored under a safe one.
	EXPECT_EQ(downloadResult(4), 0);
	EXPECT_FALSE(QFileInfo::exists(_folder.filePath("x.png")));
	// The expected name comes from the program's own function, so the test checks that the name is
	// harmless and used, not how it is spelled.
	const auto safe = Data::PreviewFileName(url("/t/..%2Fx.png"));
	ASSERT_TRUE(Data::IsSafeFileName(safe));
	EXPECT_EQ(QFileInfo(userFile(safe)).size(), 40);
	// Plain http to another host is never asked.
	EXPECT_EQ(downloadResult(5), -1);
	// A file already there costs nothing.
	EXPECT_EQ(count("/t/kept.png"), 0);
	EXPECT_EQ(downloadResult(6), std::nullopt);
	// Past the limit: no file.
	EXPECT_EQ(downloadResult(7), -1);
	EXPECT_FALSE(QFileInfo::exists(userFile("preview-big.png")));
	EXPECT_EQ(QFileInfo(_folder.filePath("Label/label.png")).size(), 40);
	EXPECT_EQ(downloadResult(8), 0);
	// A preview named like a list cache stays apart from it.
	EXPECT_EQ(downloadResult(9), 0);
	EXPECT_FALSE(QFileInfo::exists(userFile("temlate_42.data")));
	EXPECT_EQ(QFileInfo(userFile("preview-temlate_42.data")).size(), 40);
	// Printer pictures are stored and never reported.
	EXPECT_EQ(count("/t/printer.png"), 1);
	EXPECT_TRUE(QFileInfo::exists(Data::MachineType::PicturePath(url("/t/printer.png"))));
	// Ids 1, 4, 5, 7, 8 and 9 reported; 0, 2, 3, 6 and the printer picture did not.
	EXPECT_EQ(_downloads.size(), 6u);
	// No temporary file stays behind.
	EXPECT_TRUE(QDir(_folder.filePath("User")).entryList({ "*.png.*" }).isEmpty());

	// The thread ended with the queue; the next entry starts a new one.
	EXPECT_FALSE(task.hasActiveDownloadWork());
	// The earlier label.png went to the label folder. As kind 2 it gets a preview name in the user
	// folder, so this is a new download and not a file already there.
	task.add({ 2, 9, url("/t/label.png") });
	task.start();
	waitForDownloads();
	EXPECT_EQ(downloadResult(9), 0);
}

// Goes through four stages: fill and save the lists, read them back in a new task, save with the
// print list refused, and save once more after logging out.
TEST_F(CatalogueWorker, CacheFilesFollowTheTokenAndTheEnvironment) {
	auto &task = worker();
	task.getCloudTemplate(true);
	task.getPrintRecord(QString(), true);
	task.getSceneTemplateRecord(QString(), true);
	// The first argument picks the list: 1 is the cloud list kept in temlate_42.data, 3 the
	// industry list kept in the scene file. The last one asks for a refresh in the background.
	const auto cloud = task.getCloudTemplate(1, QString(), false);
	ASSERT_FALSE(cloud.isEmpty());
	EXPECT_EQ(Object(cloud.toUtf8()).value("code").toInt(), 200);

	task.saveCacheData();
	// This name carries the environment and not the user id, so the file does not depend on who is
	// logged in.
	const auto scene = userFile(QString("scene_%1.data").arg(Data::configuredEnvironment()));
	const auto read = [](const QString &path) {
		auto file = QFile(path);
		// A file that cannot be opened reads as empty. The check for content therefore comes
		// before the one for line breaks, which an empty text would pass.
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	};
	EXPECT_EQ(QByteArray::fromBase64(read(userFile("temlate_42.data"))), cloud.toUtf8());
	EXPECT_TRUE(QFileInfo::exists(userFile("print_42.data")));
	EXPECT_FALSE(read(scene).isEmpty());
	EXPECT_FALSE(read(scene).contains('\n'));

	// A new run reads the kept bodies back without asking.
	_worker = nullptr;
	// Forgets the requests that filled the lists, so the count of 0 below speaks for the new task
	// alone.
	_backEnd.server().clearRequests();
	EXPECT_EQ(worker().getCloudTemplate(1, QString(), false), cloud);
	EXPECT_FALSE(worker().getCloudTemplate(3, QString(), false).isEmpty());
	EXPECT_EQ(count("/api/template/listTemplate"), 0);

	// Logged out only the industry list is written; a refused print list
	// writes no print file.
	QFile::remove(userFile("temlate_42.data"));
	QFile::remove(userFile("print_42.data"));
	QFile::remove(scene);
	_worker = nullptr;
	// The refusal is the code inside the JSON body; a list answered this way must not replace or
	// create a file.
	_backEnd.script("/api/printHistory/list", HttpResponse::Json(R"({"code":500})"));
	worker().getCloudTemplate(true);
	worker().getPrintRecord(QString(), true);
	worker().getSceneTemplateRecord(QString(), true);
	worker().saveCacheData();
	EXPECT_TRUE(QFileInfo::exists(userFile("temlate_42.data")));
	EXPECT_FALSE(QFileInfo::exists(userFile("print_42.data")));
	// Both files are removed again before logging out, so whatever exists after the next save was
	// written by it.
	QFile::remove(userFile("temlate_42.data"));
	QFile::remove(scene);
	_login->setToken(QString());
	worker().saveCacheData();
	EXPECT_FALSE(QFileInfo::exists(userFile("temlate_42.data")));
	EXPECT_TRUE(QFileInfo::exists(scene));
}

TEST_F(CatalogueWorker, KeptListsAndTheirRefresh) {
	auto &task = worker();
	// Logged out: nothing is read, asked or refreshed.
	_login->setToken(QString());
	{
		// A well-formed cache file is put in place, so the empty result below comes from being
		// logged out and not from a lack of data.
		auto file = QFile(userFile("temlate_42.data"));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(QByteArray(R"({"code":200,"data":{"rows":[]}})").toBase64());
	}
	EXPECT_TRUE(task.getCloudTemplate(1, QString(), true).isEmpty());
	// Nothing signals a request that is not made, so the test gives it a fixed time to show up.
	// Such waits here always come before a check that something did not happen.
	test::RunEventsFor(200);
	EXPECT_EQ(count("/api/savedTemplate/listTemplate"), 0);
	QFile::remove(userFile("temlate_42.data"));

	// The industry list without a cache file is fetched at once, and
	// never refreshed.
	const auto scene = task.getCloudTemplate(3, QString(), true);
	EXPECT_FALSE(scene.isEmpty());
	test::RunEventsFor(300);
	EXPECT_EQ(count("/api/template/listTemplate"), 1);

	// With a name nothing is returned, but the refresh runs.
	_login->setToken(kToken);
	// Loads the cloud list up front; with the requests cleared afterwards, the counts below hold
	// refreshes alone.
	task.getCloudTemplate(true);
	ASSERT_FALSE(task.getCloudTemplate(1, QString(), false).isEmpty());
	_backEnd.server().clearRequests();
	// The test arms the flag by hand. The task is expected to send the event once, with code 11,
	// and to clear the flag.
	task.listReadyArmed = true;
	auto ready = std::vector<int>();
	task.listReadyEvents.events() | rpl::start_with_next([&](int code) {
		ready.push_back(code);
	}, _lifetime);
	EXPECT_TRUE(task.getCloudTemplate(1, "named", true).isEmpty());
	EXPECT_TRUE(test::WaitUntil([&] { return !ready.empty(); }));
	EXPECT_EQ(count("/api/savedTemplate/listTemplate"), 1);
	EXPECT_EQ(ready, std::vector<int>{ 11 });
	EXPECT_FALSE(task.listReadyArmed);

	// One refresh at a time.
	_backEnd.script("/api/savedTemplate/listTemplate", FakeBackEnd::Stall());
	[[maybe_unused]] const auto first = task.getCloudTemplate(0, QString(), true);
	// The second request since the clearing: the first was the named refresh, this one is the
	// stalled one. Only once it has arrived is a refresh surely under way.
	ASSERT_TRUE(_backEnd.server().waitForRequests(2));
	[[maybe_unused]] const auto second = task.getCloudTemplate(2, QString(), true);
	test::RunEventsFor(300);
	// List 2 was asked for during the stalled refresh, and no request of its own went out.
	EXPECT_EQ(count("/api/printHistory/list"), 0);
	EXPECT_EQ(count("/api/savedTemplate/listTemplate"), 2);

	// The stalled refresh ends with the worker.
	QElapsedTimer timer;
	timer.start();
	task.stop();
	// Sooner than a stalled request would end by itself.
	EXPECT_LT(timer.elapsed(), Net::RestClient::CurrentTimeouts().post);
}

TEST_F(CatalogueWorker, CloudReplyGivesTheCloudTotal) {
	const auto login = Data::Login::instance();
	// The login object is shared by the whole process, so the total starts from a known 0 and goes
	// back to it at the end.
	login->setCloudTemplateTotal(0);
	_backEnd.setCloudRows(R"([
		{"templateId":1,"createTime":"2026-01-01 00:00:00"},
		{"templateId":2,"createTime":"2026-01-02 00:00:00"}])");
	// The refresh thread's reply reaches the count on the GUI thread.
	[[maybe_unused]] const auto kept = worker().getCloudTemplate(0, QString(), true);
	EXPECT_TRUE(test::WaitUntil([&] { return login->getCloudTemplateNums() == 2; }));
	// Stopped before the reset, so that no late reply can set the total again.
	worker().stop();
	login->setCloudTemplateTotal(0);
}

TEST_F(CatalogueWorker, StartUpLoadsTheCatalogueWithoutToken) {
	_login->setToken(QString());
	// Made here and not through worker(), which passes a start delay of -1 and so does no start-up
	// loads. The callbacks are left unset.
	auto task = LabelListTask(LabelListTask::Environment{ .startDelay = 0 });
	// Used in both directions: each of these paths has to be asked for, and no request may go to
	// another one.
	const auto paths = QStringList{
		"/api/label/listLabelType",
		"/api/template/listType",
		"/api/template/listShowSize",
		"/api/index/config/link",
		"/api/template/listTemplate",
	};
	// A counted request has merely reached the server, so the wait also asks for label types and
	// sizes that have been taken in.
	ASSERT_TRUE(test::WaitUntil([&] {
		for (const auto &path : paths) {
			if (!count(path)) {
				return false;
			}
		}
		return task.hasLabelTypes(-1) && !task.sceneTemplatSizes().empty();
	}));
	for (const auto &request : _backEnd.server().requests()) {
		EXPECT_TRUE(paths.contains(request.path)) << request.path.toStdString();
		EXPECT_FALSE(request.hasHeader("authorization"));
	}
	task.stop();
}

// Made before the settings are read, the worker sends nothing and writes
// no settings until they are; a survey reply that comes earlier is taken
// then.
TEST_F(CatalogueWorker, WaitsForTheSettingsAndKeepsAnEarlySurveyReply) {
	auto &settings = Core::App().settings();
	// Starting values that differ from what the late reply brings, so that each change shows.
	settings.setSurveyUrl("https://survey.korvid.example/form");
	settings.setSurveyAvailable(false);
	settings.setSurveyEntryClosed(true);
	_backEnd.setSurveyUrl("https://survey.korvid.example/late");
	// Both locals stand before the task that refers to them, so they outlive it.
	auto loaded = false;
	auto writes = 0;
	// The callback checks the flag itself, so a write that comes too early fails at the moment it
	// happens.
	auto task = LabelListTask(LabelListTask::Environment{
		.writeSettings = [&] {
			EXPECT_TRUE(loaded);
			++writes;
		},
		.startDelay = 0,
		.waitForSettings = true,
	});
	test::RunEventsFor(300);
	EXPECT_EQ(_backEnd.server().requests().size(), 0u);

	// An explicit request goes out before the settings are loaded; its reply is what has to be
	// held back.
	task.reqResearchData();
	ASSERT_TRUE(_backEnd.server().waitForRequests(1));
	test::RunEventsFor(300);
	EXPECT_EQ(writes, 0);
	EXPECT_FALSE(settings.surveyAvailable());
	EXPECT_EQ(settings.surveyUrl(), "https://survey.korvid.example/form");

	// Set before the call, because the held reply is applied and written inside settingsLoaded():
	// the count is 1 as soon as it returns.
	loaded = true;
	task.settingsLoaded();
	EXPECT_EQ(writes, 1);
	EXPECT_EQ(settings.surveyUrl(), "https://survey.korvid.example/late");
	EXPECT_TRUE(settings.surveyAvailable());
	EXPECT_FALSE(settings.surveyEntryClosed());

	// The start-up loads that waited go out now.
	EXPECT_TRUE(test::WaitUntil([&] {
		// The link is asked for twice: once by reqResearchData() above and once by the start-up
		// load that waited.
		return count("/api/template/listType") == 1
			&& count("/api/index/config/link") == 2;
	}));
	task.stop();
	settings.setSurveyUrl(QString());
	settings.setSurveyAvailable(false);
	settings.setSurveyEntryClosed(false);
}

TEST_F(CatalogueWorker, CategoriesSizesAndSurveyWithoutToken) {
	auto &task = worker();
	task.reqSceneTemplatType();
	task.reqSceneTemplatSize();
	ASSERT_TRUE(test::WaitUntil([&] {
		return task.sceneTemplatTypes().size() == 2
			&& task.sceneTemplatSizes().size() == 2;
	}));
	EXPECT_EQ(task.sceneTemplatTypes()[1].typeName, "Office");
	EXPECT_EQ(task.sceneTemplatSizes()[0].templateSize, "40*30");
	// The two loads announce themselves with codes 4 and 5, each exactly once.
	EXPECT_EQ(std::count(_notifications.begin(), _notifications.end(), 4), 1);
	EXPECT_EQ(std::count(_notifications.begin(), _notifications.end(), 5), 1);

	// A "data" that is no list changes nothing.
	_notifications.clear();
	_backEnd.script(
		"/api/template/listType",
		HttpResponse::Json(R"({"code":200,"data":{"typeId":9}})"));
	task.reqSceneTemplatType();
	// The third request is the scripted one, after the two loads above. It has been received but
	// perhaps not yet handled, hence the extra time.
	ASSERT_TRUE(_backEnd.server().waitForRequests(3));
	test::RunEventsFor(200);
	EXPECT_EQ(task.sceneTemplatTypes().size(), 2u);
	EXPECT_TRUE(_notifications.empty());

	auto &settings = Core::App().settings();
	// The reply brings no new address here: the survey becomes available, but nothing is written
	// and an entry the user closed stays closed.
	settings.setSurveyUrl("https://survey.korvid.example/form");
	settings.setSurveyAvailable(false);
	settings.setSurveyEntryClosed(true);
	task.reqResearchData();
	ASSERT_TRUE(test::WaitUntil([&] { return settings.surveyAvailable(); }));
	EXPECT_EQ(_settingsWrites, 0);
	EXPECT_TRUE(settings.surveyEntryClosed());

	// A new address is saved once, opens the entry again and takes back the answer to the prompt.
	_backEnd.setSurveyUrl("https://survey.korvid.example/second");
	settings.setPrintCount(3);
	task.reqResearchData();
	ASSERT_TRUE(test::WaitUntil([&] { return _settingsWrites == 1; }));
	EXPECT_EQ(settings.surveyUrl(), "https://survey.korvid.example/second");
	EXPECT_FALSE(settings.surveyEntryClosed());
	EXPECT_FALSE(settings.surveyPromptAnswered());
	EXPECT_EQ(std::count(_notifications.begin(), _notifications.end(), 6), 1);
	settings.setPrintCount(0);

	// The public catalogue goes without the user's token, its query in
	// key order.
	for (const auto &request : _backEnd.server().requests()) {
		// The fixture is logged in during this test, so a missing header shows that the task left
		// the token out, not that it had none.
		EXPECT_FALSE(request.hasHeader("authorization")) << request.path.toStdString();
		if (request.path == "/api/template/listType") {
			EXPECT_TRUE(request.target.endsWith("?adminFlag=0&languageType="
				+ QByteArray::number(Data::Manager::instance()->languageType())));
		}
	}
}

TEST_F(CatalogueWorker, CategoryAndSizeListsKeepTheirBound) {
	// Twice the bound, so half of the rows have to go.
	constexpr auto kRows = Data::Label::kMaxListRows * 2;
	auto types = QByteArray("[");
	auto sizes = QByteArray("[");
	for (auto i = 0; i != kRows; ++i) {
		const auto comma = i ? QByteArray(",") : QByteArray();
		// Ids run from 1 upwards. The last id kept then equals the bound, which shows that the
		// first rows stay, in order, and the later ones are cut.
		types += comma + R"({"typeId":)" + QByteArray::number(i + 1)
			+ R"(,"typeName":"Type","typeIcon":""})";
		sizes += comma + R"({"width":"40","height":"30","templateSize":"40*30mm","status":1})";
	}
	_backEnd.setSceneTypes(types + ']');
	_backEnd.setSceneSizes(sizes + ']');
	auto &task = worker();
	task.reqSceneTemplatType();
	task.reqSceneTemplatSize();
	// Waits for the notifications and not for a list size, which is the very thing under test.
	ASSERT_TRUE(test::WaitUntil([&] {
		return std::count(_notifications.begin(), _notifications.end(), 4)
			&& std::count(_notifications.begin(), _notifications.end(), 5);
	}));
	const auto kept = std::size_t(Data::Label::kMaxListRows);
	ASSERT_EQ(task.sceneTemplatTypes().size(), kept);
	EXPECT_EQ(task.sceneTemplatTypes().back().typeId, Data::Label::kMaxListRows);
	EXPECT_EQ(task.sceneTemplatSizes().size(), kept);
}

// The last argument decides how a call behaves: with 1, two calls share one request and report no
// result; with 0 the list is asked for again and its code is reported.
TEST_F(CatalogueWorker, LabelTypesForAllModelsLoadOnce) {
	auto &task = worker();
	auto results = std::vector<int>();
	task.taskQueryResEvent(
	) | rpl::start_with_next([&](const LabelListTask::TypesResult &result) {
		// The third part of the result is the code, 0 for success.
		results.push_back(std::get<2>(result));
	}, _lifetime);
	task.getLabelTypeList(-1, -1, 1);
	task.getLabelTypeList(-1, -1, 1);
	ASSERT_TRUE(test::WaitUntil([&] { return task.hasLabelTypes(-1); }));
	test::RunEventsFor(100);
	EXPECT_EQ(count("/api/label/listLabelType"), 1);
	EXPECT_TRUE(results.empty());
	task.getLabelTypeList(-1, -1, 0);
	ASSERT_TRUE(test::WaitUntil([&] { return !results.empty(); }));
	EXPECT_EQ(count("/api/label/listLabelType"), 2);
	EXPECT_EQ(results, std::vector<int>{ 0 });
}

TEST_F(CatalogueWorker, PrinterLabelLookups) {
	auto &task = worker();
	// The document's stock has id 9001, the looked-up one 9002, so the ids tell which of the two
	// was taken.
	_document = { .open = true, .labelName = "K57-60x40", .labelId = "9001" };

	// The document's own stock: no request.
	task.getLabelDetail("k57-60x40");
	ASSERT_TRUE(test::WaitUntil([&] { return _printerLabelEvents == 1; }));
	EXPECT_EQ(count("/api/label/getPreciseLabel"), 0);

	// Another stock is looked up and reported 200 ms after the reply.
	task.getLabelDetail("K57-40x30");
	ASSERT_TRUE(_backEnd.server().waitForRequests(1));
	QElapsedTimer timer;
	timer.start();
	ASSERT_TRUE(test::WaitUntil([&] { return _printerLabelEvents == 2; }));
	// The bound lies below 200 because the timer starts when the test notices the request, which
	// may be some time after the reply went out.
	EXPECT_GE(timer.elapsed(), 150);
	EXPECT_EQ(task.printerLabel().labelId, "9002");
	EXPECT_EQ(task.printerLabel().labelName, "K57-40x30");
	EXPECT_EQ(task.currentLabelId(), 9002);

	// Unknown: cleared and reported at once.
	task.getLabelDetail("Nobody's stock");
	ASSERT_TRUE(test::WaitUntil([&] { return _printerLabelEvents == 3; }));
	EXPECT_TRUE(task.printerLabel().labelName.isEmpty());
	EXPECT_EQ(task.currentLabelId(), -1);

	// A slow lookup overtaken by a newer report is dropped.
	auto slow = HttpResponse::Json(
		R"({"code":200,"data":{"labelId":"9002","labelName":"K57-40x30"}})");
	// Long enough for the newer report to get in while this reply is still on its way.
	slow.delay = 600;
	_backEnd.script("/api/label/getPreciseLabel", slow);
	// Earlier lookups are counted too, so the wait compares with this number. The slow request has
	// to be at the server before the newer report is made.
	const auto asked = count("/api/label/getPreciseLabel");
	task.getLabelDetail("K57-40x30");
	ASSERT_TRUE(test::WaitUntil([&] {
		return count("/api/label/getPreciseLabel") == asked + 1;
	}));
	// The document's own stock needs no request, so it is reported while the slow lookup is still
	// open.
	task.getLabelDetail("K57-60x40");
	ASSERT_TRUE(test::WaitUntil([&] { return _printerLabelEvents == 4; }));
	// The slow answer comes meanwhile and reports nothing.
	test::RunEventsFor(1200);
	EXPECT_EQ(_printerLabelEvents, 4);
	EXPECT_TRUE(task.printerLabel().labelName.isEmpty());

	// Without a document a matching name reports nothing.
	_document = {};
	task.getLabelDetail("K57-60x40");
	test::RunEventsFor(100);
	EXPECT_EQ(_printerLabelEvents, 4);
	EXPECT_TRUE(task.getCurrentLlabelName().isEmpty());

	// A new printer connection forgets the record: the same name reported
	// again is looked up again.
	_backEnd.server().clearRequests();
	// Drops the slow reply, so that the two lookups below get the back end's usual answer.
	_backEnd.unscript("/api/label/getPreciseLabel");
	task.getLabelDetail("K57-40x30");
	ASSERT_TRUE(test::WaitUntil([&] { return _printerLabelEvents == 5; }));
	task.resetLabelRecord();
	EXPECT_TRUE(task.printerLabel().labelName.isEmpty());
	EXPECT_EQ(task.currentLabelId(), -1);
	task.getLabelDetail("K57-40x30");
	ASSERT_TRUE(test::WaitUntil([&] { return _printerLabelEvents == 6; }));
	// One request for each of the two calls: without the reset, the repeated name would not show
	// that the record was forgotten.
	EXPECT_EQ(count("/api/label/getPreciseLabel"), 2);
	EXPECT_EQ(task.printerLabel().labelName, "K57-40x30");
}

TEST_F(CatalogueWorker, CustomLabelNameFromTheOverrideFile) {
	auto &settings = Core::App().settings();
	// Lies in the working folder, outside the temporary one, so the test removes it before each
	// case and at the end.
	const auto path = gWorkingDir + "_customInputLabeName.txt";
	// ASSERT_TRUE needs a function that returns nothing. On failure it leaves this lambda, not the
	// whole test.
	const auto write = [&](const QByteArray &text) {
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(text);
	};
	struct Case {
		bool flag = false;
		// No value stands for a missing file, which is not the same as a file with an empty first
		// line.
		std::optional<QByteArray> file;
		QString result;
	};
	// With the setting off the file is ignored. With it on, the first line replaces the name,
	// unless that line is empty or the file is missing. The last case checks that the file is read
	// as UTF-8.
	const auto cases = std::vector<Case>{
		{ false, QByteArray("Roll(1)\n"), "K57-60x40" },
		{ true, QByteArray("Roll(1)\nsecond\n"), "Roll(1)" },
		{ true, QByteArray("\nsecond\n"), "K57-60x40" },
		{ true, std::nullopt, "K57-60x40" },
		{ true, QString::fromUtf8("标签\n").toUtf8(), QString::fromUtf8("标签") },
	};
	for (const auto &c : cases) {
		QFile::remove(path);
		if (c.file) {
			write(*c.file);
		}
		settings.setCustomInputLabelName(c.flag);
		EXPECT_EQ(worker().getCustomInputlabelName("K57-60x40"), c.result);
	}
	settings.setCustomInputLabelName(false);
	QFile::remove(path);
}

TEST_F(CatalogueWorker, QuitWithEveryThreadBusy) {
	for (const auto path : {
			"/api/template/listType",
			"/api/template/listShowSize",
			"/api/template/listTemplate",
			"/api/savedTemplate/listTemplate",
			"/api/label/listLabelType",
			"/api/label/listLabel",
			"/api/label/listSearch",
			"/api/label/getPreciseLabel",
			"/api/index/config/getSts" }) {
		// A stalled path takes the request and never completes the answer, which keeps the asking
		// thread busy until stop().
		_backEnd.script(path, FakeBackEnd::Stall());
	}
	_backEnd.server().route("/t/stall.png", [](const HttpRequest &) {
		return FakeBackEnd::Stall();
	});
	auto &task = worker();
	// The name has to differ from the one looked up below, or the lookup would be answered from
	// the document without a request.
	_document = { .open = true, .labelName = "Other" };
	task.add({ 2, 1, url("/t/stall.png") });
	task.start();
	task.getLabelTypeList(-1, -1, 0);
	task.reqSceneTemplatType();
	task.reqSceneTemplatSize();
	task.getLabelList(1, -1, -1, 1, 20, 0);
	task.searchLabel("K57", 0);
	task.getLabelDetail("K57-40x30");
	[[maybe_unused]] const auto kept = task.getCloudTemplate(0, QString(), true);
	// The record needs a real file to upload, so that its thread gets as far as a request.
	auto preview = QFile(userFile("preview.png"));
	ASSERT_TRUE(preview.open(QIODevice::WriteOnly));
	preview.write(Bytes(100));
	preview.close();
	auto record = Dialog::PrintRecordConect();
	record.previewImagePath = preview.fileName();
	task.saveToUserPrintRecord(record);
	// Nine requests: the download, label types, template types, sizes, label list, search, label
	// lookup, list refresh and the record's getSts. A new kind of work added above has to raise
	// this number.
	ASSERT_TRUE(_backEnd.server().waitForRequests(9));

	QElapsedTimer timer;
	timer.start();
	task.stop();
	// Sooner than a stalled request would end by itself.
	EXPECT_LT(timer.elapsed(), Net::RestClient::CurrentTimeouts().post);
	EXPECT_FALSE(task.hasActiveDownloadWork());
	// Taken after stop(): events still in the queue must not deliver results of a stopped task.
	const auto events = _downloads.size();
	test::RunEventsFor(200);
	EXPECT_EQ(_downloads.size(), events);
	EXPECT_EQ(_printerLabelEvents, 0);

	// Nothing starts afterwards.
	_backEnd.server().clearRequests();
	task.reqSceneTemplatType();
	task.getLabelTypeList(5, -1, 0);
	test::RunEventsFor(200);
	EXPECT_TRUE(_backEnd.server().requests().empty());
}

// Print records.

class PrintRecordUpload : public CatalogueWorker {
protected:
	void SetUp() override {
		CatalogueWorker::SetUp();
		// Turns the print statistics on: with 1 a print also sends a log, with 0 just the record.
		Core::App().settings().setDataCollection(1);
		// The prefix ties a printer's name to a type, so "K57-0815" is sent as machine type 1. A
		// name that matches nothing is sent as -1.
		Data::Manager::instance()->machineType().setMachineTypes({
			Data::MachineType::Item{
				.typeId = 1,
				.typeName = "K57",
				.serialNumberPrefix = "K57",
			},
		});
		_printerName = "K57-0815";
		_document = {
			.open = true,
			.labelName = "K57-60x40",
			.editorKind = 1,
			.excelSourceName = "/home/someone/prices.xlsx",
		};
	}
	void TearDown() override {
		// Settings and machine types are process-wide, so they are undone for the tests that
		// follow.
		Core::App().settings().setDataCollection(0);
		Data::Manager::instance()->machineType().setMachineTypes({});
		CatalogueWorker::TearDown();
	}

	[[nodiscard]] Dialog::PrintRecordConect record(const QString &json) {
		// The counter gives each record a preview file of its own, so records in one test do not
		// share a picture.
		const auto preview = userFile(QString("preview-%1.png").arg(++_previews));
		auto file = QFile(preview);
		// EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(Bytes(80));
		auto result = Dialog::PrintRecordConect();
		result.labelType = 2;
		result.labelSize = "60mm*40mm";
		result.labelName = "K57-60x40";
		result.templateName = "Prices";
		result.previewImagePath = preview;
		// The task takes the label's JSON in Base64, and the tests decode the sent field in the
		// same way.
		result.labelJson = QString::fromLatin1(json.toUtf8().toBase64());
		result.elementTexts = "one#two";
		result.excelFileFlag = 0;
		result.excelFileId = -1;
		result.printRangeStart = result.printRangeEnd = 1;
		// Width and number of jobs give the mileage in the print log: 60 times 3 is 180.
		result.labelWidth = 60;
		result.totalJobs = 3;
		return result;
	}
	[[nodiscard]] QString spreadsheet() {
		const auto path = _folder.filePath("prices.xlsx");
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(Bytes(200));
		return path;
	}
	bool waitForRecords(size_t count) {
		return test::WaitUntil([&] {
			// The server's record and the local reload come at different moments, so both are
			// awaited. A record causes one reload.
			return _backEnd.printRecords().size() >= count && _reloads >= int(count);
		});
	}

	int _previews = 0;
};

TEST_F(PrintRecordUpload, LoggedOutNothingIsSent) {
	_login->setToken(QString());
	worker().saveToUserPrintRecord(record("{}"));
	test::RunEventsFor(500);
	// Ends any thread still running, so the checks below see the final state.
	worker().stop();
	EXPECT_TRUE(_backEnd.server().requests().empty());
	EXPECT_TRUE(_backEnd.store()->objects().isEmpty());
	EXPECT_EQ(_reloads, 0);
}

TEST_F(PrintRecordUpload, PreviewLogAndRecord) {
	auto custom = record("{}");
	// For this label type the record goes out with an empty label name, although one is set; the
	// second record, of type 2, keeps its name.
	custom.labelType = 0;
	worker().saveToUserPrintRecord(custom);
	// Waits for each record before the next is handed over, so the order in the lists below is the
	// order of the prints.
	ASSERT_TRUE(waitForRecords(1));
	// The editor kind is read at hand-over: a later tab changes nothing.
	_document.editorKind = 2;
	// No printer name, so the second record should carry machine type -1.
	_printerName = QString();
	worker().saveToUserPrintRecord(record("{}"));
	ASSERT_TRUE(waitForRecords(2));
	Core::App().settings().setDataCollection(0);
	worker().saveToUserPrintRecord(record("{}"));
	ASSERT_TRUE(waitForRecords(3));

	const auto records = _backEnd.printRecords();
	const auto first = Object(records[0]);
	EXPECT_EQ(first.value("labelName").toString(), "");
	EXPECT_EQ(first.value("labelType").toInt(), 0);
	EXPECT_EQ(first.value("printRange").toString(), "1-1");
	EXPECT_EQ(first.value("machineType").toInt(), 1);
	EXPECT_EQ(first.value("appVersion").toString(), "1.9.0");
	EXPECT_EQ(first.value("excelFileId").toInt(), -1);
	// Compares the raw text, since a parsed object no longer shows the order of the keys or the
	// spacing.
	EXPECT_TRUE(records[0].startsWith("{\"appVersion\": \"1.9.0\", \"excelFileFlag\": 0, "));
	const auto viewUrl = first.value("viewUrl").toString();
	// Cuts the store's key out of the address. If the folder is not in it, the whole address
	// remains and the next check fails.
	const auto key = viewUrl.mid(viewUrl.indexOf("business/app/template/"));
	EXPECT_TRUE(key.startsWith("business/app/template/"));
	EXPECT_TRUE(_backEnd.store()->objects().contains(key));
	EXPECT_EQ(Object(records[1]).value("labelName").toString(), "K57-60x40");
	EXPECT_EQ(Object(records[1]).value("machineType").toInt(), -1);

	// Two logs: the third print went without statistics.
	const auto logs = _backEnd.printLogs();
	ASSERT_EQ(logs.size(), 2u);
	const auto log = Object(logs[0]);
	EXPECT_EQ(log.value("printSource").toInt(), 1);
	EXPECT_EQ(log.value("mileage").toInt(), 180);
	EXPECT_EQ(log.value("machineSn").toString(), "K57-0815");
	EXPECT_EQ(log.value("printPreviewUrl").toString(), viewUrl);
	// Editor kind 1 was logged as source 1; kind 2 is logged as 6.
	EXPECT_EQ(Object(logs[1]).value("printSource").toInt(), 6);
	for (const auto &request : _backEnd.server().requests()) {
		if (request.path == "/api/printHistory/save") {
			EXPECT_EQ(request.header("authorization"), kToken);
		}
	}
}

// The label's local pictures go to the store on the record's thread and
// the record carries their addresses; a file that is no picture keeps its
// path, and the record goes all the same.
TEST_F(PrintRecordUpload, LocalPicturesGoWithTheRecord) {
	const auto picture = userFile("logo.png");
	// A real image, because a file that cannot be read as a picture is left out of the upload, as
	// the broken one shows.
	auto image = QImage(6, 6, QImage::Format_RGB32);
	image.fill(Qt::blue);
	ASSERT_TRUE(image.save(picture, "PNG"));
	const auto broken = userFile("broken.png");
	{
		auto file = QFile(broken);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("not a picture");
	}
	const auto kept = std::string("https://cdn.example/kept.png");
	const auto layer = [](const std::string &data) {
		return nlohmann::json{ { "type", 0 }, { "data", data } };
	};
	const auto json = nlohmann::json{ { "layers", nlohmann::json::array({
		layer(picture.toStdString()),
		layer(broken.toStdString()),
		layer(kept),
	}) } };
	worker().saveToUserPrintRecord(record(QString::fromStdString(json.dump())));
	ASSERT_TRUE(waitForRecords(1));

	const auto sent = Object(_backEnd.printRecords()[0]);
	// The label's JSON travels as Base64 inside the record, so it is decoded before it is parsed.
	const auto document = nlohmann::json::parse(QByteArray::fromBase64(
		sent.value("json").toString().toLatin1()).toStdString());
	const auto &layers = document.at("layers");
	ASSERT_EQ(layers.size(), 3u);
	const auto uploaded = QString::fromStdString(layers[0].at("data"));
	ASSERT_TRUE(uploaded.startsWith("http")) << uploaded.toStdString();
	const auto key = uploaded.mid(uploaded.indexOf("image/"));
	EXPECT_TRUE(key.startsWith("image/"));
	auto stored = false;
	for (const auto &object : _backEnd.store()->objects().keys()) {
		// Compares the end alone, so a stored name may have more in front of "image/".
		stored = stored || object.endsWith(key);
	}
	EXPECT_TRUE(stored) << key.toStdString();
	EXPECT_EQ(layers[1].at("data"), broken.toStdString());
	EXPECT_EQ(layers[2].at("data"), kept);
}

TEST_F(PrintRecordUpload, SpreadsheetUploadedOncePerFileAndUser) {
	const auto path = spreadsheet();
	// The label names the spreadsheet by its local path, which makes it visible whether the path
	// was replaced.
	const auto json = QString(R"({"excel":"%1"})").arg(path);
	auto first = record(json);
	first.excelFilePath = path;
	worker().saveToUserPrintRecord(first);
	// The spreadsheet's source name is the one at hand-over.
	_document.excelSourceName = "/elsewhere/other.xlsx";
	// The first upload has to be finished, with its local row, before the second record can find
	// it.
	ASSERT_TRUE(waitForRecords(1));
	auto second = record(json);
	second.excelFilePath = path;
	worker().saveToUserPrintRecord(second);
	ASSERT_TRUE(waitForRecords(2));

	const auto registrations = _backEnd.excelRegistrations();
	ASSERT_EQ(registrations.size(), 1u);
	const auto registration = Object(registrations[0]);
	// The registered name is the document's source name, while the stored address ends in the name
	// of the file that was uploaded.
	EXPECT_EQ(registration.value("fileOriginalName").toString(), "/home/someone/prices.xlsx");
	EXPECT_EQ(registration.value("replaceFlag").toInt(), 0);
	const auto fileUrl = registration.value("fileUrl").toString();
	EXPECT_TRUE(fileUrl.contains("business/app/excel/"));
	EXPECT_TRUE(fileUrl.endsWith("/prices.xlsx"));

	const auto records = _backEnd.printRecords();
	const auto decoded = [](const QJsonObject &object) {
		return QString::fromUtf8(QByteArray::fromBase64(
			object.value("json").toString().toLatin1()));
	};
	const auto one = Object(records[0]);
	EXPECT_EQ(one.value("excelFileFlag").toInt(), 1);
	EXPECT_EQ(one.value("excelFileId").toInt(), 7001);
	// The first record carries the uploaded address in place of the local path. The second reuses
	// the id 7001 without an upload, and its JSON is expected unchanged.
	EXPECT_EQ(decoded(one), QString(R"({"excel":"%1"})").arg(fileUrl));
	const auto two = Object(records[1]);
	EXPECT_EQ(two.value("excelFileFlag").toInt(), 1);
	EXPECT_EQ(two.value("excelFileId").toInt(), 7001);
	EXPECT_EQ(decoded(two), json);

	// The local record belongs to this user.
	const auto table = Database::Database::instance()->database();
	const auto row = table->getFirstObject<Database::Dao::ExcelRecord>(
		Database::kExcelRecordTable,
		Orm::Column("lFileUrl") == path.toStdString());
	ASSERT_TRUE(row.has_value());
	EXPECT_EQ(row->userId, 42);
	EXPECT_EQ(row->rFileId, 7001);
	// The database outlives the temporary folder, so the rows of the fake user are removed by
	// hand.
	table->deleteObjects(Database::kExcelRecordTable, Orm::Column("userId") == 42);
}

} // namespace
