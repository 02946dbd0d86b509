/*
 * Plays an object store over https that accepts signed PUT and DELETE requests and keeps the
 * bodies in memory. The server passes requests to handle(), which waits while the store is held,
 * splits the path into bucket and key, checks the signature and then acts, noting each outcome for
 * calls(). A test issues or revokes credentials, asks for refusals and reads the objects from its
 * own thread. All of this state is under _mutex, which handle() keeps for its whole run except
 * while waiting.
 */
#include "fake_object_store.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <map>

namespace test {
namespace {

constexpr auto kBucket = "korvid-test";
// In seconds, 900, and applied to clocks that are ahead as well as behind.
constexpr auto kMaxClockSkew = 15 * 60;

// An SHA-1 digest has 20 bytes, so the result has 28 characters; the buffer has room for OpenSSL's
// longest digest.
QByteArray HmacSha1Base64(const QByteArray &key, const QByteArray &text) {
	unsigned char digest[EVP_MAX_MD_SIZE] = { 0 };
	auto length = 0u;
	HMAC(
		EVP_sha1(),
		key.constData(),
		key.size(),
		reinterpret_cast<const unsigned char*>(text.constData()),
		size_t(text.size()),
		digest,
		&length);
	return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toBase64();
}

// Code and message go into the XML unescaped, so they must not contain "<" or "&".
HttpResponse Error(int status, const QString &code, const QString &message) {
	auto result = HttpResponse();
	result.status = status;
	result.headers.push_back({ "Content-Type", "application/xml" });
	result.headers.push_back({ "x-oss-request-id", "5C3D9175B6FC201293AD4890" });
	result.body = QString(
		"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
		"<Error><Code>%1</Code><Message>%2</Message>"
		"<RequestId>5C3D9175B6FC201293AD4890</RequestId>"
		"<HostId>127.0.0.1</HostId></Error>").arg(code, message).toUtf8();
	return result;
}

} // namespace

FakeObjectStore::FakeObjectStore()
: _server(LoopbackHttpServer::Scheme::Https) {
	_server.fallback([=, this](const HttpRequest &request) {
		return handle(request);
	});
}

FakeObjectStore::~FakeObjectStore() {
	// Lets a request still held in handle() go on; no later release() could wake it.
	release();
}

void FakeObjectStore::hold() {
	const auto lock = std::lock_guard(_mutex);
	_held = true;
}

void FakeObjectStore::release() {
	{
		// The flag changes under the lock, so a request cannot miss the wake-up between testing it
		// and falling asleep. The notice follows the unlock, so that the woken thread can take the
		// mutex at once.
		const auto lock = std::lock_guard(_mutex);
		_held = false;
	}
	_released.notify_all();
}

int FakeObjectStore::waiting() const {
	const auto lock = std::lock_guard(_mutex);
	return _waiting;
}

QString FakeObjectStore::endpoint() const {
	return _server.origin();
}

QString FakeObjectStore::bucket() {
	return kBucket;
}

FakeObjectStore::Credentials FakeObjectStore::issue() {
	const auto lock = std::lock_guard(_mutex);
	// The number makes each set distinct: the first is "STS.fake1" with "token-1". The store's
	// address in the secret keeps two live stores apart, though both count from 1.
	const auto number = QString::number(++_issued);
	auto result = Credentials{
		.accessKeyId = "STS.fake" + number,
		.accessKeySecret = "secret-" + number + "-" + QString::number(quintptr(this), 16),
		.securityToken = "token-" + number,
	};
	_valid.insert(result.accessKeyId, result);
	return result;
}

void FakeObjectStore::revokeAll() {
	const auto lock = std::lock_guard(_mutex);
	// The counter is left alone, so credentials issued later never reuse a revoked id.
	_valid.clear();
}

void FakeObjectStore::refuseNextPuts(int count) {
	const auto lock = std::lock_guard(_mutex);
	// Replaces what is left of an earlier count instead of adding to it.
	_refuse = count;
}

void FakeObjectStore::refuseFirstPut(const QString &key) {
	const auto lock = std::lock_guard(_mutex);
	// Each entry refuses one PUT, so a key listed twice is refused twice.
	_refuseOnce.push_back(key);
}

QMap<QString, QByteArray> FakeObjectStore::objects() const {
	const auto lock = std::lock_guard(_mutex);
	return _objects;
}

std::vector<FakeObjectStore::Call> FakeObjectStore::calls() const {
	const auto lock = std::lock_guard(_mutex);
	return _calls;
}

// Returns the error code, or an empty string when the request passes. Reads _valid without
// locking: the caller must hold _mutex.
QString FakeObjectStore::checkSignature(
		const HttpRequest &request,
		const QString &resource) const {
	const auto authorization = request.header("authorization");
	if (!authorization.startsWith("OSS ")) {
		return "AccessDenied";
	}
	const auto colon = authorization.indexOf(':');
	if (colon < 0) {
		return "InvalidArgument";
	}
	// In "OSS STS.fake1:abc=" the colon is at 13, so the id is the 9 characters from position 4
	// and the signature is the rest.
	const auto id = QString::fromLatin1(authorization.mid(4, colon - 4));
	const auto signature = authorization.mid(colon + 1);
	const auto i = _valid.find(id);
	if (i == _valid.end()) {
		return "InvalidAccessKeyId";
	}
	if (request.header("x-oss-security-token") != i->securityToken.toUtf8()) {
		return "InvalidSecurityToken";
	}
	// The C locale reads the English day and month names whatever the system's language.
	const auto date = QLocale::c().toDateTime(
		QString::fromLatin1(request.header("date")),
		"ddd, dd MMM yyyy HH:mm:ss 'GMT'");
	auto utc = date;
	// The parsed time counts as local. This relabels it as UTC without moving the clock: 10:00
	// stays 10:00, where a conversion would shift it by the local offset.
	utc.setTimeSpec(Qt::UTC);
	if (!date.isValid()
		|| std::abs(utc.secsTo(QDateTime::currentDateTimeUtc())) > kMaxClockSkew) {
		return "RequestTimeTooSkewed";
	}
	// The map sorts the headers by name, as the signed text requires; only names in lower case
	// match the prefix.
	auto ossHeaders = std::map<QByteArray, QByteArray>();
	for (auto j = request.headers.cbegin(); j != request.headers.cend(); ++j) {
		if (j.key().startsWith("x-oss-")) {
			ossHeaders.emplace(j.key(), j.value());
		}
	}
	// An absent header still leaves its empty line. A PUT without MD5 signs "PUT", an empty line,
	// the type, the date, the sorted "x-oss-" lines and then "/korvid-test/a.txt", which has no
	// line end.
	auto text = request.method + '\n'
		+ request.header("content-md5") + '\n'
		+ request.header("content-type") + '\n'
		+ request.header("date") + '\n';
	for (const auto &[name, value] : ossHeaders) {
		text += name + ':' + value + '\n';
	}
	text += resource.toUtf8();
	return (HmacSha1Base64(i->accessKeySecret.toUtf8(), text) == signature)
		? QString()
		: QString("SignatureDoesNotMatch");
}

HttpResponse FakeObjectStore::handle(const HttpRequest &request) {
	const auto path = request.path;
	// "/korvid-test/a/b.png" gives the bucket "korvid-test" and the key "a/b.png"; without a
	// second slash the key is empty.
	const auto slash = path.indexOf('/', 1);
	const auto bucket = (slash > 0) ? path.mid(1, slash - 1) : path.mid(1);
	const auto key = (slash > 0) ? path.mid(slash + 1) : QString();
	auto lock = std::unique_lock(_mutex);
	if (_held) {
		++_waiting;
		// Waiting gives up the mutex, so waiting() and release() can run meanwhile. The call is
		// not recorded yet, so a held request is missing from calls().
		_released.wait(lock, [&] { return !_held; });
		--_waiting;
	}
	auto call = Call{
		.method = request.method,
		.bucket = bucket,
		.key = key,
		.contentType = request.header("content-type"),
	};
	// Every return below goes through here, so refused requests are recorded as well.
	const auto respond = [&](HttpResponse response, const QString &code = QString()) {
		call.status = response.status;
		call.code = code;
		_calls.push_back(call);
		return response;
	};
	if (bucket != kBucket) {
		return respond(Error(404, "NoSuchBucket", "The specified bucket does not exist."), "NoSuchBucket");
	} else if (key.isEmpty()) {
		return respond(Error(400, "InvalidObjectName", "The object name is empty."), "InvalidObjectName");
	}
	const auto refused = checkSignature(request, '/' + bucket + '/' + key);
	if (!refused.isEmpty()) {
		return respond(Error(403, refused, "The request is refused."), refused);
	}
	if (request.method == "PUT") {
		// The count is used up first: while it is above 0, a key listed for one refusal stays
		// listed. The maximum keeps the count at 0 when only the key matched.
		if (_refuse > 0 || _refuseOnce.removeOne(key)) {
			_refuse = std::max(_refuse - 1, 0);
			return respond(Error(503, "ServiceUnavailable", "Please try again."), "ServiceUnavailable");
		}
		_objects.insert(key, request.body);
		auto result = HttpResponse::Status(200);
		result.headers.push_back({ "ETag", "\"fake\"" });
		return respond(result);
	} else if (request.method == "DELETE") {
		// Removing a key that is not stored changes nothing and also answers 204.
		_objects.remove(key);
		return respond(HttpResponse::Status(204));
	}
	return respond(Error(405, "MethodNotAllowed", "The method is not allowed."), "MethodNotAllowed");
}

} // namespace test
