/*
 * Checks the label catalogue calls end to end: what goes over the wire, how JSON turns into
 * records, and what callbacks get when a reply is bad. The fixture points the base URL at a
 * loopback server, so a test scripts a reply, makes a request through the shared label object, and
 * then looks at the callback's arguments or the last recorded request. List and search calls, and
 * type and detail calls with a final true, have answered by the time they return;
 * Net::RequestLabelDetail answers later from the event loop. Other tests feed JSON straight to the
 * readers, without a request.
 */
#include "Data/data_login_state.h"
#include "network/cloud_data_services.h"
#include "network/data_label.h"
#include "network/data_manager.h"
#include "network/data_template.h"
#include "network_test_support.h"
#include "support/fake_backend/fake_backend.h"
#include "support/loopback_http.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using test::HttpRequest;
using test::HttpResponse;
using Label = Data::Label;
using QueryItems = QList<QPair<QString, QString>>;

// Reached through the Manager singleton, so the tests share one label object and do not get a
// fresh one per case.
[[nodiscard]] Label &Labels() {
	return Data::Manager::instance()->label();
}

// Read at run time, so the expected queries hold for whatever language the manager is set to.
[[nodiscard]] QString Language() {
	return QString::number(Data::Manager::instance()->languageType());
}

// The parser throws on malformed text, so a typing slip in a literal fails the test at once and
// does not look like an odd reply.
[[nodiscard]] nlohmann::json Json(const char *text) {
	return nlohmann::json::parse(text);
}

// A back end whose every label path answers with one scripted reply and
// records what it received.
class LabelRequests : public ::testing::Test {
protected:
	void SetUp() override {
		for (const auto path : {
				"/api/label/listLabelType",
				"/api/label/getPreciseLabel",
				"/api/label/listLabel",
				"/api/label/listSearch" }) {
			_server.route(path, [=, this](const HttpRequest &) {
				// Copies the reply under the lock, so a request cannot read _reply while the test
				// body is replacing it.
				const auto lock = std::lock_guard(_mutex);
				return _reply;
			});
		}
		// A logged-in user: the catalogue must still go without the token.
		Data::CurrentLogin().setToken("user-token-4411");
	}
	// The login state outlives the fixture, so the token is cleared to keep it out of the next
	// test.
	void TearDown() override {
		Data::CurrentLogin().setToken(QString());
	}

	// The reply stays in force for any number of requests until it is replaced, so a loop over
	// replies must call this before each request.
	void reply(const HttpResponse &response) {
		const auto lock = std::lock_guard(_mutex);
		_reply = response;
	}
	void reply(const QByteArray &json) {
		reply(HttpResponse::Json(json));
	}
	// Gives an empty request when nothing arrived, so the caller's comparisons fail cleanly where
	// back() on an empty list would be undefined.
	[[nodiscard]] HttpRequest last() const {
		const auto all = _server.requests();
		return all.empty() ? HttpRequest() : all.back();
	}

	test::LoopbackHttpServer _server;
	// Members are initialised in declaration order, so _server must stay above this one: its url()
	// supplies the value.
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _server.url("/api") };
	std::mutex _mutex;
	HttpResponse _reply = HttpResponse::Json("{\"code\":200,\"data\":[]}");
};

TEST_F(LabelRequests, QueriesGoOutInKeyOrderWithoutAuthorization) {
	struct Case {
		const char *name;
		// Kept as a closure so the request goes out inside the loop, after clearRequests(), and
		// not while the table is being built.
		std::function<bool()> request;
		QString path;
		QueryItems query;
	};
	// Takes any arguments, so one callback fits the different signatures of the type, detail, list
	// and search calls.
	const auto none = [](auto&&...) {};
	// Shows which values mean "no filter". For the type call -1 drops machineType but 0 is sent,
	// and its second argument (5, then 99) does not appear in the query at all.
	const auto cases = std::vector<Case>{
		{ "TypeWithoutModel", [&] { return Labels().reqLabelType(-1, 5, none, true); },
			"/api/label/listLabelType",
			{ { "adminFlag", "0" }, { "languageType", Language() } } },
		{ "TypeOfModelZero", [&] { return Labels().reqLabelType(0, 99, none, true); },
			"/api/label/listLabelType",
			{ { "adminFlag", "0" }, { "languageType", Language() }, { "machineType", "0" } } },
		{ "DetailTrimmedNoModel", [&] {
				return Labels().reqLabelDetail(std::nullopt, "  K57 60x40 \t", none, true);
			},
			"/api/label/getPreciseLabel",
			{ { "labelName", "K57 60x40" } } },
		{ "DetailModelZeroLeftOut", [&] {
				// Unlike the type call, the detail call treats model 0 like no model and leaves
				// machineType out.
				return Labels().reqLabelDetail(0, "K57", none, true);
			},
			"/api/label/getPreciseLabel",
			{ { "labelName", "K57" } } },
		{ "DetailWithModel", [&] { return Labels().reqLabelDetail(3, "K57", none, true); },
			"/api/label/getPreciseLabel",
			{ { "labelName", "K57" }, { "machineType", "3" } } },
		{ "ListWithoutFilters", [&] {
				return Labels().reqLabelList(-1, -1, -1, 1, 20, 0, none);
			},
			"/api/label/listLabel",
			{ { "adminFlag", "0" }, { "languageType", Language() },
				{ "pageNum", "1" }, { "pageSize", "20" } } },
		{ "ListWithZeroFilters", [&] {
				// The first three arguments are sent when 0 and left out when -1. The last one,
				// the scene, follows another rule: 0 leaves it out, as the case above shows, and 3
				// is sent.
				return Labels().reqLabelList(0, 0, 0, 2, 10, 3, none);
			},
			"/api/label/listLabel",
			{ { "adminFlag", "0" }, { "languageType", Language() },
				{ "machineType", "0" }, { "pageNum", "2" }, { "pageSize", "10" },
				{ "paperType", "0" }, { "sceneType", "3" }, { "typeId", "0" } } },
		{ "SearchUntrimmed", [&] { return Labels().reqLabelSearch(" a b ", 0, none); },
			"/api/label/listSearch",
			{ { "labelName", " a b " }, { "languageType", Language() }, { "status", "1" } } },
		{ "SearchWithScene", [&] { return Labels().reqLabelSearch("x", 2, none); },
			"/api/label/listSearch",
			{ { "labelName", "x" }, { "languageType", Language() },
				{ "sceneType", "2" }, { "status", "1" } } },
	};
	for (const auto &c : cases) {
		// Without this, last() could return the previous case's request if the current one sent
		// nothing.
		_server.clearRequests();
		// The result does not tell whether the reply was good: RefusedRepliesCallBackFalseOnce
		// expects true even for a 404, with the failure handed to the callback.
		ASSERT_TRUE(c.request()) << c.name;
		const auto request = last();
		EXPECT_EQ(request.method, "GET") << c.name;
		EXPECT_EQ(request.path, c.path) << c.name;
		// Both sides are lists, so the order of the keys counts too. Full decoding turns escapes
		// back into characters, which lets " a b " be compared as it was passed in.
		EXPECT_EQ(request.query.queryItems(QUrl::FullyDecoded), c.query) << c.name;
		EXPECT_FALSE(request.hasHeader("Authorization")) << c.name;
		EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded")
			<< c.name;
	}
}

TEST_F(LabelRequests, ListElementsBecomeStockRecords) {
	struct Case {
		const char *name;
		const char *element;
		QString labelId;
		float width;
		float height;
		QString size;
	};
	// An id may be a number or text and ends up as text, with "0" for an absent or empty one.
	// Width and height must be text: the JSON numbers 50 and 20 read as 0 and leave the size as
	// "*mm". With labelType 1 the size puts height first in mm and width second in metres, so 4
	// and 12 give "12mm*4m".
	const auto cases = std::vector<Case>{
		{ "NumberId", R"({"labelId":1234,"width":"50","height":"20"})", "1234", 50, 20, "50*20mm" },
		{ "TextId", R"({"labelId":"1234","width":"50","height":"20"})", "1234", 50, 20, "50*20mm" },
		{ "NoId", R"({"width":"50","height":"20"})", "0", 50, 20, "50*20mm" },
		{ "EmptyTextId", R"({"labelId":"","width":"50","height":"20"})", "0", 50, 20, "50*20mm" },
		{ "HalfMillimetre", R"({"labelId":"7","width":"50.5","height":"20"})", "7", 50.5f, 20, "50.5*20mm" },
		{ "ContinuousRoll", R"({"labelId":"8","labelType":1,"width":"4","height":"12"})", "8", 4, 12, "12mm*4m" },
		{ "NumbersAreNoTexts", R"({"labelId":"9","width":50,"height":20})", "9", 0, 0, "*mm" },
	};
	for (const auto &c : cases) {
		const auto label = Label::ReadLabel(Json(c.element), true);
		EXPECT_EQ(label.labelId, c.labelId) << c.name;
		EXPECT_FLOAT_EQ(label.width, c.width) << c.name;
		EXPECT_FLOAT_EQ(label.height, c.height) << c.name;
		EXPECT_EQ(label.labelSize, c.size) << c.name;
		EXPECT_EQ(label.savedLabelSize, c.size) << c.name;
		EXPECT_FALSE(label.isCustom) << c.name;
		EXPECT_EQ(label.typeId, 0) << c.name;
	}

	const auto full = Json(R"({"labelId":"5","typeId":3,"labelName":"K57","machineType":2,
		"width":"60","height":"40","editTop":1.5,"editBottom":2,"editLeft":0.5,
		"editRight":"9","previewUrl":"https://cdn/x.png","printBackground":1,
		"labelType":2,"direction":3,"sceneType":"4","elementSelectColor":"#FF0000"})");
	const auto listed = Label::ReadLabel(full, true);
	EXPECT_EQ(listed.labelName, "K57");
	EXPECT_EQ(listed.machineType, 2);
	EXPECT_DOUBLE_EQ(listed.editTop, 1.5);
	EXPECT_DOUBLE_EQ(listed.editBottom, 2.);
	// The edit margins follow the opposite rule to width and height: they want JSON numbers, so
	// the text "9" reads as 0.
	EXPECT_DOUBLE_EQ(listed.editRight, 0.);
	EXPECT_EQ(listed.previewUrl, "https://cdn/x.png");
	EXPECT_EQ(listed.printBackground, 1);
	EXPECT_EQ(listed.direction, 3);
	EXPECT_EQ(listed.sceneType, "4");
	EXPECT_EQ(listed.elementSelectColor, "#FF0000");
	// The second argument decides whether elementSelectColor is read; the same JSON gives
	// "#FF0000" with true and nothing with false.
	EXPECT_TRUE(Label::ReadLabel(full, false).elementSelectColor.isEmpty());
}

TEST_F(LabelRequests, TypesAndDetailsReadTheirOwnWay) {
	// Type records hold whole numbers taken from the start of the text: "50.5" gives 50, " 20mm"
	// gives 20, "-3" stays -3 and "x" gives 0. labelType must be a JSON number, so the text "1"
	// reads as 0.
	const auto types = Label::ReadTypes(Json(R"([
		{"labelType":2,"typeId":4,"width":"50.5","height":" 20mm","labelSize":"50*20mm"},
		{"labelType":"1","typeId":5,"width":"-3","height":"x"}])"));
	ASSERT_TRUE(types.has_value());
	ASSERT_EQ(types->size(), 2u);
	EXPECT_EQ((*types)[0].width, 50);
	EXPECT_EQ((*types)[0].height, 20);
	EXPECT_EQ((*types)[0].labelSize, "50*20mm");
	EXPECT_EQ((*types)[1].labelType, 0);
	EXPECT_EQ((*types)[1].width, -3);
	EXPECT_EQ((*types)[1].height, 0);
	EXPECT_FALSE(Label::ReadTypes(Json("{}")).has_value());

	// A roll (labelType 1) keeps the size text it was sent, while the sheet below has its size
	// built from width and height and the sent text dropped.
	const auto roll = Label::ReadDetail(Json(R"({"labelId":77,"labelType":1,
		"width":"4","height":"12","labelSize":"as sold","machineType":"2"})"));
	ASSERT_TRUE(roll.has_value());
	EXPECT_EQ(roll->labelId, "77");
	EXPECT_EQ(roll->labelSize, "as sold");
	EXPECT_DOUBLE_EQ(roll->width, 4.);
	EXPECT_EQ(roll->machineType, "2");
	EXPECT_FALSE(roll->isCustom);
	const auto sheet = Label::ReadDetail(Json(R"({"labelId":"A1","labelType":2,
		"width":"50.5","height":"20","labelSize":"ignored"})"));
	EXPECT_EQ(sheet->labelSize, "50.5*20mm");
	// The expected value goes through float first. 50.5 has an exact float form, so nothing is
	// lost here; a value such as 50.1 would differ from its plain double.
	EXPECT_DOUBLE_EQ(sheet->width, double(50.5f));
	EXPECT_FALSE(Label::ReadDetail(Json("[]")).has_value());

	const auto stock = Label::ToCoreLabel(*sheet);
	EXPECT_EQ(stock.labelId, "A1");
	EXPECT_EQ(stock.labelSize, "50.5*20mm");
	EXPECT_FLOAT_EQ(stock.width, 50.5f);
}

TEST_F(LabelRequests, ListPagesAndTheirFailures) {
	struct Result {
		int calls = 0;
		bool ok = false;
		size_t count = 0;
		int pageNum = 0;
		int pageSize = 0;
		// Starts at -1 so that the failure checks for 0 prove the callback wrote the total.
		int total = -1;
	};
	const auto list = [&] {
		auto result = Result();
		// Capturing the local by reference works because this call runs its callback before it
		// returns.
		EXPECT_TRUE(Labels().reqLabelList(-1, -1, -1, 3, 7, 0, [&](
				bool ok,
				const std::vector<Core::Label> &labels,
				int pageNum,
				int pageSize,
				int total) {
			++result.calls;
			result.ok = ok;
			result.count = labels.size();
			result.pageNum = pageNum;
			result.pageSize = pageSize;
			result.total = total;
		}));
		return result;
	};
	reply(R"({"code":200,"data":{"total":41,"rows":[{"labelId":1},{"labelId":2}]}})");
	auto result = list();
	EXPECT_EQ(result.calls, 1);
	EXPECT_TRUE(result.ok);
	EXPECT_EQ(result.count, 2u);
	EXPECT_EQ(result.total, 41);
	// The reply carries no page fields, so 3 and 7 are the request's own arguments handed back.
	EXPECT_EQ(result.pageNum, 3);
	EXPECT_EQ(result.pageSize, 7);

	// A page without rows is still a success and keeps the server's total.
	reply(R"({"code":200,"data":{"total":41,"rows":[]}})");
	result = list();
	EXPECT_TRUE(result.ok);
	EXPECT_EQ(result.count, 0u);
	EXPECT_EQ(result.total, 41);

	// To succeed, a reply needs the number 200 as its code (the text "200" is refused) and an
	// array under data.rows. The total is dropped on failure: the body with "total":3 but no rows
	// reports 0.
	for (const auto body : {
			"",
			"not json",
			R"({"code":"200","data":{"rows":[]}})",
			R"({"code":500,"data":{"rows":[]}})",
			R"({"code":200})",
			R"({"code":200,"data":{"total":3}})",
			R"({"code":200,"data":{"rows":{}}})" }) {
		reply(QByteArray(body));
		result = list();
		EXPECT_EQ(result.calls, 1) << body;
		EXPECT_FALSE(result.ok) << body;
		EXPECT_EQ(result.total, 0) << body;
		EXPECT_EQ(result.pageNum, 3) << body;
	}
	reply(HttpResponse::Status(404));
	result = list();
	EXPECT_EQ(result.calls, 1);
	EXPECT_FALSE(result.ok);
}

TEST_F(LabelRequests, ExpiredTokenFailsAListQuietlyButEndsTheLoginOnADetail) {
	auto states = std::vector<int>();
	// Declared after states, so it is destroyed first and ends the subscription before the vector
	// the handler writes to is gone.
	auto lifetime = rpl::lifetime();
	Data::CurrentLogin().loginResEvent() | rpl::start_with_next([&](int code) {
		states.push_back(code);
	}, lifetime);
	reply(R"({"code":20101,"msg":"expired","data":{"rows":[]}})");

	auto listed = std::optional<bool>();
	Labels().reqLabelList(-1, -1, -1, 1, 10, 0, [&](
			bool ok,
			const std::vector<Core::Label> &,
			int,
			int,
			int) {
		listed = ok;
	});
	ASSERT_TRUE(listed.has_value());
	EXPECT_FALSE(*listed);
	// A login event may arrive after the call has returned, so the event loop runs for a while
	// before the test concludes that none was sent.
	test::RunEventsFor(250);
	EXPECT_TRUE(states.empty());
	EXPECT_EQ(Data::CurrentLogin().token(), "user-token-4411");

	auto calls = 0;
	// Starts with a value, so finding it empty afterwards proves the callback replaced it.
	auto detail = std::optional<Label::Detail>(Label::Detail());
	Labels().reqLabelDetail(std::nullopt, "K57", [&](
			bool ok,
			const std::optional<Label::Detail> &result) {
		++calls;
		EXPECT_FALSE(ok);
		detail = result;
	}, true);
	EXPECT_EQ(calls, 1);
	EXPECT_FALSE(detail.has_value());
	// The callback has already run by now, but the login event may still be on its way, so the
	// test waits for it.
	EXPECT_TRUE(test::WaitUntil([&] { return !states.empty(); }));
	EXPECT_EQ(states, std::vector<int>{ 7 });
	EXPECT_TRUE(Data::CurrentLogin().token().isEmpty());
}

TEST_F(LabelRequests, RefusedRepliesCallBackFalseOnce) {
	struct Case {
		const char *name;
		HttpResponse response;
	};
	// Code 500 is refused here although its data is a proper list; the search call accepts such a
	// reply.
	const auto cases = std::vector<Case>{
		{ "NotJson", HttpResponse::Json("<html>") },
		{ "Code500", HttpResponse::Json(R"({"code":500,"data":[]})") },
		{ "NoData", HttpResponse::Json(R"({"code":200})") },
		{ "Status404", HttpResponse::Status(404) },
	};
	for (const auto &c : cases) {
		reply(c.response);
		auto types = 0;
		EXPECT_TRUE(Labels().reqLabelType(1, 0, [&](bool ok, const auto &list) {
			++types;
			EXPECT_FALSE(ok) << c.name;
			EXPECT_TRUE(list.empty()) << c.name;
		}, true));
		EXPECT_EQ(types, 1) << c.name;

		auto details = 0;
		EXPECT_TRUE(Labels().reqLabelDetail(1, "K57", [&](bool ok, const auto &detail) {
			++details;
			EXPECT_FALSE(ok) << c.name;
			EXPECT_FALSE(detail.has_value()) << c.name;
		}, true));
		EXPECT_EQ(details, 1) << c.name;
	}

	// Data of the wrong kind: no type list; a present, empty detail.
	reply(R"({"code":200,"data":{"rows":[]}})");
	// An unset optional does not equal false, so the check below also fails if the callback was
	// not called.
	auto typeOk = std::optional<bool>();
	Labels().reqLabelType(1, 0, [&](bool ok, const auto &) { typeOk = ok; }, true);
	EXPECT_EQ(typeOk, false);
	reply(R"({"code":200,"data":[1,2]})");
	auto detail = std::optional<Label::Detail>();
	auto detailOk = std::optional<bool>();
	Labels().reqLabelDetail(1, "K57", [&](bool ok, const auto &result) {
		detailOk = ok;
		detail = result;
	}, true);
	// ReadDetail alone returns no value for an array, yet the request hands over a present Detail.
	// Callers must therefore test ok and not rely on has_value().
	EXPECT_EQ(detailOk, false);
	ASSERT_TRUE(detail.has_value());
	EXPECT_TRUE(detail->labelId.isEmpty());

	for (const auto body : { "", "{", R"({"code":200,"data":{}})" }) {
		reply(QByteArray(body));
		auto searches = 0;
		Labels().reqLabelSearch("K", 0, [&](bool ok, const auto &labels) {
			++searches;
			EXPECT_FALSE(ok) << body;
			EXPECT_TRUE(labels.empty()) << body;
		});
		EXPECT_EQ(searches, 1) << body;
	}
}

TEST_F(LabelRequests, SearchTakesAnyCodeWithAListOfData) {
	// Search looks at data and ignores the code, so 500 with an array succeeds. The colour is in
	// the reply but is not carried into the record.
	reply(R"({"code":500,"msg":"odd","data":[{"labelId":3,"width":"30","height":"20",
		"elementSelectColor":"#111111"}]})");
	auto found = std::vector<Core::Label>();
	auto ok = false;
	EXPECT_TRUE(Labels().reqLabelSearch("K", 0, [&](bool success, const auto &labels) {
		ok = success;
		found = labels;
	}));
	EXPECT_TRUE(ok);
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].labelId, "3");
	EXPECT_EQ(found[0].labelSize, "30*20mm");
	EXPECT_TRUE(found[0].elementSelectColor.isEmpty());
}

TEST_F(LabelRequests, AsynchronousDetailAnswersLaterOnTheGuiThread) {
	reply(R"({"code":200,"data":{"labelId":"9001","labelName":"K57-60x40",
		"labelType":2,"width":"60","height":"40","machineType":"1"}})");
	auto calls = 0;
	auto stock = std::optional<Core::Label>();
	Net::RequestLabelDetail(" K57-60x40 ", [&](std::optional<Core::Label> label) {
		++calls;
		stock = std::move(label);
	});
	// The callback must not run inside the call itself; it runs once WaitUntil lets the event loop
	// work.
	EXPECT_EQ(calls, 0);
	ASSERT_TRUE(test::WaitUntil([&] { return calls > 0; }));
	ASSERT_TRUE(stock.has_value());
	EXPECT_EQ(stock->labelId, "9001");
	EXPECT_EQ(stock->labelSize, "60*40mm");
	// The reply has machineType as the text "1"; the conversion to a stock record makes it a
	// number.
	EXPECT_EQ(stock->machineType, 1);
	EXPECT_EQ(last().query.queryItems(), (QueryItems{ { "labelName", "K57-60x40" } }));

	reply(R"({"code":500,"msg":"no such label"})");
	calls = 0;
	Net::RequestLabelDetail("missing", [&](std::optional<Core::Label> label) {
		++calls;
		stock = std::move(label);
	});
	ASSERT_TRUE(test::WaitUntil([&] { return calls > 0; }));
	// Leaves time for a wrongly repeated callback to show up before the count is checked.
	test::RunEventsFor(50);
	EXPECT_EQ(calls, 1);
	// stock still held the first label before this request, so an empty value shows that the
	// failure was really delivered.
	EXPECT_FALSE(stock.has_value());
}

TEST_F(LabelRequests, TheFakeBackEndServesItsStock) {
	auto backEnd = test::FakeBackEnd();
	// Takes over from the fixture's base URL, so these requests reach backEnd and not _server. It
	// is declared after backEnd and so goes away before it.
	auto base = test::ScopedEnvironment("KORVID_CONNECT_BASE_URL", backEnd.baseUrl());
	auto detail = std::optional<Label::Detail>();
	Labels().reqLabelDetail(std::nullopt, "K57-40x30", [&](bool, const auto &result) {
		detail = result;
	}, true);
	ASSERT_TRUE(detail.has_value());
	EXPECT_EQ(detail->labelId, "9002");
	EXPECT_EQ(detail->labelSize, "40*30mm");
	auto page = 0;
	Labels().reqLabelList(-1, -1, -1, 1, 20, 0, [&](bool ok, const auto &labels, int, int, int total) {
		EXPECT_TRUE(ok);
		page = int(labels.size());
		EXPECT_EQ(total, 2);
	});
	EXPECT_EQ(page, 2);
}

TEST(TemplateDetail, RecordsOfATemplateDetail) {
	// With excelFile and labelList absent, the record gets a zero id, empty texts and an empty
	// list, so callers need no presence check.
	const auto bare = Data::Template::ReadDetail(nlohmann::json::parse(R"({
		"templateId":12,"labelType":2,"templateName":"Shelf","imageUrl":"https://cdn/p.png",
		"json":"{\"a\":1}"})"));
	EXPECT_EQ(bare.templateId, 12);
	EXPECT_EQ(bare.templateName, "Shelf");
	EXPECT_EQ(bare.json, "{\"a\":1}");
	EXPECT_EQ(bare.excelFile.fileId, 0);
	EXPECT_TRUE(bare.excelFile.fileName.isEmpty());
	EXPECT_TRUE(bare.excelFile.fileUrl.isEmpty());
	EXPECT_TRUE(bare.labelList.empty());

	// Mixes kinds on purpose. The text "12" is no valid templateId and reads as 0, while the
	// numeric labelId 881 becomes text. The stray 7 in labelList is not skipped: it yields an
	// empty record, so the list keeps three entries and their positions.
	const auto full = Data::Template::ReadDetail(nlohmann::json::parse(R"({
		"templateId":"12","excelFile":{"fileId":5,"fileName":"a.xlsx","fileOriginalName":"Orig.xlsx",
			"fileUrl":"https://cdn/a.xlsx","createTime":"2024-01-02 03:04:05"},
		"labelList":[{"labelId":881,"typeId":2,"labelType":1,"editTop":1.5,"width":"40",
			"height":"30","machineType":"3","labelSize":"40*30mm","labelName":"K","previewUrl":"u",
			"sceneType":"1","direction":2},
			{"labelId":"L2"}, 7]})"));
	EXPECT_EQ(full.templateId, 0);
	EXPECT_EQ(full.excelFile.fileId, 5);
	EXPECT_EQ(full.excelFile.fileOriginalName, "Orig.xlsx");
	EXPECT_EQ(full.excelFile.createTime, "2024-01-02 03:04:05");
	ASSERT_EQ(full.labelList.size(), 3u);
	EXPECT_EQ(full.labelList[0].labelId, "881");
	EXPECT_EQ(full.labelList[0].width, "40");
	EXPECT_DOUBLE_EQ(full.labelList[0].editTop, 1.5);
	EXPECT_EQ(full.labelList[0].direction, 2);
	EXPECT_EQ(full.labelList[1].labelId, "L2");
	EXPECT_TRUE(full.labelList[2].labelId.isEmpty());

	// Copies must not share nested data: edits to the copied list and file leave the source as it
	// was.
	auto copy = full;
	copy.labelList[0].labelName = "changed";
	copy.excelFile.fileName = "b.xlsx";
	EXPECT_EQ(full.labelList[0].labelName, "K");
	EXPECT_EQ(full.excelFile.fileName, "a.xlsx");

	// Values of the wrong kind, even an array as the whole document, give default records and do
	// not throw.
	const auto empty = Data::Template::ReadDetail(nlohmann::json::parse(
		R"({"labelList":[],"excelFile":"none"})"));
	EXPECT_TRUE(empty.labelList.empty());
	EXPECT_EQ(empty.excelFile.fileId, 0);
	EXPECT_EQ(Data::Template::ReadDetail(nlohmann::json::array()).templateId, 0);
}

} // namespace
