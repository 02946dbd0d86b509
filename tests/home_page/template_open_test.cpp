// Opening templates of every source on the main window, with their remote
// fonts and spreadsheets, against the fake back end.
#include "Data/data_excel_network.h"
#include "Data/data_import.h"
#include "Data/data_util.h"
#include "Data/excel_backend.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/tables.h"
#include "home_page/manage_template.h"
#include "home_page/template_util.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/window_controller.h"
#include "network/data_font.h"
#include "network/data_label.h"
#include "network/data_login.h"
#include "network/data_manager.h"
#include "network/data_template.h"
#include "network/net_rest_client.h"
#include "support/fake_backend/fake_backend.h"
#include "support/nested_loop_guard.h"
#include "support/settle.h"
#include "support/memory_use.h"
#include "support/seen_toasts.h"
#include "support/system_seams.h"
#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;
using test::FakeBackEnd;
using test::HttpRequest;
using test::HttpResponse;

// SetUp puts this id into the login's user info, so it is what SheetRequests::userId() reports and
// what the rows written by the operations must carry. Tests use the id 1 for a different user,
// which only works as long as this constant is not 1.
constexpr auto kUser = FakeBackEnd::kAccountUserId;

// The back-end members the operations use, installed before any test.
class Members final : public testing::Environment {
public:
	// GoogleTest calls this once the run starts, ahead of the first fixture's SetUp. Each factory
	// makes a new object for every call, so state kept in one label, template or font object does
	// not reach the next operation through these members.
	void SetUp() override {
		Data::Manager::SetMembers({
			.label = [] { return std::make_shared<Data::Label>(); },
			.templat = [] { return std::make_shared<Data::Template>(); },
			.font = [] { return std::make_shared<Data::Font>(); },
		});
	}
};

// The initializer runs during static initialization, before the tests start, which is the time
// GoogleTest accepts environments. The framework takes ownership of the raw pointer, so nothing
// here deletes it. The variable exists only for that side effect, hence the attribute.
[[maybe_unused]] const auto InstalledMembers
	= testing::AddGlobalTestEnvironment(new Members());

// The spreadsheet requests through the REST client, for the logged-in user.
class SheetRequests final : public Data::ExcelBackend {
public:
	// The forwarding methods pass the sync flag and the callbacks on unchanged, so a spreadsheet
	// request takes the same route as the other REST calls, and the returned bool is the client's
	// own answer.
	bool get(
			const QString &url,
			bool sync,
			const Headers &headers,
			const Query &query,
			DataCallback data,
			ErrorCallback error) override {
		return Net::RestClient::get(url, sync, headers, query, data, error);
	}
	bool post(
			const QString &url,
			const QByteArray &body,
			bool sync,
			const Headers &headers,
			DataCallback data,
			ErrorCallback error) override {
		return Net::RestClient::post(url, body, sync, headers, data, error);
	}
	bool download(
			const QString &url,
			bool sync,
			std::function<void()> finished,
			std::function<void(QByteArray block)> block,
			std::function<void(qint64 received, qint64 total)> progress,
			ErrorCallback error,
			std::function<void(qint64 total)> size) override {
		return Net::RestClient::download(
			url, sync, finished, block, progress, error, size);
	}
	bool parseJson(
			const QByteArray &body,
			const std::function<void(const nlohmann::json &data)> &callback) override {
		return Data::DataUtil::instance()->parseJson(body, callback);
	}
	QString excelFileListUrl() const override {
		return Data::Manager::excelFileListUrl();
	}
	QString uploadExcelUrl() const override {
		return Data::Manager::uploadExcelUrl();
	}
	QString excelDeleteFileUrl() const override {
		return Data::Manager::excelDeleteFileUrl();
	}
	// The id is read at the time of the call, not when the back end is installed, so a login set
	// later counts. Without a login the answer is -1, which matches none of the user ids used
	// here.
	int userId() const override {
		return Data::CurrentLogin().loggedIn()
			? Data::CurrentLogin().userId()
			: -1;
	}
};

// Gives the whole database despite its name; the table is named in each call made on it. The
// pointer is borrowed from the singleton and callers must not delete it.
[[nodiscard]] Orm::Database *Table() {
	return Database::Database::instance()->database();
}

// The files of the font folder besides its own lists.
[[nodiscard]] QStringList FontFiles() {
	// QDir::Files without QDir::Hidden leaves out dot files, and the default order is by name, so
	// tests may compare the result with an ordered list: "8-korvid-serif.ttf" comes before
	// "korvid-serif.ttf".
	auto result = QDir(Data::Font::FontFolder()).entryList(QDir::Files);
	result.removeAll("RecentlyUsedFile");
	result.removeAll(Data::Font::kCacheFileName);
	return result;
}

// Encodes the compact dump, so an empty object "{}" becomes "e30=", the text that the broken
// industry replies below carry literally.
[[nodiscard]] QString Base64(const json &document) {
	return QString::fromLatin1(
		QByteArray::fromStdString(document.dump()).toBase64());
}

// A label document on a 50 × 30 mm stock with one text element.
[[nodiscard]] json Document(json text = json::object()) {
	// The text parameter becomes the element's whole textAttribution. By default it is an empty
	// object, so the document names no font and an opening has none to fetch; font tests pass a
	// fontId and, where the catalogue is to be left out, a fontUrl.
	auto element = json{
		{ "type", 4 },
		{ "x", 10 },
		{ "y", 10 },
		{ "width", 100 },
		{ "height", 40 },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 1 },
		{ "data", "Price" },
		{ "textAttribution", text },
	};
	// Sizes are numbers in the document, while the label entry of a cloud reply carries width and
	// height as strings, so both forms get read. The templateKeys value is what a cloud opening
	// stores as msgKey in the recent row.
	return json{
		{ "size", {
			{ "labelId", "9001" },
			{ "labelName", "K57-60x40" },
			{ "width", 50 },
			{ "height", 30 },
			{ "editTop", 1 },
			{ "editBottom", 1 },
			{ "editLeft", 1 },
			{ "editRight", 1 },
		} },
		{ "layers", json::array({ element }) },
		{ "templateKeys", "price,shelf" },
	};
}

// The "data" of a cloud template reply.
[[nodiscard]] json CloudData(int id, const QString &text) {
	// The document travels as a string under "json", not as a nested object, so a caller can pass
	// either its plain JSON text or the Base64 of it. The label list holds a single entry, whose
	// labelId 9001 agrees with the one inside Document().
	return json{
		{ "templateId", id },
		{ "templateName", "Shelf" },
		{ "labelType", 2 },
		{ "json", text.toStdString() },
		{ "labelList", json::array({ {
			{ "labelId", 9001 },
			{ "typeId", 1 },
			{ "labelType", 2 },
			{ "machineType", 1 },
			{ "width", "50" },
			{ "height", "30" },
			{ "labelName", "K57-60x40" },
			{ "direction", 1 },
			{ "editTop", 1.5 },
		} }) },
	};
}

[[nodiscard]] QByteArray Bytes(const json &value) {
	return QByteArray::fromStdString(value.dump());
}

// The do-while makes at least one pass, so a call with 0 ms still delivers the events that are
// already queued. Each pass is limited to about 10 ms, and the time is checked between passes.
void RunEvents(int ms = 0) {
	auto timer = QElapsedTimer();
	timer.start();
	do {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	} while (timer.elapsed() < ms);
}

// The main window, a logged-in user and the fake back end; the font and
// spreadsheet folders and the tables the operations write start empty.
class TemplateFixture : public testing::Test {
protected:
	// The order matters: folders and tables are emptied first, then the login and the spreadsheet
	// back end are installed, and the window is built last, so whatever it reads while starting is
	// already in place. The fake back end's address was put into the environment even earlier,
	// when the fixture was constructed.
	void SetUp() override {
		QDir(Data::Font::FontFolder()).removeRecursively();
		// removeRecursively deletes the folder itself as well, and several tests write font files
		// straight into it, so it has to be made again. The spreadsheet folder is not made again
		// here.
		QDir().mkpath(Data::Font::FontFolder());
		QDir(Core::App().settings().excelFolder()).removeRecursively();
		for (const auto table : {
				Database::kRemoteFontTable,
				Database::kRecentlyUsedTable,
				Database::kTemplateRecordTable,
				Database::kExcelRecordTable }) {
			Table()->deleteObjects(table);
		}
		const auto login = Data::Login::instance();
		// The login object is a singleton, so the shared pointer gets a deleter that does nothing.
		// With the default deleter, dropping the state in TearDown would destroy an object that
		// the singleton still hands out.
		Data::SetLoginState(std::shared_ptr<Data::LoginState>(
			login,
			[](Data::LoginState*) {}));
		login->setToken("token-of-the-user");
		auto user = Data::Login::UserInfo();
		user.userId = kUser;
		login->setUserInfo(user);
		Data::SetExcelBackend(std::make_shared<SheetRequests>());
		controller = std::make_unique<Window::Controller>();
		main()->resize(1000, 700);
	}
	// The window goes first, while the login and the spreadsheet back end are still installed, and
	// one event pass lets queued work finish against them. Only then are the globals cleared, so
	// the next test starts without this test's user.
	void TearDown() override {
		hideToasts();
		controller = nullptr;
		RunEvents();
		Data::SetExcelBackend(nullptr);
		Data::Login::instance()->setToken(QString());
		Data::Login::instance()->setUserInfo({});
		Data::SetLoginState(nullptr);
	}

	[[nodiscard]] MainWidget *main() const {
		return controller->widget()->mainWidget();
	}
	[[nodiscard]] int tabs() const {
		return main()->tabWidgetCount();
	}
	// Null when no tab is open. The tests dereference the result directly, so they check the tab
	// count with an ASSERT beforehand or know that a tab exists.
	[[nodiscard]] std::shared_ptr<Graphics::Template> header() const {
		const auto scene = main()->currentScene();
		return scene ? scene->Template() : nullptr;
	}
	// Also false when there is no current view, so a false result alone does not prove an unsaved
	// document; the tests pair it with a check of the tab count.
	[[nodiscard]] bool saved() const {
		return main()->currentView() && main()->currentView()->isSaved();
	}
	// Events run first so that a toast posted for the next turn is counted. The check is
	// isHidden() and not isVisible(), because most tests leave the window itself unshown: a child
	// that was shown inside an unshown window is not visible, yet it is not hidden either.
	[[nodiscard]] QStringList toasts() const {
		RunEvents();
		auto result = QStringList();
		for (const auto toast : controller->widget()->findChildren<Ui::Toast*>()) {
			if (!toast->isHidden()) {
				result.push_back(toast->text());
			}
		}
		return result;
	}
	// Only hides the toasts; the widgets may stay in the window. That is enough, since toasts()
	// skips hidden ones, and loops call this before each case so that an earlier message is not
	// taken for the new one.
	void hideToasts() {
		for (const auto toast : controller->widget()->findChildren<Ui::Toast*>()) {
			toast->hide();
		}
	}
	[[nodiscard]] std::vector<Database::Dao::RecentlyUsed> recents() const {
		return Table()->getAllObjects<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable);
	}
	// Matches the path exactly and keeps the order in which the server lists its requests, so
	// asked[0] is the earliest of them. The query string is not part of the path; tests read it
	// with queryValue().
	[[nodiscard]] std::vector<HttpRequest> requests(const QString &path) const {
		auto result = std::vector<HttpRequest>();
		for (const auto &request : backEnd.server().requests()) {
			if (request.path == path) {
				result.push_back(request);
			}
		}
		return result;
	}
	// Matches by prefix, unlike requests(), so "/files/" counts every download below it whatever
	// its name. Use it to show that a whole group of addresses was left alone.
	[[nodiscard]] int requestCount(const QString &prefix) const {
		auto result = 0;
		for (const auto &request : backEnd.server().requests()) {
			result += request.path.startsWith(prefix) ? 1 : 0;
		}
		return result;
	}
	// Looks the text up in the language in use at the time, so expected toasts and label names are
	// compared without fixing the tests to one translation.
	[[nodiscard]] static QString Key(ushort key) {
		return Lang::details::Current(key);
	}

	// Starts an opening and waits for its end; what its done got.
	static bool Opened(const std::function<void(TemplateUtil::OpenDone)> &start) {
		// The result lives on the heap and the callback holds its own reference, so a callback
		// that is kept beyond this function still writes to valid memory. The optional tells "not
		// called yet" from "called with false", and the double dereference is valid only after the
		// wait has seen a value.
		const auto result = std::make_shared<std::optional<bool>>();
		start([=](bool handled) { *result = handled; });
		test::WaitFor([&] { return result->has_value(); });
		return **result;
	}
	bool openCloud(
			int id,
			const QString &preview = QString(),
			const QString &size = QString()) {
		return Opened([&](TemplateUtil::OpenDone done) {
			util.openFromCloud(id, -1, preview, size, std::move(done));
		});
	}
	bool openScene(const QString &name, int id) {
		return Opened([&](TemplateUtil::OpenDone done) {
			util.openFromSceneRecord(name, id, std::move(done));
		});
	}
	bool openPrint(const QString &name, int id) {
		return Opened([&](TemplateUtil::OpenDone done) {
			util.openFromPrintRecord(name, id, std::move(done));
		});
	}

	// Declared ahead of the environment entry because that entry's initializer calls baseUrl(),
	// and members are built in the order of declaration. It is also destroyed after the window and
	// the util object, so they do not outlive the server. It is mutable for the const helpers that
	// go through server().
	mutable FakeBackEnd backEnd;
	test::ScopedEnvironment base{
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8() };
	// Held by a pointer so that a test can close the window in the middle of an opening by
	// assigning nullptr and then build a new one. main(), tabs() and the toast helpers dereference
	// it and must not be called in between.
	std::unique_ptr<Window::Controller> controller;
	TemplateUtil util;
};

using TemplateOpen = TemplateFixture;
using TemplateFiles = TemplateFixture;

TEST_F(TemplateOpen, CloudTemplatesOpenPlainOrBase64AsSavedCloudDocuments) {
	const auto plain = QString::fromStdString(Document().dump());
	// Both forms of the same document go under the same template id, and the recent table is not
	// cleared between the passes, so the second pass also exercises the update of an existing row.
	for (const auto &[name, text] : {
			std::pair{ "plain", plain },
			std::pair{ "base64", Base64(Document()) } }) {
		SCOPED_TRACE(name);
		backEnd.setCloudTemplate(71, Bytes(CloudData(71, text)));
		const auto before = tabs();
		openCloud(71, "preview.png", "50*30mm");
		ASSERT_EQ(tabs(), before + 1);
		EXPECT_EQ(header()->templateId, 71);
		EXPECT_EQ(header()->templateKind, 2);
		EXPECT_EQ(header()->recordId, 0);
		EXPECT_TRUE(saved());
	}
	// Two openings, two requests: the second one does not reuse the first reply.
	const auto asked = requests("/api/savedTemplate/getTemplateById");
	ASSERT_EQ(asked.size(), 2);
	EXPECT_EQ(asked[0].header("authorization"), "token-of-the-user");
	EXPECT_EQ(asked[0].queryValue("templateId"), "71");

	// One row of the user's recent list, updated on the second open.
	const auto rows = recents();
	ASSERT_EQ(rows.size(), 1);
	EXPECT_EQ(rows[0].templateId, 71u);
	EXPECT_EQ(rows[0].userId, kUser);
	EXPECT_TRUE(rows[0].isCloud);
	EXPECT_FALSE(rows[0].isCustom);
	EXPECT_FALSE(rows[0].isExcel);
	EXPECT_EQ(rows[0].labelType, 2);
	EXPECT_EQ(rows[0].labelSize, "50*30mm");
	EXPECT_EQ(rows[0].image, "preview.png");
	// The key list stands only inside the label document, not beside it in the reply, so this
	// value shows that the decoded document was read for the row. The template name comes from the
	// outer object.
	EXPECT_EQ(rows[0].msgKey, "price,shelf");
	EXPECT_EQ(rows[0].templateName, "Shelf");
}

TEST_F(TemplateOpen, CloudLabelStockFromTheLabelList) {
	struct Case {
		const char *name;
		json entry;
		QString labelSize;
		// Continuous stock reads back with the table's own width.
		std::optional<float> width;
		int direction = 0;
	};
	// Builds a label entry with the fields all cases share and lets the argument replace or add
	// some. For example, passing a labelType of 1 and a labelSize changes the first and adds the
	// second, while the width "50" stays.
	const auto entry = [](json more) {
		auto result = json{
			{ "labelId", 9100 },
			{ "labelType", 2 },
			{ "width", "50" },
			{ "height", "30" },
			{ "labelName", "Stock" },
		};
		// An argument of empty braces arrives as a JSON null and not as an empty object, and
		// update() throws when it is given anything but an object.
		if (more.is_object()) {
			result.update(more);
		}
		return result;
	};
	// A labelSize is composed as width*height with "mm" unless the continuous entry brings its
	// own. The width 50.5 stays in that text as "50.5*30mm", but reads back as the number 50.
	// Direction 3 is kept, while 4 and -1 read back as 0.
	const auto cases = std::vector<Case>{
		{ "gap label", entry({}), "50*30mm", 50.f, 0 },
		{ "continuous keeps its size",
			entry({ { "labelType", 1 }, { "labelSize", "50mm" } }),
			"50mm", std::nullopt, 0 },
		{ "width 50.5", entry({ { "width", "50.5" } }), "50.5*30mm", 50.f, 0 },
		{ "direction 3", entry({ { "direction", 3 } }), "50*30mm", 50.f, 3 },
		{ "direction 4", entry({ { "direction", 4 } }), "50*30mm", 50.f, 0 },
		{ "direction -1", entry({ { "direction", -1 } }), "50*30mm", 50.f, 0 },
	};
	// Every case uses template 72 and label 9100, so each opening must overwrite what the one
	// before stored. Going from direction 3 to 4, for example, has to bring the stored 3 back to
	// 0.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto data = CloudData(72, Base64(Document()));
		data["labelList"] = json::array({ c.entry });
		backEnd.setCloudTemplate(72, Bytes(data));
		openCloud(72);
		const auto stock = Global::findLabelById("9100");
		ASSERT_TRUE(stock.has_value());
		EXPECT_EQ(stock->labelSize, c.labelSize);
		if (c.width) {
			EXPECT_EQ(stock->width, *c.width);
		}
		EXPECT_EQ(stock->direction, c.direction);
		EXPECT_EQ(recents().front().labelSize, c.labelSize.toStdString());
	}
}

TEST_F(TemplateOpen, CloudTemplateWithoutLabelListIsACustomLabel) {
	auto document = Document();
	document["size"] = {
		{ "labelName", "" },
		{ "width", 62 },
		{ "height", 29 },
		{ "editTop", 2 },
		{ "editLeft", 3 },
		{ "editBottom", 2 },
		{ "editRight", 3 },
	};
	auto data = CloudData(73, Base64(document));
	// Without the label list only the document's own size can describe the stock. The reply still
	// says label type 2, yet the row must get type 0 and an empty size, so the type is not simply
	// copied from the reply.
	data.erase("labelList");
	data["labelType"] = 2;
	backEnd.setCloudTemplate(73, Bytes(data));
	// SetUp does not empty the label table, so a custom label stored by another test could still
	// be there. Removing it first makes the lookup below prove that this opening wrote it.
	Table()->deleteObjects("label", Orm::Column("labelId") == "0");
	openCloud(73);
	ASSERT_EQ(tabs(), 1);
	const auto stock = Global::findLabelById("0");
	ASSERT_TRUE(stock.has_value());
	EXPECT_EQ(stock->labelName, Key(lng_new_label_custom));
	EXPECT_EQ(stock->width, 62.f);
	EXPECT_EQ(stock->editLeft, 3.);
	const auto rows = recents();
	ASSERT_EQ(rows.size(), 1);
	EXPECT_TRUE(rows[0].isCustom);
	EXPECT_EQ(rows[0].labelType, 0);
	EXPECT_EQ(rows[0].labelSize, "");
}

TEST_F(TemplateOpen, CloudOpenTouchesOnlyTheUsersRecentRow) {
	// Inserts an old row for template 74 with equal creation and update times. As the template and
	// the cloud flag are the same for both users, only the user id tells the two rows apart.
	const auto add = [](int userId, std::int64_t time) {
		auto row = Database::Dao::RecentlyUsed();
		row.templateId = 74;
		row.cdt = row.udt = time;
		row.isCloud = true;
		row.userId = userId;
		row.templateName = "Old";
		row.isAutoIncrement = true;
		Table()->insertObject(row, Database::kRecentlyUsedTable);
	};
	add(1, 1000);
	add(kUser, 2000);
	backEnd.setCloudTemplate(74, Bytes(CloudData(74, Base64(Document()))));
	openCloud(74);
	const auto rows = recents();
	ASSERT_EQ(rows.size(), 2);
	for (const auto &row : rows) {
		// For the logged-in user the creation time 2000 stays and only the update time and the
		// name move on; the row of user 1 must keep all its old values. An update that matched by
		// template id alone would change both.
		if (row.userId == kUser) {
			EXPECT_EQ(row.cdt, 2000);
			EXPECT_GT(row.udt, 2000);
			EXPECT_EQ(row.templateName, "Shelf");
		} else {
			EXPECT_EQ(row.userId, 1);
			EXPECT_EQ(row.cdt, 1000);
			EXPECT_EQ(row.udt, 1000);
			EXPECT_EQ(row.templateName, "Old");
		}
	}
}

TEST_F(TemplateOpen, CloudSpreadsheetReferences) {
	backEnd.setDownload("/files/excel/prices.xlsx", "sheet bytes");
	const auto url = backEnd.origin() + "/files/excel/prices.xlsx";
	struct Case {
		const char *name;
		json file;
		bool excel = false;
		int downloads = 0;
		QString toast;
	};
	// The file id decides whether the label counts as a spreadsheet label. Id 1 does not, even
	// with a valid address; id 2 does, even without one, and then a message replaces the download.
	// Only the last case leaves a file, which the check after the loop looks up.
	const auto cases = std::vector<Case>{
		{ "file id 1 is no spreadsheet",
			{ { "fileId", 1 }, { "fileUrl", url.toStdString() },
				{ "fileOriginalName", "prices.xlsx" } },
			false, 0, QString() },
		{ "file id 2 without address",
			{ { "fileId", 2 }, { "fileUrl", "" },
				{ "fileOriginalName", "prices.xlsx" } },
			true, 0, Key(lng_homepae_login_message33) },
		{ "file id 2 is downloaded",
			{ { "fileId", 2 }, { "fileUrl", url.toStdString() },
				{ "fileOriginalName", "prices.xlsx" } },
			true, 1, QString() },
	};
	// The message must be readable over the editor that opens.
	controller->widget()->show();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		hideToasts();
		// The request log spans the whole test, so it is emptied here for the download count to
		// belong to this case alone.
		backEnd.server().clearRequests();
		auto document = Document();
		// The document names the spreadsheet address in every case, including the two that must
		// not download anything, so the address in the document alone is no reason to fetch.
		document["excelPath"] = url.toStdString();
		auto data = CloudData(75, Base64(document));
		data["excelFile"] = c.file;
		backEnd.setCloudTemplate(75, Bytes(data));
		const auto before = tabs();
		openCloud(75);
		EXPECT_EQ(tabs(), before + 1);
		EXPECT_EQ(recents().front().isExcel, c.excel);
		EXPECT_EQ(int(requests("/files/excel/prices.xlsx").size()), c.downloads);
		RunEvents();
		EXPECT_EQ(
			test::SeenToasts(controller->widget()),
			c.toast.isEmpty() ? QStringList() : QStringList{ c.toast });
	}
	// The record is looked up by the remote file id, and its lFileUrl holds the path of the local
	// copy, which must exist on disk.
	const auto row = Data::DataExcelNetwork::instance()->getFileParamsFromDatabase(2);
	ASSERT_TRUE(row.has_value());
	EXPECT_TRUE(QFileInfo(QString::fromStdString(row->lFileUrl)).isFile());
}

TEST_F(TemplateOpen, FailuresShowTheirToastAndOpenNothing) {
	struct Case {
		const char *name;
		// An empty reply leaves the fake back end to its own answer for a template that was not
		// set up, while a given one is scripted over the path.
		std::optional<HttpResponse> reply;
		QString toast;
	};
	const auto cases = std::vector<Case>{
		{ "unknown template", std::nullopt, Key(lng_homepae_login_message32) },
		{ "not JSON", HttpResponse::Json("<html>"), Key(lng_homepae_login_message32) },
		{ "network error", HttpResponse::Status(404), Key(lng_soft_update_tip2) },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		hideToasts();
		if (c.reply) {
			backEnd.script("/api/savedTemplate/getTemplateById", *c.reply);
		}
		openCloud(76);
		// Runs for every case, also when nothing was scripted, so that the last case's 404 does
		// not reach the opening of template 77 below.
		backEnd.unscript("/api/savedTemplate/getTemplateById");
		EXPECT_EQ(tabs(), 0);
		EXPECT_EQ(toasts(), QStringList{ c.toast });
	}
	EXPECT_TRUE(recents().empty());

	// Data of another type: nothing at all.
	backEnd.setCloudTemplate(77, "[1, 2]");
	hideToasts();
	openCloud(77);
	EXPECT_EQ(tabs(), 0);
	EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(TemplateOpen, TenTabsLeaveTheCurrentDocumentAlone) {
	for (auto i = 0; i != 10; ++i) {
		main()->addDefaultNewTable();
	}
	ASSERT_EQ(tabs(), 10);
	// An opened cloud document would be marked as saved, so marking the current one unsaved first
	// makes a replaced or altered document show in the check of saved() below.
	main()->currentView()->setSaved(false);
	backEnd.setCloudTemplate(78, Bytes(CloudData(78, Base64(Document()))));
	openCloud(78);
	EXPECT_EQ(tabs(), 10);
	EXPECT_EQ(header()->templateKind, 1);
	EXPECT_EQ(header()->templateId, 0);
	EXPECT_FALSE(saved());
	// The recent row is written although no tab could be added, so recording a cloud template does
	// not depend on the editor accepting it.
	EXPECT_EQ(recents().size(), 1);

	// Here true means that the request was handled, not that a tab appeared: the count stays at 10
	// and the current document keeps record id 0 instead of getting 501.
	EXPECT_TRUE(openScene("Shelf price", 501));
	EXPECT_EQ(tabs(), 10);
	EXPECT_EQ(header()->recordId, 0);
}

TEST_F(TemplateOpen, IndustryTemplateOpensUnsavedWithItsRemoteFont) {
	// The rest of the test needs the demo font to be available; without it the download and
	// registration checks would fail for a reason that has nothing to do with opening templates.
	ASSERT_FALSE(FakeBackEnd::DemoFontFile().isEmpty());
	EXPECT_TRUE(openScene("Shelf price", 501));
	ASSERT_EQ(tabs(), 1);
	EXPECT_EQ(header()->recordId, 501);
	EXPECT_EQ(header()->templateId, 0);
	EXPECT_EQ(header()->templateKind, 1);
	EXPECT_FALSE(saved());
	EXPECT_EQ(Core::App().settings().installedLabel(), "9002");

	const auto asked = requests("/api/template/getTemplateById");
	ASSERT_EQ(asked.size(), 1);
	// A user is logged in, yet the request for an industry template goes out without the token,
	// unlike the cloud and print record requests.
	EXPECT_FALSE(asked[0].hasHeader("authorization"));
	EXPECT_EQ(asked[0].queryValue("templateId"), "501");
	EXPECT_FALSE(asked[0].queryValue("languageType").isEmpty());

	// "40mm*30mm" of the list reads 40*30mm; the stock comes from the
	// catalogue by name.
	const auto stock = Global::findLabelById("9002");
	ASSERT_TRUE(stock.has_value());
	EXPECT_EQ(stock->savedLabelSize, "40*30mm");
	EXPECT_TRUE(stock->previewUrl.endsWith("/files/labels/9002.png"));
	EXPECT_EQ(requests("/api/label/getPreciseLabel").size(), 1);

	// The font: from the catalogue, downloaded, registered and recorded.
	const auto font = Table()->getFirstObject<Database::Dao::RemoteFont>(
		Database::kRemoteFontTable,
		Orm::Column("fontID") == 7);
	ASSERT_TRUE(font.has_value());
	EXPECT_EQ(font->fontSavedName, "korvid-serif.ttf");
	EXPECT_EQ(
		QString::fromStdString(font->fontDatabaseName),
		FakeBackEnd::DemoFontFamily());
	EXPECT_TRUE(QFileInfo(Data::Font::FontFolder() + "korvid-serif.ttf").isFile());
	EXPECT_TRUE(QFontDatabase().families().contains(FakeBackEnd::DemoFontFamily()));
	// Opening an industry template leaves the recent list untouched, in contrast to a cloud
	// template.
	EXPECT_TRUE(recents().empty());
}

TEST_F(TemplateOpen, IndustryRepliesWithoutATemplate) {
	struct Case {
		const char *name;
		QByteArray data;
		bool result = false;
	};
	// Each reply breaks at a different place: the list is empty, its entry is a number, the
	// document text is empty, or the data is a string. All of them must end with false, no tab and
	// the same message.
	const auto cases = std::vector<Case>{
		{ "empty label list",
			R"({"labelList":[],"json":"e30="})", false },
		{ "label list entry no object",
			R"({"labelList":[1],"json":"e30="})", false },
		{ "no json", R"({"labelList":[{}],"json":""})", false },
		{ "data no object", R"("text")", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		hideToasts();
		backEnd.setSceneTemplate(502, c.data);
		EXPECT_EQ(openScene("Broken", 502), c.result);
		EXPECT_EQ(tabs(), 0);
		EXPECT_EQ(toasts(), QStringList{ Key(lng_homepae_login_message32) });
	}
	// A refused envelope still counts as done, as the home page expects.
	hideToasts();
	EXPECT_TRUE(openScene("Gone", 599));
	EXPECT_EQ(toasts(), QStringList{ Key(lng_homepae_login_message32) });
	hideToasts();
	// Template 501 opens normally in other tests, so this failure comes from the HTTP status
	// alone. A failed transfer reports false with the network message, whereas the refused
	// envelope above reports true with the template message.
	backEnd.script("/api/template/getTemplateById", HttpResponse::Status(404));
	EXPECT_FALSE(openScene("Gone", 501));
	EXPECT_EQ(toasts(), QStringList{ Key(lng_soft_update_tip2) });
}

TEST_F(TemplateOpen, PrintRecordsOpenSavedWithTheirRecordId) {
	auto document = Document();
	document["editorType"] = 2;
	document["labelId"] = 9001;
	const auto data = json{ { "json", Base64(document).toStdString() } };
	// The handler captures the reply by value, as the server calls it later, on a request. Any id
	// but 31 gets a body with code 500, a refusal inside a well-formed reply and not a transport
	// failure.
	backEnd.server().route("/api/printHistory/queryInfo", [=](const HttpRequest &request) {
		return (request.queryValue("id") == "31")
			? HttpResponse::Json(Bytes({ { "code", 200 }, { "data", data } }))
			: HttpResponse::Json(R"({"code":500})");
	});
	openPrint("Printed", 31);
	ASSERT_EQ(tabs(), 1);
	EXPECT_EQ(header()->recordId, 31);
	EXPECT_EQ(header()->templateId, 0);
	EXPECT_EQ(header()->templateName(), "Printed");
	EXPECT_TRUE(saved());
	EXPECT_TRUE(recents().empty());
	const auto asked = requests("/api/printHistory/queryInfo");
	ASSERT_EQ(asked.size(), 1);
	EXPECT_EQ(asked[0].header("authorization"), "token-of-the-user");

	// The refused record leaves the tab of record 31 in place, so the count stays at 1 and only
	// the message tells of the failure.
	openPrint("Gone", 32);
	EXPECT_EQ(tabs(), 1);
	EXPECT_EQ(toasts(), QStringList{ Key(lng_homepae_login_message32) });
}

// Every step an opening asks of the back end runs off the GUI thread: the
// call returns at once without an event loop, the window's timers run
// while a step is held, the tab comes once it is answered, and a window
// closed meanwhile is left alone. A second open of the same template
// meanwhile asks nothing more and ends with the first.
TEST_F(TemplateOpen, OpeningsNeverHoldTheWindow) {
	backEnd.setDownload("/files/excel/prices.xlsx", "sheet bytes");
	const auto sheetUrl = backEnd.origin() + "/files/excel/prices.xlsx";
	const auto sheet = json{
		{ "fileId", 2 },
		{ "fileUrl", sheetUrl.toStdString() },
		{ "fileOriginalName", "prices.xlsx" },
	};
	// Giving the font's address in the document makes the cloud and print openings go straight to
	// the file, which is why their steps below have no catalogue request. The industry template's
	// steps do include "/api/font/listFontById".
	auto document = Document({
		{ "fontId", 7 },
		{ "fontName", FakeBackEnd::DemoFontFamily().toStdString() },
		{ "fontUrl", (backEnd.origin() + "/files/fonts/korvid-serif.ttf").toStdString() },
	});
	document["excelPath"] = sheetUrl.toStdString();
	auto cloud = CloudData(79, Base64(document));
	cloud["excelFile"] = sheet;
	backEnd.setCloudTemplate(79, Bytes(cloud));
	auto printed = document;
	printed["editorType"] = 2;
	printed["labelId"] = 9001;
	backEnd.setPrintRecordInfo(33, Bytes({
		{ "json", Base64(printed).toStdString() },
		{ "excelFile", sheet },
	}));

	using Start = std::function<void(TemplateUtil::OpenDone)>;
	// The steps are the addresses at which a pass holds the back end, in the order the opening
	// reaches them. The fetch is the template request that must go out just once, and sheet tells
	// whether a spreadsheet record is expected at the end.
	struct Case {
		const char *name;
		QString fetch;
		std::vector<QString> steps;
		Start start;
		bool sheet = false;
	};
	// Three steps for cloud, three for print records and four for industry templates, each with
	// the window kept and closed, make 20 passes.
	const auto cases = std::vector<Case>{
		{ "cloud", "/api/savedTemplate/getTemplateById",
			{ "/api/savedTemplate/getTemplateById", "/files/fonts/",
				"/files/excel/" },
			[&](TemplateUtil::OpenDone done) {
				util.openFromCloud(79, -1, QString(), QString(), done);
			}, true },
		{ "print record", "/api/printHistory/queryInfo",
			{ "/api/printHistory/queryInfo", "/files/fonts/", "/files/excel/" },
			[&](TemplateUtil::OpenDone done) {
				util.openFromPrintRecord("Printed", 33, done);
			}, true },
		{ "industry", "/api/template/getTemplateById",
			{ "/api/template/getTemplateById", "/api/label/getPreciseLabel",
				"/api/font/listFontById", "/files/fonts/" },
			[&](TemplateUtil::OpenDone done) {
				util.openFromSceneRecord("Shelf price", 501, done);
			} },
	};
	// Every pass must start as a first opening. If a font file with its row or a spreadsheet
	// record were left over, the opening would skip that request, nothing would reach the held
	// step and the wait for it could not succeed. Needs a window, because it closes the tabs
	// through it.
	const auto reset = [&] {
		while (tabs() > 0) {
			main()->closeTabWithNotSave();
		}
		QDir(Data::Font::FontFolder()).removeRecursively();
		QDir().mkpath(Data::Font::FontFolder());
		Table()->deleteObjects(Database::kRemoteFontTable);
		Table()->deleteObjects(Database::kExcelRecordTable);
		backEnd.server().clearRequests();
	};
	for (const auto &c : cases) {
		for (const auto &step : c.steps) {
			for (const auto close : { false, true }) {
				SCOPED_TRACE(std::string(c.name)
					+ ", held at " + step.toStdString()
					+ (close ? ", window closed" : ""));
				reset();
				backEnd.hold(step);
				// The counter runs on through the whole process, so it is read before the start
				// and compared for equality later; an increase means that a request blocked the
				// GUI thread.
				const auto waits = Net::RestClient::GuiThreadWaits();
				// Both results are shared with their callbacks, since these may run after the
				// window has gone. They stay empty until the opening ends, which is how the pass
				// tells "still held" from "ended with false".
				const auto first = std::make_shared<std::optional<bool>>();
				const auto second = std::make_shared<std::optional<bool>>();
				{
					// The guard lives only in this block: it has to cover the call that starts the
					// opening, but not the waits further down, which turn the event loop on
					// purpose.
					auto guard = test::NestedLoopGuard();
					c.start([=](bool handled) { *first = handled; });
					EXPECT_EQ(guard.passes(), 0);
				}
				auto fired = false;
				// A timer fires only when the event loop turns, so waiting for both this flag and
				// a held request shows that the window still handles events while the answer is
				// missing.
				QTimer::singleShot(0, [&] { fired = true; });
				test::WaitFor([&] { return fired && backEnd.held() > 0; });
				EXPECT_FALSE(first->has_value());
				EXPECT_EQ(tabs(), 0);
				// Started while the first opening is held, so it has to join it. The checks below
				// expect one template request for the two calls and the same result for both.
				c.start([=](bool handled) { *second = handled; });
				if (close) {
					// The window is destroyed before the release, so the remaining steps run, and
					// both callbacks must still come, with no window to open a tab in.
					controller = nullptr;
				}
				backEnd.release();
				test::WaitFor([&] {
					return first->has_value() && second->has_value();
				});
				// Checked after both callbacks: an entry left behind would make later openings of
				// the same template wait for one that has already ended.
				EXPECT_EQ(TemplateUtil::OpensUnderWay(), 0);
				EXPECT_EQ(**first, **second);
				EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
				EXPECT_EQ(requests(c.fetch).size(), 1u);
				if (close) {
					// The next pass begins with reset(), which needs a window to ask for its tabs.
					// The new window must also be empty, so the late answer did not open anything
					// in it.
					controller = std::make_unique<Window::Controller>();
					main()->resize(1000, 700);
					EXPECT_EQ(tabs(), 0);
					continue;
				}
				EXPECT_TRUE(**first);
				EXPECT_EQ(tabs(), 1);
				EXPECT_TRUE(Table()->getFirstObject<Database::Dao::RemoteFont>(
					Database::kRemoteFontTable,
					Orm::Column("fontID") == 7).has_value());
				if (c.sheet) {
					EXPECT_TRUE(Data::DataExcelNetwork::instance()
						->getFileParamsFromDatabase(2).has_value());
				}
			}
		}
	}
}

TEST_F(TemplateOpen, LocalTemplatesStampTheirRowsAndOpenSaved) {
	const auto path = QDir(gWorkingDir).filePath("shelf-local.korvid");
	{
		// The file is closed at the end of this block, so its bytes are on disk before the opening
		// reads them.
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(Bytes(Document()));
	}
	auto row = Database::Dao::TemplateRecord();
	row.cdt = row.udt = 1000;
	row.templateName = "Shelf local";
	row.json = path.toStdString();
	row.isAutoIncrement = true;
	ASSERT_TRUE(Table()->insertObject(row, Database::kTemplateRecordTable));
	// The table assigns the id on insertion, and that id is what the local opening takes and what
	// the recent row must name as its templateId.
	const auto id = int(*row.lastInsertedRowID);
	auto recent = Database::Dao::RecentlyUsed();
	recent.templateId = unsigned(id);
	recent.cdt = recent.udt = 1000;
	recent.isAutoIncrement = true;
	Table()->insertObject(recent, Database::kRecentlyUsedTable);

	EXPECT_TRUE(Opened([&](TemplateUtil::OpenDone done) {
		util.openFromLocal(id, -1, std::move(done));
	}));
	ASSERT_EQ(tabs(), 1);
	EXPECT_EQ(header()->templateId, id);
	EXPECT_EQ(header()->templateKind, 1);
	EXPECT_EQ(header()->templateName(), "Shelf local");
	EXPECT_TRUE(saved());
	const auto stamped = Table()->getFirstObject<Database::Dao::TemplateRecord>(
		Database::kTemplateRecordTable,
		Orm::Column("id") == id);
	EXPECT_GT(stamped->udt, 1000);
	EXPECT_GT(recents().front().udt, 1000);

	// The file gone: the stamps still, no tab, the reader's toast.
	QFile::remove(path);
	// The first opening already raised the time, so it is set back to 1000; otherwise the check
	// below would pass even if the failed opening wrote nothing.
	Table()->updateRows(Database::kRecentlyUsedTable, "udt", 1000);
	EXPECT_FALSE(Opened([&](TemplateUtil::OpenDone done) {
		util.openFromLocal(id, -1, std::move(done));
	}));
	EXPECT_EQ(tabs(), 1);
	EXPECT_GT(recents().front().udt, 1000);
	EXPECT_EQ(toasts(), QStringList{ Key(lng_homepae_login_fail) });

	// No row: nothing.
	EXPECT_FALSE(Opened([&](TemplateUtil::OpenDone done) {
		// SetUp emptied the table and only one row was added, so an id 100 above it matches
		// nothing. The opening ends with false and leaves the one tab alone.
		util.openFromLocal(id + 100, -1, std::move(done));
	}));
	EXPECT_EQ(tabs(), 1);
}

// The font hook as the program installs it, for a test.
class ProgramFontHook final {
public:
	// Works on a copy of the saved hooks and replaces only the font download, so the other hooks
	// stay as they were. Making the object with "const auto hook = ProgramFontHook()" creates no
	// copy; the destructor of a copy would put the old hook back too early.
	ProgramFontHook() {
		auto hooks = _saved;
		hooks.downloadFonts = [](
				const QStringList &documents,
				std::function<void()> done) {
			TemplateUtil::downFonts(documents, std::move(done));
		};
		Graphics::SetEditorHooks(std::move(hooks));
	}
	~ProgramFontHook() {
		// Starts from the hooks installed now, not from the saved set, so other hooks changed
		// during the object's life are kept and only the font download goes back.
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.downloadFonts = _saved.downloadFonts;
		Graphics::SetEditorHooks(std::move(hooks));
	}

private:
	// The initializer runs before the constructor body, so this holds the hooks as they were
	// before the replacement.
	Graphics::EditorHooks _saved = Graphics::InstalledEditorHooks();

};

// A local label whose remote font is missing opens without holding the
// window: the call returns at once without an event loop or a wait, the
// window's timers run while the font's answer is held and files handed
// over meanwhile wait for it; the tab comes, saved and with its font,
// once the answer arrives, and a window closed meanwhile is left alone.
// A later open only registers the font.
TEST_F(TemplateOpen, LocalLabelFilesFetchTheirFontsWithoutHoldingTheWindow) {
	const auto hook = ProgramFontHook();
	const auto path = QDir(gWorkingDir).filePath("serif-local.korvid");
	{
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// The font has an id and a name but no address, so the opening must ask the catalogue
		// first and then fetch the file. These are the two places at which the loop below holds
		// it.
		file.write(Bytes(Document({
			{ "fontId", 7 },
			{ "fontName", FakeBackEnd::DemoFontFamily().toStdString() },
		})));
	}
	auto row = Database::Dao::TemplateRecord();
	row.templateName = "Serif local";
	row.json = path.toStdString();
	row.isAutoIncrement = true;
	ASSERT_TRUE(Table()->insertObject(row, Database::kTemplateRecordTable));
	const auto id = int(*row.lastInsertedRowID);
	const auto fontFile = Data::Font::FontFolder() + "korvid-serif.ttf";
	const auto fontRow = [] {
		return Table()->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontID") == 7);
	};
	const auto opening = [] { return Core::App().documentsOpening(); };

	// The empty step is the run in which nothing is held. With the window kept or closed this
	// gives six passes, each starting without the font's file and row, so each has to download it
	// again.
	for (const auto step : { "", "/api/font/listFontById", "/files/fonts/" }) {
		for (const auto close : { false, true }) {
			const auto held = QString(step);
			SCOPED_TRACE((held.isEmpty() ? "not held" : "held at " + held).toStdString()
				+ (close ? ", window closed" : ""));
			while (tabs() > 0) {
				main()->closeTabWithNotSave();
			}
			QDir(Data::Font::FontFolder()).removeRecursively();
			QDir().mkpath(Data::Font::FontFolder());
			Table()->deleteObjects(Database::kRemoteFontTable);
			backEnd.server().clearRequests();
			if (!held.isEmpty()) {
				backEnd.hold(held);
			}
			const auto waits = Net::RestClient::GuiThreadWaits();
			const auto result = std::make_shared<std::optional<bool>>();
			{
				auto guard = test::NestedLoopGuard();
				util.openFromLocal(id, -1, [=](bool opened) { *result = opened; });
				ASSERT_EQ(guard.passes(), 0);
			}
			ASSERT_EQ(tabs(), 0);
			EXPECT_FALSE(result->has_value());
			ASSERT_EQ(Net::RestClient::GuiThreadWaits(), waits);
			// The application counts the opening from the call on, even before an answer arrives,
			// and the count must drop back to 0 whether or not the window survives.
			EXPECT_EQ(opening(), 1);
			if (!held.isEmpty()) {
				auto fired = false;
				QTimer::singleShot(0, [&] { fired = true; });
				test::WaitFor([&] { return fired && backEnd.held() > 0; });
				EXPECT_EQ(tabs(), 0);
				EXPECT_EQ(opening(), 1);
			}
			if (close) {
				controller = nullptr;
			}
			backEnd.release();
			// Waits for the count and not for the callback, so the check of the result right after
			// it also shows that the callback has run by the time the count is 0.
			test::WaitFor([&] { return opening() == 0; });
			ASSERT_TRUE(result->has_value());
			// Opening without a window reports false, yet the font is still recorded and saved, as
			// the next checks require: the download finishes independently of the window.
			EXPECT_EQ(**result, !close);
			EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
			EXPECT_TRUE(fontRow().has_value());
			EXPECT_TRUE(QFileInfo(fontFile).isFile());
			if (close) {
				controller = std::make_unique<Window::Controller>();
				main()->resize(1000, 700);
				EXPECT_EQ(tabs(), 0);
				continue;
			}
			ASSERT_EQ(tabs(), 1);
			EXPECT_EQ(header()->templateId, id);
			EXPECT_EQ(header()->templateName(), "Serif local");
			EXPECT_TRUE(saved());
			EXPECT_TRUE(Graphics::FontDatabaseContains(FakeBackEnd::DemoFontFamily()));
			EXPECT_EQ(requests("/api/font/listFontById").size(), 1);
			EXPECT_EQ(requests("/files/fonts/korvid-serif.ttf").size(), 1);
		}
	}

	// Registered now: the next open asks nothing and opens a turn later.
	backEnd.server().clearRequests();
	// The last pass of the loop closed its window and left the font's file and row in place, so
	// this opening starts with no tabs and finds the font recorded.
	EXPECT_TRUE(Opened([&](TemplateUtil::OpenDone done) {
		util.openFromLocal(id, -1, std::move(done));
		EXPECT_EQ(tabs(), 0);
	}));
	EXPECT_EQ(tabs(), 1);
	EXPECT_EQ(opening(), 0);
	EXPECT_EQ(requestCount("/api/font/"), 0);
	EXPECT_EQ(requestCount("/files/"), 0);
}

// The administrator's template keeps its versions once the fonts they
// name are in place, fetched off the GUI thread: nothing waits while the
// font's answer is held.
TEST_F(TemplateOpen, AdministratorTemplatesFetchTheirFontsOffTheGuiThread) {
	const auto hook = ProgramFontHook();
	// The font is given by its id alone, so its name and address have to come from the catalogue.
	// The same text serves both language versions.
	const auto version = Base64(Document({ { "fontId", 7 } }));
	backEnd.setAdminTemplate(61, Bytes({
		{ "templateId", 61 },
		{ "languageType", json::array({ 1, 3 }) },
		{ "hans", "Shelf" },
		{ "hansJson", version.toStdString() },
		{ "en", "Shelf" },
		{ "enJson", version.toStdString() },
	}));
	for (const auto held : { false, true }) {
		SCOPED_TRACE(held ? "held" : "not held");
		QDir(Data::Font::FontFolder()).removeRecursively();
		QDir().mkpath(Data::Font::FontFolder());
		Table()->deleteObjects(Database::kRemoteFontTable);
		backEnd.server().clearRequests();
		if (held) {
			backEnd.hold("/files/fonts/");
		}
		const auto waits = Net::RestClient::GuiThreadWaits();
		// The callback writes to this local by reference, which is valid because the pass does not
		// end before the wait below has seen a value. The service object stays alive over the same
		// span.
		auto result = std::optional<bool>();
		auto service = Util::ManageTemplate();
		service.getAdminTemplateById(61, [&](bool fetched) { result = fetched; });
		if (held) {
			auto fired = false;
			QTimer::singleShot(0, [&] { fired = true; });
			test::WaitFor([&] { return fired && backEnd.held() > 0; });
			// With the font file held, the caller must not have been told yet: the template is
			// reported only after its fonts have arrived.
			EXPECT_FALSE(result.has_value());
			EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
			backEnd.release();
		}
		test::WaitFor([&] { return result.has_value(); });
		ASSERT_EQ(Net::RestClient::GuiThreadWaits(), waits);
		EXPECT_TRUE(*result);
		// The versions are kept in a store reached through a static call, not in the service
		// object. The null check has to be an ASSERT, as the next line reads through the pointer.
		const auto group = Util::ManageTemplate::getGroupTemplate(61);
		ASSERT_NE(group, nullptr);
		EXPECT_FALSE(group->versions[0].json.isEmpty());
		// Both versions name the font: it is fetched once.
		EXPECT_EQ(requests("/files/fonts/korvid-serif.ttf").size(), 1);
		EXPECT_TRUE(Table()->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontID") == 7).has_value());
	}
}

// Fetches the fonts a document names as the program does and waits for
// them.
void ScanFonts(const QString &document) {
	auto done = false;
	TemplateUtil::downFonts({ document }, [&] { done = true; });
	// The completion must not come from inside the call, not even for text that is no JSON or for
	// fonts that are already recorded, so callers can rely on it arriving in a later turn of the
	// event loop.
	EXPECT_FALSE(done);
	test::WaitFor([&] { return done; });
}

// The font scan of a document: which ids it asks the catalogue for.
TEST_F(TemplateFiles, FontScanReadsTextsAndTableCells) {
	const auto fonts = backEnd.origin().toUtf8() + "/files/fonts/";
	// Three different ids share one file address, so the scan has to keep a row for each id
	// although all of them are saved under the same file name.
	backEnd.setFontRows(3, "["
		"{\"fontId\":12,\"typeId\":3,\"fontName\":\"Twelve\",\"resourceUrl\":\"" + fonts + "korvid-serif.ttf\"},"
		"{\"fontId\":13,\"typeId\":3,\"fontName\":\"Thirteen\",\"resourceUrl\":\"" + fonts + "korvid-serif.ttf\"},"
		"{\"fontId\":14,\"typeId\":3,\"fontName\":\"Fourteen\",\"resourceUrl\":\"" + fonts + "korvid-serif.ttf\"}"
		"]", 3);
	const auto text = [](json id) {
		return json{ { "type", 4 }, { "textAttribution", { { "fontId", id } } } };
	};
	// A font id counts when it is a positive number or the text of one, such as "12". The values
	// 0, -3, "word" and "0" and the entry that is no object are passed over. Ids 13 and 14 show
	// that both table cells and the cells merged into them are read.
	const auto document = json{ { "layers", json::array({
		text("12"),
		text(0),
		text(-3),
		text("word"),
		text("0"),
		json("not an element"),
		{ { "type", 15 }, { "formAttribution", json::array({
			{ { "fontId", 13 }, { "formItemMerge", json::array({ { { "fontId", 14 } } }) } },
			{ { "fontId", -1 } },
		}) } },
		// A table with its own text attribution: the cells are not read.
		{ { "type", 15 }, { "textAttribution", json::object() },
			{ "formAttribution", json::array({ { { "fontId", 99 } } }) } },
	}) } };
	ScanFonts(QString::fromStdString(document.dump()));
	auto asked = std::vector<int>();
	// Collects the ids over all catalogue requests, so the check holds whether they are asked for
	// together or one by one. The comparison also fixes their order as that of the document and
	// excludes 99.
	for (const auto &request : requests("/api/font/listFontById")) {
		for (const auto &id : QJsonDocument::fromJson(request.body)
				.object().value("idList").toArray()) {
			asked.push_back(id.toInt());
		}
	}
	EXPECT_EQ(asked, (std::vector<int>{ 12, 13, 14 }));
	for (const auto id : { 12, 13, 14 }) {
		const auto row = Table()->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontID") == id);
		ASSERT_TRUE(row.has_value()) << id;
		EXPECT_EQ(row->fontSavedName, "korvid-serif.ttf");
	}
	// Not JSON: nothing.
	backEnd.server().clearRequests();
	ScanFonts("{oops");
	EXPECT_TRUE(backEnd.server().requests().empty());
}

TEST_F(TemplateFiles, RecordedFontsRegisterWithoutRequestUntilTheirFileIsGone) {
	const auto path = Data::Font::FontFolder() + "korvid-serif.ttf";
	{
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(FakeBackEnd::DemoFontFile());
	}
	// The row links font 7 to the file just written. With both the row and the file in place, the
	// scan has to register the font from disk, even though the document offers an address to
	// download it from.
	Table()->insertOrReplaceObject(
		Database::Dao::RemoteFont(7, "Korvid Serif", "korvid-serif.ttf", "Korvid Serif", ""),
		Database::kRemoteFontTable);
	const auto scan = json{ { "layers", json::array({ {
		{ "type", 4 },
		{ "textAttribution", {
			{ "fontId", 7 },
			{ "fontUrl", (backEnd.origin() + "/files/fonts/korvid-serif.ttf").toStdString() },
		} },
	} }) } };
	ScanFonts(QString::fromStdString(scan.dump()));
	// The window's own start-up requests may arrive meanwhile.
	EXPECT_EQ(requestCount("/files/"), 0);
	EXPECT_EQ(requestCount("/api/font/"), 0);

	// The file gone: fetched again from the catalogue, as the row says.
	QFile::remove(path);
	// Runs to its end before returning, so the requests and the file are checked without a wait.
	// The name and address are passed empty, which leaves the catalogue to supply them.
	TemplateUtil::downFont(7, QString(), QString(), QString(), QString());
	EXPECT_EQ(requests("/api/font/listFontById").size(), 1);
	EXPECT_EQ(requests("/files/fonts/korvid-serif.ttf").size(), 1);
	EXPECT_TRUE(QFileInfo(path).isFile());

	// A file that does not register as a font is fetched again too.
	{
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// Opening for writing truncated the file, so it now exists under the recorded name with
		// useless content; its existence alone must not count as a usable font.
		file.write("not a font");
	}
	ScanFonts(QString::fromStdString(scan.dump()));
	// The log was not cleared, so the 2 consists of the download after the removal and the one
	// after the damage. The size check then shows that the damaged file was replaced.
	EXPECT_EQ(requests("/files/fonts/korvid-serif.ttf").size(), 2);
	EXPECT_EQ(QFileInfo(path).size(), FakeBackEnd::DemoFontFile().size());
}

TEST_F(TemplateFiles, FontAddressesThatAreRefused) {
	// Refused are a plain http address on another host, two schemes that are no web address, and
	// two addresses on the accepted host whose last part is a reserved name or empty. The back
	// end's own plain http address works in the other tests, so the host matters here and not only
	// the scheme.
	for (const auto &url : {
			QString("http://fonts.korvid.example/plain.ttf"),
			QString("file:///usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
			QString("data:font/ttf;base64,AAAA"),
			backEnd.origin() + "/files/fonts/RemoteFontFile",
			backEnd.origin() + "/files/fonts/" }) {
		SCOPED_TRACE(url.toStdString());
		const auto scan = json{ { "layers", json::array({ {
			{ "type", 4 },
			{ "textAttribution", { { "fontId", 9 }, { "fontUrl", url.toStdString() } } },
		} }) } };
		ScanFonts(QString::fromStdString(scan.dump()));
		EXPECT_EQ(requestCount("/files/"), 0);
		EXPECT_FALSE(Table()->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontID") == 9).has_value());
	}
	EXPECT_EQ(FontFiles(), QStringList());

	// The catalogue's plain-http address elsewhere is refused as well.
	TemplateUtil::downFont(9, QString(), QString(), QString(), QString());
	EXPECT_EQ(requests("/api/font/listFontById").size(), 1);
	EXPECT_EQ(FontFiles(), QStringList());
}

// A document whose text elements name fonts by id and address.
[[nodiscard]] QString FontDocument(const std::vector<std::pair<int, QString>> &fonts) {
	// Builds one text element for each pair in the given order. Repeated ids are kept, so a caller
	// can test how the scan handles duplicates.
	auto layers = json::array();
	for (const auto &[id, url] : fonts) {
		layers.push_back({
			{ "type", 4 },
			{ "textAttribution", {
				{ "fontId", id },
				{ "fontName", "Font " + std::to_string(id) },
				{ "fontUrl", url.toStdString() },
			} },
		});
	}
	return QString::fromStdString(json{ { "layers", layers } }.dump());
}

// Downloads that are no fonts go at once, whatever their size, and the
// whole open stays within its byte bound.
TEST_F(TemplateFiles, DownloadsThatAreNoFontsLeaveNothing) {
	constexpr auto kMiB = 1024 * 1024;
	backEnd.server().fallback([](const HttpRequest &request) {
		// The third field of the path split at slashes is the size: "/junk/30/1.ttf" gives "30"
		// and thus a body of 30 MiB. The fallback answers any address without a route, and one
		// with no number in that place gets an empty body.
		auto result = HttpResponse();
		// "/junk/<MiB>/<name>"; the query goes with the download.
		result.body = QByteArray(
			request.path.section('/', 2, 2).toInt() * kMiB,
			char('a' + request.path.size() % 26));
		return result;
	});
	// Five files of 30 MiB make 150 MiB, well beyond the 64 MiB of one open. The distinct ids and
	// addresses keep them from being treated as one font.
	auto fonts = std::vector<std::pair<int, QString>>();
	for (auto i = 1; i <= 5; ++i) {
		fonts.emplace_back(
			100 + i,
			backEnd.origin() + QString("/junk/30/%1.ttf").arg(i));
	}
	// The peak is reset directly before the baseline is read, so memory used earlier in the
	// process does not count towards the growth.
	test::ResetPeakMemory();
	const auto before = test::ResidentMemory();
	ScanFonts(FontDocument(fonts));
	const auto peak = test::PeakResidentMemory();
	// Stored in the test report in KiB even on machines where the bound below is not checked.
	RecordProperty("peak_growth_kib", int((peak - before) / 1024));
	EXPECT_EQ(FontFiles(), QStringList());
	EXPECT_TRUE(QDir(Data::Font::FontFolder()).entryList(
		QDir::Files | QDir::Hidden).filter(".download").isEmpty());
	EXPECT_TRUE(Table()->getAllObjects<Database::Dao::RemoteFont>(
		Database::kRemoteFontTable).empty());
	// Two whole files fit the 64 MiB of one open, the third is cut while it
	// arrives and the others are not asked for.
	EXPECT_EQ(requestCount("/junk/"), 3);
	// The fake server in this process holds each 30 MiB body twice while
	// it sends it (the body and the socket's copy), one or two at a time
	// as the machine lets it: the open's 64 MiB and the files that stream
	// through it stay far below the five bodies taken whole.
	if (test::PeakMemoryShowsBounds()) {
		// For comparison, five whole bodies held twice by the server would come to 300 MiB.
		EXPECT_LT(peak - before, 192 * qint64(kMiB));
	}
}

TEST_F(TemplateFiles, FontsPerOpenAreBounded) {
	const auto url = backEnd.origin() + "/files/fonts/korvid-serif.ttf";
	auto fonts = std::vector<std::pair<int, QString>>();
	// Ids 201 to 225 are 25 distinct fonts at one address, and the repeat of 201 makes 26 entries.
	// Each distinct id causes its own request, so counting requests counts the fonts taken.
	for (auto i = 1; i <= 25; ++i) {
		fonts.emplace_back(200 + i, url);
	}
	// Repeated ids are fetched once.
	fonts.emplace_back(201, url);
	ScanFonts(FontDocument(fonts));
	EXPECT_EQ(requests("/files/fonts/korvid-serif.ttf").size(),
		size_t(TemplateUtil::kMaxFontsPerOpen));
	EXPECT_EQ(Table()->getAllObjects<Database::Dao::RemoteFont>(
		Database::kRemoteFontTable).size(), size_t(TemplateUtil::kMaxFontsPerOpen));
	// Every font shares the one file, which is the same for all.
	EXPECT_EQ(FontFiles(), QStringList{ "korvid-serif.ttf" });

	// The next open fetches the rest.
	ScanFonts(FontDocument(fonts));
	// The log still holds the first open, so 25 in total means that fonts already recorded were
	// not asked for again. It also means that two opens are enough, which needs kMaxFontsPerOpen
	// to be at least 13.
	EXPECT_EQ(requests("/files/fonts/korvid-serif.ttf").size(), 25u);
}

TEST_F(TemplateFiles, DownloadNeverReplacesTheFileOfAnotherFont) {
	const auto path = Data::Font::FontFolder() + "korvid-serif.ttf";
	{
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(FakeBackEnd::DemoFontFile());
	}
	Table()->insertOrReplaceObject(
		Database::Dao::RemoteFont(7, "Korvid Serif", "korvid-serif.ttf", "Korvid Serif", ""),
		Database::kRemoteFontTable);
	// A real font with other content is needed, since a file that is no font would be dropped
	// before the name clash matters. The test depends on this system file being installed.
	auto other = QFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
	ASSERT_TRUE(other.open(QIODevice::ReadOnly));
	const auto sans = other.readAll();
	backEnd.server().route("/other/korvid-serif.ttf", [=](const HttpRequest &) {
		auto result = HttpResponse();
		result.body = sans;
		return result;
	});
	backEnd.server().route("/junk/korvid-serif.ttf", [](const HttpRequest &) {
		auto result = HttpResponse();
		result.body = "not a font";
		return result;
	});
	// Not a font under the same name: dropped, the old file stays.
	ScanFonts(FontDocument({
		{ 8, backEnd.origin() + "/junk/korvid-serif.ttf" },
	}));
	EXPECT_EQ(FontFiles(), QStringList{ "korvid-serif.ttf" });

	// Another font under the same name: kept beside it.
	ScanFonts(FontDocument({
		{ 8, backEnd.origin() + "/other/korvid-serif.ttf" },
	}));
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	// The file that belongs to font 7 must still have its original bytes; the clash is solved by
	// putting the id before the new name, which gives "8-korvid-serif.ttf" for font 8.
	EXPECT_EQ(file.readAll(), FakeBackEnd::DemoFontFile());
	const auto row = Table()->getFirstObject<Database::Dao::RemoteFont>(
		Database::kRemoteFontTable,
		Orm::Column("fontID") == 8);
	ASSERT_TRUE(row.has_value());
	EXPECT_EQ(row->fontSavedName, "8-korvid-serif.ttf");
	EXPECT_EQ(QStringList(FontFiles()), (QStringList{ "8-korvid-serif.ttf", "korvid-serif.ttf" }));
	EXPECT_EQ(Table()->getFirstObject<Database::Dao::RemoteFont>(
		Database::kRemoteFontTable,
		Orm::Column("fontID") == 7)->fontSavedName, "korvid-serif.ttf");
}

TEST_F(TemplateFiles, SpreadsheetFoundOrDownloaded) {
	const auto url = backEnd.origin() + "/files/excel/data.xlsx";
	backEnd.setDownload("/files/excel/data.xlsx", "xlsx bytes");
	// QString::arg replaces both occurrences of %1, so the address stands in the text twice and
	// the result shows whether every occurrence is rewritten.
	const auto text = QString("{\"a\":\"%1\",\"b\":\"%1\"}").arg(url);

	// Another user's copy is not this user's.
	auto other = Database::Dao::ExcelRecord();
	// Has the same remote file id 5 but belongs to user 1. A lookup that ignored the user would
	// return this path and skip the download.
	other.rFileId = 5;
	other.userId = 1;
	other.lFileUrl = "/elsewhere/other.xlsx";
	other.isAutoIncrement = true;
	Table()->insertObject(other, Database::kExcelRecordTable);

	auto results = QStringList();
	// The callback runs before the call returns, so it may capture the local list by reference and
	// the result is checked without a wait.
	TemplateUtil::downExcel(5, "data.xlsx", url, text, [&](QString result) {
		results.push_back(result);
	});
	ASSERT_EQ(results.size(), 1);
	EXPECT_EQ(requests("/files/excel/data.xlsx").size(), 1);
	const auto row = Data::DataExcelNetwork::instance()->getFileParamsFromDatabase(5);
	ASSERT_TRUE(row.has_value());
	const auto path = QString::fromStdString(row->lFileUrl);
	const auto info = QFileInfo(path);
	EXPECT_EQ(info.absolutePath() + '/', QDir(Core::App().settings().excelFolder()).absolutePath() + '/');
	// The local name is 32 hexadecimal digits and the suffix of the original name, so files with
	// the same original name do not meet under it in the folder.
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}\\.xlsx$").match(info.fileName()).hasMatch())
		<< info.fileName().toStdString();
	EXPECT_EQ(results[0], QString("{\"a\":\"%1\",\"b\":\"%1\"}").arg(path));
	EXPECT_EQ(row->rFileUrl, url.toStdString());
	EXPECT_EQ(row->rFileName, "data.xlsx");
	EXPECT_EQ(row->userId, kUser);
	EXPECT_EQ(QString::fromStdString(row->lFileName), DataImport().readExcelRealName(path));
	EXPECT_FALSE(row->lFileName.empty());
	EXPECT_TRUE(toasts().isEmpty());

	// Found: no second download, the same path.
	results.clear();
	TemplateUtil::downExcel(5, "data.xlsx", url, text, [&](QString result) {
		results.push_back(result);
	});
	EXPECT_EQ(requests("/files/excel/data.xlsx").size(), 1);
	EXPECT_EQ(results, QStringList{ QString("{\"a\":\"%1\",\"b\":\"%1\"}").arg(path) });
}

TEST_F(TemplateFiles, SpreadsheetDownloadFailureAndSuffixes) {
	struct Case {
		const char *name;
		QString fileName;
		QString suffix;
	};
	// The suffix starts at the last dot: "list.2024.csv" gives ".csv". A name without a dot leaves
	// just ".", and so does one whose suffix would contain a slash, which keeps the saved path
	// inside the spreadsheet folder.
	for (const auto &c : {
			Case{ "no dot", "data", "." },
			Case{ "two dots", "list.2024.csv", ".csv" },
			Case{ "path in the suffix", "x.xlsx/../../evil", "." } }) {
		SCOPED_TRACE(c.name);
		hideToasts();
		auto results = QStringList();
		const auto url = backEnd.origin() + "/files/excel/missing";
		TemplateUtil::downExcel(6, c.fileName, url, "[\"" + url + "\"]", [&](QString result) {
			results.push_back(result);
		});
		ASSERT_EQ(results.size(), 1);
		// The text handed in is a JSON array holding the address, so its first element in the
		// result is the path that took the address's place.
		const auto path = QJsonDocument::fromJson(results[0].toUtf8()).array().at(0).toString();
		EXPECT_TRUE(path.endsWith(c.suffix)) << path.toStdString();
		EXPECT_EQ(
			QFileInfo(path).absolutePath() + '/',
			QDir(Core::App().settings().excelFolder()).absolutePath() + '/');
		// After a failed download the text already points to the local path, but there is neither
		// a file nor a record; only the message tells the user.
		EXPECT_FALSE(QFileInfo::exists(path));
		EXPECT_FALSE(Data::DataExcelNetwork::instance()->getFileParamsFromDatabase(6));
		EXPECT_EQ(toasts(), QStringList{ Key(lng_homepae_login_message34) });
	}
	// An empty text stays empty; done may be left out.
	auto results = QStringList();
	// The callback is still called when there is no text to rewrite, so a caller waiting for it is
	// not left hanging.
	TemplateUtil::downExcel(6, "a.xlsx", "http://127.0.0.1:1/x", QString(), [&](QString result) {
		results.push_back(result);
	});
	EXPECT_EQ(results, QStringList{ QString() });
	// Passes a null callback, which the call has to check for, because invoking an empty
	// std::function throws.
	TemplateUtil::downExcel(6, "a.xlsx", "http://127.0.0.1:1/x", "x", nullptr);
}

} // namespace
