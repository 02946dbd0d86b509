// Copying, deleting, exporting and uploading templates, on the fake back
// end and object store and the temporary working folder.
#include "home_fixture.h"

#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/confirm_box.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_services.h"
#include "home_page/template_card_hooks.h"
#include "home_page/template_util.h"
#include "network/alibaba_oss.h"
#include "network/data_login.h"
#include "network/network_services.h"
#include "styles/style_Dialog.h"
#include "support/fake_backend/fake_backend.h"
#include "support/system_seams.h"
#include "support/nested_loop_guard.h"
#include "network/net_rest_client.h"
#include "network/off_gui_work.h"
#include "ui/widgets/icon_button.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <optional>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using namespace test::home;
using Card = Graphics::HomePage::RightView::GridView::TemplateItem;
using Result = std::tuple<int, int, int>;

// Writes the token to both login objects, the one CurrentLogin() gives and the shared instance, so
// that code reading either sees the same state. The tests pass an empty string to mean logged out.
void SetToken(const QString &token) {
	Data::CurrentLogin().setToken(token);
	Data::Login::instance()->setToken(token);
}

// Creates the folder on each call, so a test may write into it without further setup. File names
// are appended straight to the result here and in LabelFolder(), so both settings have to end with
// a separator.
[[nodiscard]] QString UserFolder() {
	const auto result = Dialog::CurrentSettings().userFolder();
	QDir().mkpath(result);
	return result;
}

[[nodiscard]] QString LabelFolder() {
	const auto result = Dialog::CurrentSettings().labelFolder();
	QDir().mkpath(result);
	return result;
}

// Opening for writing empties an existing file, so this also serves to overwrite one, even with no
// bytes at all. The path comes back so that the call can stand where a row's field or a test's
// argument is needed. The file is closed when the function returns, before anyone reads it.
QString WriteFile(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
	file.write(bytes);
	return path;
}

// A missing file and an empty one both read as empty bytes. Comparing the result with text that is
// not empty therefore proves that the file exists as well.
[[nodiscard]] QByteArray ReadFile(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the whole table anew, so a vector taken earlier does not follow later changes. Some tests
// take back() as the newest template, which relies on rows coming in the order of insertion.
[[nodiscard]] std::vector<Database::Dao::TemplateRecord> TemplateRows() {
	return Database::Database::instance()->database()->getAllObjects<
		Database::Dao::TemplateRecord>(Database::kTemplateRecordTable);
}

[[nodiscard]] std::vector<Database::Dao::RecentlyUsed> RecentRows() {
	return Database::Database::instance()->database()->getAllObjects<
		Database::Dao::RecentlyUsed>(Database::kRecentlyUsedTable);
}

// A local template with its label file and preview in the folders.
int AddLocal(
		const QString &name,
		const QString &text = "{\"layers\":[]}",
		bool preview = true) {
	// The label file and the preview share a stem made for this call, 32 hexadecimal digits
	// without dashes, so two templates of the same name do not overwrite each other's files.
	const auto stem = QUuid::createUuid().toString(QUuid::Id128);
	auto row = Database::Dao::TemplateRecord();
	row.cdt = row.udt = 100;
	row.templateName = name.toStdString();
	row.labelSize = "40*30mm";
	row.width = 40;
	row.height = 30;
	row.labelid = 12;
	row.labelType = 2;
	row.msgKey = name.toStdString() + " keys";
	row.json = WriteFile(UserFolder() + stem + ".korvid", text.toUtf8())
		.toStdString();
	if (preview) {
		row.image = WriteFile(
			LabelFolder() + stem + ".png",
			QByteArray(100, 'p')).toStdString();
	}
	// The database picks the id, and the insert hands it back through lastInsertedRowID. That
	// number is what the tests use as the local template's id.
	row.isAutoIncrement = true;
	Database::Database::instance()->database()->insertObject(
		row,
		Database::kTemplateRecordTable);
	return int(*row.lastInsertedRowID);
}

// Reads the row, lets the caller change it and puts it back under the same id. The ASSERT leaves
// only this helper: if the row is missing, the calling test goes on with the change not made.
void UpdateRow(int id, const std::function<void(Database::Dao::TemplateRecord&)> &change) {
	auto row = Database::Dao::TemplateRecord();
	ASSERT_TRUE(Database::Database::instance()->getTemplateRecord(id, row));
	change(row);
	Database::Database::instance()->database()->insertOrReplaceObject(
		row,
		Database::kTemplateRecordTable);
}

// Returns the id of the recent row, not of the template. The same templateId may occur once for a
// local and once for a cloud template, and isCloud tells the two apart.
int AddRecentRow(int templateId, bool cloud, const QString &image) {
	auto row = Database::Dao::RecentlyUsed();
	row.templateId = unsigned(templateId);
	row.isCloud = cloud;
	row.image = image.toStdString();
	row.templateName = "recent";
	row.isAutoIncrement = true;
	Database::Database::instance()->database()->insertObject(
		row,
		Database::kRecentlyUsedTable);
	return int(*row.lastInsertedRowID);
}

// The kinds as the tests use them: 0 is a recent entry, 1 a local template, 2 a cloud template and
// 3 a print record. For kind 0 the id is that of the recent row and templateId names the template
// behind it; for the other kinds the tests pass one number for both.
[[nodiscard]] Data::Login::TemplateRecord Entry(
		int kind,
		int id,
		int templateId,
		bool cloud = false) {
	auto result = Data::Login::TemplateRecord();
	result.type = kind;
	result.id = id;
	result.templateId = templateId;
	result.isCloud = cloud;
	result.templateName = "Shelf";
	return result;
}

// A body that is not valid JSON makes parse() throw, which fails the test at once rather than
// comparing against an empty value.
[[nodiscard]] nlohmann::json Body(const test::HttpRequest &request) {
	return nlohmann::json::parse(request.body.toStdString());
}

// Matches the path exactly and keeps the order of arrival, so index 1 is the second such request.
// The query string is not part of the path: it is read through queryValue().
[[nodiscard]] std::vector<test::HttpRequest> RequestsTo(
		test::FakeBackEnd &backEnd,
		const QString &path) {
	auto result = std::vector<test::HttpRequest>();
	for (const auto &request : backEnd.server().requests()) {
		if (request.path == path) {
			result.push_back(request);
		}
	}
	return result;
}

// The fake back end and object store, logged in, with the home page.
class TemplateFilesTest : public ::testing::Test {
protected:
	// Runs once for each of the two suite names below, before its first test. The object store
	// client gets the loopback server's certificate as its authority here, ahead of any transfer.
	static void SetUpTestSuite() {
		Storage::alibabaOss::SetDefaultConfiguration({
			.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
		});
		Net::InstallServices();
	}
	// The subscription comes last and gathers each outcome that util reports into results. In
	// those triples the first number tells the operation, 1 for a copy or an export and 2 for a
	// preview download, and the second is the status, 0 for success.
	void SetUp() override {
		fixture = std::make_unique<Fixture>();
		Global::SetEnvironment({
			.labelFolder = [] { return Dialog::CurrentSettings().labelFolder(); },
		});
		SetToken("token");
		Graphics::SetHomeServices({
			.showLoginPrompt = [this] { ++prompts; },
		});
		util.opResEvent() | rpl::start_with_next([this](Result result) {
			results.push_back(result);
		}, lifetime);
	}
	// The locals of the test body are already destroyed here, and card hooks capture them by
	// reference, so the hooks are replaced before the fixture and its widgets go. Otherwise a
	// widget being torn down could call into dead variables.
	void TearDown() override {
		Graphics::SetHomeServices({});
		Graphics::SetTemplateCardHooks({});
		SetToken(QString());
		Global::SetEnvironment({});
		fixture = nullptr;
	}

	// A cloud template reply with the given "data".
	void serveCloudTemplate(const QByteArray &data) {
		// The data is pasted into the reply as it stands, so it has to be valid JSON, though not
		// an object: some tests pass a list on purpose. The handler keeps its own copy, because it
		// runs after this call has returned.
		backEnd.server().route(
			"/api/savedTemplate/getTemplateById",
			[=](const test::HttpRequest &) {
				return test::HttpResponse::Json(
					"{\"code\":200,\"msg\":\"\",\"data\":" + data + "}");
			});
	}
	// The body is a run of 'x' and no real picture, so only its size decides whether a download is
	// accepted. The result is a full address on the fake back end, fit for a template's
	// "imageUrl".
	[[nodiscard]] QString servePreview(const QString &name, int size) {
		const auto path = "/files/previews/" + name;
		backEnd.server().route(path, [=](const test::HttpRequest &) {
			auto response = test::HttpResponse();
			response.headers.push_back({ "Content-Type", "image/png" });
			response.body = QByteArray(size, 'x');
			return response;
		});
		return backEnd.origin() + path;
	}

	// Deletes and waits for the outcome: one the back end is asked for
	// comes after the call.
	bool deleted(
			Data::Login::TemplateRecord record,
			QWidget *parent,
			bool templateToo,
			bool batch) {
		auto result = std::optional<bool>();
		// Kinds 2 and 3 need the back end, and a recent entry needs it just when its template is
		// in the cloud and is to go too. Entry(0, row, 78, true) with templateToo set is remote;
		// the same entry without templateToo is local.
		const auto remote = (record.type == 2 || record.type == 3)
			|| (record.type == 0 && record.isCloud && templateToo);
		util.deleteItem(record, parent, templateToo, batch, [&](bool done) {
			result = done;
		});
		// Checks the timing as well as the outcome: a local deletion has to call back before
		// deleteItem() returns, a remote one must not have done so yet.
		EXPECT_EQ(result.has_value(), !remote);
		EXPECT_TRUE(RunEventsUntil([&] { return result.has_value(); }));
		return result.value_or(false);
	}

	// The order of the members matters. The back end comes first because base reads its address,
	// and base has the variable set before util is built and SetUp() makes the fixture.
	// Destruction runs backwards, so lifetime ends the subscriptions before results and util go.
	test::FakeBackEnd backEnd;
	test::ScopedEnvironment base{
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8(),
	};
	std::unique_ptr<Fixture> fixture;
	TemplateUtil util;
	std::vector<Result> results;
	int prompts = 0;
	rpl::lifetime lifetime;
};

using TemplateCopyDelete = TemplateFilesTest;
using TemplateUpload = TemplateFilesTest;

TEST_F(TemplateCopyDelete, CloudCopyNamesAndLabel) {
	// The label text travels inside the template as base64, so the cases encode it in the same way
	// before passing it to CopyBody().
	const auto json = [](const char *text) {
		return QByteArray(text).toBase64().toStdString();
	};
	struct Case {
		const char *name;
		nlohmann::json data;
		std::string templateName;
		int labelId;
		std::string customName;
		std::string customSize;
		std::string width;
		int excelFlag;
		int excelId;
	};
	// The label's own width "50" is used in the first case, and an id of -1 stands for no label or
	// no spreadsheet. An empty name stays empty instead of becoming "-Copy". With label id 0 the
	// custom name comes from the label, "Tag-Copy", unless the label text has isCustom set: then
	// the name is the template's, "Shelf-Copy", and the size is built from the text, 60 and 40
	// giving "60*40mm".
	const auto cases = std::vector<Case>{
		{ "plain", {
			{ "templateName", "Shelf" },
			{ "labelList", { { { "labelId", 12 }, { "width", "50" }, { "height", "30" } } } },
		}, "Shelf-Copy", 12, "", "", "50", 0, -1 },
		{ "nameless, no labels", {
			{ "templateName", "" },
			{ "width", 40 },
		}, "", -1, "", "", "40", 0, -1 },
		{ "custom label", {
			{ "templateName", "Shelf" },
			{ "labelList", { { { "labelId", 0 }, { "labelName", "Tag" } } } },
			{ "excelFile", { { "fileId", 5 } } },
		}, "Shelf-Copy", 0, "Tag-Copy", "", "", 1, 5 },
		{ "custom size in the template", {
			{ "templateName", "Shelf" },
			{ "labelList", { { { "labelId", 0 }, { "labelName", "Tag" } } } },
			{ "json", json("{\"width\": 60, \"height\": 40, \"size\": {\"isCustom\": true}}") },
		}, "Shelf-Copy", 0, "Shelf-Copy", "60*40mm", "60", 0, -1 },
		{ "text that is no object", {
			{ "templateName", "Shelf" },
			{ "width", 40 },
			{ "json", json("[1]") },
		}, "Shelf-Copy", -1, "", "", "40", 0, -1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto body = nlohmann::json::parse(
			TemplateUtil::CopyBody(c.data, "https://cdn/x.png"));
		EXPECT_EQ(body["templateName"], c.templateName);
		EXPECT_EQ(body["labelId"], c.labelId);
		EXPECT_EQ(body["customLabelName"], c.customName);
		EXPECT_EQ(body["customLabelSize"], c.customSize);
		// The width is sent as text even where the template holds a number: 40 goes out as "40".
		EXPECT_EQ(body["labelWidth"], c.width);
		EXPECT_EQ(body["excelFileFlag"], c.excelFlag);
		EXPECT_EQ(body["excelFileId"], c.excelId);
		EXPECT_EQ(body["imageUrl"], "https://cdn/x.png");
	}
}

// Follows one copy through all its requests: the template is fetched, its preview downloaded, that
// picture put into the store under a new key, and the new template added with the address of the
// stored picture.
TEST_F(TemplateCopyDelete, CloudCopyStoresItsOwnPreviewAndSaves) {
	const auto url = servePreview("copy-source.png", 64);
	serveCloudTemplate(QByteArray(R"({"templateName": "Shelf", "imageUrl": ")")
		+ url.toUtf8()
		+ R"(", "json": "e30=", "templateKeys": "k", "labelType": 2})");
	// Keeps the first two of the four values that the login data reports for a save, which is
	// enough to tell the kind of result and its status.
	auto saves = std::vector<std::tuple<int, int>>();
	Data::Login::instance()->saveResEvent(
	) | rpl::start_with_next([&](std::tuple<int, int, int, int> result) {
		saves.emplace_back(std::get<0>(result), std::get<1>(result));
	}, lifetime);
	util.copyCloudTemplate(33);
	// The transfers run off the GUI thread; the request follows them.
	ASSERT_TRUE(RunEventsUntil([&] {
		return !RequestsTo(backEnd, "/api/savedTemplate/add").empty();
	}));
	const auto fetch = RequestsTo(backEnd, "/api/savedTemplate/getTemplateById");
	ASSERT_EQ(fetch.size(), 1u);
	EXPECT_EQ(fetch[0].queryValue("templateId"), "33");
	EXPECT_EQ(fetch[0].header("authorization"), "token");
	const auto adds = RequestsTo(backEnd, "/api/savedTemplate/add");
	ASSERT_EQ(adds.size(), 1u);
	const auto body = Body(adds[0]);
	EXPECT_EQ(body["templateName"], "Shelf-Copy");
	EXPECT_EQ(body["json"], "e30=");
	// The store starts empty, so the single key is the picture this copy uploaded. The saved
	// "imageUrl" has to end with it, which shows that the copy does not lean on the source's
	// picture.
	const auto keys = backEnd.store()->objects().keys();
	ASSERT_EQ(keys.size(), 1);
	EXPECT_TRUE(QRegularExpression(
		"^business/app/template/\\d{8}/[0-9a-f]{32}\\.png$").match(
			keys[0]).hasMatch()) << keys[0].toStdString();
	EXPECT_TRUE(QString::fromStdString(body["imageUrl"]).endsWith(keys[0]));
	// The cloud data reports the copy a moment later.
	RunEventsUntil([&] { return !saves.empty(); });
	EXPECT_EQ(saves, (std::vector<std::tuple<int, int>>{ { 11, 0 } }));
	// A copy that works is announced through saveResEvent() alone. The util's own event stays
	// silent here and is used when a copy fails.
	EXPECT_TRUE(results.empty());
}

// Tries both sides of the size limit in both modes of downImage(). With wait set the outcome is
// the returned path; without it the path is empty and the outcome arrives as an event.
TEST_F(TemplateCopyDelete, PreviewNeedsMoreThan63Bytes) {
	for (const auto wait : { true, false }) {
		for (const auto size : { 63, 64 }) {
			SCOPED_TRACE(testing::Message() << size << (wait ? " waiting" : ""));
			results.clear();
			// Each combination has a file name of its own, such as p64-1.png for 64 bytes with
			// waiting. Otherwise the file written in one round would be found in the next and no
			// download would take place.
			const auto name = QString("p%1-%2.png").arg(size).arg(wait);
			const auto url = servePreview(name, size);
			const auto path = util.downImage(url, wait);
			const auto local = LabelFolder() + name;
			const auto written = (size == 64);
			EXPECT_EQ(QFileInfo::exists(local), written);
			EXPECT_EQ(path, (written && wait) ? local : QString());
			if (wait) {
				EXPECT_TRUE(results.empty());
			} else {
				// Checked with no event loop run in between, so the event has to be fired before
				// downImage() returns. 64 bytes give { 2, 0, 0 } and 63 bytes give { 2, 1, 0 }.
				EXPECT_EQ(results, (std::vector<Result>{ { 2, written ? 0 : 1, 0 } }));
			}
			if (written) {
				EXPECT_EQ(ReadFile(local), QByteArray(64, 'x'));
				// Present now: no second request.
				backEnd.server().clearRequests();
				// A file already in the label folder is returned in either mode, even without
				// waiting, where a fresh download returned an empty path.
				EXPECT_EQ(util.downImage(url, wait), local);
				EXPECT_TRUE(backEnd.server().requests().empty());
			}
		}
	}
}

// Copies the same template twice, then copies a copy. The two copies share a name but not their
// files, so deleting one later cannot take the other's label file or preview with it.
TEST_F(TemplateCopyDelete, LocalCopiesGetTheirOwnFiles) {
	const auto id = AddLocal("A", "{\"a\":1}");
	util.copyLocalTemplate(id);
	util.copyLocalTemplate(id);
	auto rows = TemplateRows();
	ASSERT_EQ(rows.size(), 3u);
	auto copies = std::vector<Database::Dao::TemplateRecord>();
	for (const auto &row : rows) {
		if (row.id != id) {
			copies.push_back(row);
		}
	}
	ASSERT_EQ(copies.size(), 2u);
	for (const auto &copy : copies) {
		EXPECT_EQ(QString::fromStdString(copy.templateName), QString::fromUtf8("A-副本"));
		EXPECT_EQ(ReadFile(QString::fromStdString(copy.json)), "{\"a\":1}");
		EXPECT_EQ(ReadFile(QString::fromStdString(copy.image)), QByteArray(100, 'p'));
		EXPECT_EQ(copy.msgKey, "A keys");
		EXPECT_EQ(copy.labelid, 12);
	}
	EXPECT_NE(copies[0].json, copies[1].json);
	EXPECT_NE(copies[0].image, copies[1].image);
	util.copyLocalTemplate(copies[0].id);
	rows = TemplateRows();
	ASSERT_EQ(rows.size(), 4u);
	// The suffix is added to whatever name the source has, with no check for an earlier one, so a
	// copy of a copy carries it twice.
	EXPECT_EQ(
		QString::fromStdString(rows.back().templateName),
		QString::fromUtf8("A-副本-副本"));
	EXPECT_TRUE(RecentRows().empty());
}

TEST_F(TemplateCopyDelete, LocalCopyOfMissingFiles) {
	// No preview: the copy has none either.
	const auto id = AddLocal("NoPicture", "{}", false);
	util.copyLocalTemplate(id);
	auto rows = TemplateRows();
	ASSERT_EQ(rows.size(), 2u);
	EXPECT_TRUE(rows.back().image.empty());
	EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(rows.back().json)));
	// No label file: no copy at all, and the user hears of it.
	const auto gone = AddLocal("Gone");
	UpdateRow(gone, [](Database::Dao::TemplateRecord &row) {
		QFile::remove(QString::fromStdString(row.json));
	});
	// Counted after the label file was removed and before the copy is tried, so a new label file
	// left behind by the failed copy would show as a higher number.
	const auto files = QDir(UserFolder()).entryList(QDir::Files).size();
	util.copyLocalTemplate(gone);
	// The three rows are NoPicture, its copy and Gone itself; a fourth would be a copy without a
	// label file.
	EXPECT_EQ(TemplateRows().size(), 3u);
	EXPECT_EQ(QDir(UserFolder()).entryList(QDir::Files).size(), files);
	// An unknown id does nothing.
	util.copyLocalTemplate(99999);
	EXPECT_EQ(TemplateRows().size(), 3u);
}

// Walks through three local deletions: the recent entry alone, the template itself, and a recent
// entry together with its template. Each has to finish without the back end, which the last check
// confirms for the whole test.
TEST_F(TemplateCopyDelete, LocalDeletionsTakeTheirRowsAndFiles) {
	const auto id = AddLocal("A");
	auto row = Database::Dao::TemplateRecord();
	ASSERT_TRUE(Database::Database::instance()->getTemplateRecord(id, row));
	const auto recentImage = WriteFile(LabelFolder() + "recent-a.png", "r");
	const auto localRecent = AddRecentRow(id, false, recentImage);
	// A cloud template with the same number keeps its recent row.
	const auto cloudRecent = AddRecentRow(id, true, QString());

	// A recent entry alone: only its row goes.
	auto entry = Entry(0, localRecent, id);
	// The template still exists after this, so the picture named by the recent row has to stay on
	// disk too. It goes further down, when the template itself is deleted.
	EXPECT_TRUE(deleted(entry, nullptr, false, true));
	EXPECT_EQ(RecentRows().size(), 1u);
	EXPECT_EQ(TemplateRows().size(), 1u);
	EXPECT_TRUE(QFileInfo::exists(recentImage));

	// The local template: its row, files and recent rows of local kind.
	AddRecentRow(id, false, recentImage);
	EXPECT_TRUE(deleted(Entry(1, id, id), nullptr, false, true));
	EXPECT_TRUE(TemplateRows().empty());
	const auto recent = RecentRows();
	ASSERT_EQ(recent.size(), 1u);
	// The row that is left has the same templateId as the deleted template but is marked as cloud.
	// A deletion by number alone would have removed it as well.
	EXPECT_EQ(int(recent[0].id), cloudRecent);
	for (const auto &path : { row.json, row.image }) {
		EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
	}
	EXPECT_FALSE(QFileInfo::exists(recentImage));

	// A recent entry with its template.
	const auto other = AddLocal("B");
	ASSERT_TRUE(Database::Database::instance()->getTemplateRecord(other, row));
	const auto otherRecent = AddRecentRow(other, false, QString());
	// The entry is of kind 0, yet templateToo makes the deletion reach the template's row and its
	// label file, not just the recent row.
	EXPECT_TRUE(deleted(Entry(0, otherRecent, other), nullptr, true, true));
	EXPECT_TRUE(TemplateRows().empty());
	EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(row.json)));
	EXPECT_TRUE(RequestsTo(backEnd, "/api/savedTemplate/delete").empty());
}

// A row may name any path on the disk. Deleting the template removes its row in any case, but its
// files only when they lie in the template folders.
TEST_F(TemplateCopyDelete, FilesOutsideTheTemplateFoldersStay) {
	auto outside = QTemporaryDir();
	const auto elsewhere = WriteFile(outside.filePath("precious.korvid"), "keep");
	const auto picture = WriteFile(outside.filePath("precious.png"), "keep");
	const auto id = AddLocal("A");
	UpdateRow(id, [&](Database::Dao::TemplateRecord &row) {
		row.json = elsewhere.toStdString();
		// The path begins with the label folder's own path and then climbs out of it through "..".
		// A check that compared just the beginning of the text would take it for the template's
		// own file, so the path has to be resolved first.
		row.image = (LabelFolder() + "../../../" + QFileInfo(outside.path()).fileName()
			+ "/precious.png").toStdString();
	});
	EXPECT_TRUE(deleted(Entry(1, id, id), nullptr, false, true));
	EXPECT_TRUE(TemplateRows().empty());
	EXPECT_EQ(ReadFile(elsewhere), "keep");
	EXPECT_EQ(ReadFile(picture), "keep");
	EXPECT_FALSE(TemplateUtil::OwnFile(elsewhere));
	EXPECT_TRUE(TemplateUtil::OwnFile(WriteFile(UserFolder() + "own.korvid", "x")));
}

TEST_F(TemplateCopyDelete, CloudDeletionOutcomes) {
	const auto preview = WriteFile(LabelFolder() + "cloud-77.png", "c");
	// Two recent rows share the number 77, one cloud and one local. Deleting the cloud template
	// may take the first one only.
	AddRecentRow(77, true, preview);
	const auto localRecent = AddRecentRow(77, false, QString());

	// Refused: the recent row and preview go all the same, the list is
	// fetched again and the user is told.
	backEnd.script(
		"/api/savedTemplate/delete",
		test::HttpResponse::Json("{\"code\":500,\"msg\":\"refused\"}"));
	fixture->hideToasts();
	// Here batch is false and the page is the parent, the form of the call in which the user gets
	// a toast for the single item. The toasts are hidden beforehand so that the text read next
	// belongs to this deletion.
	EXPECT_FALSE(deleted(Entry(2, 77, 77, true), fixture->page(), false, false));
	EXPECT_EQ(fixture->toast(), "Operation Faile");
	EXPECT_FALSE(QFileInfo::exists(preview));
	auto recent = RecentRows();
	ASSERT_EQ(recent.size(), 1u);
	EXPECT_EQ(int(recent[0].id), localRecent);
	EXPECT_FALSE(RequestsTo(backEnd, "/api/savedTemplate/listTemplate").empty());
	// Takes the scripted refusal away so that the next deletion gets the fake's normal answer and
	// is entered in deletedTemplates().
	backEnd.unscript("/api/savedTemplate/delete");

	// Accepted.
	fixture->hideToasts();
	EXPECT_TRUE(deleted(Entry(2, 77, 77, true), fixture->page(), false, false));
	EXPECT_EQ(fixture->toast(), "Operation Succeeded");
	EXPECT_EQ(backEnd.deletedTemplates(), std::vector<int>{ 77 });
	const auto deletes = RequestsTo(backEnd, "/api/savedTemplate/delete");
	// The refused request counts too, so the accepted one is at index 1. The body is compared as
	// exact text, down to the space after the colon.
	ASSERT_EQ(deletes.size(), 2u);
	EXPECT_EQ(deletes[1].body, "{\"idList\": [77]}");
	EXPECT_EQ(deletes[1].header("authorization"), "token");

	// A recent entry of a refused cloud template with the template too:
	// its row goes, the outcome is the refusal.
	const auto cloudRecent = AddRecentRow(78, true, QString());
	backEnd.script(
		"/api/savedTemplate/delete",
		test::HttpResponse::Json("{\"code\":500,\"msg\":\"refused\"}"));
	EXPECT_FALSE(deleted(Entry(0, cloudRecent, 78, true), nullptr, true, true));
	// Two recent rows were there before the call, the local one for 77 and the new cloud one for
	// 78. The one left is the local row, although the template's deletion was refused.
	EXPECT_EQ(RecentRows().size(), 1u);
	backEnd.unscript("/api/savedTemplate/delete");
}

// Print records go through an endpoint and a body key of their own, "historyIdList", where
// templates use "idList". A refusal has to leave the list of deleted records at 55 alone.
TEST_F(TemplateCopyDelete, PrintRecordDeletion) {
	EXPECT_TRUE(deleted(Entry(3, 55, 55, true), nullptr, false, true));
	EXPECT_EQ(backEnd.deletedPrintRecords(), std::vector<int>{ 55 });
	const auto deletes = RequestsTo(backEnd, "/api/printHistory/deleteHistory");
	ASSERT_EQ(deletes.size(), 1u);
	EXPECT_EQ(deletes[0].body, "{\"historyIdList\": [55]}");
	// The list is fetched again once the deletion is done.
	const auto requests = backEnd.server().requests();
	// The search for the list request starts at the deletion and not at the first request, so a
	// list fetched earlier, while the page was being set up, does not satisfy the check.
	const auto deletion = std::find_if(
		requests.begin(),
		requests.end(),
		[](const test::HttpRequest &r) {
			return r.path == "/api/printHistory/deleteHistory";
		});
	EXPECT_NE(std::find_if(deletion, requests.end(), [](const test::HttpRequest &r) {
		return r.path == "/api/printHistory/list";
	}), requests.end());

	backEnd.script(
		"/api/printHistory/deleteHistory",
		test::HttpResponse::Json("{\"code\":500,\"msg\":\"refused\"}"));
	EXPECT_FALSE(deleted(Entry(3, 56, 56, true), nullptr, false, true));
	EXPECT_EQ(backEnd.deletedPrintRecords(), std::vector<int>{ 55 });
}

// Exports the label text of a cloud template to a chosen file and checks the status of each
// ending. No file may be left behind by an export that did not succeed.
TEST_F(TemplateCopyDelete, ExportOutcomes) {
	auto dir = QTemporaryDir();
	const auto text = QString("{\"name\": \"Shelf\"}");
	struct Case {
		const char *name;
		QByteArray data;
		QString path;
		int status;
	};
	const auto good = "{\"json\": \"" + text.toUtf8().toBase64() + "\"}";
	// The statuses follow the steps of the export: 2 when the data is no object, 3 when the object
	// holds no label text, 4 when the file cannot be written, here because its folder does not
	// exist, and 0 when all went well.
	const auto cases = std::vector<Case>{
		{ "written", good, dir.filePath("Shelf.korvid"), 0 },
		{ "no object", "[1]", dir.filePath("list.korvid"), 2 },
		{ "empty text", "{\"json\": \"\"}", dir.filePath("empty.korvid"), 3 },
		{ "unwritable", good, dir.filePath("missing/folder/x.korvid"), 4 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		results.clear();
		serveCloudTemplate(c.data);
		util.getCloudTemplateToFile(31, c.path);
		// The wait's own result is not looked at. If no outcome comes, results stays empty and the
		// comparison below fails.
		RunEventsUntil([&] { return !results.empty(); });
		EXPECT_EQ(results, (std::vector<Result>{ { 1, c.status, 0 } }));
		EXPECT_EQ(QFileInfo::exists(c.path), c.status == 0);
	}
	// Reading the file back through the storage has to give the plain text again, so the base64
	// layer is gone from what a user opens later.
	EXPECT_EQ(Storage::instance().readTemplate(cases[0].path), text);
	// A refused request ends the caller's wait too.
	results.clear();
	backEnd.server().route(
		"/api/savedTemplate/getTemplateById",
		[](const test::HttpRequest &) {
			return test::HttpResponse::Json("{\"code\":500,\"msg\":\"no\"}");
		});
	util.getCloudTemplateToFile(31, dir.filePath("refused.korvid"));
	RunEventsUntil([&] { return !results.empty(); });
	EXPECT_EQ(results, (std::vector<Result>{ { 1, 2, 0 } }));
}

// Gives a copy and an export the same bad answers. A copy reports status 2 for each of them, while
// an export tells a failed request, status 1, from a reply that is refused or holds no template,
// status 2.
TEST_F(TemplateCopyDelete, CopyAndExportOfATemplateThatDoesNotCome) {
	auto dir = QTemporaryDir();
	const struct {
		const char *name;
		int status;
		QByteArray body;
		std::vector<Result> copied;
		std::vector<Result> exported;
	} cases[] = {
		{ "failed request", 500, "", { { 1, 2, 0 } }, { { 1, 1, 0 } } },
		{
			"refused reply",
			200,
			"{\"code\":500,\"msg\":\"no\"}",
			{ { 1, 2, 0 } },
			{ { 1, 2, 0 } },
		},
		{
			"no template in the reply",
			200,
			"{\"code\":200,\"msg\":\"\",\"data\":[1]}",
			{ { 1, 2, 0 } },
			{ { 1, 2, 0 } },
		},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		backEnd.server().route(
			"/api/savedTemplate/getTemplateById",
			[&](const test::HttpRequest &) {
				auto reply = test::HttpResponse::Json(c.body);
				reply.status = c.status;
				return reply;
			});
		results.clear();
		util.copyCloudTemplate(33);
		RunEventsUntil([&] { return !results.empty(); });
		EXPECT_EQ(results, c.copied);
		// The outcome of the copy is cleared away first, so that the wait below ends on the
		// export's event and not on the one already there.
		results.clear();
		const auto path = dir.filePath("x.korvid");
		util.getCloudTemplateToFile(33, path);
		RunEventsUntil([&] { return !results.empty(); });
		EXPECT_EQ(results, c.exported);
		EXPECT_FALSE(QFileInfo::exists(path));
	}
	// A template whose preview does not come is not copied either, and
	// says so.
	const auto url = servePreview("copy-short.png", 63);
	serveCloudTemplate(QByteArray(R"({"templateName": "Shelf", "imageUrl": ")")
		+ url.toUtf8()
		+ R"(", "json": "e30="})");
	results.clear();
	util.copyCloudTemplate(33);
	RunEventsUntil([&] { return !results.empty(); });
	EXPECT_EQ(results, (std::vector<Result>{ { 1, 2, 0 } }));
	// Covers the earlier rounds as well, since the requests were not cleared in between: none of
	// the failed copies reached the save.
	EXPECT_TRUE(RequestsTo(backEnd, "/api/savedTemplate/add").empty());
}

// A copy and an export fetch off the GUI thread: the call returns at once
// without running any event, the window's timers fire while the back end
// holds its answer, a second press starts nothing meanwhile, and the
// outcome lands. Answers that come after their util went touch nothing.
TEST_F(TemplateCopyDelete, CopyAndExportLeaveTheWindowLive) {
	auto dir = QTemporaryDir();
	const auto url = servePreview("copy-live.png", 64);
	const auto data = QByteArray(R"({"templateName": "Shelf", "imageUrl": ")")
		+ url.toUtf8()
		+ R"(", "json": "e30="})";
	// The route's handler keeps copies of these pointers and belongs to the back end, which
	// outlives the test body, so plain locals would be gone too early. They are atomic because the
	// handler waits on another thread while this one sets the flag.
	const auto release = std::make_shared<std::atomic<bool>>(false);
	const auto held = std::make_shared<std::atomic<int>>(0);
	backEnd.server().route(
		"/api/savedTemplate/getTemplateById",
		[=](const test::HttpRequest &) {
			// Counted before the wait begins, so a value above zero means that a request is being
			// held right now, and the final value tells how many requests were made.
			++*held;
			while (!*release) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			return test::HttpResponse::Json(
				"{\"code\":200,\"msg\":\"\",\"data\":" + data + "}");
		});
	const auto adds = [&] {
		return RequestsTo(backEnd, "/api/savedTemplate/add").size();
	};
	// The starting value of a counter of waits made on the GUI thread. It has to be unchanged
	// after the press and again after the outcome, which shows that no part of the work blocked
	// the window.
	const auto waits = Net::RestClient::GuiThreadWaits();
	for (const auto exporting : { false, true }) {
		SCOPED_TRACE(exporting ? "export" : "copy");
		*release = false;
		*held = 0;
		results.clear();
		const auto path = dir.filePath("live.korvid");
		const auto press = [&] {
			if (exporting) {
				util.getCloudTemplateToFile(33, path);
			} else {
				util.copyCloudTemplate(33);
			}
		};
		{
			// The guard covers the press and nothing more, because RunEventsUntil() further down
			// runs events on purpose and would be counted as well.
			auto guard = test::NestedLoopGuard();
			press();
			EXPECT_EQ(guard.passes(), 0);
		}
		EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
		auto fired = false;
		QTimer::singleShot(0, [&] { fired = true; });
		// Both conditions are needed: the timer shows that the window's events still run, and the
		// held request shows that they did so while the answer was outstanding.
		ASSERT_TRUE(RunEventsUntil([&] { return fired && *held > 0; }));
		EXPECT_TRUE(exporting ? util.exporting(33) : util.copying(33));
		// The second press comes while the first is still held. That it made no request of its own
		// is seen at the end of the round, where the count of held requests is still 1.
		press();
		EXPECT_TRUE(results.empty());
		*release = true;
		if (exporting) {
			ASSERT_TRUE(RunEventsUntil([&] { return !results.empty(); }));
			EXPECT_EQ(results, (std::vector<Result>{ { 1, 0, 0 } }));
			EXPECT_TRUE(QFileInfo::exists(path));
		} else {
			ASSERT_TRUE(RunEventsUntil([&] { return adds() == 1; }));
			// The mark that blocks a second copy is lifted by the time the save request is seen,
			// without waiting for its reply, so the user may copy the same template again.
			EXPECT_FALSE(util.copying(33));
		}
		EXPECT_EQ(held->load(), 1);
		EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	}

	*release = false;
	*held = 0;
	auto gone = std::make_unique<TemplateUtil>();
	// The results vector follows the fixture's util, so the util that is about to be destroyed
	// needs a counter of its own.
	auto outcomes = 0;
	gone->opResEvent() | rpl::start_with_next([&](Result) {
		++outcomes;
	}, lifetime);
	const auto path = dir.filePath("gone.korvid");
	gone->copyCloudTemplate(33);
	gone->getCloudTemplateToFile(33, path);
	ASSERT_TRUE(RunEventsUntil([&] { return *held > 0; }));
	gone = nullptr;
	*release = true;
	// The copy and the export each fetch the template, which makes two requests. Waiting for both,
	// and for the background work to end, makes sure that the late answers really came before the
	// checks.
	ASSERT_TRUE(RunEventsUntil([&] {
		return *held == 2 && !Net::OffGuiWorkRunning();
	}));
	// One more round lets callbacks already queued for the GUI thread run, so that a late one
	// would be counted below.
	QCoreApplication::processEvents();
	EXPECT_EQ(outcomes, 0);
	EXPECT_FALSE(QFileInfo::exists(path));
	// The one save is that of the copy made in the loop above; the copy started by the destroyed
	// util adds none.
	EXPECT_EQ(adds(), 1u);
}

TEST_F(TemplateCopyDelete, CardExportProposesTheNameAndReports) {
	auto dir = QTemporaryDir();
	auto proposed = QString();
	auto chosen = QString();
	Graphics::SetTemplateCardHooks({
		.saveFileName = [&](QWidget *, QString caption, QString path) {
			EXPECT_EQ(caption, "Save Template");
			proposed = path;
			return chosen;
		},
	});
	serveCloudTemplate("{\"json\": \"e30=\"}");
	auto card = Card(0, 300, 220, Entry(2, 31, 31, true), fixture->grid()->host(), fixture->right());
	// The chosen path is still empty, as after a cancelled dialog. The card has proposed a name by
	// then, but nothing may be fetched.
	card.downItem();
	EXPECT_EQ(proposed, QStandardPaths::writableLocation(
		QStandardPaths::DocumentsLocation) + "/Shelf.korvid");
	EXPECT_TRUE(RequestsTo(backEnd, "/api/savedTemplate/getTemplateById").empty());

	const auto cases = std::vector<std::pair<QString, QString>>{
		{ dir.filePath("out.korvid"), "Operation Succeeded" },
		{ dir.filePath("no/such/out.korvid"), "Operation Faile" },
	};
	for (const auto &[path, toast] : cases) {
		chosen = path;
		fixture->hideToasts();
		card.downItem();
		// The toasts were hidden before the press, so the first text that is not empty belongs to
		// this export and not to the previous round.
		RunEventsUntil([&] { return !fixture->toast().isEmpty(); });
		EXPECT_EQ(fixture->toast(), toast);
	}
}

TEST_F(TemplateCopyDelete, CardDeletionAsksFirst) {
	auto asked = std::vector<Dialog::ConfirmArgs>();
	auto answer = std::function<void(bool)>();
	Graphics::SetTemplateCardHooks({
		.showConfirm = [&](
				const Dialog::ConfirmArgs &args,
				std::function<void(bool)> confirmed) {
			asked.push_back(args);
			answer = std::move(confirmed);
		},
	});
	const auto id = AddLocal("A");
	const auto recent = AddRecentRow(id, false, QString());
	struct Case {
		Data::Login::TemplateRecord entry;
		bool loggedIn;
		QString heading;
		QString check;
	};
	// The box to delete the template as well is offered for recent entries alone. For a local
	// template it is there without a login; for a cloud template it depends on the token, which is
	// why the same cloud entry appears twice, logged out and logged in.
	const auto cases = std::vector<Case>{
		{ Entry(0, recent, id), false, "Delete Record", "Delete Template as Well" },
		{ Entry(0, recent, id, true), false, "Delete Record", "" },
		{ Entry(0, recent, id, true), true, "Delete Record", "Delete Template as Well" },
		{ Entry(1, id, id), false, "Delete Template", "" },
		{ Entry(3, 5, 5, true), true, "Delete Print Record", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.heading.toStdString());
		SetToken(c.loggedIn ? "token" : QString());
		asked.clear();
		auto card = Card(0, 300, 220, c.entry, fixture->grid()->host(), fixture->right());
		card.deleteItem();
		ASSERT_EQ(asked.size(), 1u);
		EXPECT_TRUE(asked[0].title.isEmpty());
		EXPECT_EQ(asked[0].text, c.heading);
		EXPECT_FALSE(asked[0].description.isEmpty());
		EXPECT_EQ(asked[0].checkText, c.check);
		EXPECT_EQ(asked[0].confirmText, "OK");
		EXPECT_EQ(asked[0].cancelText, "Cancel");
		EXPECT_TRUE(asked[0].options == Dialog::LayerOptions(Dialog::LayerOption::KeepShown));
		EXPECT_TRUE(asked[0].confirmTitle);
		EXPECT_TRUE(asked[0].confirmLoading);
	}
	// Confirming the local template's box deletes it and tells the grid.
	SetToken("token");
	auto card = Card(0, 300, 220, Entry(1, id, id), fixture->grid()->host(), fixture->right());
	card.setHomePage(fixture->page());
	auto removed = std::vector<int>();
	card.deletedEvents() | rpl::start_with_next([&](int kind) {
		removed.push_back(kind);
	}, lifetime);
	// This also replaces the callback kept from the last card of the loop. That card is destroyed
	// by now, so answer may not be called before this line.
	card.deleteItem();
	ASSERT_TRUE(answer);
	// Calling the callback is itself the confirmation. The false is no refusal, as the template is
	// deleted all the same.
	answer(false);
	EXPECT_TRUE(RunEventsUntil([&] {
		return !removed.empty() && !fixture->page()->progressShown();
	}));
	EXPECT_TRUE(TemplateRows().empty());
	EXPECT_EQ(removed, std::vector<int>{ 1 });
	EXPECT_FALSE(fixture->page()->progressShown());
}

TEST_F(TemplateCopyDelete, CardOpenAndSelection) {
	// Hands out plain pointers because the cards end in different ways: one is held by a
	// unique_ptr for most of the test, the other is deleted by hand while its open is still
	// pending.
	const auto make = [&] {
		const auto result = new Card(
			0,
			300,
			220,
			Entry(1, 5, 5),
			fixture->grid()->host(),
			fixture->right());
		result->setHomePage(fixture->page());
		return result;
	};
	// A ticked card is unticked and opens nothing.
	auto card = std::unique_ptr<Card>(make());
	// The box is ticked and the card's click handler then called by hand, which puts the card into
	// its selected state: other style, operation button disabled.
	card->checkBox()->setChecked(true);
	card->checkBtnClicked();
	EXPECT_FALSE(card->opButton()->isEnabled());
	const auto selected = card->styleSheet();
	card->openItem();
	EXPECT_FALSE(card->isChecked());
	EXPECT_TRUE(card->opButton()->isEnabled());
	EXPECT_NE(card->styleSheet(), selected);
	EXPECT_FALSE(fixture->page()->progressShown());
	// Opening is deferred to the event loop, so events have to run for a moment before the absence
	// of an open means anything.
	RunEvents(20);
	EXPECT_FALSE(card->isOpened());

	// Two quick clicks: one open, the indicator stops after it.
	card->openItem();
	EXPECT_TRUE(fixture->page()->progressShown());
	card->openItem();
	EXPECT_TRUE(RunEventsUntil([&] {
		return card->isOpened() && !fixture->page()->progressShown();
	}));
	EXPECT_TRUE(card->isOpened());
	EXPECT_FALSE(fixture->page()->progressShown());

	// A card gone before its deferred open still stops the indicator.
	const auto gone = make();
	gone->openItem();
	EXPECT_TRUE(fixture->page()->progressShown());
	// No event has run since openItem(), so the deferred open finds its card gone. Stopping the
	// indicator must therefore not depend on the card, or the page would show progress for good.
	delete gone;
	EXPECT_TRUE(RunEventsUntil([&] { return !fixture->page()->progressShown(); }));
	EXPECT_FALSE(fixture->page()->progressShown());
}

// The button for the tutorials acts as a link and not as a section: pressing it leaves the chosen
// section and the right view as they were, and disables it for a while against repeated clicks.
TEST_F(TemplateCopyDelete, VideoTutorialsRestsASecondAndLeavesTheSection) {
	const auto left = fixture->page()->leftView();
	const auto video = left->videoTutorialsButton();
	ASSERT_NE(video, nullptr);
	// Under Feedback, above the hidden template configuration.
	EXPECT_GT(video->y(), left->button(4)->y());
	// Chooses a known section first, so that the loop below can tell an unchanged choice, button 1
	// of the six, from one that was reset or moved.
	left->clickButton(1);
	const auto type = fixture->right()->viewType();
	left->openVideoTutorials();
	EXPECT_FALSE(video->isEnabled());
	for (auto i = 0; i != 6; ++i) {
		EXPECT_EQ(left->button(i)->isChecked(), i == 1) << i;
	}
	EXPECT_EQ(fixture->right()->viewType(), type);
	EXPECT_FALSE(video->isChecked());
	// Well inside the pause, however slow the run.
	RunEvents(Graphics::HomePage::LeftView::kVideoButtonPause / 4);
	EXPECT_FALSE(video->isEnabled());
	EXPECT_TRUE(RunEventsUntil([&] { return video->isEnabled(); }));
}

TEST_F(TemplateUpload, Bodies) {
	struct Case {
		const char *name;
		int labelId;
		bool excel;
		bool excelFile;
	};
	const auto cases = std::vector<Case>{
		{ "stock label", 12, false, false },
		{ "custom label", 0, false, false },
		{ "spreadsheet", 12, true, true },
		{ "spreadsheet gone", 12, true, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		backEnd.server().clearRequests();
		// The case name is part of the file name, so a spreadsheet written for one case cannot be
		// taken for that of another.
		const auto excelPath = UserFolder() + QString("data-%1.xlsx").arg(c.name);
		const auto id = AddLocal(
			"Jar",
			"{\"excel\": \"" + excelPath + "\"}");
		// The label text and the row both name the spreadsheet, also in the cases without one.
		// This lets the checks below tell when the path in the text is replaced and when it is
		// left alone.
		UpdateRow(id, [&](Database::Dao::TemplateRecord &row) {
			row.labelid = c.labelId;
			row.excelPath = excelPath.toStdString();
			row.isExcel = c.excel;
		});
		// In the last case the row says that there is a spreadsheet while the file is missing. The
		// upload then goes on as for a template without one: flag 0, no file id, text unchanged.
		QFile::remove(excelPath);
		if (c.excelFile) {
			WriteFile(excelPath, "xlsx bytes");
		}
		auto row = Database::Dao::TemplateRecord();
		ASSERT_TRUE(Database::Database::instance()->getTemplateRecord(id, row));
		auto entry = Entry(1, id, id);
		entry.isExcel = c.excel;
		entry.image = row.image;
		// The name differs from the "Jar" in the row, which shows that the upload takes it from
		// the entry, while the custom label's name is checked against the row. Its quotation marks
		// also have to survive the way through JSON.
		entry.templateName = "Jar \"1\"";
		auto started = 0;
		// The requests are cleared for each case but the stored objects pile up, so the check
		// further down compares with this count: one more for the preview, two more when a
		// spreadsheet goes along.
		const auto objects = backEnd.store()->objects().size();
		EXPECT_TRUE(util.uploadItem(entry, [&] { ++started; }));
		EXPECT_EQ(started, 1);
		// The save does not wait for its reply.
		RunEventsUntil([&] {
			return !RequestsTo(backEnd, "/api/savedTemplate/add").empty();
		});
		const auto adds = RequestsTo(backEnd, "/api/savedTemplate/add");
		ASSERT_EQ(adds.size(), 1u);
		const auto body = Body(adds[0]);
		EXPECT_EQ(body["templateName"], "Jar \"1\"");
		EXPECT_EQ(body["templateKeys"], "Jar keys");
		EXPECT_EQ(body["labelId"], c.labelId);
		EXPECT_EQ(body["labelType"], 2);
		EXPECT_EQ(body["labelWidth"], "40");
		EXPECT_EQ(body["labelHeight"], "30");
		EXPECT_EQ(body.contains("customLabelName"), c.labelId == 0);
		EXPECT_EQ(body.contains("customLabelSize"), c.labelId == 0);
		if (c.labelId == 0) {
			EXPECT_EQ(body["customLabelName"], "Jar");
			EXPECT_EQ(body["customLabelSize"], "40*30mm");
		}
		const auto text = QString::fromUtf8(QByteArray::fromBase64(
			QByteArray::fromStdString(body["json"].get<std::string>())));

		const auto stored = backEnd.store()->objects();
		EXPECT_EQ(stored.size(), objects + (c.excelFile ? 2 : 1));
		const auto imageUrl = QString::fromStdString(body["imageUrl"]);
		// Cuts the host off the address. What is left from "business/app/" on is the key under
		// which the store keeps the picture.
		const auto previewKey = imageUrl.mid(imageUrl.indexOf("business/app/"));
		ASSERT_TRUE(stored.contains(previewKey)) << previewKey.toStdString();
		EXPECT_EQ(stored.value(previewKey), QByteArray(100, 'p'));
		const auto match = QRegularExpression(
			"^business/app/template/\\d{8}/([0-9a-f-]{36})\\.png$").match(previewKey);
		ASSERT_TRUE(match.hasMatch()) << previewKey.toStdString();

		const auto registrations = RequestsTo(backEnd, "/api/userExcelFile/add");
		if (c.excelFile) {
			ASSERT_EQ(registrations.size(), 1u);
			const auto registration = Body(registrations[0]);
			const auto excelUrl = QString::fromStdString(registration["fileUrl"]);
			// "business/app/template/" is 22 characters long, so mid(22, 8) is the eight-digit
			// folder after it. The spreadsheet has to lie in the same folder as the preview and
			// under the same id, with just the extension changed.
			const auto excelKey = "business/app/template/"
				+ previewKey.mid(22, 8) + '/' + match.captured(1) + ".xlsx";
			EXPECT_TRUE(excelUrl.endsWith(excelKey)) << excelUrl.toStdString();
			EXPECT_EQ(stored.value(excelKey), "xlsx bytes");
			EXPECT_EQ(registration["replaceFlag"], "0");
			EXPECT_EQ(body["excelFileFlag"], 1);
			EXPECT_GE(body["excelFileId"].get<int>(), 1);
			// The uploaded text names the stored spreadsheet by its address, since a path on this
			// computer would mean nothing elsewhere. The local label file keeps the path, as the
			// last check of the round shows.
			EXPECT_EQ(text, "{\"excel\": \"" + excelUrl + "\"}");
		} else {
			EXPECT_TRUE(registrations.empty());
			EXPECT_EQ(body["excelFileFlag"], 0);
			EXPECT_FALSE(body.contains("excelFileId"));
			EXPECT_EQ(text, "{\"excel\": \"" + excelPath + "\"}");
		}
		// The local template is as it was.
		auto after = Database::Database::instance()->getTemplateRecord(id, row);
		EXPECT_TRUE(after);
		EXPECT_EQ(ReadFile(QString::fromStdString(row.json)),
			("{\"excel\": \"" + excelPath + "\"}").toUtf8());
	}
}

// The upload stops at the login prompt, before a store key is asked for, a file is sent or the
// progress indicator appears.
TEST_F(TemplateUpload, LoggedOutTouchesNothing) {
	SetToken(QString());
	const auto id = AddLocal("Jar");
	auto row = Database::Dao::TemplateRecord();
	ASSERT_TRUE(Database::Database::instance()->getTemplateRecord(id, row));
	auto entry = Entry(1, id, id);
	entry.image = row.image;
	backEnd.server().clearRequests();
	auto card = Card(0, 300, 220, entry, fixture->grid()->host(), fixture->right());
	card.setHomePage(fixture->page());
	card.uploadItem();
	EXPECT_EQ(prompts, 1);
	EXPECT_FALSE(fixture->page()->progressShown());
	// Gives a request that was started by mistake time to arrive, since the checks for absence
	// below would otherwise pass too early.
	RunEvents(50);
	EXPECT_TRUE(backEnd.store()->calls().empty());
	for (const auto path : {
			"/api/index/config/getSts",
			"/api/savedTemplate/add",
			"/api/userExcelFile/add" }) {
		EXPECT_TRUE(RequestsTo(backEnd, path).empty()) << path;
	}
}

TEST_F(TemplateUpload, CardProgressFollowsTheUpload) {
	const auto id = AddLocal("Jar");
	auto row = Database::Dao::TemplateRecord();
	ASSERT_TRUE(Database::Database::instance()->getTemplateRecord(id, row));
	auto entry = Entry(1, id, id);
	entry.image = row.image;
	auto card = Card(0, 300, 220, entry, fixture->grid()->host(), fixture->right());
	card.setHomePage(fixture->page());

	// The store refuses the preview, and its retry: nothing is saved. The
	// indicator runs until the transfers end.
	backEnd.store()->refuseNextPuts(2);
	card.uploadItem();
	EXPECT_TRUE(fixture->page()->progressShown());
	ASSERT_TRUE(RunEventsUntil([&] {
		return !fixture->page()->progressShown();
	}));
	EXPECT_TRUE(RequestsTo(backEnd, "/api/savedTemplate/add").empty());

	// An unreadable label file is not sent as an empty template.
	const auto label = QString::fromStdString(row.json);
	const auto text = ReadFile(label);
	// Empties the label file in place. The upload then ends within the call, so the indicator is
	// already off on the next line with no event run. The text is put back afterwards for the
	// upload that has to succeed.
	WriteFile(label, QByteArray());
	card.uploadItem();
	EXPECT_FALSE(fixture->page()->progressShown());
	EXPECT_TRUE(RequestsTo(backEnd, "/api/savedTemplate/add").empty());
	WriteFile(label, text);

	// A cloud entry: nothing starts.
	auto cloud = Card(0, 300, 220, Entry(2, 3, 3, true), fixture->grid()->host(), fixture->right());
	cloud.setHomePage(fixture->page());
	cloud.uploadItem();
	EXPECT_FALSE(fixture->page()->progressShown());

	// Sent: the indicator waits for the save result.
	card.uploadItem();
	EXPECT_TRUE(fixture->page()->progressShown());
	ASSERT_TRUE(RunEventsUntil([&] {
		return !RequestsTo(backEnd, "/api/savedTemplate/add").empty();
	}));
	// The save request has been seen but its result has not been handled, so the indicator is
	// still running. The test does not wait for that result and stops the indicator itself.
	EXPECT_TRUE(fixture->page()->progressShown());
	fixture->page()->stopProgress();
}

// The upload's transfers run off the GUI thread: the call returns at once
// without running any event, the window's timers fire while the store
// holds its answer, a second press starts nothing, and the save follows.
// A util gone before the answer is left alone and nothing is saved.
TEST_F(TemplateUpload, TransfersLeaveTheWindowLive) {
	const auto id = AddLocal("Jar");
	auto row = Database::Dao::TemplateRecord();
	ASSERT_TRUE(Database::Database::instance()->getTemplateRecord(id, row));
	auto entry = Entry(1, id, id);
	entry.image = row.image;
	const auto store = backEnd.store();
	const auto adds = [&] {
		return RequestsTo(backEnd, "/api/savedTemplate/add").size();
	};
	const auto waits = Net::RestClient::GuiThreadWaits();
	auto ended = std::vector<bool>();
	// From here the store keeps its answers back until release(), which leaves the upload in the
	// middle of its transfers for as long as the checks need.
	store->hold();
	{
		auto guard = test::NestedLoopGuard();
		EXPECT_TRUE(util.uploadItem(entry, nullptr, [&](bool sent) {
			ended.push_back(sent);
		}));
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	auto fired = false;
	QTimer::singleShot(0, [&] { fired = true; });
	ASSERT_TRUE(RunEventsUntil([&] { return fired && store->waiting() > 0; }));
	EXPECT_TRUE(util.uploading(id));
	// A false result means that nothing was started: the same template is still being uploaded by
	// this util. The first upload goes on undisturbed, and its callback has not been called yet.
	EXPECT_FALSE(util.uploadItem(entry, nullptr));
	EXPECT_TRUE(ended.empty());
	store->release();
	ASSERT_TRUE(RunEventsUntil([&] { return adds() == 1; }));
	// The callback has come once, with true, by the time the save request is seen.
	EXPECT_EQ(ended, std::vector<bool>{ true });
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);

	auto gone = std::make_unique<TemplateUtil>();
	store->hold();
	EXPECT_TRUE(gone->uploadItem(entry, nullptr, [&](bool sent) {
		ended.push_back(sent);
	}));
	ASSERT_TRUE(RunEventsUntil([&] { return store->waiting() > 0; }));
	gone = nullptr;
	store->release();
	// Waits until the background work is over and then runs the queued events once, so that a
	// callback from the destroyed util would have had its chance to show.
	ASSERT_TRUE(RunEventsUntil([&] { return !Net::OffGuiWorkRunning(); }));
	QCoreApplication::processEvents();
	// Both numbers are those of the first upload. The second one ended without its callback and
	// without a save, because its util was gone before the store answered.
	EXPECT_EQ(ended.size(), 1u);
	EXPECT_EQ(adds(), 1u);
}

} // namespace
