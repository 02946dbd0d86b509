/*
 * Answers the client's account requests: verification codes, login, user information, account
 * deletion, template saves and feedback. Each route goes through one wrapper that announces the
 * request, then gives the reply scripted for the path, and otherwise runs the route's handler.
 * Login data leaves encrypted by Encrypt and feedback arrives through Decrypt. Handlers run on the
 * server's thread while a test sets replies and reads results from its own, so the shared members
 * are used under _mutex.
 */
#include "fake_backend.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <openssl/evp.h>

namespace test {
namespace {

QByteArray Envelope(const QByteArray &data) {
	return "{\"code\":200,\"msg\":\"success\",\"data\":" + data + "}";
}

HttpResponse Reply(const QByteArray &data) {
	return HttpResponse::Json(Envelope(data));
}

// The account routes report a missing token with code 401 in the envelope, where the
// administrator, spreadsheet and template routes use 20101.
HttpResponse NoToken() {
	return HttpResponse::Json("{\"code\":401,\"msg\":\"no token\"}");
}

} // namespace

QByteArray FakeBackEnd::AccountToken() {
	return "fake-account-token-81d04e";
}

// AES-128 in ECB mode with OpenSSL's default padding, then base64. The cipher reads 16 bytes of
// key whatever the array's size, so BodyKey() must hold that many. Empty input still gives one
// padding block (24 base64 characters), so an empty result means failure.
QByteArray FakeBackEnd::Encrypt(const QByteArray &plain) {
	const auto key = BodyKey();
	const auto context = EVP_CIPHER_CTX_new();
	EVP_EncryptInit_ex(
		context,
		EVP_aes_128_ecb(),
		nullptr,
		reinterpret_cast<const unsigned char*>(key.constData()),
		nullptr);
	// Padding adds 1 to 16 bytes: 20 bytes of input become 32, which fit in the 36 reserved here.
	auto result = QByteArray(plain.size() + 16, 0);
	auto written = 0;
	auto last = 0;
	// The update writes the whole blocks and the final call appends the padded rest behind them:
	// 16 and 16 bytes for an input of 20.
	const auto ok = EVP_EncryptUpdate(
		context,
		reinterpret_cast<unsigned char*>(result.data()),
		&written,
		reinterpret_cast<const unsigned char*>(plain.constData()),
		plain.size())
		&& EVP_EncryptFinal_ex(
			context,
			reinterpret_cast<unsigned char*>(result.data()) + written,
			&last);
	EVP_CIPHER_CTX_free(context);
	return ok ? result.left(written + last).toBase64() : QByteArray();
}

QByteArray FakeBackEnd::LoginReply(const QByteArray &plain) {
	return Envelope("\"" + Encrypt(plain) + "\"");
}

void FakeBackEnd::setAccountReply(const QString &path, HttpResponse reply) {
	const auto lock = std::lock_guard(_mutex);
	_accountReplies[path] = std::move(reply);
}

void FakeBackEnd::clearAccountReplies() {
	const auto lock = std::lock_guard(_mutex);
	_accountReplies.clear();
}

std::vector<QByteArray> FakeBackEnd::feedbacks() const {
	const auto lock = std::lock_guard(_mutex);
	return _feedbacks;
}

// Returns a copy, so the lock is gone before the handler runs and takes the same non-recursive
// mutex.
std::optional<HttpResponse> FakeBackEnd::scripted(const QString &path) const {
	const auto lock = std::lock_guard(_mutex);
	const auto i = _accountReplies.find(path);
	return (i != _accountReplies.end())
		? std::make_optional(i->second)
		: std::nullopt;
}

void FakeBackEnd::addAccountRoutes() {
	const auto route = [&](const QString &path, HttpHandler handler) {
		_server.route(path, [=, this](const HttpRequest &request) {
			announce(request);
			// Looked up on each request, so a reply set after the routes were added still counts.
			// It also skips the handler's token check and recording: scripted feedback does not
			// reach feedbacks().
			if (auto reply = scripted(path)) {
				return std::move(*reply);
			}
			return handler(request);
		});
	};
	const auto user = "{\"userId\":" + QByteArray::number(kAccountUserId)
		+ ",\"nickname\":\"Fake User\",\"avatar\":\""
		+ origin().toUtf8() + "/files/labels/avatar.png\","
		"\"phone\":\"+10000000000\",\"email\":\"user@korvid.example\"}";
	for (const auto path : { "/api/login/sendCodeEmail", "/api/login/sendCodePhoneCheck" }) {
		route(path, [](const HttpRequest &) {
			return Reply("null");
		});
	}
	for (const auto path : { "/api/login/login/email", "/api/login/login/phone" }) {
		route(path, [=](const HttpRequest &) {
			return HttpResponse::Json(LoginReply(
				"{\"token\":\"" + AccountToken() + "\",\"userInfo\":" + user + "}"));
		});
	}
	route("/api/login/login/user/info", [=](const HttpRequest &request) {
		return request.header("authorization").isEmpty()
			? NoToken()
			: Reply(user);
	});
	route("/api/logoff/off", [](const HttpRequest &request) {
		return request.header("authorization").isEmpty()
			? NoToken()
			: Reply("true");
	});
	route("/api/savedTemplate/add", [=, this](const HttpRequest &request) {
		if (request.header("authorization").isEmpty()) {
			return NoToken();
		}
		// Guards the counter; the first save answers id 7001, the next 7002.
		const auto lock = std::lock_guard(_mutex);
		return Reply("{\"templateId\":"
			+ QByteArray::number(7000 + (++_savedTemplates)) + "}");
	});
	route("/api/savedTemplate/update", [](const HttpRequest &request) {
		if (request.header("authorization").isEmpty()) {
			return NoToken();
		}
		// The id is echoed without a look at earlier saves; a body without a numeric one gives 0.
		const auto id = QJsonDocument::fromJson(request.body)
			.object().value("templateId").toInt();
		return Reply("{\"templateId\":" + QByteArray::number(id) + "}");
	});
	// Print records and spreadsheet registrations are the catalogue's
	// routes; a reply set here holds for them too.
	route("/api/feedback/v2/addFeedback", [=, this](const HttpRequest &request) {
		// An unreadable body is recorded too, as an empty entry, and then answered with code 400.
		const auto plain = Decrypt(request.body);
		announceDecrypted(plain);
		const auto lock = std::lock_guard(_mutex);
		_feedbacks.push_back(plain);
		return plain.isEmpty()
			? HttpResponse::Json("{\"code\":400,\"msg\":\"unreadable\"}")
			: Reply("true");
	});
}

} // namespace test
