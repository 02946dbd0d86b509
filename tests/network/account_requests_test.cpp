/*
 * Runs the account requests of the login object against a fake back end and compares what was sent
 * with what the program was told: events, codes, toasts, finished callbacks and changed database
 * rows. The fixture signs a test user in, replaces the host and catalogue hooks with recorders and
 * subscribes to the event streams. Most replies arrive through the event loop, so a test makes a
 * call, waits for a recorder to fill, then checks. Tests with several steps call reset() between
 * them, which empties the recorders but leaves the login state as the last step left it.
 */
#include "Data/data_login_state.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "database/database.h"
#include "database/tables.h"
#include "lang/lang_instance.h"
#include "network/data_login.h"
#include "network/net_rest_client.h"
#include "network_test_support.h"
#include "support/fake_backend/fake_backend.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <tuple>

namespace {

using test::FakeBackEnd;
using test::HttpResponse;
using Login = Data::Login;
using Event = std::tuple<int, int, int, int>;

// Also searched for in the log lines by the last test, so it has to be a text that would not turn
// up there by chance.
constexpr auto kToken = "account-token-33c9a1";
constexpr auto kUserId = 515;

// The built-in English texts while it lives.
class ScopedLanguage final {
public:
	ScopedLanguage() {
		// The global pointer refers to a member of this object, so the destructor has to clear it
		// before the member goes.
		Lang::SetInstance(&_instance);
	}
	~ScopedLanguage() {
		Lang::SetInstance(nullptr);
	}

private:
	Lang::Instance _instance;

};

// The account requests of the installed user against the fake back end,
// with the program's boxes and toasts recorded.
class AccountRequests : public ::testing::Test {
protected:
	void SetUp() override {
		// The login object is owned elsewhere, so the deleter does nothing; dropping this pointer
		// in TearDown() leaves the object alive.
		Data::SetLoginState(std::shared_ptr<Data::LoginState>(&login(), [](Data::LoginState*) {}));
		login().setToken(kToken);
		// The quotes in the nickname make the feedback test fail if the name is put into JSON
		// without escaping.
		login().setUserInfo({ .userId = kUserId, .nickname = "Nick \"N\"" });
		clearRecent();
		// showLoading returns the function that ends the loading display. Counting both sides
		// shows whether each display that was started is also ended.
		Login::SetAccountHost({
			.showLoading = [=, this](QWidget *) -> std::function<void()> {
				++_loadingShown;
				return [=, this] { ++_loadingDismissed; };
			},
			.showSavedToast = [=, this](const QString &text) {
				_toasts.push_back(text);
			},
			.printerInUse = [=, this] { return _printer; },
		});
		// A request for kind 1 is counted as a reload of the cloud list; the empty body returned
		// is not used by these tests.
		Login::SetCatalogue({
			.keptBody = [=, this](int kind, QString, bool) {
				if (kind == 1) {
					++_cloudReloads;
				}
				return QString();
			},
		});
		// The four numbers are, in order, the source of the save, its state, the recently used
		// row's id and the template id. A plain successful add of row 5 as template 7001 gives 10,
		// 0, 5, 7001.
		login().saveResEvent() | rpl::start_with_next([=, this](Event event) {
			_events.push_back(event);
		}, _lifetime);
		login().loginResEvent() | rpl::start_with_next([=, this](int code) {
			_codes.push_back(code);
		}, _lifetime);
		Global::notifySaveTemplateDialogClosed() | rpl::start_with_next([=, this](int tab) {
			_dialogClosed.push_back(tab);
		}, _lifetime);
	}
	void TearDown() override {
		// The subscriptions end first, so that nothing the following resets send out reaches the
		// recorders. The hooks are cleared too because they capture this fixture.
		_lifetime.destroy();
		Login::SetAccountHost({});
		Login::SetCatalogue({});
		login().setToken(QString());
		login().setUserInfo({});
		clearRecent();
		Data::SetLoginState(nullptr);
	}

	static Login &login() {
		return *Login::instance();
	}
	static Orm::Database &database() {
		return *Database::Database::instance()->database();
	}
	static void clearRecent() {
		database().deleteObjects(Database::kRecentlyUsedTable);
	}
	// The provisional row of a save dialog; its id.
	static int addProvisional() {
		auto row = Database::Dao::RecentlyUsed();
		// The database picks the id, so the row is read back to learn it. The last row is taken as
		// the new one, as rows kept by earlier cases are still in the table; 0 means nothing was
		// found.
		row.isAutoIncrement = true;
		row.udt = 1'700'000'000;
		row.templateName = "Provisional";
		row.isCloud = true;
		EXPECT_TRUE(database().insertObject(row, Database::kRecentlyUsedTable));
		const auto rows = database().getAllObjects<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable);
		return rows.empty() ? 0 : int(rows.back().id);
	}
	// An empty result means the row was deleted, which is how the save test tells a dropped row
	// from a kept one.
	static std::optional<Database::Dao::RecentlyUsed> recent(int id) {
		return database().getFirstObject<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable,
			Orm::Column("id") == id);
	}
	// Clears the recorders, the prepared replies and the list of received requests. The token, the
	// user and the table rows stay, so a step after a forced logout is still logged out.
	void reset() {
		_events.clear();
		_codes.clear();
		_toasts.clear();
		_dialogClosed.clear();
		_done.clear();
		_cloudReloads = _loadingShown = _loadingDismissed = 0;
		_backEnd.clearAccountReplies();
		_backEnd.server().clearRequests();
	}
	Login::SaveDone recordDone() {
		return [=, this](int state, int templateId) {
			_done.emplace_back(state, templateId);
		};
	}

	ScopedLanguage _language;
	// Declared before the environment override, which takes its address from it: members are built
	// in this order and destroyed in reverse.
	FakeBackEnd _backEnd;
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _backEnd.baseUrl() };
	std::vector<Event> _events;
	std::vector<int> _codes;
	std::vector<std::pair<int, int>> _done;
	QStringList _toasts;
	std::vector<int> _dialogClosed;
	QString _printer;
	int _cloudReloads = 0;
	int _loadingShown = 0;
	int _loadingDismissed = 0;
	rpl::lifetime _lifetime;
};

TEST_F(AccountRequests, SaveOutcomes) {
	// Selects the row id passed to the save: 0 for None, a freshly inserted row for Provisional
	// and -1 for Upload.
	enum class Row {
		None,
		Provisional,
		Upload,
	};
	struct Case {
		const char *name;
		bool add;
		Row row;
		bool upload;
		bool toast;
		bool sync;
		std::optional<HttpResponse> reply;
		// State and whether saveResEvent fires; -1: no event.
		int eventState;
		int doneState;
		bool newId;
		bool rowKept;
		int toasts;
		int cloudReloads;
	};
	const auto json = [](const char *text) {
		return std::make_optional(HttpResponse::Json(text));
	};
	// A failed add deletes its provisional row when the server answered, as with code 41116 or an
	// unreadable body. It keeps the row when the transfer itself failed, as with status 503. A
	// refused update keeps the row as well. Code 41116 is passed on as the state, while the other
	// failures become 1. Only the successful rows reload the cloud list.
	const auto cases = std::vector<Case>{
		{ "AsyncAdd", true, Row::Provisional, false, false, false, std::nullopt,
			0, 0, true, true, 0, 1 },
		{ "AsyncToastFiresNoEvent", false, Row::None, false, true, false, std::nullopt,
			-1, 0, false, true, 1, 1 },
		{ "SyncWithoutToastIsQuiet", false, Row::None, false, false, true, std::nullopt,
			-1, 0, false, true, 0, 1 },
		{ "Upload", true, Row::Upload, true, false, false, std::nullopt,
			2, 2, true, true, 0, 1 },
		{ "QuotaFullDropsTheRow", true, Row::Provisional, false, false, false,
			json(R"({"code":41116,"msg":"full"})"), 41116, 41116, false, false, 0, 0 },
		{ "RefusedUpdateKeepsTheRow", false, Row::Provisional, false, false, false,
			json(R"({"code":500})"), 1, 1, false, true, 0, 0 },
		{ "DataNoObject", true, Row::Provisional, false, false, false,
			json(R"({"code":200,"data":"7"})"), 1, 1, false, false, 0, 0 },
		{ "NoEnvelope", true, Row::Provisional, false, false, true,
			json("<html>"), 1, 1, false, false, 0, 0 },
		{ "TransferErrorKeepsTheRow", true, Row::Provisional, false, false, false,
			HttpResponse::Status(503), 1, 1, false, true, 0, 0 },
	};
	// A save waited for holds the GUI thread no more than the others do.
	const auto waits = Net::RestClient::GuiThreadWaits();
	for (const auto &c : cases) {
		reset();
		// Without a prepared reply the fake back end answers with its default success.
		if (c.reply) {
			_backEnd.setAccountReply(
				c.add ? "/api/savedTemplate/add" : "/api/savedTemplate/update",
				*c.reply);
		}
		const auto rowId = (c.row == Row::Provisional)
			? addProvisional()
			: (c.row == Row::Upload)
			? -1
			: 0;
		login().savedTemplate(
			c.add,
			rowId,
			R"({"templateId":0,"templateName":"T"})",
			c.upload,
			c.toast,
			c.sync,
			0,
			true,
			nullptr,
			nullptr,
			recordDone());
		ASSERT_TRUE(test::WaitUntil([&] { return !_done.empty(); })) << c.name;
		// Runs a little longer after the first callback, so that a second one would be recorded
		// and fail the count below.
		test::RunEventsFor(30);
		ASSERT_EQ(_done.size(), 1u) << c.name;
		EXPECT_EQ(_done[0].first, c.doneState) << c.name;
		const auto newId = _done[0].second;
		// The ids the fake back end hands out by default lie above 7000, so this tells a server id
		// from the 0 of a failed save.
		EXPECT_EQ(newId > 7000, c.newId) << c.name;
		if (c.eventState >= 0) {
			EXPECT_EQ(_events, (std::vector<Event>{ { 10, c.eventState, rowId, newId } }))
				<< c.name;
		} else {
			EXPECT_TRUE(_events.empty()) << c.name;
		}
		EXPECT_EQ(_toasts.size(), std::size_t(c.toasts)) << c.name;
		if (c.toasts) {
			EXPECT_EQ(_toasts.front(), Lang::details::Current(lng_saved_success)) << c.name;
		}
		EXPECT_EQ(_cloudReloads, c.cloudReloads) << c.name;
		// Holds for failures as much as for successes: the loading display must not stay up after
		// a refused or broken save.
		EXPECT_EQ(_loadingShown, 1) << c.name;
		EXPECT_EQ(_loadingDismissed, 1) << c.name;
		// The notice depends on the sync flag and not on the outcome; the "NoEnvelope" row fails
		// and still expects it.
		EXPECT_EQ(_dialogClosed, c.sync ? std::vector<int>{ 9999 } : std::vector<int>())
			<< c.name;
		if (c.row == Row::Provisional) {
			const auto row = recent(rowId);
			EXPECT_EQ(row.has_value(), c.rowKept) << c.name;
			// A successful save turns the provisional row into a proper one by filling in the
			// server's template id and the user.
			if (row && c.newId) {
				EXPECT_EQ(int(row->templateId), newId) << c.name;
				EXPECT_EQ(row->userId, kUserId) << c.name;
			}
		}
		const auto requests = _backEnd.server().requests();
		// Exactly one request is expected even after status 503, so a failed save is not sent
		// again by itself.
		ASSERT_EQ(requests.size(), 1u) << c.name;
		EXPECT_EQ(requests[0].path, c.add ? "/api/savedTemplate/add" : "/api/savedTemplate/update")
			<< c.name;
		EXPECT_EQ(requests[0].header("authorization"), kToken) << c.name;
		EXPECT_EQ(requests[0].header("content-type"), "application/json") << c.name;
		EXPECT_EQ(requests[0].body, R"({"templateId":0,"templateName":"T"})") << c.name;
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
}

TEST_F(AccountRequests, CopyReportsLaterAndExpiryEndsTheLogin) {
	// A copy that its caller waits for reports 1.5 s after the reply,
	// which comes back as an event.
	login().savedTemplate(true, -1, "{}", false, false, true, Login::kCopySource,
		false, nullptr, nullptr, recordDone());
	// Still 0 right after the call, even though the caller asked to wait: the reply is handled
	// later in the event loop.
	EXPECT_EQ(_cloudReloads, 0);
	// A copy reloads the cloud list twice, where the saves in the test above do so once. This
	// marks the reply's arrival, from which the 1.5 s are counted.
	ASSERT_TRUE(test::WaitUntil([&] { return _cloudReloads == 2; }));
	EXPECT_TRUE(_events.empty());
	EXPECT_TRUE(_done.empty());
	// Uses up 1000 of the 1500 ms, so both recorders still have to be empty afterwards.
	test::RunEventsFor(1000);
	EXPECT_TRUE(_events.empty());
	ASSERT_TRUE(test::WaitUntil([&] { return !_done.empty(); }));
	ASSERT_EQ(_events.size(), 1u);
	// Copies report 11 as their source, where the saves above report 10.
	EXPECT_EQ(std::get<0>(_events[0]), 11);
	EXPECT_EQ(std::get<1>(_events[0]), 0);
	EXPECT_EQ(std::get<2>(_events[0]), -1);
	EXPECT_GT(std::get<3>(_events[0]), 7000);
	EXPECT_EQ(_done, (std::vector<std::pair<int, int>>{ { 0, std::get<3>(_events[0]) } }));

	// An expired token fails the save, then ends the login.
	reset();
	_backEnd.setAccountReply("/api/savedTemplate/update", HttpResponse::Json(R"({"code":20101})"));
	login().savedTemplate(false, 0, "{}", false, false, false, 0, false, nullptr,
		nullptr, recordDone());
	// Waits for the login code and not for the callback. As the callback is expected to have run
	// already when the code is seen, this also checks the order of the two.
	ASSERT_TRUE(test::WaitUntil([&] { return !_codes.empty(); }));
	EXPECT_EQ(_done, (std::vector<std::pair<int, int>>{ { 1, 0 } }));
	EXPECT_EQ(_codes, std::vector<int>{ 7 });
	EXPECT_TRUE(login().token().isEmpty());

	// Logged out nothing is sent, and done still hears of it.
	reset();
	login().savedTemplate(true, -1, "{}", true, false, false, 0, true, nullptr,
		nullptr, recordDone());
	// Checked without waiting, so the callback has to run inside the call when there is no token.
	// The token is gone because the step before ended the login.
	EXPECT_EQ(_done, (std::vector<std::pair<int, int>>{ { 1, 0 } }));
	EXPECT_TRUE(_events.empty());
	EXPECT_EQ(_loadingShown, 0);
	login().savedPrintRecord("{}");
	login().uploadExcel("{}");
	// Gives a request sent by mistake time to reach the server before the list is checked.
	test::RunEventsFor(50);
	EXPECT_TRUE(_backEnd.server().requests().empty());
	EXPECT_TRUE(_codes.empty());
}

TEST_F(AccountRequests, NewIdGoesToTheGivenViewOnly) {
	// The document views draw with the styles; the application stops them.
	static const auto started = [] {
		style::internal::StartFonts();
		style::startManager(style::Scale());
		return true;
	}();
	ASSERT_TRUE(started);
	// A template id of 0 stands for a document the server has no id for yet; the steps below show
	// that only such a header takes the new id.
	const auto header = [](int templateId) {
		auto label = Core::Label();
		label.labelName = "50x30";
		label.width = 50.f;
		label.height = 30.f;
		auto result = std::make_shared<Graphics::Template>("label", label);
		result->templateId = templateId;
		return result;
	};
	// Both views start out the same, unsaved and with id 0, so any difference afterwards comes
	// from passing only one of them to the save.
	auto saved = std::make_unique<Graphics::View>(nullptr, header(0));
	auto current = std::make_unique<Graphics::View>(nullptr, header(0));
	saved->setSaved(false);
	current->setSaved(false);
	login().savedTemplate(true, addProvisional(), "{}", false, false, false, 0,
		false, nullptr, saved.get(), recordDone());
	ASSERT_TRUE(test::WaitUntil([&] { return !_done.empty(); }));
	EXPECT_EQ(saved->Template()->templateId, _done[0].second);
	EXPECT_TRUE(saved->isSaved());
	EXPECT_EQ(current->Template()->templateId, 0);
	EXPECT_FALSE(current->isSaved());

	// A header that has an id keeps it.
	reset();
	auto bound = std::make_unique<Graphics::View>(nullptr, header(31));
	login().savedTemplate(true, addProvisional(), "{}", false, false, false, 0,
		false, nullptr, bound.get(), recordDone());
	ASSERT_TRUE(test::WaitUntil([&] { return !_done.empty(); }));
	EXPECT_EQ(bound->Template()->templateId, 31);

	// The tab closes before the reply: the save still ends once.
	reset();
	// The delay of 300 ms leaves time to destroy the view first, and the fixed id 7100 makes the
	// expected result exact.
	auto slow = HttpResponse::Json(R"({"code":200,"data":{"templateId":7100}})");
	slow.delay = 300;
	_backEnd.setAccountReply("/api/savedTemplate/add", slow);
	auto closing = std::make_unique<Graphics::View>(nullptr, header(0));
	login().savedTemplate(true, addProvisional(), "{}", false, false, false, 0,
		false, nullptr, closing.get(), recordDone());
	// The save was given a plain pointer to this view, so it has to find out by itself that the
	// view is gone before it writes the id.
	closing = nullptr;
	ASSERT_TRUE(test::WaitUntil([&] { return !_done.empty(); }));
	test::RunEventsFor(30);
	EXPECT_EQ(_done, (std::vector<std::pair<int, int>>{ { 0, 7100 } }));
}

TEST_F(AccountRequests, PrintRecordAndSpreadsheetRegistration) {
	// The catalogue worker records prints from its own thread.
	std::thread([&] { login().savedPrintRecord(R"({"printCount":2})"); }).join();
	// Read right after the thread ends, with no events run in between: the request has to be at
	// the server by the time the call returns.
	const auto sent = _backEnd.server().requests();
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].path, "/api/printHistory/save");
	EXPECT_EQ(sent[0].header("authorization"), kToken);
	EXPECT_EQ(sent[0].body, R"({"printCount":2})");

	struct Case {
		std::optional<HttpResponse> reply;
		int code;
	};
	// Only a success whose data is an object gives 12. A success with data true, a refusal that
	// does carry an object and a failed transfer all give 13.
	const auto cases = std::vector<Case>{
		{ std::nullopt, 12 },
		{ HttpResponse::Json(R"({"code":200,"data":true})"), 13 },
		{ HttpResponse::Json(R"({"code":500,"data":{}})"), 13 },
		{ HttpResponse::Status(502), 13 },
	};
	for (const auto &c : cases) {
		reset();
		if (c.reply) {
			_backEnd.setAccountReply("/api/userExcelFile/add", *c.reply);
		}
		login().uploadExcel(R"({"fileName":"a.xlsx"})");
		ASSERT_TRUE(test::WaitUntil([&] { return !_codes.empty(); }));
		EXPECT_EQ(_codes, std::vector<int>{ c.code });
		EXPECT_EQ(_backEnd.server().requests().front().body, R"({"fileName":"a.xlsx"})");
	}
}

TEST_F(AccountRequests, FeedbackBodies) {
	struct Case {
		Login::FeedbackFacts facts;
		const char *content;
		const char *body;
	};
	// The product type picks systemType: debian gives 8, Kylin 6 and uos 7. The machine type is
	// written only when it is known, so -1 leaves the key out while the printer's name stays. The
	// 60 characters of system text in the second row come back cut short.
	const auto cases = std::vector<Case>{
		{ { .languageType = 1, .productType = "debian", .systemText = "debian12,linux" },
			"Hello",
			R"({"languageType":1,"email":"","nickname":"","platform":2,"systemType":8,)"
			R"("appVersion":"1.9.0","systemVersion":"debian12,linux","feedbackContent":"Hello",)"
			R"("feedbackImage":"","machineSn":""})" },
		{ { .languageType = 3, .nickname = "Ann", .productType = "Kylin",
			.systemText = QString(60, 'x'), .printerName = "K57-0042", .machineType = 1 },
			"Line \"one\"\nline two",
			R"({"languageType":3,"email":"","nickname":"Ann","platform":2,"systemType":6,)"
			R"("appVersion":"1.9.0","systemVersion":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",)"
			R"("feedbackContent":"Line \"one\"\nline two","feedbackImage":"",)"
			R"("machineSn":"K57-0042","machineType":1})" },
		{ { .productType = "uos", .printerName = "Other-1", .machineType = -1 },
			"",
			R"({"languageType":0,"email":"","nickname":"","platform":2,"systemType":7,)"
			R"("appVersion":"1.9.0","systemVersion":"","feedbackContent":"","feedbackImage":"",)"
			R"("machineSn":"Other-1"})" },
	};
	for (const auto &c : cases) {
		// The bodies are compared as text, so the order of the keys and the escaping count, not
		// just the values.
		EXPECT_EQ(Login::FeedbackBody(c.facts, c.content), c.body);
	}
	// The real system's text has to keep within the length limit as well, whatever the machine
	// running the test is called.
	EXPECT_LE(Login::SystemText().size(), 49);
	EXPECT_TRUE(Login::SystemText().startsWith(QSysInfo::productType()));
}

// Sends the feedback and waits for its code, which never comes inside
// the call.
[[nodiscard]] int FeedbackNow(Data::Login &login, const QString &text) {
	// The callback writes to this local variable, so the function must not return before it has
	// run. If it never runs, -100 is returned, which none of the expected codes equals.
	auto code = std::optional<int>();
	login.feedback_v2(text, [&](int result) { code = result; });
	EXPECT_FALSE(code.has_value());
	EXPECT_TRUE(test::WaitUntil([&] { return code.has_value(); }));
	return code.value_or(-100);
}

TEST_F(AccountRequests, FeedbackGoesEncryptedWithoutToken) {
	// Debug lines have to be logged too, or the search at the end would miss them. Older lines are
	// cleared so that only this test's own output is searched.
	test::InstallIntegration().setSkipDebug(false);
	test::ClearLogLines();
	const auto text = QString("Quotes \" and\nbreaks");
	EXPECT_EQ(FeedbackNow(login(), text), 200);
	const auto received = _backEnd.feedbacks();
	ASSERT_EQ(received.size(), 1u);
	const auto body = nlohmann::json::parse(received[0].toStdString());
	EXPECT_EQ(body["feedbackContent"], text.toStdString());
	EXPECT_EQ(body["nickname"], "Nick \"N\"");
	EXPECT_EQ(body["machineSn"], "");
	// With no printer in use the serial number is sent empty, but the machine type is left out
	// altogether.
	EXPECT_FALSE(body.contains("machineType"));
	// The user is logged in at this point, so the missing header shows that feedback leaves the
	// token out even when there is one.
	EXPECT_FALSE(_backEnd.server().requests().front().hasHeader("authorization"));

	// A printer of the model list gives its model; logged out, no nickname.
	_printer = "K59-7781";
	login().setToken(QString());
	EXPECT_EQ(FeedbackNow(login(), "x"), 200);
	const auto second = nlohmann::json::parse(_backEnd.feedbacks().back().toStdString());
	// Only the token was cleared by the test, and that is enough for the nickname to be sent
	// empty.
	EXPECT_EQ(second["nickname"], "");
	EXPECT_EQ(second["machineSn"], "K59-7781");

	// The three replies separate the kinds of failure: a code from the server is passed on as it
	// is, a body that is not JSON gives -1 and a failed transfer gives -2.
	_backEnd.setAccountReply("/api/feedback/v2/addFeedback", HttpResponse::Json(R"({"code":400})"));
	EXPECT_EQ(FeedbackNow(login(), "x"), 400);
	_backEnd.setAccountReply("/api/feedback/v2/addFeedback", HttpResponse::Json("no json"));
	EXPECT_EQ(FeedbackNow(login(), "x"), -1);
	_backEnd.setAccountReply("/api/feedback/v2/addFeedback", HttpResponse::Status(503));
	EXPECT_EQ(FeedbackNow(login(), "x"), -2);

	// Neither the body nor the token reaches a log.
	for (const auto &line : test::AllLogLines()) {
		EXPECT_FALSE(line.contains("breaks")) << line.toStdString();
		EXPECT_FALSE(line.contains(kToken)) << line.toStdString();
	}
}

} // namespace
