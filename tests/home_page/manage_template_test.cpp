/*
 * Checks the admin template service against a fake HTTP back end: listing rows, fetching one
 * template into a stored group, building label documents and submitting edits. The fixture points
 * the program's base address at the fake server and signs in; tests script replies, then compare
 * the recorded requests with what the service reported. List items come through a stream of each
 * service object, save results through a static one, and fetched groups land in a store that
 * outlives the service object, so the tests keep to different template ids. Because work runs on
 * other threads and posts to the GUI thread, tests pump events while they wait. The later tests
 * delete a page, an overlay or a card while such work is under way.
 */
#include "home_fixture.h"

#include "Data/data_login_state.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "home_page/home_manage.h"
#include "home_page/home_manage_view.h"
#include "home_page/manage_template.h"
#include "lang/lang_instance.h"
#include "main_fixture.h"
#include "main_widget/main_widget.h"
#include "network/net_rest_client.h"
#include "Graphics/widgets/tab_bar.h"
#include "support/fake_backend/fake_backend.h"
#include "support/pump_events.h"
#include "support/slowness.h"
#include "support/system_seams.h"
#include "util/file_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace test::home;
using Service = Util::ManageTemplate;
using Item = Service::TemplateListItem;
using Group = Service::GroupTemplate;

constexpr auto kList = "/api/template/listTemplate";
constexpr auto kFetch = "/api/template/getAdminTemplateById";
constexpr auto kEdit = "/api/template/editAdminTemplate";
// Ends with a slash because the object's path is appended without a separator when a picture's
// address is built.
constexpr auto kDomain = "https://oss.korvid.example/";

template <typename Condition>
bool WaitUntil(Condition condition) {
	while (!condition()) {
		// Runs queued calls and network events on this thread between two checks. Conditions that
		// depend on them could not come true if the loop merely slept.
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return true;
}

// Every worker has ended and what it posted to the GUI thread has run.
bool WaitForTasks() {
	const auto ended = WaitUntil([] {
		return Service::RunningTasks() == 0;
	});
	// Comes after the count has reached zero: a worker may post its last call just before it ends,
	// and flushing earlier could miss that call.
	test::FlushEvents();
	return ended;
}

// Items arrive on the loading thread.
class Collector final {
public:
	// Subscribes at once, so create it before initData() or the first items may be missed. The
	// handlers capture this, so the object must not move; initialising a variable from the
	// temporary builds it in place.
	explicit Collector(Service &service) {
		service.noticEvent() | rpl::start_with_next_done([=, this](Item item) {
			const auto lock = std::lock_guard(_mutex);
			_items.push_back(item);
		}, [=, this] {
			_done = true;
		}, _lifetime);
	}
	// Hands out a copy taken under the lock, so a test can index it while the loading thread still
	// appends.
	[[nodiscard]] std::vector<Item> items() {
		const auto lock = std::lock_guard(_mutex);
		return _items;
	}
	// True while the newest item is the end marker, whose templateId is -1. When one service runs
	// several loads this holds after the first of them and turns false again with the next row, so
	// such a test has to count the markers instead.
	[[nodiscard]] bool ended() {
		const auto lock = std::lock_guard(_mutex);
		return !_items.empty() && _items.back().templateId == -1;
	}
	[[nodiscard]] bool done() const {
		return _done;
	}

private:
	std::mutex _mutex;
	std::vector<Item> _items;
	std::atomic<bool> _done = false;
	// Declared last, so it is destroyed first: the subscription ends before the vector and the
	// mutex its handlers use are gone.
	rpl::lifetime _lifetime;

};

// Records the (first value, status, template id) tuples that saves report. The stream is static,
// so results of any service object arrive here, and one recorder can serve a loop that makes a new
// service each time round. It has to exist before the save starts.
class SyncResults final {
public:
	SyncResults() {
		Service::syncNoticEvent(
		) | rpl::start_with_next([=, this](std::tuple<int, int, int> value) {
			const auto lock = std::lock_guard(_mutex);
			_values.push_back(value);
		}, _lifetime);
	}
	[[nodiscard]] std::vector<std::tuple<int, int, int>> values() {
		const auto lock = std::lock_guard(_mutex);
		return _values;
	}

private:
	std::mutex _mutex;
	std::vector<std::tuple<int, int, int>> _values;
	// Last again, so the handler is detached before the members it writes to.
	rpl::lifetime _lifetime;

};

// Stands in for the object store: it notes the local paths in the order they are handed over and
// sends nothing. It returns true without calling either callback, and a save still completes with
// status 0.
class RecordingUploader final : public Util::ObjectUploader {
public:
	bool uploadFile(
			const std::string &key,
			const std::string &path,
			Done,
			Progress) override {
		const auto lock = std::lock_guard(_mutex);
		_paths.push_back(QString::fromStdString(path));
		Q_UNUSED(key);
		return true;
	}
	QString publicDomain() const override {
		return kDomain;
	}
	[[nodiscard]] QStringList paths() {
		const auto lock = std::lock_guard(_mutex);
		return _paths;
	}

private:
	std::mutex _mutex;
	QStringList _paths;

};

// Wraps raw JSON as the data of a successful reply. The argument is inserted unquoted, so it must
// be valid JSON itself: "true" gives {"code":200,"msg":"success","data":true}.
[[nodiscard]] QByteArray Envelope(const QByteArray &data) {
	return "{\"code\":200,\"msg\":\"success\",\"data\":" + data + "}";
}

// Builds a JSON array of rows with ids counting up from 1000, so Rows(2) holds 1000 and 1001.
// Sizes are strings, the form in which the service reads them.
[[nodiscard]] QByteArray Rows(int count) {
	auto result = QByteArray("[");
	for (auto i = 0; i != count; ++i) {
		if (i) {
			result += ',';
		}
		result += "{\"templateId\":" + QByteArray::number(1000 + i)
			+ ",\"templateName\":\"Row " + QByteArray::number(i)
			+ "\",\"width\":\"40\",\"height\":\"30\",\"imageUrl\":\"\","
			"\"labelList\":[{\"labelName\":\"Stock\"}]}";
	}
	return result + "]";
}

class ManageTemplate : public testing::Test {
protected:
	void SetUp() override {
		// Signed in throughout, so a request without an authorization header shows that the
		// service left it out, not that there was no token.
		Data::CurrentLogin().setToken("admin-token");
		// An empty list by default: a row that turns up in a test comes from that test's own rows
		// or scripted reply.
		backEnd.setAdminRows("[]");
	}
	void TearDown() override {
		// Waits first, since a worker may still use the uploader or the token that the next lines
		// take away.
		EXPECT_TRUE(WaitForTasks());
		Util::FileUtil::SetObjectUploader(nullptr);
		Data::CurrentLogin().setToken(QString());
	}

	// Keeps the recorded requests whose path is exactly the given one. The query is not part of
	// the path, so a fetch with ?templateId=41 still matches kFetch.
	[[nodiscard]] std::vector<test::HttpRequest> requests(const QString &path) {
		auto result = std::vector<test::HttpRequest>();
		for (auto &request : backEnd.server().requests()) {
			if (request.path == path) {
				result.push_back(std::move(request));
			}
		}
		return result;
	}
	// A fetch of the template whose "data" is given.
	bool fetch(int id, const QByteArray &data) {
		backEnd.setAdminTemplate(id, data);
		return fetched(id);
	}
	// Fetches and waits for the answer, which never comes inside the call.
	static bool fetched(int id) {
		// The callback writes to this local by reference, so the function must not return before
		// the answer has come.
		auto result = std::optional<bool>();
		// The service here is a temporary that is gone at the end of this statement. The fetch
		// goes on without it and stores its group for the static getGroupTemplate().
		Service().getAdminTemplateById(id, [&](bool done) { result = done; });
		EXPECT_FALSE(result.has_value());
		EXPECT_TRUE(WaitUntil([&] { return result.has_value(); }));
		return result.value_or(false);
	}

	// Must stand before base, whose initialiser asks it for its address. On destruction the
	// environment variable is restored first and the server goes after it.
	test::FakeBackEnd backEnd;
	test::ScopedEnvironment base{
		"KORVID_CONNECT_BASE_URL",
		backEnd.baseUrl().toUtf8() };

};

// The bodies are compared byte for byte, spaces and key order included. An empty search text
// leaves templateName out altogether, while a given one is sent as UTF-8 with its quotes escaped.
TEST_F(ManageTemplate, ListBodiesCarryNoToken) {
	const auto cases = std::vector<std::pair<QString, QByteArray>>{
		{ QString(), R"({"adminFlag": 1, "pageNum": 1, "pageSize": 9999})" },
		{ QString::fromUtf8("价签 \"A\""), QByteArray(R"({"adminFlag": 1, )"
			R"("pageNum": 1, "pageSize": 9999, "templateName": )")
			+ QString::fromUtf8("\"价签 \\\"A\\\"\"}").toUtf8() },
	};
	for (const auto &[text, body] : cases) {
		// Forgets the earlier case's request, so that exactly one is expected in each round.
		backEnd.server().clearRequests();
		auto service = Service();
		auto collector = Collector(service);
		service.initData(text);
		ASSERT_TRUE(WaitUntil([&] { return collector.ended(); }));
		const auto sent = requests(kList);
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(sent[0].method, "POST");
		EXPECT_EQ(sent[0].body, body);
		EXPECT_EQ(sent[0].header("content-type"), "application/json");
		// The list is asked for without the token although the fixture is signed in; fetches and
		// saves do send it.
		EXPECT_FALSE(sent[0].hasHeader("authorization"));
	}
}

// Shows how loosely sizes are read. A string gives its leading integer: "50mm" is 50, " +30" is
// 30, "-5" is -5, and "x30" has none and gives 0. The bare number 50 in the third row also gives
// 0, as it is not a string. The label name is that of the first entry in labelList, or empty
// without one.
TEST_F(ManageTemplate, RowsThenTheEndItem) {
	backEnd.setAdminRows(R"([
		{"templateId": 7, "templateName": "Shelf", "imageUrl": "http://x/7.png",
		 "width": "50", "height": " +30", "labelList": [{"labelName": "D50"}, {"labelName": "D60"}]},
		{"templateId": 8, "templateName": "Jar", "width": "50mm", "height": "x30",
		 "labelList": []},
		{"templateId": 9, "width": 50, "height": "-5"}
	])");
	auto service = Service();
	auto collector = Collector(service);
	service.initData(QString());
	ASSERT_TRUE(WaitUntil([&] { return collector.ended(); }));
	const auto items = collector.items();
	ASSERT_EQ(items.size(), 4u);
	struct Expected {
		int index, id, width, height;
		const char *name, *label, *image;
	};
	const auto expected = std::vector<Expected>{
		{ 0, 7, 50, 30, "Shelf", "D50", "http://x/7.png" },
		{ 1, 8, 50, 0, "Jar", "", "" },
		{ 2, 9, 0, -5, "", "", "" },
		{ 0, -1, -1, -1, "", "", "" },
	};
	for (auto i = 0; i != 4; ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(items[i].index, expected[i].index);
		EXPECT_EQ(items[i].templateId, expected[i].id);
		EXPECT_EQ(items[i].width, expected[i].width);
		EXPECT_EQ(items[i].height, expected[i].height);
		EXPECT_EQ(items[i].templateName, expected[i].name);
		EXPECT_EQ(items[i].labelName, expected[i].label);
		EXPECT_EQ(items[i].imageUrl, expected[i].image);
	}
}

// Covers an HTTP error, an error code that still brings rows, rows that are an object, data that
// is an array, and a body that is not JSON. None may yield a row, yet the end marker must come, or
// whoever waits for the end of the load would wait on.
TEST_F(ManageTemplate, AFailedListGivesOnlyTheEndItem) {
	const auto replies = std::vector<test::HttpResponse>{
		test::HttpResponse::Status(500),
		test::HttpResponse::Json(R"({"code":500,"msg":"no","data":{"rows":[{}]}})"),
		test::HttpResponse::Json(Envelope(R"({"rows":{"templateId":1}})")),
		test::HttpResponse::Json(Envelope("[]")),
		test::HttpResponse::Json("not json"),
	};
	for (auto i = 0; i != int(replies.size()); ++i) {
		SCOPED_TRACE(i);
		backEnd.script(kList, replies[i]);
		auto service = Service();
		auto collector = Collector(service);
		service.initData(QString());
		ASSERT_TRUE(WaitUntil([&] { return collector.ended(); }));
		const auto items = collector.items();
		ASSERT_EQ(items.size(), 1u);
		EXPECT_EQ(items[0].index, 0);
		EXPECT_EQ(items[0].templateId, -1);
	}
}

TEST_F(ManageTemplate, LoadsOfOneObjectRunInTheirOrder) {
	auto delayed = test::HttpResponse::Json(Envelope(
		R"({"rows":[{"templateId":1}]})"));
	// Keeps the first load busy while the other two are asked for, so the test would notice loads
	// that overtake each other or run side by side.
	delayed.delay = 150;
	backEnd.script(kList, delayed);
	auto service = Service();
	auto collector = Collector(service);
	service.initData("first");
	service.initData("second");
	service.initData("third");
	// Counts three end markers, since ended() would already be true after the first load.
	ASSERT_TRUE(WaitUntil([&] {
		const auto items = collector.items();
		return std::count_if(
			items.begin(),
			items.end(),
			[](const Item &item) { return item.templateId == -1; }) == 3;
	}));
	const auto sent = requests(kList);
	ASSERT_EQ(sent.size(), 3u);
	EXPECT_TRUE(sent[0].body.contains("first"));
	EXPECT_TRUE(sent[1].body.contains("second"));
	EXPECT_TRUE(sent[2].body.contains("third"));
	// Row, end; row, end; row, end.
	const auto items = collector.items();
	ASSERT_EQ(items.size(), 6u);
	for (auto i = 0; i != 6; ++i) {
		// Even places hold the row with id 1 and odd ones the marker: 1, -1, 1, -1, 1, -1. Any
		// mixing of two loads would break the pattern.
		EXPECT_EQ(items[i].templateId, (i % 2) ? -1 : 1);
	}
}

TEST_F(ManageTemplate, FetchReadsTheListedLanguagesAndTheLabel) {
	auto scans = QStringList();
	// Works on a copy of the installed hooks, so the others stay as they are while downloadFonts
	// is replaced.
	auto hooks = Graphics::InstalledEditorHooks();
	const auto previous = hooks;
	// The group is kept once the fonts are in place, from the event loop.
	hooks.downloadFonts = [&](
			const QStringList &documents,
			std::function<void()> done) {
		scans += documents;
		// Answers from the event loop, not inside the call, so the fetch has to keep its group
		// alive until the fonts are reported ready.
		QTimer::singleShot(0, [=] { done(); });
	};
	Graphics::SetEditorHooks(hooks);

	const auto pt = QString::fromUtf8("{\"pt\":\"olá\"}");
	// Puts a zero byte and some text behind the design before encoding it. The stored version must
	// equal the design alone, so the decoded text ends at the first zero byte.
	const auto ptBase64 = (pt.toUtf8() + QByteArray("\0tail", 5)).toBase64();
	// The language list holds 1, 2, 8 and 11 and leaves out 3, the number for "en". English texts
	// are sent all the same, to show that the list decides what is read and not the presence of
	// the texts. The label mixes strings and numbers for the same reason: sizes are read from
	// strings, margins from numbers.
	const auto ok = fetch(41, R"({"templateId": 41, "languageType": [1, 2, 8, 11],
		"hans": "Chinese", "hansJson": "", "en": "English", "enJson": "e30=",
		"pt": "Portuguese", "ptJson": ")" + ptBase64 + R"(",
		"hansImageUrl": "http://x/zh.png",
		"labelList": [{"labelId": 3001, "typeId": 4, "labelName": "", "machineType": 2,
			"width": "50mm", "height": "30", "labelSize": "50*30mm",
			"editTop": 1.5, "editBottom": 2, "editLeft": 0.5, "editRight": "3",
			"previewUrl": "http://x/p.png", "sceneType": "retail",
			"labelType": 1, "direction": 3},
			{"labelId": 3002}]})");
	// Put back before the assertion: a failed ASSERT returns at once and would leave a hook
	// installed that refers to this test's locals.
	Graphics::SetEditorHooks(previous);
	ASSERT_TRUE(ok);

	const auto sent = requests(kFetch);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].method, "GET");
	EXPECT_EQ(sent[0].queryValue("templateId"), "41");
	EXPECT_EQ(sent[0].header("authorization"), "admin-token");
	EXPECT_EQ(sent[0].header("content-type"), "application/json");

	const auto group = Service::getGroupTemplate(41);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(group->templateId, 41);
	for (auto i = 0; i != 9; ++i) {
		const auto code = QString(Service::kLanguages[i]);
		SCOPED_TRACE(code.toStdString());
		// Of the four listed numbers two lead to a version here, Chinese and Portuguese. The other
		// two must be skipped without harm to their neighbours.
		EXPECT_EQ(group->versions[i].present, (code == "zh" || code == "pt"));
		EXPECT_TRUE(group->versions[i].preview.isEmpty());
		// The reply does carry an address for the Chinese picture, but a fetch leaves the
		// version's imageUrl empty.
		EXPECT_TRUE(group->versions[i].imageUrl.isEmpty());
	}
	const auto zh = Service::LanguageIndex("zh");
	const auto en = Service::LanguageIndex("en");
	const auto ptIndex = Service::LanguageIndex("pt");
	EXPECT_EQ(group->versions[zh].templateName, "Chinese");
	EXPECT_TRUE(group->versions[zh].json.isEmpty());
	// "en" is not listed: its texts are not read.
	EXPECT_TRUE(group->versions[en].templateName.isEmpty());
	EXPECT_TRUE(group->versions[en].json.isEmpty());
	EXPECT_EQ(group->versions[ptIndex].templateName, "Portuguese");
	EXPECT_EQ(group->versions[ptIndex].json, pt);
	// Fonts are scanned for the one version that has a design.
	EXPECT_EQ(scans, QStringList{ pt });

	const auto &label = group->label;
	EXPECT_FALSE(label.isCustom);
	EXPECT_EQ(label.labelId, "3001");
	EXPECT_EQ(label.typeId, 4);
	// The label's name was sent empty, so the translated default name takes its place.
	EXPECT_EQ(label.labelName, Lang::details::Current(lng_new_label_custom));
	EXPECT_EQ(label.machineType, 2);
	EXPECT_EQ(label.width, 50.f);
	EXPECT_EQ(label.height, 30.f);
	EXPECT_EQ(label.labelSize, "50*30mm");
	EXPECT_EQ(label.editTop, 1.5);
	EXPECT_EQ(label.editBottom, 2.);
	EXPECT_EQ(label.editLeft, 0.5);
	// Sent as the string "3", whereas margins are taken from JSON numbers; hence 0 and not 3.
	EXPECT_EQ(label.editRight, 0.);
	EXPECT_EQ(label.previewUrl, "http://x/p.png");
	EXPECT_EQ(label.sceneType, "retail");
	EXPECT_EQ(label.labelType, 1);
	EXPECT_EQ(label.direction, 3);

	// The Chinese version is empty: the default label document.
	EXPECT_EQ(Service::getJson("zh", *group),
		Service::getDefaultTemplatJson(*group));
	EXPECT_EQ(Service::getJson("pt", *group), pt);
	// getJson() is not a plain read: it also makes its language the edited one, so the last call
	// decides.
	EXPECT_EQ(group->editLanguage, "pt");
}

// A second fetch must fill the same object, because others may hold a pointer to it, and must
// reset what was set locally. The custom sizes go back to -1, meaning not set, the previews are
// emptied, and both languages return to "zh" even though only English is listed.
TEST_F(ManageTemplate, ARefetchReplacesTheGroupInPlace) {
	const auto data = [](int direction, const char *labels) {
		return R"({"templateId": 42, "languageType": [3], "en": "E", "labelList": )"
			+ (labels
				? QByteArray(labels)
				: (R"([{"labelName": "L", "direction": )"
					+ QByteArray::number(direction) + "}]"))
			+ "}";
	};
	ASSERT_TRUE(fetch(42, data(2, nullptr)));
	const auto group = Service::getGroupTemplate(42);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(group->label.direction, 2);
	group->customWidth = 40.f;
	group->customHeight = 30.f;
	group->versions[1].preview = "/tmp/en.png";
	group->startLanguage = group->editLanguage = "en";

	// Both values lie outside the directions that are kept and are read as 0. The earlier 2 must
	// not survive either.
	for (const auto direction : { 4, -1 }) {
		ASSERT_TRUE(fetch(42, data(direction, nullptr)));
		EXPECT_EQ(Service::getGroupTemplate(42), group);
		EXPECT_EQ(group->label.direction, 0);
	}
	EXPECT_EQ(group->customWidth, -1.f);
	EXPECT_EQ(group->customHeight, -1.f);
	EXPECT_TRUE(group->versions[1].preview.isEmpty());
	EXPECT_EQ(group->startLanguage, "zh");
	EXPECT_EQ(group->editLanguage, "zh");

	// No label stock: zero sizes and margins, empty texts.
	ASSERT_TRUE(fetch(42, data(0, "[]")));
	EXPECT_FALSE(group->label.isCustom);
	EXPECT_EQ(group->label.width, 0.f);
	EXPECT_EQ(group->label.editTop, 0.);
	// An entry with an empty name gets a default one, but with no entry at all the name stays
	// empty.
	EXPECT_TRUE(group->label.labelName.isEmpty());
	EXPECT_TRUE(group->label.labelId.isEmpty());
}

// Covers an HTTP error, an error code, a success without data, data that is an array, and data
// that is null. Each must report false and leave the earlier group untouched, so an open template
// is not emptied by a failed request.
TEST_F(ManageTemplate, AFailedFetchKeepsTheStoredGroup) {
	ASSERT_TRUE(fetch(43, R"({"templateId": 43, "languageType": [1], "hans": "Kept"})"));
	const auto replies = std::vector<test::HttpResponse>{
		test::HttpResponse::Status(502),
		test::HttpResponse::Json(R"({"code":500,"msg":"no"})"),
		test::HttpResponse::Json(R"({"code":200,"msg":"ok"})"),
		test::HttpResponse::Json(Envelope(R"([{"templateId": 43}])")),
		test::HttpResponse::Json(Envelope("null")),
	};
	for (auto i = 0; i != int(replies.size()); ++i) {
		SCOPED_TRACE(i);
		backEnd.script(kFetch, replies[i]);
		EXPECT_FALSE(fetched(43));
		const auto group = Service::getGroupTemplate(43);
		ASSERT_NE(group, nullptr);
		EXPECT_EQ(group->versions[0].templateName, "Kept");
	}
	EXPECT_EQ(Service::getGroupTemplate(4343), nullptr);
}

TEST_F(ManageTemplate, DefaultJsonOfTheLabelStock) {
	auto group = Group();
	group.label.labelId = "3001";
	group.label.labelName = "Shelf \"40\"";
	group.label.width = 40.5f;
	group.label.height = 30.f;
	group.label.editTop = 0.25;
	group.label.editBottom = 1.5;
	group.label.direction = 1;
	group.label.previewUrl = "http://x/p.png";
	group.startLanguage = "en";
	// The outer lang is the number of the group's start language, the inner one that of the
	// language asked for. With "en" as start and "de" asked for, they are 3 and 6.
	const auto document = [](int outer, int inner) {
		return QString(R"({"direct": 0, "editorType": 2, "height": 30, )"
			R"("imageUrl": "http://x/p.png", "isLockLabel": 0, "lang": %1, )"
			R"("layers": [], "size": {"direction": 1, "editBottom": 1.5, )"
			R"("editLeft": 0, "editRight": 0, "editTop": 0.25, "height": 30, )"
			R"("isCustom": false, "labelId": "3001", "labelName": "Shelf \"40\"", )"
			R"("lang": %2, "width": 40.5}, "version": 1000, "width": 40.5})"
		).arg(outer).arg(inner);
	};
	EXPECT_EQ(Service::getJson("de", group), document(3, 6));
	EXPECT_EQ(group.editLanguage, "de");
	// A code outside the table is edited all the same; its type is -1.
	EXPECT_EQ(Service::getJson("xx", group), document(3, -1));
	EXPECT_EQ(group.editLanguage, "xx");
	EXPECT_EQ(Service::getLanguage("xx"), -1);
	// Codes are matched with their case, so "ZH" is as unknown as "xx".
	EXPECT_EQ(Service::getLanguage("ZH"), -1);
	EXPECT_EQ(Service::getLanguage("ko"), 10);

	// Per-language access ignores a code outside the table.
	Service::setGTemplatJson("xx", "{}", group);
	Service::setGTemplatPreImage("xx", "a.png", group);
	Service::setGTemplatJson("ja", "{\"ja\":1}", group);
	EXPECT_TRUE(Service::getGTemplatPreImage("xx", group).isEmpty());
	EXPECT_TRUE(Service::getTemplateName("xx", group).isEmpty());
	EXPECT_EQ(Service::getJson("ja", group), "{\"ja\":1}");
	// Storing a design does not mark its version as present; that flag has to be set separately.
	EXPECT_FALSE(group.versions[Service::LanguageIndex("ja")].present);
}

TEST_F(ManageTemplate, SaveBodies) {
	const auto uploader = std::make_shared<RecordingUploader>();
	Util::FileUtil::SetObjectUploader(uploader);
	auto folder = QTemporaryDir();
	const auto picture = [&](const QString &name) {
		const auto path = QDir(folder.path()).filePath(name);
		{
			auto image = QImage(4, 4, QImage::Format_RGB32);
			image.fill(Qt::white);
			image.save(path, "PNG");
		}
		return path;
	};
	// Builds the expected address of an uploaded picture: the domain, a folder named after today's
	// date, then the file's own name.
	const auto address = [](const QString &name) {
		return kDomain + QString("business/app/template/%1/%2").arg(
			QDate::currentDate().toString("yyyyMMdd"),
			name);
	};
	// Each version tests one rule. Versions 0 and 5 have designs and are sent as Base64, although
	// neither is marked present. Versions 0, 2 and 3 have pictures that exist, while version 1
	// names a file that does not and so gets no address. The template's name is never sent.
	auto full = Group();
	full.templateId = 77;
	full.versions[0].json = QString::fromUtf8("{\"t\":\"价\"}");
	full.versions[0].templateName = "not sent";
	full.versions[5].json = "{}";
	full.versions[0].preview = picture("zh.png");
	full.versions[2].preview = picture("de.png");
	full.versions[3].preview = picture("fr.png");
	full.versions[1].preview = QDir(folder.path()).filePath("missing.png");
	full.customWidth = 40.f;
	full.customHeight = 30.5f;

	auto bare = Group();
	bare.templateId = 78;
	// A width of 0 drops the height too, although 30 would be valid alone: the two sizes are sent
	// together or not at all, which leaves just the id in the body.
	bare.customWidth = 0.f;
	bare.customHeight = 30.f;

	const auto cases = std::vector<std::pair<Group, QByteArray>>{
		{ full, (QString(R"({"deImageUrl": "%1", "frImageUrl": "%2", )"
			R"("hansImageUrl": "%3", "hansJson": "%4", "height": "30.5", )"
			R"("jaJson": "e30=", "templateId": 77, "width": "40"})").arg(
				address("de.png"),
				address("fr.png"),
				address("zh.png"),
				QString::fromLatin1(full.versions[0].json.toUtf8().toBase64()))
		).toUtf8() },
		{ bare, R"({"templateId": 78})" },
	};
	auto results = SyncResults();
	for (const auto &[group, body] : cases) {
		SCOPED_TRACE(group.templateId);
		backEnd.server().clearRequests();
		auto service = Service();
		service.saveAllToCloude(group);
		ASSERT_TRUE(WaitForTasks());
		const auto sent = requests(kEdit);
		ASSERT_EQ(sent.size(), 1u);
		EXPECT_EQ(sent[0].method, "PUT");
		EXPECT_EQ(sent[0].body, body);
		EXPECT_EQ(sent[0].header("authorization"), "admin-token");
		EXPECT_EQ(sent[0].header("content-type"), "application/json");
		ASSERT_FALSE(results.values().empty());
		EXPECT_EQ(results.values().back(),
			std::make_tuple(1, 0, group.templateId));
	}
	// One upload after the other: zh, fr before de; the missing file is
	// never handed over.
	EXPECT_EQ(uploader->paths(), (QStringList{
		full.versions[0].preview,
		full.versions[3].preview,
		full.versions[2].preview,
	}));
}

// The status in the middle of the tuple tells the outcomes apart: 0 for a success that carries
// data, 1 for a reply that arrived but is no such success, even with code 200 and no data, and 2
// for an HTTP error.
TEST_F(ManageTemplate, SaveResults) {
	struct Case {
		test::HttpResponse reply;
		int status = 0;
	};
	const auto cases = std::vector<Case>{
		{ test::HttpResponse::Json(Envelope("true")), 0 },
		{ test::HttpResponse::Json(R"({"code":200,"msg":"ok"})"), 1 },
		{ test::HttpResponse::Json(R"({"code":500,"msg":"no","data":null})"), 1 },
		{ test::HttpResponse::Json("<html>"), 1 },
		{ test::HttpResponse::Status(502), 2 },
	};
	auto results = SyncResults();
	auto group = Group();
	group.templateId = 79;
	for (auto i = 0; i != int(cases.size()); ++i) {
		SCOPED_TRACE(i);
		backEnd.script(kEdit, cases[i].reply);
		auto service = Service();
		service.saveAllToCloude(group);
		ASSERT_TRUE(WaitForTasks());
		// Each save reports exactly once, so after case 2 there are three results in all.
		ASSERT_EQ(results.values().size(), std::size_t(i + 1));
		EXPECT_EQ(results.values().back(), std::make_tuple(1, cases[i].status, 79));
	}
}

TEST_F(ManageTemplate, PageDestroyedWhileItsListIsRequested) {
	// Scripted before the page exists, as showing the page is what sends the request.
	backEnd.script(kList, test::FakeBackEnd::Stall());
	auto window = QWidget();
	window.resize(1000, 700);
	const auto page = new Graphics::Manage(&window);
	page->resize(1000, 700);
	window.show();
	ASSERT_TRUE(backEnd.server().waitForRequests(1));
	// The service holds its lock while a load runs, so trying it must fail here. If it does
	// succeed it is released at once, or the test itself would keep the lock when the page is
	// deleted.
	const auto idle = page->manageTemplate().lock().tryLock();
	if (idle) {
		page->manageTemplate().lock().unlock();
	}
	EXPECT_FALSE(idle);
	delete page;
	// The load in flight is cancelled with its page: it ends before the
	// request's own time limit would have ended it.
	auto timer = QElapsedTimer();
	timer.start();
	EXPECT_TRUE(WaitForTasks());
	EXPECT_LT(timer.elapsed(), Net::RestClient::CurrentTimeouts().post);
	backEnd.server().dropConnections();
}

TEST_F(ManageTemplate, PageDestroyedWhileItsRowsStream) {
	backEnd.setAdminRows(Rows(400));
	auto window = QWidget();
	window.resize(1000, 700);
	const auto page = new Graphics::Manage(&window);
	page->resize(1000, 700);
	// A slow second receiver keeps the rows coming for a while.
	auto seen = std::atomic<int>(0);
	auto done = std::atomic<bool>(false);
	auto lifetime = rpl::lifetime();
	page->manageTemplate().noticEvent(
	) | rpl::start_with_next_done([&](Item) {
		++seen;
		std::this_thread::sleep_for(std::chrono::milliseconds(3));
	}, [&] {
		done = true;
	}, lifetime);
	window.show();
	ASSERT_TRUE(WaitUntil([&] { return page->itemCount() > 0; }));
	// Still streaming.
	EXPECT_LT(seen.load(), 400);
	delete page;
	// Deleting the page ends the stream before delete returns, so no wait is needed before this
	// check.
	EXPECT_TRUE(done.load());
	const auto atDestruction = seen.load();
	EXPECT_TRUE(WaitForTasks());
	// Nothing reaches the receivers of an ended stream.
	EXPECT_EQ(seen.load(), atDestruction);
	lifetime.destroy();
}

TEST_F(ManageTemplate, OverlayDestroyedWhileItSaves) {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Stock";
	label.width = 40.f;
	label.height = 30.f;
	label.labelType = 1;
	auto header = std::make_shared<Graphics::Template>("Config", label);
	// The same id as the group stored below, which is how the overlay's save and the group belong
	// together.
	header->templateId = 950;
	header->templateKind = 3;
	auto view = std::make_unique<Graphics::View>(nullptr, header);
	view->resize(600, 400);
	auto overlay = std::make_unique<Graphics::ManageView>(view.get());
	const auto group = std::make_shared<Group>();
	group->templateId = 950;
	group->versions[0].present = true;
	Service::storeGroupTemplate(group);

	auto slow = test::HttpResponse::Json(Envelope("true"));
	// Keeps the save waiting for its reply while the overlay and the view are destroyed.
	slow.delay = 300;
	backEnd.script(kEdit, slow);
	auto results = SyncResults();
	overlay->saveAllToCloude();
	ASSERT_TRUE(backEnd.server().waitForRequests(1));
	// Goes before the view, as it was built on a pointer to it.
	overlay = nullptr;
	view = nullptr;
	// The group may change now: the save sends what it was given.
	group->customWidth = 99.f;
	ASSERT_TRUE(WaitForTasks());
	ASSERT_EQ(results.values().size(), 1u);
	EXPECT_EQ(results.values()[0], std::make_tuple(1, 0, 950));
	const auto sent = requests(kEdit);
	ASSERT_EQ(sent.size(), 1u);
	// The group was stored without a design, and empty designs are not sent, so the overlay must
	// have put the view's document into it before saving. The sizes 40 and 30 are those of the
	// view's label, not the 99 set afterwards.
	EXPECT_TRUE(sent[0].body.contains("\"hansJson\": \""));
	EXPECT_TRUE(sent[0].body.contains("\"width\": \"40\""));
	EXPECT_TRUE(sent[0].body.contains("\"height\": \"30\""));
}

TEST_F(ManageTemplate, ACardOpensItsVersionsAndSubmitsThem) {
	auto editor = test::main::Fixture();
	Graphics::HomePage::SetMainWidget(editor.main());
	Graphics::ManageView::Install();
	// Gives the pictures addresses under kDomain, which the checks on the submitted body look for.
	const auto uploader = std::make_shared<RecordingUploader>();
	Util::FileUtil::SetObjectUploader(uploader);
	const auto zhJson = QByteArray(R"({"direct":0,"editorType":2,"width":40,)"
		R"("height":30,"isLockLabel":0,"lang":1,"version":1000,"size":)"
		R"({"direction":0,"width":40,"height":30,"editTop":0,"editBottom":0,)"
		R"("editLeft":0,"editRight":0,"isCustom":false,"labelId":"3001",)"
		R"("labelName":"Shelf","lang":1},"layers":[]})");
	backEnd.setAdminRows(R"([{"templateId": 601, "templateName": "Shelf price",
		"width": "40", "height": "30", "labelList": [{"labelName": "Shelf"}]}])");
	backEnd.setAdminTemplate(601, R"({"templateId": 601, "languageType": [1, 3],
		"hans": "Chinese name", "hansJson": ")" + zhJson.toBase64() + R"(",
		"en": "English name", "enJson": "",
		"labelList": [{"labelId": 3001, "labelName": "Shelf", "width": "40",
			"height": "30", "labelType": 2}]})");

	auto window = QWidget();
	window.resize(1000, 700);
	const auto page = new Graphics::Manage(&window);
	page->resize(1000, 700);
	window.show();
	ASSERT_TRUE(WaitUntil([&] { return page->itemCount() == 1; }));
	// The fixture may already have tabs, so the test looks for one more than before.
	const auto before = editor.count();
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPointF(5, 5),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QApplication::sendEvent(page->item(0), &press);
	ASSERT_TRUE(WaitUntil([&] { return editor.count() == before + 1; }));
	test::FlushEvents();
	const auto view = editor.main()->currentView();
	ASSERT_NE(view, nullptr);
	ASSERT_NE(view->manageView(), nullptr);
	const auto overlay = dynamic_cast<Graphics::ManageView*>(
		view->manageView()->widget());
	ASSERT_NE(overlay, nullptr);
	EXPECT_FALSE(overlay->isHidden());
	// The reply lists languages 1 and 3, so the box offers Chinese and English and starts with
	// Chinese.
	ASSERT_EQ(overlay->languageBox()->count(), 2);
	EXPECT_EQ(overlay->languageBox()->currentData().toString(), "zh");
	EXPECT_EQ(view->Template()->templateId, 601);

	// To English: its empty version shows the label stock's document.
	overlay->languageBox()->setCurrentIndex(1);
	EXPECT_TRUE(WaitUntil([] {
		const auto group = Service::getGroupTemplate(601);
		return group && group->editLanguage == "en";
	}));
	const auto group = Service::getGroupTemplate(601);
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(group->editLanguage, "en");
	// Leaving a language takes its preview picture, so Chinese already has one before anything is
	// submitted.
	EXPECT_FALSE(group->versions[0].preview.isEmpty());
	const auto tabs = editor.main()->tab();
	EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "English name");

	overlay->saveAllToCloude();
	ASSERT_TRUE(WaitForTasks());
	const auto sent = requests(kEdit);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_TRUE(sent[0].body.contains("\"templateId\": 601"));
	EXPECT_TRUE(sent[0].body.contains("\"hansJson\": \""));
	// English was fetched without a design. It is sent with one now, because the default document
	// it was shown with counts as its design once it is submitted.
	EXPECT_TRUE(sent[0].body.contains("\"enJson\": \""));
	EXPECT_TRUE(sent[0].body.contains("\"hansImageUrl\": \"" + QByteArray(kDomain)));
	EXPECT_TRUE(sent[0].body.contains("\"enImageUrl\": \"" + QByteArray(kDomain)));
	EXPECT_FALSE(sent[0].body.contains("Chinese name"));
	// One picture for each language: the Chinese one taken on the switch and the English one taken
	// for the save.
	EXPECT_EQ(uploader->paths().size(), 2);

	delete page;
	Graphics::HomePage::SetMainWidget(nullptr);
}

TEST_F(ManageTemplate, ACardClosedDuringItsFetchIsLeftAlone) {
	auto editor = test::main::Fixture();
	Graphics::HomePage::SetMainWidget(editor.main());
	backEnd.setAdminRows(R"([{"templateId": 602, "templateName": "Late",
		"width": "40", "height": "30", "labelList": [{"labelName": "Shelf"}]}])");
	auto slow = test::HttpResponse::Json(Envelope(
		R"({"templateId": 602, "languageType": [1], "hans": "Late"})"));
	// Leaves time to delete the page while the reply is still outstanding.
	slow.delay = test::Scaled(300);
	backEnd.script(kFetch, slow);

	auto window = QWidget();
	window.resize(1000, 700);
	const auto page = new Graphics::Manage(&window);
	page->resize(1000, 700);
	window.show();
	ASSERT_TRUE(WaitUntil([&] { return page->itemCount() == 1; }));
	const auto before = editor.count();
	// Read before the click and compared afterwards, to show that opening a card does not block
	// the GUI thread on the network.
	const auto waits = Net::RestClient::GuiThreadWaits();
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPointF(5, 5),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QApplication::sendEvent(page->item(0), &press);
	// The fetch is on its way and the window goes on; the card goes first.
	ASSERT_TRUE(WaitUntil([&] { return requests(kFetch).size() == 1; }));
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	delete page;
	// Watches the shared network manager's replies, since the page that asked is gone. A finished
	// reply may still have queued handlers, so the events are flushed afterwards.
	ASSERT_TRUE(WaitUntil([&] {
		const auto replies = Net::RestClient::manager()
			->findChildren<QNetworkReply*>();
		return std::all_of(replies.begin(), replies.end(), [](auto reply) {
			return reply->isFinished();
		});
	}));
	test::FlushEvents();
	// Kept for a later opening, but no tab opens for the card that went.
	EXPECT_NE(Service::getGroupTemplate(602), nullptr);
	EXPECT_EQ(editor.count(), before);
	backEnd.unscript(kFetch);
	Graphics::HomePage::SetMainWidget(nullptr);
}

} // namespace
