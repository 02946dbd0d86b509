/*
 * Uploads and deletes objects in a store over HTTPS with libcurl, signing each request with
 * HMAC-SHA1. Both putObject() forms and deleteObject() fill a Request for perform(), which checks
 * it, measures the body, signs, borrows a curl handle, runs the transfer on the calling thread and
 * turns the answer into an ObjectStoreOutcome. Meanwhile curl calls back into ReadBody,
 * ReadHeader, WriteReply and WatchTransfer, which work on the Body and Reply on perform()'s stack.
 * Flags they set in Reply take precedence over curl's own result. The pool of idle handles is
 * shared between calls and guarded by a mutex.
 */
#include "network/object_store_client.h"

#include "Storage/file_download/plain_reply.h"
#include "network/net_rest_client.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>
#include <QtNetwork/QHostAddress>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <fstream>
#include <istream>
#include <mutex>
#include <optional>
#include <vector>

namespace Net {
namespace {

constexpr auto kTokenHeader = "x-oss-security-token";
// What is kept of a reply's body: the store answers with an XML error
// document of a few hundred bytes, and nothing else the client reads.
constexpr auto kMaxReplyBody = std::size_t(64) * 1024;

// Has to happen before the first handle is made. Global initialization is not thread-safe in every
// libcurl, so clients constructed at the same time wait here for a single run.
void InitializeTransport() {
	static auto once = std::once_flag();
	std::call_once(once, [] {
		curl_global_init(CURL_GLOBAL_DEFAULT);
	});
}

// Changes ASCII letters only, whatever the locale, which is what comparing header names needs.
[[nodiscard]] std::string Lower(std::string value) {
	for (auto &ch : value) {
		if (ch >= 'A' && ch <= 'Z') {
			ch = char(ch - 'A' + 'a');
		}
	}
	return value;
}

// The slash is exempt, so it still separates path parts: "a b/c.png" becomes "a%20b/c.png".
[[nodiscard]] std::string EncodedKey(const std::string &key) {
	return QUrl::toPercentEncoding(QString::fromStdString(key), "/").toStdString();
}

// The upload as ReadBody consumes it. total counts from the stream's position when the request
// began, and transferred grows with the bytes handed to curl, which also tells WatchTransfer when
// the body is sent. exhausted limits the closing progress call to one.
struct Body {
	std::istream *stream = nullptr;
	std::int64_t total = 0;
	std::int64_t transferred = 0;
	bool exhausted = false;
	const TransferProgress *progress = nullptr;
};

// Hands curl the next block; 0 means the end of the body. With a total of 100000 and a buffer of
// 65536 the calls yield 65536, then 34464, then 0. Reading no more than what is left keeps the
// body at the announced size even if the file has grown.
std::size_t ReadBody(char *buffer, std::size_t size, std::size_t count, void *data) {
	const auto body = static_cast<Body*>(data);
	const auto wanted = std::int64_t(size * count);
	const auto left = body->total - body->transferred;
	auto read = std::int64_t(0);
	if (left > 0 && body->stream->good()) {
		body->stream->read(buffer, std::streamsize(std::min(wanted, left)));
		read = body->stream->gcount();
	}
	body->transferred += read;
	if (read > 0) {
		if (*body->progress) {
			(*body->progress)(std::size_t(read), body->transferred, body->total, nullptr);
		}
	} else if (!body->exhausted) {
		body->exhausted = true;
		if (*body->progress) {
			(*body->progress)(0, body->transferred, body->total, nullptr);
		}
	}
	return std::size_t(read);
}

// curl passes header lines with their line end, so \r and \n are cut along with blanks.
[[nodiscard]] std::string Trimmed(const std::string &value) {
	const auto first = value.find_first_not_of(" \t\r\n");
	const auto last = value.find_last_not_of(" \t\r\n");
	return (first == std::string::npos)
		? std::string()
		: value.substr(first, last - first + 1);
}

// A Content-Encoding value naming a coding other than identity.
[[nodiscard]] bool NamesEncoding(const std::string &value) {
	// Goes through a comma-separated list: "identity, gzip" is true at its second item, "identity"
	// alone is false. After the last item from is size() + 1, which ends the loop.
	auto from = std::size_t(0);
	while (from <= value.size()) {
		const auto comma = std::min(value.find(',', from), value.size());
		const auto coding = Lower(Trimmed(value.substr(from, comma - from)));
		if (!coding.empty() && coding != "identity") {
			return true;
		}
		from = comma + 1;
	}
	return false;
}

// Filled by the callbacks while curl runs and read by perform() afterwards. The flags keep the
// reason why a callback ended the transfer, which curl itself reports only as a failed write or an
// abort.
struct Reply {
	std::string body;
	std::string requestId;
	// The body came encoded although the request asked for it plain.
	bool encoded = false;
	// The body passed kMaxReplyBody and the transfer ended there.
	bool overlong = false;
	// What the headers of the current answer hold so far.
	int headerLines = 0;
	std::int64_t headerBytes = 0;
	bool informational = false;
	// The headers of the final answer arrived.
	bool headersDone = false;
	// Ended by a bound on its headers or its time.
	bool expired = false;
};

// Cancels a transfer of a cancelled group, and one whose headers are late
// or whose answer takes too long once they arrived.
struct Watch {
	using Clock = std::chrono::steady_clock;

	CancelGroup *group = nullptr;
	Reply *reply = nullptr;
	// Null for a request without a body, which counts as sent at the first check.
	const Body *body = nullptr;
	Storage::ReplyBounds bounds;
	// The request is sent (the upload done) from then on.
	std::optional<Clock::time_point> sent;
	// Once this is set, smallMs counted from here replaces headersMs counted from sent.
	std::optional<Clock::time_point> headers;
};

[[nodiscard]] bool Passed(
		const std::optional<Watch::Clock::time_point> &since,
		int ms) {
	return since && (Watch::Clock::now() - *since > std::chrono::milliseconds(ms));
}

// Non-zero ends the transfer.
int WatchTransfer(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
	// curl calls this about once a second even when no byte moves, so a cancel or a passed limit
	// is noticed on a silent connection too.
	const auto watch = static_cast<Watch*>(data);
	if (watch->group && watch->group->cancelled()) {
		return 1;
	}
	const auto now = Watch::Clock::now();
	// While the body is still going out sent stays unset, and Passed() is false for an unset time.
	// A long upload is therefore left to the low-speed limit that perform() sets.
	if (!watch->sent && (!watch->body || watch->body->transferred >= watch->body->total)) {
		watch->sent = now;
	}
	if (watch->reply->headersDone && !watch->headers) {
		watch->headers = now;
	}
	if (watch->headers
		? Passed(watch->headers, watch->bounds.smallMs)
		: Passed(watch->sent, watch->bounds.headersMs)) {
		watch->reply->expired = true;
		return 1;
	}
	return 0;
}

std::size_t WriteReply(char *buffer, std::size_t size, std::size_t count, void *data) {
	const auto reply = static_cast<Reply*>(data);
	if (reply->encoded) {
		// Refused: the transfer ends here.
		return 0;
	} else if (size * count > kMaxReplyBody - reply->body.size()) {
		// Returning less than was offered makes curl end the transfer. With 65000 bytes held, 536
		// still fit, so a block of 1000 is dropped whole. The body never exceeds the bound, so the
		// subtraction above cannot wrap.
		reply->overlong = true;
		return 0;
	}
	reply->body.append(buffer, size * count);
	return size * count;
}

// Called once for each header line, the status line and the closing blank line included. Those two
// are the + 2 in the check: a limit of 100 fields allows 102 lines.
std::size_t ReadHeader(char *buffer, std::size_t size, std::size_t count, void *data) {
	const auto reply = static_cast<Reply*>(data);
	const auto line = std::string(buffer, size * count);
	const auto colon = line.find(':');
	const auto bounds = Storage::CurrentReplyBounds();
	reply->headerBytes += std::int64_t(line.size());
	if (++reply->headerLines > bounds.maxHeaderLines + 2
		|| reply->headerBytes > bounds.maxHeaderBytes) {
		reply->expired = true;
		return 0;
	}
	if (line.rfind("HTTP/", 0) == 0) {
		// The headers of the next answer (after a 100 Continue).
		reply->encoded = false;
		reply->headerLines = 1;
		reply->headerBytes = std::int64_t(line.size());
		const auto space = line.find(' ');
		// In "HTTP/1.1 100 Continue" the character after the space is 1, so the blank line that
		// follows does not set headersDone, and the wait for the real answer goes on under the
		// header limit.
		reply->informational = (space != std::string::npos)
			&& (line.compare(space + 1, 1, "1") == 0);
	} else if (line == "\r\n" || line == "\n") {
		reply->headersDone = !reply->informational;
	} else if (colon != std::string::npos) {
		// Header names are compared in lower case, because HTTP does not distinguish case in them.
		const auto name = Lower(line.substr(0, colon));
		if (name == "x-oss-request-id") {
			reply->requestId = Trimmed(line.substr(colon + 1));
		} else if (name == "content-encoding"
			&& NamesEncoding(line.substr(colon + 1))) {
			reply->encoded = true;
		}
	}
	return size * count;
}

// Code, Message and RequestId of the store's XML error document. The
// store's documents hold no document type: one that does is not read, so
// no entity it declares expands and nothing read is longer than the body.
void ReadError(const std::string &xml, ObjectStoreOutcome &outcome) {
	auto reader = QXmlStreamReader(QByteArray::fromStdString(xml));
	// Malformed or cut-off XML puts the reader into its error state, which also counts as the end;
	// what was read before stays in outcome. Text that is no XML leaves code empty, and the caller
	// fills it in.
	while (!reader.atEnd()) {
		const auto token = reader.readNext();
		if (token == QXmlStreamReader::DTD
			|| token == QXmlStreamReader::EntityReference) {
			break;
		} else if (token != QXmlStreamReader::StartElement) {
			continue;
		}
		const auto name = reader.name().toString();
		if (name == "Code") {
			outcome.code = reader.readElementText().toStdString();
		} else if (name == "Message") {
			outcome.message = reader.readElementText().toStdString();
		} else if (name == "RequestId" && outcome.requestId.empty()) {
			// The id from the reply's header, stored before this call, wins; the document only
			// fills a gap.
			outcome.requestId = reader.readElementText().toStdString();
		}
	}
}

} // namespace

// Borrows the stream and the progress callback: both must live until perform() returns, which the
// putObject() that fills it ensures through its own parameters.
struct ObjectStoreClient::Request {
	std::string verb;
	std::string bucket;
	std::string key;
	std::istream *content = nullptr;
	const TransferProgress *progress = nullptr;
};

// Keeps idle curl handles for later calls. Between take() and give() a handle belongs to the
// caller; the destructor frees only those that were given back.
class ObjectStoreClient::Handles final {
public:
	Handles() = default;
	Handles(const Handles &) = delete;
	Handles &operator=(const Handles &) = delete;
	~Handles() {
		for (const auto handle : _idle) {
			curl_easy_cleanup(handle);
		}
	}

	// A handle with no options set; nullptr when none can be made.
	[[nodiscard]] CURL *take() {
		{
			const auto lock = std::lock_guard(_mutex);
			if (!_idle.empty()) {
				const auto result = _idle.back();
				_idle.pop_back();
				// Clears the options of the last call but keeps the handle's caches, which is the
				// gain over making a new one.
				curl_easy_reset(result);
				return result;
			}
		}
		return curl_easy_init();
	}

	void give(CURL *handle) {
		{
			const auto lock = std::lock_guard(_mutex);
			// With two handles idle already, a third one given back is freed, outside the lock.
			if (_idle.size() < kKept) {
				_idle.push_back(handle);
				return;
			}
		}
		curl_easy_cleanup(handle);
	}

private:
	// Calls at the same time each have their own.
	static constexpr auto kKept = std::size_t(2);

	std::mutex _mutex;
	std::vector<CURL*> _idle;

};

// A refused endpoint does not fail here: it is stored as an empty string, and perform() then
// answers each request with a ValidateError.
ObjectStoreClient::ObjectStoreClient(
	std::string endpoint,
	ObjectStoreCredentials credentials,
	std::string region,
	ObjectStoreConfiguration configuration)
: _endpoint(SecureEndpoint(endpoint))
, _credentials(std::move(credentials))
, _region(std::move(region))
, _configuration(std::move(configuration))
, _handles(std::make_shared<Handles>()) {
	InitializeTransport();
}

// Returns the endpoint without blanks around it or slashes at its end, or an empty string if it is
// refused. A bare host name gets https in front; a written http scheme is refused, not upgraded.
std::string ObjectStoreClient::SecureEndpoint(const std::string &endpoint) {
	auto text = QString::fromStdString(endpoint).trimmed();
	while (text.endsWith('/')) {
		text.chop(1);
	}
	if (text.isEmpty()) {
		return std::string();
	} else if (!text.contains("://")) {
		text = "https://" + text;
	}
	const auto url = QUrl(text, QUrl::StrictMode);
	// ObjectUrl() takes only the host and port from the endpoint, so a user, path, query or
	// fragment would be lost silently; such an endpoint is refused instead.
	if (!url.isValid()
		|| url.scheme().compare("https", Qt::CaseInsensitive) != 0
		|| url.host().isEmpty()
		|| !url.userInfo().isEmpty()
		|| (!url.path().isEmpty() && url.path() != "/")
		|| url.hasQuery()
		|| url.hasFragment()) {
		return std::string();
	}
	return text.toStdString();
}

// The name becomes a single host label or path part in ObjectUrl(). Without dots and slashes it
// cannot spill into the rest of the address, and 63 is the longest label that DNS allows.
bool ObjectStoreClient::IsValidBucketName(const std::string &bucket) {
	if (bucket.size() < 3 || bucket.size() > 63
		|| bucket.front() == '-' || bucket.back() == '-') {
		return false;
	}
	for (const auto ch : bucket) {
		if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-')) {
			return false;
		}
	}
	return true;
}

std::string ObjectStoreClient::ObjectUrl(
		const std::string &endpoint,
		const std::string &bucket,
		const std::string &key) {
	const auto url = QUrl(QString::fromStdString(endpoint), QUrl::StrictMode);
	const auto host = url.host();
	const auto port = (url.port() > 0)
		? (':' + QString::number(url.port()))
		: QString();
	const auto encoded = QString::fromStdString(EncodedKey(key));
	const auto address = QHostAddress(host);
	// A bucket goes in front of a host name but behind an IP address, which can have no subdomain;
	// IPv6 gets back the brackets that QUrl::host() drops. The values are filled in by one arg()
	// call on purpose: in chained calls the "%20" of an encoded key would be taken for a place
	// marker.
	const auto result = address.isNull()
		? QString("https://%1.%2%3/%4").arg(
			QString::fromStdString(bucket),
			host,
			port,
			encoded)
		: QString("https://%1%2/%3/%4").arg(
			(address.protocol() == QAbstractSocket::IPv6Protocol)
				? ('[' + host + ']')
				: host,
			port,
			QString::fromStdString(bucket),
			encoded);
	return result.toStdString();
}

std::string ObjectStoreClient::StringToSign(
		const std::string &verb,
		const std::string &contentMd5,
		const std::string &contentType,
		const std::string &date,
		const std::map<std::string, std::string> &ossHeaders,
		const std::string &resource) {
	// An empty field still takes its line: a PNG upload without an MD5 starts
	// "PUT\n\nimage/png\n", followed by the date.
	auto result = verb + '\n' + contentMd5 + '\n' + contentType + '\n' + date + '\n';
	auto sorted = std::map<std::string, std::string>();
	for (const auto &[name, value] : ossHeaders) {
		// Names are lowered before the map sorts them, as capitals would sort ahead of small
		// letters. Of two names that differ only in case, the first is kept.
		sorted.emplace(Lower(name), value);
	}
	for (const auto &[name, value] : sorted) {
		result += name + ':' + value + '\n';
	}
	return result + resource;
}

// SHA-1 fills 20 bytes of the larger buffer, and length cuts the rest off, so the Base64 text has
// 28 characters.
std::string ObjectStoreClient::Signature(
		const std::string &secret,
		const std::string &stringToSign) {
	auto digest = std::array<unsigned char, EVP_MAX_MD_SIZE>();
	auto length = 0u;
	HMAC(
		EVP_sha1(),
		secret.data(),
		int(secret.size()),
		reinterpret_cast<const unsigned char*>(stringToSign.data()),
		stringToSign.size(),
		digest.data(),
		&length);
	return QByteArray(
		reinterpret_cast<const char*>(digest.data()),
		int(length)).toBase64().toStdString();
}

// The names are spelled out because strftime() would take them from the locale, while HTTP wants
// English ones. tm_wday 0 is Sunday, tm_mon 0 is January and tm_year 70 is 1970.
std::string ObjectStoreClient::HttpDate(std::int64_t unixtime) {
	static constexpr const char *kDays[] = {
		"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat",
	};
	static constexpr const char *kMonths[] = {
		"Jan", "Feb", "Mar", "Apr", "May", "Jun",
		"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
	};
	const auto time = std::time_t(unixtime);
	auto parts = std::tm();
	gmtime_r(&time, &parts);
	char buffer[64] = { 0 };
	std::snprintf(
		buffer,
		sizeof(buffer),
		"%s, %02d %s %04d %02d:%02d:%02d GMT",
		kDays[parts.tm_wday],
		parts.tm_mday,
		kMonths[parts.tm_mon],
		parts.tm_year + 1900,
		parts.tm_hour,
		parts.tm_min,
		parts.tm_sec);
	return buffer;
}

std::string ObjectStoreClient::ContentTypeForKey(const std::string &key) {
	// Takes what follows the last dot of the whole key: "Photo.PNG" gives "png", but "v1.2/photo"
	// gives "2/photo", which matches nothing and falls back to the general binary type.
	const auto dot = key.rfind('.');
	const auto suffix = (dot == std::string::npos)
		? std::string()
		: Lower(key.substr(dot + 1));
	static const auto types = std::map<std::string, std::string>{
		{ "png", "image/png" },
		{ "jpg", "image/jpeg" },
		{ "jpeg", "image/jpeg" },
		{ "gif", "image/gif" },
		{ "bmp", "image/bmp" },
		{ "svg", "image/svg+xml" },
		{ "json", "application/json" },
		{ "txt", "text/plain" },
		{ "xls", "application/vnd.ms-excel" },
		{ "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
	};
	const auto i = types.find(suffix);
	return (i != types.end()) ? i->second : "application/octet-stream";
}

ObjectStoreOutcome ObjectStoreClient::putObject(
		const std::string &bucket,
		const std::string &key,
		const std::shared_ptr<std::istream> &content,
		TransferProgress progress) const {
	// Also catches a file that the overload below could not open, since its stream arrives here in
	// a failed state.
	if (!content || !content->good()) {
		return { .code = "ValidateError", .message = "Request body is in fail state." };
	}
	auto request = Request{
		.verb = "PUT",
		.bucket = bucket,
		.key = key,
		.content = content.get(),
		.progress = &progress,
	};
	return perform(request);
}

ObjectStoreOutcome ObjectStoreClient::putObject(
		const std::string &bucket,
		const std::string &key,
		const std::string &filePath) const {
	const auto file = std::make_shared<std::ifstream>(
		filePath,
		std::ios::in | std::ios::binary);
	return putObject(bucket, key, file, nullptr);
}

ObjectStoreOutcome ObjectStoreClient::deleteObject(
		const std::string &bucket,
		const std::string &key) const {
	auto request = Request{ .verb = "DELETE", .bucket = bucket, .key = key };
	return perform(request);
}

ObjectStoreOutcome ObjectStoreClient::perform(Request &request) const {
	// These checks come before any traffic, so a ValidateError means that nothing was sent.
	if (_endpoint.empty()) {
		return { .code = "ValidateError", .message = "The endpoint is not a secure address." };
	} else if (!IsValidBucketName(request.bucket)) {
		return { .code = "ValidateError", .message = "The bucket name is invalid." };
	} else if (request.key.empty()) {
		return { .code = "ValidateError", .message = "The object key is empty." };
	}
	auto body = Body();
	auto emptyProgress = TransferProgress();
	if (request.content) {
		const auto stream = request.content;
		// The body runs from the stream's current position to its end: 100 bytes with the position
		// at 40 send 60. A stream that cannot seek reports -1 and is refused, because the size
		// must be known in advance.
		const auto start = stream->tellg();
		stream->seekg(0, std::ios::end);
		const auto end = stream->tellg();
		stream->seekg(start);
		if (start < 0 || end < start || !stream->good()) {
			return { .code = "ValidateError", .message = "Request body is in fail state." };
		}
		body.stream = stream;
		body.total = std::int64_t(end - start);
		// ReadBody dereferences this pointer unchecked, so a missing callback becomes an empty
		// one.
		body.progress = request.progress ? request.progress : &emptyProgress;
	}

	const auto url = ObjectUrl(_endpoint, request.bucket, request.key);
	// This one string is both signed and sent as the Date header; formatting the time twice could
	// give two different seconds and a signature that does not match.
	const auto date = HttpDate(std::int64_t(std::time(nullptr)));
	const auto contentType = request.content
		? ContentTypeForKey(request.key)
		: std::string();
	auto ossHeaders = std::map<std::string, std::string>();
	if (!_credentials.securityToken.empty()) {
		ossHeaders.emplace(kTokenHeader, _credentials.securityToken);
	}
	// Signs the key as it stands, while the URL carries it percent-encoded, and names the bucket
	// even where the URL has it in the host.
	const auto signature = Signature(
		_credentials.accessKeySecret,
		StringToSign(
			request.verb,
			std::string(),
			contentType,
			date,
			ossHeaders,
			'/' + request.bucket + '/' + request.key));

	// A transfer of a cancelled request group (Net::CancelGroup) ends.
	const auto group = CancelGroup::Current();
	if (group && group->cancelled()) {
		return { .code = "ClientError", .message = "Cancelled." };
	}
	// Between here and give() there must be no early return: the handle and the header list are
	// released by hand.
	const auto curl = _handles->take();
	if (!curl) {
		return { .code = "ClientError", .message = "No transfer handle." };
	}
	auto headers = static_cast<curl_slist*>(nullptr);
	const auto add = [&](const std::string &line) {
		headers = curl_slist_append(headers, line.c_str());
	};
	// The body as it stands: curl inflates nothing, and an encoded one is
	// refused.
	add("Accept-Encoding: identity");
	add("Date: " + date);
	// A delete has no type; curl leaves out a header with nothing after its colon, which agrees
	// with the empty type that was signed.
	add("Content-Type: " + contentType);
	add("Authorization: OSS " + _credentials.accessKeyId + ':' + signature);
	for (const auto &[name, value] : ossHeaders) {
		add(name + ": " + value);
	}
	auto reply = Reply();
	char error[CURL_ERROR_SIZE] = { 0 };
	curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
	// Keeps curl from using signals for its time-outs, which is unsafe in a program with several
	// threads.
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
	// The handle stays; its connection does not, so nothing idle is left
	// open between uploads.
	curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
	curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(_configuration.connectTimeoutMs));
	curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
	// requestTimeoutMs bounds a stall, not the whole transfer. curl counts whole seconds: 2500 ms
	// becomes 2, and 500 ms would become 0, which turns the check off, so at least 1 is set.
	curl_easy_setopt(
		curl,
		CURLOPT_LOW_SPEED_TIME,
		std::max(1L, long(_configuration.requestTimeoutMs / 1000)));
	if (!_configuration.caFile.empty()) {
		curl_easy_setopt(curl, CURLOPT_CAINFO, _configuration.caFile.c_str());
		// That file alone, not the system's folder beside it: then the
		// handle keeps the list it read for the next upload.
		curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
	}
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
	curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr);
	curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteReply);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
	curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeader);
	curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
	if (request.content) {
		// This option makes curl send a PUT; the known size goes out as Content-Length.
		curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
		curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
		curl_easy_setopt(curl, CURLOPT_READDATA, &body);
		curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(body.total));
	} else {
		curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.verb.c_str());
	}
	auto watch = Watch{
		.group = group,
		.reply = &reply,
		.body = request.content ? &body : nullptr,
		.bounds = Storage::CurrentReplyBounds(),
	};
	// curl calls no progress function unless this is switched off, and without those calls neither
	// a cancel nor the time limits would take effect.
	curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
	curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);
	curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, WatchTransfer);
	const auto result = curl_easy_perform(curl);
	auto outcome = ObjectStoreOutcome();
	curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.httpStatus);
	// Nothing of this call's stays set on the handle.
	curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
	// Only now may the list go: curl does not copy it, and the handle referred to it until the
	// line above.
	curl_slist_free_all(headers);
	_handles->give(curl);

	outcome.requestId = reply.requestId;
	// The flags are tested before result, because a transfer ended by a callback also fails in
	// curl, with a less telling error.
	if (reply.encoded) {
		outcome.code = "ClientError";
		outcome.message = "The reply came encoded.";
	} else if (reply.expired) {
		outcome.code = "ClientError";
		outcome.message = "The reply took too long or its headers were too large.";
	} else if (reply.overlong) {
		// What the start of an error document names is kept.
		ReadError(reply.body, outcome);
		if (outcome.code.empty()) {
			outcome.code = "HttpError:" + std::to_string(outcome.httpStatus);
		}
		outcome.message = "The reply was too large.";
	} else if (result != CURLE_OK) {
		// A group cancelled during the transfer ends here as well, with curl's code for an abort
		// by a callback.
		outcome.code = "ClientError:" + std::to_string(int(result));
		outcome.message = error[0] ? error : curl_easy_strerror(result);
	} else if (outcome.httpStatus >= 200
		&& outcome.httpStatus < 300
		&& outcome.httpStatus != 206) {
		// No request here asks for a part.
		outcome.ok = true;
	} else {
		// Redirects arrive here too, as curl does not follow them unless told to.
		ReadError(reply.body, outcome);
		if (outcome.code.empty()) {
			outcome.code = "HttpError:" + std::to_string(outcome.httpStatus);
		}
	}
	return outcome;
}

} // namespace Net
