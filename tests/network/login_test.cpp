/*
 * Drives the shared login object against a loopback HTTP server and checks what it reports, stores
 * and sends. A test puts a reply into one of the fixture's slots and starts a request; the route
 * handler records the body or the authorization header and returns a copy of the slot. The outcome
 * comes back as event codes gathered in _codes, and for a login also through a callback. Answers
 * need the event loop, so tests wait with WaitUntil before looking. The login object and the
 * settings outlive each test, so whatever a test changes there has to be put back.
 */
#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "Storage/qaesencryption.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network/data_login.h"
#include "network/data_print_log.h"
#include "network_test_support.h"
#include "support/fake_backend/fake_backend.h"
#include "support/fake_clock.h"
#include "support/loopback_http.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <tuple>

namespace {

using test::HttpRequest;
using test::HttpResponse;

// The output is Base64, which holds no quote or backslash, so LoginReply can paste it between JSON
// quotes unescaped. ECB takes no initialization vector, so equal input gives equal output.
[[nodiscard]] QByteArray Encrypted(const QByteArray &plain) {
	auto coder = QAESEncryption(
		QAESEncryption::AES_128,
		QAESEncryption::ECB,
		QAESEncryption::PKCS7);
	return coder.encode(plain, Data::PrintLog::BodyKey()).toBase64();
}

[[nodiscard]] QByteArray LoginReply(const QByteArray &plain) {
	return R"({"code":200,"data":")" + Encrypted(plain) + R"("})";
}

// The user side of the login against the fake back end.
class Login : public ::testing::Test {
protected:
	// The routes are set up before any test can send a request, and the subscriptions last until
	// TearDown destroys _lifetime.
	void SetUp() override {
		_storedToken = settings().token();
		_server.route("/api/login/login/email", [=, this](const HttpRequest &request) {
			// One lock covers both the record and the copy of the reply, so answer() cannot change
			// the slot while it is being copied.
			const auto lock = std::lock_guard(_mutex);
			_bodies.push_back(request.body);
			return _login;
		});
		_server.route("/api/login/login/user/info", [=, this](const HttpRequest &request) {
			const auto lock = std::lock_guard(_mutex);
			_tokens.push_back(request.header("authorization"));
			return _info;
		});
		_server.route("/api/login/sendCodePhoneCheck", [=, this](const HttpRequest &request) {
			const auto lock = std::lock_guard(_mutex);
			_bodies.push_back(request.body);
			return _code;
		});
		_server.route("/api/logoff/off", [=, this](const HttpRequest &request) {
			const auto lock = std::lock_guard(_mutex);
			_tokens.push_back(request.header("authorization"));
			return _logoff;
		});
		login().loginResEvent() | rpl::start_with_next([=, this](int code) {
			_codes.push_back(code);
		}, _lifetime);
		login().codeResEvent() | rpl::start_with_next([=, this](int code) {
			// Both streams share one list, so verification code events are shifted by 1000: a 1
			// here is noted as 1001 and cannot be mistaken for a login event 1.
			_codes.push_back(1000 + code);
		}, _lifetime);
	}
	void TearDown() override {
		// The subscriptions end first, so an event fired by the resets below no longer reaches
		// _codes.
		_lifetime.destroy();
		login().setToken(QString());
		login().setUserInfo({});
		Data::Login::SetAdministrators({});
		settings().setToken(_storedToken);
	}

	static Data::Login &login() {
		return *Data::Login::instance();
	}
	static Core::Settings &settings() {
		return Core::App().settings();
	}
	// Logs in and waits for the answer, which never comes inside the call.
	static int loginNow(int type, QString account, QString credentials) {
		auto result = std::optional<int>();
		// The callback writes to a local by reference, so this function must not return before the
		// callback has run; the wait below sees to that.
		login().userLogin(type, account, credentials, [&](int code) {
			result = code;
		});
		EXPECT_FALSE(result.has_value());
		EXPECT_TRUE(test::WaitUntil([&] { return result.has_value(); }));
		return result.value_or(-100);
	}
	void answer(HttpResponse &slot, const QByteArray &json) {
		const auto lock = std::lock_guard(_mutex);
		slot = HttpResponse::Json(json);
	}
	// Replaces a reply under the lock the handlers take. A request still under way may get the new
	// reply, so tests wait for one answer before setting the next.
	void answer(HttpResponse &slot, HttpResponse response) {
		const auto lock = std::lock_guard(_mutex);
		slot = std::move(response);
	}

	test::LoopbackHttpServer _server;
	// Declared after _server because it needs its address, and destroyed before it, so the
	// variable is restored while the server still exists.
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _server.url("/api") };
	std::mutex _mutex;
	HttpResponse _login;
	HttpResponse _info;
	HttpResponse _code;
	HttpResponse _logoff;
	QByteArrayList _bodies;
	QByteArrayList _tokens;
	std::vector<int> _codes;
	rpl::lifetime _lifetime;
	QString _storedToken;
};

TEST_F(Login, LoginOutcomes) {
	struct Case {
		const char *name;
		HttpResponse reply;
		// The result is what the callback gets and fired is the event code; the two can differ for
		// one reply. The token is the one expected afterwards in both the login object and the
		// settings.
		int result;
		int fired;
		QString token;
	};
	// With a 200 envelope the callback still gets 200 even if the content is unusable, and only
	// the event says -2. Data that is no string leaves the old token, while a decoded reply
	// lacking a user or a token empties it. A missing envelope and a failed transfer both give the
	// callback -1, but fire -1 and -3.
	const auto cases = std::vector<Case>{
		{ "DataIsNoString", HttpResponse::Json(R"({"code":200,"data":{"token":"t"}})"),
			200, -2, "before" },
		{ "TokenWithoutUser", HttpResponse::Json(LoginReply(R"({"token":"t1"})")),
			200, -2, "" },
		{ "UserWithEmptyToken", HttpResponse::Json(LoginReply(
			R"({"token":"","userInfo":{"userId":5}})")), 200, -2, "" },
		{ "Refused", HttpResponse::Json(R"({"code":401,"msg":"no"})"),
			401, 401, "before" },
		{ "NoEnvelope", HttpResponse::Json("<html>"), -1, -1, "before" },
		{ "TransferError", HttpResponse::Status(503), -1, -3, "before" },
	};
	for (const auto &c : cases) {
		// Each row starts from the same token, since a row such as TokenWithoutUser leaves it
		// empty for the next.
		login().setToken("before");
		settings().setToken("before");
		_codes.clear();
		answer(_login, c.reply);
		EXPECT_EQ(loginNow(1, "me@example.test", "secret"), c.result) << c.name;
		EXPECT_EQ(_codes, std::vector<int>{ c.fired }) << c.name;
		EXPECT_EQ(login().token(), c.token) << c.name;
		EXPECT_EQ(settings().token(), c.token) << c.name;
	}
	EXPECT_EQ(_bodies.front(), R"({"username":"me@example.test","credentials":"secret"})");
}

TEST_F(Login, GoodLoginFiresZeroTwiceThenStored) {
	// The phone number "+1555" matches the one in the information reply below, which is what turns
	// isAdmin on.
	Data::Login::SetAdministrators({ "", "+1555" });
	// The two replies carry different nicknames, so the checks can tell which one filled the user:
	// "Ann" comes with the login, "Ann B" with the later information request.
	answer(_login, LoginReply(
		R"({"token":"fresh-7781","userInfo":{"userId":31,"nickname":"Ann","avatar":"https://a/1.png"}})"));
	answer(_info, R"({"code":200,"data":{"userId":31,"nickname":"Ann B","avatar":"https://a/2.png",
		"phone":"+1555","email":""}})");
	auto asked = QStringList();
	Data::Login::SetCatalogue({ .keptBody = [&](int kind, QString, bool refresh) {
		asked.push_back(QString("%1 %2").arg(kind).arg(refresh ? "refresh" : "kept"));
		return QString();
	} });

	// The checks right after this run before events are processed again, so they see the login's
	// own user and not yet the information reply.
	EXPECT_EQ(loginNow(1, "ann@example.test", "pw"), 200);
	EXPECT_EQ(login().token(), "fresh-7781");
	EXPECT_EQ(login().userInfo().nickname, "Ann");
	EXPECT_EQ(settings().token(), "fresh-7781");
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 3; }));
	// The login accounts for both zeros, and 101 follows once the user information has arrived.
	EXPECT_EQ(_codes, (std::vector<int>{ 0, 0, 101 }));
	EXPECT_EQ(_tokens, QByteArrayList{ "fresh-7781" });
	EXPECT_EQ(login().userInfo().nickname, "Ann B");
	EXPECT_EQ(login().userId(), 31);
	EXPECT_EQ(settings().userId(), 31);
	EXPECT_EQ(settings().userPhone(), "+1555");
	EXPECT_TRUE(login().userInfo().isAdmin);
	EXPECT_EQ(asked, QStringList{ "0 refresh" });
	// The hook refers to the local list, so it has to be removed before the test returns.
	Data::Login::SetCatalogue({});

	// Another account's information drops the administrator flag; an empty
	// phone and e-mail never match the list's empty entry.
	_codes.clear();
	answer(_info, R"({"code":200,"data":{"userId":32,"phone":"","email":""}})");
	login().getUserInfo(false, "second-token");
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 2; }));
	// Asked for directly, the information fires 1 and then 101, without the zeros of a login. The
	// token passed in has also become the current and the stored one.
	EXPECT_EQ(_codes, (std::vector<int>{ 1, 101 }));
	EXPECT_FALSE(login().userInfo().isAdmin);
	EXPECT_EQ(login().token(), "second-token");
	EXPECT_EQ(settings().token(), "second-token");

	// Information that is no object forgets the stored token, quietly.
	_codes.clear();
	answer(_info, R"({"code":200,"data":[]})");
	login().getUserInfo(false, QString());
	ASSERT_TRUE(test::WaitUntil([&] { return settings().token().isEmpty(); }));
	// Nothing signals that an event stayed away, so the loop runs a little longer before _codes is
	// checked to be empty.
	test::RunEventsFor(50);
	EXPECT_TRUE(_codes.empty());
	// The call passed an empty token, and the request went out with the one already held.
	EXPECT_EQ(_tokens.back(), "second-token");

	// Without any token nothing is sent.
	const auto sent = _tokens.size();
	login().getUserInfo(false, QString());
	test::RunEventsFor(50);
	EXPECT_EQ(_tokens.size(), sent);
}

TEST_F(Login, CodesLogoutAndAccountDeletion) {
	// The three replies map to three codes: success gives 1, a refusing envelope 2 and a failed
	// transfer 3, noted as 1001, 1002 and 1003.
	answer(_code, R"({"code":200,"data":null})");
	login().getVerificationCode(2, "+1555", "uuid-1", "c4pt");
	ASSERT_TRUE(test::WaitUntil([&] { return !_codes.empty(); }));
	answer(_code, R"({"code":400})");
	login().getVerificationCode(2, "+1555", "uuid-1", "c4pt");
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 2; }));
	answer(_code, HttpResponse::Status(500));
	login().getVerificationCode(2, "+1555", "uuid-1", "c4pt");
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 3; }));
	EXPECT_EQ(_codes, (std::vector<int>{ 1001, 1002, 1003 }));
	EXPECT_EQ(_bodies.front(), R"({"phoneNumber":"+1555","captchaCode":"c4pt","uuid":"uuid-1"})");

	_codes.clear();
	auto cleared = 0;
	Data::Login::SetCatalogue({ .clearCacheData = [&] { ++cleared; } });
	login().setToken("t");
	login().setUserInfo({ .userId = 4 });
	settings().setToken("t");
	login().userLogout();
	EXPECT_TRUE(login().token().isEmpty());
	EXPECT_EQ(login().userId(), -1);
	// Logging out empties the login object but leaves the token in the settings, whereas a
	// completed account deletion empties both.
	EXPECT_EQ(settings().token(), "t");
	EXPECT_EQ(cleared, 1);
	Data::Login::SetCatalogue({});

	// Without a token the deletion is not sent.
	login().userLogoff();
	EXPECT_TRUE(_tokens.isEmpty());

	login().setToken("gone-token");
	answer(_logoff, R"({"code":500})");
	login().userLogoff();
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 3; }));
	// Set again so that the second deletion surely has a token to send, whatever the refused one
	// did to it.
	login().setToken("gone-token");
	answer(_logoff, R"({"code":200,"data":true})");
	login().userLogoff();
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 4; }));
	// The logout, the call without a token and the refused deletion leave 8, 6 and 6 between them;
	// the accepted deletion adds the 7.
	EXPECT_EQ(_codes, (std::vector<int>{ 8, 6, 6, 7 }));
	EXPECT_EQ(_tokens, (QByteArrayList{ "gone-token", "gone-token" }));
	EXPECT_TRUE(login().token().isEmpty());
	EXPECT_TRUE(settings().token().isEmpty());
}

TEST_F(Login, RestoresTheStoredLogin) {
	// These settings are shared by the whole run and TearDown puts back only the token, so the
	// test keeps the other three itself.
	const auto before = std::tuple(
		settings().userId(),
		settings().userNickname(),
		settings().userPhone());
	settings().setToken("stored-4410");
	settings().setUserId(88);
	settings().setUserNickname("Stored");
	settings().setUserPhone("+1999");
	login().restoreStoredLogin();
	EXPECT_EQ(login().token(), "stored-4410");
	EXPECT_EQ(login().userId(), 88);
	EXPECT_EQ(login().userInfo().nickname, "Stored");
	EXPECT_EQ(login().userInfo().phone, "+1999");
	EXPECT_FALSE(login().userInfo().isAdmin);
	// The checks above are EXPECT and do not leave the test on failure, so these lines still run
	// then.
	settings().setUserId(std::get<0>(before));
	settings().setUserNickname(std::get<1>(before));
	settings().setUserPhone(std::get<2>(before));
}

TEST_F(Login, StartUpCheckRunsUntilEverythingIsLoaded) {
	auto clock = test::FakeClock();
	// Debug lines have to be let through, as the last part of the test counts one.
	test::InstallIntegration().setSkipDebug(false);
	test::ClearLogLines();
	auto missing = std::map<QString, bool>{
		{ "types", true },
		{ "sizes", false },
		{ "labels", false },
	};
	auto asked = QStringList();
	const auto hook = [&](const QString &name) {
		// The name is captured by value because the parameter is gone once the hook is returned.
		// The map and the list are captured by reference, so assigning new values to the map later
		// changes what the installed hooks answer.
		return std::pair(
			std::function<bool()>([&, name] { return missing[name]; }),
			std::function<void()>([&, name] { asked.push_back(name); }));
	};
	const auto [typesMissing, types] = hook("types");
	const auto [sizesMissing, sizes] = hook("sizes");
	const auto [labelsMissing, labels] = hook("labels");
	Data::Login::SetCatalogue({
		.sceneTypesMissing = typesMissing,
		.reqSceneTemplatType = types,
		.sceneSizesMissing = sizesMissing,
		.reqSceneTemplatSize = sizes,
		.allLabelTypesMissing = labelsMissing,
		.reqAllLabelTypes = labels,
	});
	// With no stored token the first run has no user information to ask for; the single entry in
	// _tokens further down relies on that.
	settings().setToken(QString());

	// The first run comes 1.5 s after arming, on the timer.
	login().armCheckTask();
	EXPECT_EQ(login().checkTaskRemaining(), 1500);
	clock.advance(1000);
	// 1000 of the 1500 ms have passed on the fake clock, which leaves 500.
	EXPECT_EQ(login().checkTaskRemaining(), 500);
	ASSERT_TRUE(test::WaitUntil([&] { return !asked.isEmpty(); }));
	EXPECT_EQ(asked, QStringList{ "types" });
	EXPECT_EQ(login().checkTaskRemaining(), 5000);

	// Each missing list is asked for on every run; the stored token brings
	// one user-information request until it is answered.
	login().cancelCheckTask();
	missing = { { "types", false }, { "sizes", true }, { "labels", true } };
	settings().setToken("stored-6120");
	answer(_info, R"({"code":200,"data":{"userId":9,"nickname":"Check"}})");
	asked.clear();
	login().loginCheckTask();
	EXPECT_EQ(asked, (QStringList{ "sizes", "labels" }));
	EXPECT_EQ(login().checkTaskRemaining(), 5000);
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 2; }));
	EXPECT_EQ(_codes, (std::vector<int>{ 1, 101 }));
	EXPECT_EQ(_tokens, QByteArrayList{ "stored-6120" });

	// All there: one run, its debug line, and no re-arming.
	login().cancelCheckTask();
	missing = { { "types", false }, { "sizes", false }, { "labels", false } };
	test::ClearLogLines();
	login().loginCheckTask();
	// -1 means that no run is armed: no list is missing and the user information was already
	// answered, so _tokens stays at one entry as well.
	EXPECT_EQ(login().checkTaskRemaining(), -1);
	EXPECT_EQ(_tokens.size(), 1);
	EXPECT_EQ(test::AllLogLines().filter("Login::loginCheckTask:  waiting 5s......").size(), 1);
	for (const auto &line : test::AllLogLines()) {
		EXPECT_FALSE(line.contains("stored-6120")) << line.toStdString();
	}
	Data::Login::SetCatalogue({});
}

TEST_F(Login, InstalledStateEndsTheLoginOncePerExpiredReply) {
	// The deleter does nothing because the login object is not owned by this pointer; dropping it
	// at the end must not delete the object.
	Data::SetLoginState(std::shared_ptr<Data::LoginState>(&login(), [](Data::LoginState*) {}));
	EXPECT_EQ(&Data::CurrentLogin(), &login());
	login().setToken("soon-expired");
	settings().setToken("soon-expired");
	EXPECT_EQ(Data::parse(R"({"code":20101})", nullptr), 20101);
	EXPECT_EQ(Data::parse(R"({"code":20101,"data":{}})", nullptr), 20101);
	// Parsing an expired reply only starts the ending: the token is still there when parse returns
	// and goes once events are processed.
	EXPECT_EQ(login().token(), "soon-expired");
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 2; }));
	// The extra time would let a third event show up; two replies must give exactly two.
	test::RunEventsFor(150);
	EXPECT_EQ(_codes, (std::vector<int>{ 7, 7 }));
	EXPECT_TRUE(login().token().isEmpty());
	EXPECT_TRUE(settings().token().isEmpty());
	Data::SetLoginState(nullptr);
}

TEST_F(Login, FakeBackEndLoginLeavesNoSecretInTheLogs) {
	test::InstallIntegration().setSkipDebug(false);
	test::CaptureQtMessages();
	test::ClearLogLines();
	auto backEnd = test::FakeBackEnd();
	// Covers the fixture's own address for this test, as the fake back end has its own server. It
	// is destroyed first and brings the fixture's value back.
	const auto base = test::ScopedEnvironment("KORVID_CONNECT_BASE_URL", backEnd.baseUrl());
	login().getVerificationCode(1, "user@korvid.example", QString(), QString());
	ASSERT_TRUE(test::WaitUntil([&] { return !_codes.empty(); }));
	EXPECT_EQ(_codes, std::vector<int>{ 1001 });

	_codes.clear();
	EXPECT_EQ(loginNow(2, "+10000000000", "code-731904"), 200);
	ASSERT_TRUE(test::WaitUntil([&] { return _codes.size() == 3; }));
	EXPECT_EQ(_codes, (std::vector<int>{ 0, 0, 101 }));
	const auto token = QString::fromLatin1(test::FakeBackEnd::AccountToken());
	EXPECT_EQ(login().token(), token);
	EXPECT_EQ(login().userId(), test::FakeBackEnd::kAccountUserId);
	EXPECT_EQ(login().userInfo().email, "user@korvid.example");
	const auto requests = backEnd.server().requests();
	// The three requests are the verification code, the login and the user information. An ASSERT
	// is needed because the lines below index into the list.
	ASSERT_EQ(requests.size(), 3u);
	EXPECT_EQ(requests[1].path, "/api/login/login/phone");
	// The login itself goes out without a token; the information request after it carries the new
	// one.
	EXPECT_FALSE(requests[1].hasHeader("authorization"));
	EXPECT_EQ(requests[2].header("authorization"), token.toLatin1());

	for (const auto &line : test::AllLogLines()) {
		EXPECT_FALSE(line.contains(token)) << line.toStdString();
		EXPECT_FALSE(line.contains("code-731904")) << line.toStdString();
		EXPECT_FALSE(line.contains("Fake User")) << line.toStdString();
		EXPECT_FALSE(line.contains(QString::fromLatin1(test::FakeBackEnd::BodyKey())))
			<< line.toStdString();
	}
}

} // namespace
