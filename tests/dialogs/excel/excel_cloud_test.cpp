// The import list's cloud side against the fake back end and object store:
// uploads, downloads, deletions, the logged-out view and the login reload.
#include "dialogs/excel/excel_import_list.h"

#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/data_login_state.h"
#include "Data/excel_backend.h"
#include "database/database.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/excel/excel_bind_list.h"
#include "dialogs/excel/excel_cloud.h"
#include "dialogs/excel/select_data.h"
#include "excel_fixture.h"
#include "main_widget/main_services.h"
#include "main_widget/window_controller.h"
#include "network/alibaba_oss.h"
#include "network/network_services.h"
#include "support/fake_backend/fake_backend.h"
#include "support/system_seams.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/progress_widget.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

namespace {

using test::dialogs::Flush;

// Transfers go through real sockets and a thread: a short sleep between
// passes leaves them the processor.
bool WaitLong(const std::function<bool()> &condition) {
	// Returns only once the condition holds, and then with true.
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		// processEvents() does not deliver deferred deletions when called like this, outside a
		// running event loop, so they are sent by hand. Without that, objects released with
		// deleteLater() would stay alive through the wait.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QThread::msleep(2);
	}
	return true;
}

// A login kept in memory, where an empty token means logged out. Setting the token tells nobody:
// tests set it first and then fire the event, so that whoever listens already finds the new state.
class FakeLogin final : public Data::LoginState {
public:
	QString token() const override {
		return _token;
	}
	void setToken(const QString &token) override {
		_token = token;
	}
	int userId() const override {
		// The 7 comes back in the tests as the user's part of the stored object's key.
		return _token.isEmpty() ? -1 : 7;
	}
	rpl::producer<int> loginResEvent() const override {
		return _codes.events();
	}
	void fireLoginRes(int code) override {
		_codes.fire_copy(code);
	}

private:
	QString _token;
	rpl::event_stream<int> _codes;

};

// Runs the import list against a fake back end of its own for each test, with a login and
// recorders for what was opened and how often a login was asked for. The database folder is shared
// by the suite, so its file records are cleared before and after each test.
class ExcelCloudTest : public test::excel::ExcelTest {
public:
	static void SetUpTestSuite() {
		// Static, so the folder stays until the program ends and the provider's path is valid for
		// every test of the suite.
		static auto folder = QTemporaryDir();
		Database::SetSettingsProvider([path = folder.path()] {
			return Database::Settings{ .workingDir = path };
		});
		Storage::alibabaOss::SetDefaultConfiguration({
			.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
		});
	}
	void SetUp() override {
		ExcelTest::SetUp();
		login = std::make_shared<FakeLogin>();
		login->setToken("excel-token");
		Data::SetLoginState(login);
		Net::InstallServices();
		auto services = Main::Services();
		services.showLogin = [this] { ++logins; };
		Main::SetServices(std::move(services));
		// A record left by another test would give a cloud row a local copy, and the row would
		// then open that instead of offering a download.
		network().deleteFileParamsFromDatabase();
	}
	void TearDown() override {
		// The panel goes first, and what it posted is delivered, while the login, the back end and
		// the database it uses are still in place.
		panel = nullptr;
		Flush();
		Window::Controller::SetFileDialogs(nullptr, nullptr);
		Main::SetServices({});
		network().deleteFileParamsFromDatabase();
		Data::SetExcelBackend(nullptr);
		Data::SetLoginState(nullptr);
		ExcelTest::TearDown();
	}
	static Data::DataExcelNetwork &network() {
		return *Data::DataExcelNetwork::instance();
	}
	void makePanel(bool manageable = true) {
		panel = std::make_unique<Dialog::ExcelImportList>(
			window.get(),
			false,
			nullptr,
			[this](const QString &name, const QString &path, auto) {
				opened.emplace_back(name, path);
			},
			QString(),
			manageable);
		// The count in brackets appears only with a login, as in "Cloud(0/20)". Logged out the
		// text stays "Cloud" and this wait would not end, so a token has to be set before.
		WaitLong([&] { return cloudText().contains('('); });
	}
	[[nodiscard]] QString cloudText() const {
		return panel->cloudSegmentButton()->text();
	}
	// Imports a small workbook through the panel's button.
	QString import(const QString &name) {
		const auto path = _dir.path() + '/' + name;
		EXPECT_TRUE(test::excel::WriteBook(path, test::excel::Rows(2, 2)));
		// Stands in for the file chooser and answers at once with the path just written.
		Window::Controller::SetFileDialogs(
			[=](QString, QString, QString) { return path; },
			nullptr);
		const auto before = panel->entries().size();
		panel->openExcelFile();
		// The end of the import is seen by the number of entries, so the file has to be one that
		// adds an entry.
		WaitLong([&] { return panel->entries().size() != before; });
		return path;
	}
	[[nodiscard]] Dialog::ExcelImportListItemView *row(int index) const {
		// The rows are those of the segment shown now, so setSegment() comes before row(). An
		// index past the end gives null.
		const auto all = panel->rows();
		return (index < int(all.size())) ? all[index] : nullptr;
	}
	// Uploads the local row and waits for the cloud list to hold it.
	void upload(int index, int count) {
		// The count is the number of cloud files expected afterwards, so a second upload passes 2.
		// A failed ASSERT leaves only this helper, and the calling test goes on.
		panel->setSegment(0);
		const auto target = row(index);
		ASSERT_NE(target, nullptr);
		target->uploadButton()->click();
		// Waits for both the reloaded list and the end of the transfer, as the next step needs the
		// panel idle.
		ASSERT_TRUE(WaitLong([&] {
			return cloudText() == QString("Cloud(%1/20)").arg(count)
				&& !panel->transferRunning();
		})) << cloudText().toStdString();
	}
	// Answers the confirmation on top.
	void answer(bool confirm, bool tick) {
		auto frame = QPointer<Dialog::DialogLayerWidget>();
		// The confirmation may open only after a pass of the event loop, so it is waited for.
		// Button 0 confirms and button 1 cancels.
		ASSERT_TRUE(test::dialogs::WaitUntil([&] {
			frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
			return frame != nullptr;
		}));
		if (tick) {
			ASSERT_NE(frame->checkBox(), nullptr);
			frame->checkBox()->setChecked(true);
		}
		test::dialogs::Click(frame->button(confirm ? 0 : 1));
		Flush();
	}

	test::FakeBackEnd backEnd;
	// Declared after the back end because it takes its address from it. Both exist before SetUp()
	// runs, so the services installed there find the address set.
	test::ScopedEnvironment base{ "KORVID_CONNECT_BASE_URL", backEnd.baseUrl().toUtf8() };
	std::shared_ptr<FakeLogin> login;
	std::unique_ptr<Dialog::ExcelImportList> panel;
	std::vector<std::pair<QString, QString>> opened;
	int logins = 0;
};

// The key is built from the day, the user, the time down to milliseconds and a number padded to
// four digits: 14:05:09.123 gives 140509123 and 815 gives 0815.
TEST(ExcelCloudKey, KeyNamesDayUserTimeAndSuffix) {
	const auto now = QDateTime(QDate(2025, 3, 3), QTime(14, 5, 9, 123));
	EXPECT_EQ(
		Dialog::ExcelObjectKey("/w/list.xlsx", now, 42, 815),
		"excel/20250303/42_140509123_0815.xlsx");
	// The suffix keeps the case of the file's name, and a number that already has four digits is
	// left as it is.
	EXPECT_EQ(
		Dialog::ExcelObjectKey("/w/Data.XLSX", now, 7, 9999),
		"excel/20250303/7_140509123_9999.XLSX");
}

TEST_F(ExcelCloudTest, RowUploadsThenACloudRowDownloads) {
	makePanel();
	EXPECT_EQ(cloudText(), "Cloud(0/20)");
	const auto source = import("products.xlsx");
	ASSERT_EQ(panel->entries().size(), 1u);
	// The path the panel keeps for the imported file, compared below with what the cloud entry
	// points to.
	const auto copy = panel->entries().front().path;

	// The local row offers an upload, no download.
	row(0)->showButtons(true);
	EXPECT_FALSE(row(0)->uploadButton()->isHidden());
	EXPECT_TRUE(row(0)->downloadButton()->isHidden());
	upload(0, 1);

	// The object is stored under the user's key and registered.
	const auto objects = backEnd.store()->objects();
	ASSERT_EQ(objects.size(), 1);
	const auto key = objects.firstKey();
	// The store puts "business/app/" before the key that ExcelObjectKey() makes. Day, time and
	// number change from run to run, so only their digits are counted, while the user must be 7.
	EXPECT_TRUE(QRegularExpression(
		"^business/app/excel/\\d{8}/7_\\d{9}_\\d{4}\\.xlsx$").match(key).hasMatch())
		<< key.toStdString();
	auto file = QFile(source);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto bytes = file.readAll();
	EXPECT_EQ(objects.first(), bytes);
	ASSERT_EQ(backEnd.excelRegistrations().size(), 1u);
	EXPECT_TRUE(backEnd.excelRegistrations()[0].contains("\"products.xlsx\""));
	// The local entry now is the cloud file: no upload offered any more.
	ASSERT_EQ(panel->entries().front().fileId, 7001);
	row(0)->showButtons(true);
	EXPECT_TRUE(row(0)->uploadButton()->isHidden());
	ASSERT_EQ(panel->cloudEntries().size(), 1u);
	// The cloud row knows its local copy by the record kept under the file's id, which the upload
	// has written.
	EXPECT_EQ(panel->cloudEntries().front().path, copy);
	EXPECT_EQ(panel->cloudEntries().front().ossPath, key);

	// On another computer (no record of the copy) the cloud row downloads.
	network().deleteFileParamsFromDatabase(7001);
	panel->initExcelParams();
	// The old list still holds the path, so a filled list alone is not enough: the wait ends when
	// the entry has come back without one.
	ASSERT_TRUE(WaitLong([&] {
		return !panel->cloudEntries().empty()
			&& panel->cloudEntries().front().path.isEmpty();
	}));
	panel->setSegment(1);
	ASSERT_NE(row(0), nullptr);
	EXPECT_TRUE(row(0)->entry().path.isEmpty());
	row(0)->showButtons(true);
	EXPECT_FALSE(row(0)->downloadButton()->isHidden());
	EXPECT_TRUE(row(0)->uploadButton()->isHidden());
	// With no copy on this computer, the open button starts the download and opens nothing yet.
	row(0)->openButton()->click();
	ASSERT_TRUE(WaitLong([&] {
		return panel->entries().size() == 2 && !panel->transferRunning();
	}));
	// The import itself hands its file on once, and that may not have happened yet, so none or one
	// is right. A second would mean that the download opened its file unasked.
	EXPECT_TRUE(opened.size() <= 1u);
	const auto downloaded = panel->entries().front();
	// The name "products.xlsx" is taken by the imported entry, so the downloaded one gets a
	// number. It stands first in the list.
	EXPECT_EQ(downloaded.name, "products-1.xlsx");
	const auto info = QFileInfo(downloaded.path);
	EXPECT_EQ(info.suffix(), "xlsx");
	// On disk the file has a name of 32 hexadecimal digits, so the name shown cannot clash with
	// another file.
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(info.completeBaseName()).hasMatch());
	auto copied = QFile(downloaded.path);
	ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
	EXPECT_EQ(copied.readAll(), bytes);
	// The download writes the record anew, tying the id to the new path and to the object's key.
	const auto record = network().getFileParamsFromDatabase(7001);
	ASSERT_TRUE(record.has_value());
	EXPECT_EQ(QString::fromStdString(record->lFileUrl), downloaded.path);
	EXPECT_EQ(QString::fromStdString(record->rOssPath), key);

	// Now the cloud row opens its copy.
	ASSERT_EQ(panel->segment(), 1);
	ASSERT_EQ(row(0)->entry().path, downloaded.path);
	const auto before = opened.size();
	row(0)->openButton()->click();
	ASSERT_TRUE(WaitLong([&] { return opened.size() == before + 1; }));
	// The name is empty for a row that is opened from its copy: only the path is handed on.
	EXPECT_EQ(opened.back(), std::make_pair(QString(), downloaded.path));
}

TEST_F(ExcelCloudTest, FailedStoreEndsTheMarkAndRegistersNothing) {
	makePanel();
	import("stock.xlsx");
	// Two refusals for a single click, so that a second attempt at the same upload would fail as
	// well.
	backEnd.store()->refuseNextPuts(2);
	row(0)->uploadButton()->click();
	// The transfer counts as running as soon as the click returns, before any reply can have come.
	EXPECT_TRUE(panel->transferRunning());
	EXPECT_FALSE(row(0)->progressBar()->isHidden());
	ASSERT_TRUE(WaitLong([&] { return !panel->transferRunning(); }));
	EXPECT_TRUE(backEnd.excelRegistrations().empty());
	EXPECT_EQ(cloudText(), "Cloud(0/20)");
	// The progress is gone and the upload is offered again.
	EXPECT_TRUE(row(0)->progressBar()->isHidden());
	row(0)->showButtons(true);
	EXPECT_FALSE(row(0)->uploadButton()->isHidden());
	// A click opens the file again.
	row(0)->openButton()->click();
	// Two in all: one from the import and one from this click.
	ASSERT_TRUE(WaitLong([&] { return opened.size() == 2; }));
}

// Checks the request that several callers share. The first call sends it and later ones join it,
// the list callback runs once, and every waiter runs once in the order of the calls.
TEST_F(ExcelCloudTest, ListRequestRunsOnceAndEveryWaiterOnce) {
	const auto lists = [&] {
		auto result = 0;
		for (const auto &request : backEnd.server().requests()) {
			result += (request.path == "/api/userExcelFile/list") ? 1 : 0;
		}
		return result;
	};
	backEnd.server().clearRequests();
	// Stands for the dialog that asks. Held by a pointer so that the test can destroy it while a
	// request is on its way.
	auto context = std::make_unique<QObject>();
	auto request = Dialog::CloudListRequest();
	auto received = std::vector<std::pair<bool, bool>>();
	auto waiters = std::vector<int>();
	const auto ask = [&](int waiter) {
		// The waiter's number is captured by value because the callback runs after ask() has
		// returned. The lists are captured by reference and live as long as the test.
		request.request(
			context.get(),
			"excel-token",
			true,
			[&](Dialog::CloudListRequest::Listed listed) {
				received.emplace_back(listed.ok, listed.started);
			},
			[&, waiter] { waiters.push_back(waiter); });
	};

	// A call while the request runs only waits for it.
	ask(1);
	ask(2);
	// No events were handled between the two calls, so the first request cannot have ended before
	// the second call came.
	EXPECT_TRUE(request.running());
	ASSERT_TRUE(WaitLong([&] { return !request.running(); }));
	EXPECT_EQ(lists(), 1);
	EXPECT_EQ(received, (std::vector<std::pair<bool, bool>>{ { true, true } }));
	EXPECT_EQ(waiters, (std::vector<int>{ 1, 2 }));

	// A failed request runs every waiter too, once.
	backEnd.server().route("/api/userExcelFile/list", [](const test::HttpRequest &) {
		auto reply = test::HttpResponse::Json("{}");
		reply.status = 500;
		return reply;
	});
	received.clear();
	waiters.clear();
	ask(3);
	ask(4);
	ASSERT_TRUE(WaitLong([&] { return !request.running(); }));
	// Gives a callback that runs twice the time to show up in the lists.
	Flush();
	EXPECT_EQ(received, (std::vector<std::pair<bool, bool>>{ { false, true } }));
	EXPECT_EQ(waiters, (std::vector<int>{ 3, 4 }));

	// With its dialog gone before the reply nothing runs.
	received.clear();
	waiters.clear();
	ask(5);
	context = nullptr;
	// One request for each of the three rounds, so the failed one was not sent again. The count
	// shows that the server got the request, not that its reply has arrived.
	ASSERT_TRUE(WaitLong([&] { return lists() == 3; }));
	auto timer = QElapsedTimer();
	timer.start();
	// The reply may still be on its way, so events are handled a while longer before the lists are
	// expected to be empty.
	while (timer.elapsed() < 300) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	EXPECT_TRUE(received.empty());
	EXPECT_TRUE(waiters.empty());
}

// Goes through the three outcomes on one file. What is stored, recorded and kept on disk may go
// only after the back end has agreed, since a refusal could not bring it back.
TEST_F(ExcelCloudTest, CloudFilesGoOnlyOnceTheBackEndConfirmed) {
	makePanel();
	import("prices.xlsx");
	upload(0, 1);
	const auto key = backEnd.store()->objects().firstKey();
	const auto copy = panel->entries().front().path;
	panel->setSegment(1);

	// Refused: object, record and local copy stay.
	backEnd.script(
		"/api/userExcelFile/delete",
		test::HttpResponse::Json("{\"code\":500,\"msg\":\"refused\"}"));
	row(0)->deleteButton()->click();
	answer(true, true);
	ASSERT_TRUE(WaitLong([&] { return !panel->busy(); }));
	// Something that must not happen cannot be waited for, so the loop runs on for a while before
	// the checks.
	test::dialogs::Spin(300);
	EXPECT_TRUE(backEnd.store()->objects().contains(key));
	EXPECT_TRUE(network().getFileParamsFromDatabase(7001).has_value());
	EXPECT_EQ(panel->cloudEntries().size(), 1u);
	EXPECT_TRUE(QFileInfo(copy).isFile());

	// Cancelled: nothing is sent.
	backEnd.unscript("/api/userExcelFile/delete");
	row(0)->deleteButton()->click();
	answer(false, false);
	test::dialogs::Spin(200);
	// The refused attempt left nothing in this list either, so the single id expected below can
	// only come from the last attempt.
	EXPECT_TRUE(backEnd.deletedExcelFiles().empty());

	// Confirmed with "Also delete local file": everything goes.
	row(0)->deleteButton()->click();
	answer(true, true);
	// The object and the count are changed by separate steps, so both are waited for.
	ASSERT_TRUE(WaitLong([&] {
		return !backEnd.store()->objects().contains(key)
			&& cloudText() == "Cloud(0/20)";
	}));
	EXPECT_EQ(backEnd.deletedExcelFiles(), std::vector<int>{ 7001 });
	EXPECT_FALSE(network().getFileParamsFromDatabase(7001).has_value());
	EXPECT_TRUE(panel->entries().empty());
	EXPECT_FALSE(QFileInfo(copy).exists());
}

TEST_F(ExcelCloudTest, ClearOnTheCloudSegmentAsksAndKeepsLocalCopies) {
	makePanel();
	import("a.xlsx");
	import("b.xlsx");
	upload(0, 1);
	upload(1, 2);
	panel->setSegment(1);
	// Turns on edit mode, which gives the rows the check boxes used below.
	panel->refreshByDeleteExcelHistory(true);
	ASSERT_EQ(panel->rows().size(), 2u);
	// Nothing checked: only a warning.
	panel->clearButton()->click();
	Flush();
	// No confirmation opens when no row is checked.
	EXPECT_EQ(top(), nullptr);
	panel->rows()[1]->checkBox()->click();
	// One of two rows is checked, so the box for all shows the state in between.
	EXPECT_EQ(panel->selectAllBox()->checkState(), Qt::PartiallyChecked);
	// Both ids are read before the deletion, because afterwards the list holds one entry and the
	// index 1 is gone.
	const auto kept = panel->cloudEntries()[0].fileId;
	const auto gone = panel->cloudEntries()[1].fileId;
	panel->clearButton()->click();
	answer(true, false);
	ASSERT_TRUE(WaitLong([&] { return cloudText() == "Cloud(1/20)"; }));
	EXPECT_EQ(backEnd.deletedExcelFiles(), std::vector<int>{ gone });
	EXPECT_EQ(panel->cloudEntries().front().fileId, kept);
	// The local copies stay; some rows were checked, so edit mode stays.
	EXPECT_EQ(panel->entries().size(), 2u);
	EXPECT_TRUE(panel->editMode());
}

TEST_F(ExcelCloudTest, LoggedOutViewAsksForLoginAndALoginReloads) {
	login->setToken(QString());
	// Built here and not by makePanel(), which waits for a count that does not appear without a
	// login.
	panel = std::make_unique<Dialog::ExcelImportList>(
		window.get(), false, nullptr, nullptr, QString(), true);
	panel->show();
	EXPECT_EQ(cloudText(), "Cloud");
	panel->setSegment(1);
	// Asked relative to the panel, so the answer does not depend on whether the window round it is
	// shown.
	EXPECT_TRUE(panel->loggedOutTitle()->isVisibleTo(panel.get()));
	EXPECT_EQ(panel->openButton()->text(), "Go to Login");
	panel->openButton()->click();
	EXPECT_EQ(logins, 1);
	// Back on the local segment the button imports again.
	panel->setSegment(0);
	EXPECT_FALSE(panel->loggedOutTitle()->isVisibleTo(panel.get()));
	EXPECT_NE(panel->openButton()->text(), "Go to Login");

	// A file registered meanwhile shows once the login event comes.
	login->setToken("excel-token");
	login->fireLoginRes(0);
	ASSERT_TRUE(WaitLong([&] { return cloudText() == "Cloud(0/20)"; }));
	panel->setSegment(1);
	EXPECT_FALSE(panel->loggedOutTitle()->isVisibleTo(panel.get()));
	EXPECT_NE(panel->openButton()->text(), "Go to Login");

	// Logging out empties the cloud side again.
	login->setToken(QString());
	// The token is emptied before the event, so that the panel finds no login when it looks. The
	// checks follow without a wait: the cloud side is cleared within the call.
	login->fireLoginRes(7);
	EXPECT_EQ(cloudText(), "Cloud");
	EXPECT_TRUE(panel->cloudEntries().empty());
	EXPECT_TRUE(panel->loggedOutTitle()->isVisibleTo(panel.get()));
}

TEST_F(ExcelCloudTest, TwentyCloudFilesStopTheUpload) {
	makePanel();
	import("many.xlsx");
	for (auto i = 0; i != 20; ++i) {
		// Nineteen rows with a comma after each and a last one without make twenty rows of valid
		// JSON.
		backEnd.script("/api/userExcelFile/list", test::HttpResponse::Json(
			"{\"code\":200,\"data\":{\"rows\":["
			+ QByteArray("{\"fileId\":1,\"fileName\":\"x.xlsx\"},").repeated(19)
			+ "{\"fileId\":1,\"fileName\":\"x.xlsx\"}]}}"));
	}
	panel->initExcelParams();
	ASSERT_TRUE(WaitLong([&] { return cloudText() == "Cloud(20/20)"; }));
	panel->setSegment(0);
	row(0)->uploadButton()->click();
	Flush();
	// An upload that starts is running as soon as the click returns, so false here means that it
	// was refused at the limit of 20 and not that it has ended.
	EXPECT_FALSE(panel->transferRunning());
	EXPECT_TRUE(backEnd.store()->objects().isEmpty());
}

// The reverse of clearing the cloud side: the row is removed on the local segment, and the tick in
// the confirmation extends that to the stored object, its registration and the record.
TEST_F(ExcelCloudTest, LocalClearAlsoDeletesTheCloudFileWhenTicked) {
	makePanel();
	import("both.xlsx");
	upload(0, 1);
	const auto key = backEnd.store()->objects().firstKey();
	panel->refreshByDeleteExcelHistory(true);
	panel->rows()[0]->checkBox()->click();
	panel->clearButton()->click();
	answer(true, true);
	ASSERT_TRUE(WaitLong([&] {
		return cloudText() == "Cloud(0/20)"
			&& !backEnd.store()->objects().contains(key);
	}));
	EXPECT_TRUE(panel->entries().empty());
	EXPECT_EQ(backEnd.deletedExcelFiles(), std::vector<int>{ 7001 });
	EXPECT_FALSE(network().getFileParamsFromDatabase(7001).has_value());
}

TEST_F(ExcelCloudTest, PopupFadesAndStaysOpenWhileADownloadRuns) {
	// The second argument makes the list a popup that fades in and out. makePanel() passes false
	// there.
	panel = std::make_unique<Dialog::ExcelImportList>(
		window.get(),
		true,
		nullptr,
		[this](const QString &name, const QString &path, auto) {
			opened.emplace_back(name, path);
		},
		QString(),
		true);
	import("popup.xlsx");
	ASSERT_TRUE(WaitLong([&] { return opened.size() == 1; }));

	// Fades in; a chosen row is handed on once the fade-out ended.
	panel->showWidget();
	EXPECT_TRUE(panel->isVisible());
	// The effect exists only while a fade runs, so its absence later tells that the fade has
	// ended.
	EXPECT_NE(panel->graphicsEffect(), nullptr);
	EXPECT_TRUE(WaitLong([&] { return panel->graphicsEffect() == nullptr; }));
	row(0)->openButton()->click();
	Flush();
	// The fade-out has only begun: the popup still shows and the chosen file is held back, so the
	// count stays at the one from the import.
	EXPECT_TRUE(panel->isVisible());
	EXPECT_EQ(opened.size(), 1u);
	ASSERT_TRUE(WaitLong([&] { return !panel->isVisible() && opened.size() == 2; }));
	EXPECT_EQ(opened.back().second, panel->entries().front().path);

	// A click outside does not close it while a download runs.
	upload(0, 1);
	// Without the record the uploaded file counts as not being on this computer, so its row offers
	// a download.
	network().deleteFileParamsFromDatabase(7001);
	panel->showWidget();
	ASSERT_TRUE(WaitLong([&] {
		return !panel->cloudEntries().empty()
			&& panel->cloudEntries().front().path.isEmpty();
	}));
	// Once the fade-in has ended.
	ASSERT_TRUE(WaitLong([&] { return panel->graphicsEffect() == nullptr; }));
	panel->setSegment(1);
	// Holds the answer back, so that the download is still running through all the checks that
	// follow.
	backEnd.script("/api/userExcelFile/object", test::FakeBackEnd::Stall());
	row(0)->downloadButton()->click();
	ASSERT_TRUE(panel->transferRunning());
	EXPECT_FALSE(row(0)->progressBar()->isHidden());
	// A point near the lower right corner of the 800 x 600 window, away from the popup.
	test::dialogs::ClickAt(window.get(), QPoint(780, 580));
	// Long enough for a fade-out to end, had the click begun one.
	test::dialogs::Spin(700);
	EXPECT_TRUE(panel->isVisible());
	// A second click on the row starts nothing more.
	row(0)->openButton()->click();
	EXPECT_TRUE(panel->transferRunning());
}

// Follows one book through the bind list: from disk into the cloud, then back from the cloud after
// its local record is gone. Both ways end with the data selection open over the list.
TEST_F(ExcelCloudTest, BindListUploadsThenRebindsFromTheCloud) {
	const auto source = _dir.path() + "/orders.xlsx";
	ASSERT_TRUE(test::excel::WriteBook(source, test::excel::Rows(3, 2)));
	const auto bind = new Dialog::ExcelBindList(nullptr, nullptr, nullptr, window.get());
	const auto guard = QPointer<Dialog::ExcelBindList>(bind);
	Dialog::show(object_ptr<Dialog::Content>(bind), Dialog::LayerOption::ReplaceShown);
	Flush();
	EXPECT_FALSE(bind->isRemoteFileMode());
	// Hides the fixture's list of the same name. It gives the data selection on top, or null while
	// another dialog is there.
	const auto opened = [&] {
		return dynamic_cast<Dialog::SelectData*>(topBody());
	};

	// A file from disk is imported, uploaded, and the data selection opens.
	Window::Controller::SetFileDialogs(
		[=](QString, QString, QString) { return source; },
		nullptr);
	// Without any file the large upload target stands in for the tabs;
	// a spinner takes its place while the upload runs.
	EXPECT_TRUE(bind->tabBar()->isHidden());
	EXPECT_FALSE(bind->uploadFileButton()->isHidden());
	EXPECT_TRUE(bind->uploadProgress()->isHidden());
	test::dialogs::Click(bind->uploadFileButton());
	// The busy state is set within the click, so it can be checked before any event is handled.
	EXPECT_TRUE(bind->uploadBusy());
	EXPECT_FALSE(bind->busyButton()->isHidden());
	EXPECT_TRUE(bind->busyButton()->isShowingLoading());
	EXPECT_FALSE(bind->uploadProgress()->isHidden());
	EXPECT_TRUE(bind->uploadFileButton()->isHidden());
	ASSERT_TRUE(WaitLong([&] { return opened() && !bind->uploadBusy(); }));
	EXPECT_TRUE(bind->busyButton()->isHidden());
	EXPECT_FALSE(bind->busyButton()->isShowingLoading());
	EXPECT_TRUE(bind->uploadProgress()->isHidden());
	EXPECT_FALSE(bind->tabBar()->isHidden());
	// Kept to tell the selection opened after the download from this one.
	const auto first = QPointer<Dialog::SelectData>(opened());
	ASSERT_EQ(backEnd.excelRegistrations().size(), 1u);
	EXPECT_TRUE(bind->isRemoteFileMode());
	ASSERT_TRUE(WaitLong([&] { return bind->cloudEntries().size() == 1u; }));

	// Without the local copy, Rebind on the cloud row downloads it first.
	network().deleteFileParamsFromDatabase(7001);
	bind->setFileMode(true);
	ASSERT_TRUE(WaitLong([&] {
		return bind->cloudEntries().size() == 1u
			&& bind->cloudEntries().front().path.isEmpty();
	}));
	ASSERT_EQ(bind->radios().size(), 1u);
	// Rebind needs a chosen row, and switching to the cloud files leaves none chosen.
	EXPECT_TRUE(bind->rebindButton()->isDisabled());
	bind->radios().front()->click();
	EXPECT_FALSE(bind->rebindButton()->isDisabled());
	test::dialogs::Click(bind->rebindButton());
	// A selection on top is not enough, as the first may still be there: it has to be another one,
	// with the download finished.
	ASSERT_TRUE(WaitLong([&] {
		return opened() && opened() != first.data() && !bind->downloadPending();
	}));
	const auto document = opened()->document();
	ASSERT_NE(document, nullptr);
	// The first field of a history line, up to the first '|', is its path: "a|b" gives "a". The
	// selection must not use the file of the last line, as the download made a file of its own.
	EXPECT_NE(document->path, DataImport().initHistoryFileList().back().section('|', 0, 0));
	auto original = QFile(source);
	ASSERT_TRUE(original.open(QIODevice::ReadOnly));
	auto downloaded = QFile(document->path);
	ASSERT_TRUE(downloaded.open(QIODevice::ReadOnly));
	EXPECT_EQ(downloaded.readAll(), original.readAll());
	EXPECT_EQ(DataImport().initHistoryFileList().size(), 2);
	ASSERT_TRUE(network().getFileParamsFromDatabase(7001).has_value());
	// The list itself has to stay alive under the selection opened over it.
	EXPECT_TRUE(guard);
}

// Without a login the chosen file is only imported: it is listed and selected, nothing is
// registered, and the list stays on top with no data selection over it.
TEST_F(ExcelCloudTest, BindListKeepsTheFileLocalWhenLoggedOut) {
	login->setToken(QString());
	const auto source = _dir.path() + "/local.xlsx";
	ASSERT_TRUE(test::excel::WriteBook(source, test::excel::Rows(2, 2)));
	const auto bind = new Dialog::ExcelBindList(nullptr, nullptr, nullptr, window.get());
	Dialog::show(object_ptr<Dialog::Content>(bind), Dialog::LayerOption::ReplaceShown);
	Flush();
	Window::Controller::SetFileDialogs(
		[=](QString, QString, QString) { return source; },
		nullptr);
	bind->uploadButton()->click();
	ASSERT_TRUE(WaitLong([&] { return !bind->uploadBusy(); }));
	Flush();
	EXPECT_EQ(bind->entries().size(), 1u);
	EXPECT_TRUE(backEnd.excelRegistrations().empty());
	EXPECT_EQ(topBody(), bind);
	// The new file is chosen: Rebind is offered at once.
	EXPECT_FALSE(bind->rebindButton()->isDisabled());
	bind->setFileMode(true);
	Flush();
	EXPECT_TRUE(bind->radios().empty());
	// The local choice does not carry over: the cloud side has no rows, so there is nothing to
	// rebind to.
	EXPECT_TRUE(bind->rebindButton()->isDisabled());
}

} // namespace
