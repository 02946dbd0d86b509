#include "Storage/file_download/web_transport.h"

#include "Storage/file_download/plain_reply.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslError>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace Storage {
namespace {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

enum class Outcome {
	Running,
	// The body ended as the answer said it would.
	Complete,
	// The answer broke the protocol (a bad chunk, an over-long line).
	Malformed,
	// The headers went beyond their bounds.
	HeadersTooLarge,
	// The transport failed (connect, TLS, the connection broke).
	Failed,
	// The proxy refused to tunnel without (other) credentials.
	ProxyAuthentication,
	// The request's body device ended short of the length it was sent
	// with.
	ShortBody,
	// The proxy took the tunnel but no server spoke TLS through it: it
	// answered itself, or closed.
	TunnelEnded,
};

// A chunked body decoded as it arrives. The size line, its extensions
// and every trailer line are bounded.
class Dechunker final {
public:
	enum class Result {
		More,
		Done,
		Malformed,
	};

	Dechunker(int maxTrailerLines, qint64 maxTrailerBytes)
	: _maxTrailerLines(maxTrailerLines)
	, _maxTrailerBytes(maxTrailerBytes) {
	}

	// Hands the decoded bytes to the callback; false from it stops.
	Result feed(
			const char *data,
			qint64 size,
			const std::function<bool(const char*, qint64)> &deliver) {
		auto i = qint64(0);
		while (i < size) {
			switch (_state) {
			case State::Size:
			case State::Trailer: {
				const auto end = static_cast<const char*>(
					memchr(data + i, '\n', size_t(size - i)));
				const auto take = end ? (end - (data + i) + 1) : (size - i);
				_line.append(data + i, int(take));
				i += take;
				if (_line.size() > NetworkManager::kMaxChunkLine) {
					return Result::Malformed;
				} else if (!end) {
					break;
				}
				const auto line = std::exchange(_line, QByteArray()).trimmed();
				if (_state == State::Size) {
					if (!startChunk(line)) {
						return Result::Malformed;
					}
				} else if (line.isEmpty()) {
					_state = State::Finished;
					_past = size - i;
					return Result::Done;
				} else if (++_trailerLines > _maxTrailerLines
					|| (_trailerBytes += line.size()) > _maxTrailerBytes) {
					return Result::Malformed;
				}
			} break;
			case State::Data: {
				const auto take = std::min(_left, size - i);
				if (!deliver(data + i, take)) {
					return Result::Malformed;
				}
				i += take;
				if (!(_left -= take)) {
					_state = State::DataEnd;
				}
			} break;
			case State::DataEnd: {
				const auto c = data[i++];
				if (c == '\n') {
					_state = State::Size;
				} else if (c != '\r' || _sawReturn) {
					return Result::Malformed;
				} else {
					_sawReturn = true;
					continue;
				}
				_sawReturn = false;
			} break;
			case State::Finished:
				_past += size - i;
				return Result::Done;
			}
		}
		return (_state == State::Finished) ? Result::Done : Result::More;
	}

	// Bytes given after the body's end.
	[[nodiscard]] qint64 past() const {
		return _past;
	}

private:
	enum class State {
		Size,
		Data,
		DataEnd,
		Trailer,
		Finished,
	};

	bool startChunk(const QByteArray &line) {
		const auto semicolon = line.indexOf(';');
		const auto digits = (semicolon < 0)
			? line
			: line.left(semicolon).trimmed();
		if (digits.isEmpty()) {
			return false;
		}
		// Any number of leading zeros; past them, a size up to 2^60.
		auto significant = 0;
		auto value = qint64(0);
		for (const auto c : digits) {
			const auto digit = (c >= '0' && c <= '9')
				? (c - '0')
				: (c >= 'a' && c <= 'f')
				? (c - 'a' + 10)
				: (c >= 'A' && c <= 'F')
				? (c - 'A' + 10)
				: -1;
			if (digit < 0 || ((value || digit) && ++significant > 15)) {
				return false;
			}
			value = value * 16 + digit;
		}
		_left = value;
		_state = value ? State::Data : State::Trailer;
		return true;
	}

	const int _maxTrailerLines = 0;
	const qint64 _maxTrailerBytes = 0;
	State _state = State::Size;
	QByteArray _line;
	qint64 _left = 0;
	bool _sawReturn = false;
	int _trailerLines = 0;
	qint64 _trailerBytes = 0;
	qint64 _past = 0;

};

// One answer's head, read a line at a time and bounded as it grows.
class HeadReader final {
public:
	enum class Result {
		More,
		// The head of an answer that is not an interim one ended.
		Done,
		TooLarge,
		Malformed,
	};

	HeadReader(int maxLines, qint64 maxBytes)
	: _maxLines(maxLines)
	, _maxBytes(maxBytes) {
	}

	Result line(const char *data, qint64 size) {
		if ((_bytes += size) > _maxBytes) {
			return Result::TooLarge;
		}
		const auto text = QByteArray(data, int(size));
		if (text.startsWith("HTTP/")) {
			// A new answer: a 100 came before.
			_bytes = size;
			_headers.clear();
			const auto parts = text.trimmed().split(' ');
			auto ok = false;
			_status = (parts.size() >= 2) ? parts[1].toInt(&ok) : 0;
			if (!ok || _status < 100 || _status > 999) {
				return Result::Malformed;
			}
			const auto reason = text.trimmed().indexOf(' ', parts[0].size() + 1);
			_reason = (reason > 0) ? text.trimmed().mid(reason + 1) : QByteArray();
			return Result::More;
		} else if (!_status) {
			return Result::Malformed;
		}
		const auto trimmed = text.trimmed();
		if (trimmed.isEmpty()) {
			// Only a 100 is an interim answer: any other 1xx was never
			// asked for and is the answer, without a body.
			if (_status == 100) {
				return Result::More;
			}
			return lengthsAgree() ? Result::Done : Result::Malformed;
		} else if ((text[0] == ' ' || text[0] == '\t') && !_headers.isEmpty()) {
			// A folded line goes on the header before it; the first one,
			// with none before it, is a header of its own, as Qt reads it.
			_headers.back().second += ' ' + trimmed;
			return Result::More;
		} else if (_headers.size() >= _maxLines) {
			return Result::TooLarge;
		}
		const auto colon = trimmed.indexOf(':');
		if (colon <= 0) {
			return Result::Malformed;
		}
		_headers.push_back({
			trimmed.left(colon).trimmed(),
			trimmed.mid(colon + 1).trimmed(),
		});
		return Result::More;
	}

	[[nodiscard]] int status() const {
		return _status;
	}
	[[nodiscard]] QByteArray reason() const {
		return _reason;
	}
	[[nodiscard]] const HeaderList &headers() const {
		return _headers;
	}
	[[nodiscard]] bool chunked() const {
		for (const auto &[name, value] : _headers) {
			if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0
				&& value.toLower().contains("chunked")) {
				return true;
			}
		}
		return false;
	}

private:
	// Content-Length given more than once (in lines or a list) says one
	// number each time, or the body's end is unknown.
	[[nodiscard]] bool lengthsAgree() const {
		auto values = QList<QByteArray>();
		for (const auto &[name, value] : _headers) {
			if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
				values += value.split(',');
			}
		}
		if (values.size() < 2) {
			return true;
		}
		const auto first = values.front().trimmed();
		for (const auto &value : values) {
			const auto trimmed = value.trimmed();
			if (trimmed.isEmpty()
				|| trimmed != first
				|| !std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
					return c >= '0' && c <= '9';
				})) {
				return false;
			}
		}
		return true;
	}

	int _maxLines = 0;
	qint64 _maxBytes = 0;
	qint64 _bytes = 0;
	int _status = 0;
	QByteArray _reason;
	HeaderList _headers;

};

// Empty for a direct connection.
struct Proxy {
	QByteArray address;
	QByteArray user;
	QByteArray password;
};

struct Head {
	int status = 0;
	QByteArray reason;
	HeaderList headers;
};

// What a transfer's thread and its reply share.
struct Transfer {
	struct Settings {
		QByteArray url;
		QByteArray verb;
		QByteArray body;
		bool hasBody = false;
		// The body is read from the reply's device as libcurl asks for
		// it, this many bytes.
		bool streamed = false;
		qint64 bodySize = 0;
		bool head = false;
		std::vector<QByteArray> headers;
		QList<QSslCertificate> authorities;
		// The server's key a caller accepted despite its certificate's
		// errors ("sha256//..."): only that key is taken, unverified.
		QByteArray pinnedKey;
		Proxy proxy;
		// The manager and the origin: each manager opens a few
		// connections to one origin at once, as Qt's does.
		QByteArray pool;
		int maxHeaderLines = 0;
		qint64 maxHeaderBytes = 0;
	};

	explicit Transfer(Settings settings)
	: settings(std::move(settings))
	, head(this->settings.maxHeaderLines, this->settings.maxHeaderBytes) {
	}

	const Settings settings;

	std::mutex mutex;
	// The reply, until it goes; events are posted to it.
	QObject *owner = nullptr;
	// The reply ended the transfer.
	bool ended = false;
	// Body bytes the reply did not take yet, and how many may wait:
	// past that the transfer waits for the reply's thread to take them.
	QByteArray buffer;
	qint64 limit = 0;
	bool dataPosted = false;
	bool activityPosted = false;
	// The transfer waits for room; the reply asks it to go on.
	bool paused = false;
	bool resume = false;
	// A streamed body: bytes the reply read from its device for libcurl,
	// the device gave all it has, a read is asked for, libcurl waits.
	QByteArray upload;
	bool uploadEnd = false;
	bool uploadAsked = false;
	bool uploadWaits = false;
	// Bytes handed to libcurl, the first of them kept while few, so that
	// a request tried again on a new connection can send them again.
	qint64 uploadGiven = 0;
	QByteArray replay;
	// The last upload progress posted, sent and total.
	qint64 uploadSent = -1;
	bool uploadPosted = false;
	qint64 uploadTotal = 0;

	// Run on the reply's thread, posted there.
	std::function<void()> onData;
	std::function<void()> onActivity;
	std::function<void()> onUploadWanted;
	std::function<void()> onUploadProgress;
	std::function<void()> onEncrypted;
	std::function<void(int status, QByteArray reason, HeaderList headers)> onHead;
	std::function<void(CURLcode code, Outcome outcome, QString text)> onDone;

	// Only the network thread touches these.
	CURL *easy = nullptr;
	// The connections and TLS sessions the transfer may take up again.
	CURLSH *share = nullptr;
	curl_slist *headers = nullptr;
	char error[CURL_ERROR_SIZE] = { 0 };
	HeadReader head;
	// A proxy's challenge that libcurl may answer with the proxy's user
	// and password: the answer's head, once it is known to be the last.
	std::optional<Head> challenge;
	bool challenged = false;
	std::unique_ptr<Dechunker> chunks;
	bool headDone = false;
	// The socket of the connection the request went on.
	curl_socket_t socket = CURL_SOCKET_BAD;
	// The kept connection libcurl took up had bytes no request asked
	// for: the request, not sent yet, goes again on a new connection.
	bool stale = false;
	// What the server's certificate chain failed, and the server's
	// certificate, as the handshake saw them (under the mutex).
	std::vector<std::pair<int, QByteArray>> certificateErrors;
	QByteArray serverCertificate;
	Outcome outcome = Outcome::Running;
	curl_off_t lastNow = -1;

	// Under the mutex.
	void post(std::function<void()> callback) {
		if (owner) {
			QMetaObject::invokeMethod(owner, std::move(callback), Qt::QueuedConnection);
		}
	}
	// Ends the transfer from the reply's side, at the socket at once;
	// the network thread lets it go.
	void end();
	// There is room for what the transfer holds back.
	void room();
	[[nodiscard]] bool isEnded() {
		const auto lock = std::lock_guard(mutex);
		return ended;
	}
};

// Connections kept open for the next request, and TLS sessions for new
// connections to resume, shared only by transfers of one proxy setting
// (with its credentials) and one set of trusted certificates: a
// connection or a session is never taken up under other settings than
// those it was made and checked under. Only the network thread uses them.
class Shares final {
public:
	~Shares() {
		clear();
	}

	// Once no transfer is left: every kept connection is closed.
	void clear() {
		for (const auto &entry : _entries) {
			curl_share_cleanup(entry.share);
		}
		_entries.clear();
	}

	// What a transfer of these settings would share under, if any yet.
	[[nodiscard]] CURLSH *find(const Transfer::Settings &settings) const {
		for (const auto &entry : _entries) {
			if (matches(entry, settings)) {
				return entry.share;
			}
		}
		return nullptr;
	}
	// Null when there is none: the transfer shares nothing.
	[[nodiscard]] CURLSH *take(const Transfer::Settings &settings) {
		for (auto &entry : _entries) {
			if (matches(entry, settings)) {
				++entry.users;
				entry.used = ++_clock;
				return entry.share;
			}
		}
		// Settings no transfer uses any more go first, with their
		// connections.
		while (_entries.size() >= kMaxEntries) {
			const auto oldest = std::min_element(
				_entries.begin(),
				_entries.end(),
				[](const Entry &a, const Entry &b) {
					return (a.users != 0) != (b.users != 0)
						? (a.users == 0)
						: (a.used < b.used);
				});
			if (oldest->users) {
				break;
			}
			curl_share_cleanup(oldest->share);
			_entries.erase(oldest);
		}
		const auto share = curl_share_init();
		if (!share) {
			return nullptr;
		}
		curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
		curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
		_entries.push_back({
			.proxy = settings.proxy,
			.authorities = settings.authorities,
			.pinnedKey = settings.pinnedKey,
			.share = share,
			.users = 1,
			.used = ++_clock,
		});
		return share;
	}
	// No transfer is under its settings: its connections may all go.
	[[nodiscard]] bool unused(CURLSH *share) const {
		for (const auto &entry : _entries) {
			if (entry.share == share) {
				return !entry.users;
			}
		}
		return false;
	}
	// Closes every connection it keeps; its settings start afresh.
	void drop(CURLSH *share) {
		for (auto i = _entries.begin(); i != _entries.end(); ++i) {
			if (i->share == share && !i->users) {
				curl_share_cleanup(i->share);
				_entries.erase(i);
				return;
			}
		}
	}
	// Once the transfer's handle is gone.
	void release(CURLSH *share) {
		for (auto &entry : _entries) {
			if (entry.share == share) {
				--entry.users;
				return;
			}
		}
	}

private:
	static constexpr auto kMaxEntries = size_t(8);

	struct Entry {
		Proxy proxy;
		QList<QSslCertificate> authorities;
		QByteArray pinnedKey;
		CURLSH *share = nullptr;
		int users = 0;
		quint64 used = 0;
	};

	[[nodiscard]] static bool matches(
			const Entry &entry,
			const Transfer::Settings &settings) {
		return entry.proxy.address == settings.proxy.address
			&& entry.proxy.user == settings.proxy.user
			&& entry.proxy.password == settings.proxy.password
			&& entry.authorities == settings.authorities
			&& entry.pinnedKey == settings.pinnedKey;
	}
	std::vector<Entry> _entries;
	quint64 _clock = 0;

};

// The one network thread: a libcurl multi handle that carries every
// transfer, driven by its sockets' events. At most kMaxTransfers are
// under way at once, at most kMaxPoolTransfers of one manager to one
// origin among them (each on a connection of its own); the rest wait
// their turn in the order they were asked for. The connections are
// counted as they are opened and closed: a transfer starts only where
// an idle connection of its origin waits for it or one more may be
// opened, kMaxPoolTransfers to an origin and kMaxConnections in all, so
// libcurl never holds a transfer back itself. A connection whose answer
// ended as HTTP frames it (the whole body read, no error, the server did
// not ask to close) is kept for the next request to its origin, up to
// kMaxKept idle ones, the oldest of origins no request waits for going
// first; every other one is closed as its transfer ends. A kept
// connection that its server closes or writes on is closed at once, and
// is never taken up for a request once anything was read on it.
class Network final {
public:
	static constexpr auto kMaxTransfers = 64;
	static constexpr auto kMaxPoolTransfers = 6;
	static constexpr auto kMaxKept = 24;
	static constexpr auto kMaxConnections = kMaxTransfers + kMaxKept;

	Network();

	void add(std::shared_ptr<Transfer> transfer);
	void wake();
	// A transfer ended or a turn came free: those waiting are looked
	// through again.
	void changed();
	// As the process exits: every transfer is ended and the thread is
	// waited for, before the TLS library is torn down.
	void stop();
	[[nodiscard]] bool stopping() const {
		return _ending;
	}

	// The sockets libcurl opened and has not closed yet, by the transfer
	// that uses each; those of none are kept connections.
	void opened(curl_socket_t socket, Transfer *transfer);
	void closed(curl_socket_t socket);
	// The connection the transfer's request goes on, by its local end;
	// false when it is a kept one on which bytes came unasked.
	struct End {
		const char *ip = nullptr;
		int port = 0;
	};
	// Both ends: a local port may serve connections to other servers.
	[[nodiscard]] bool taken(
		Transfer *transfer,
		CURL *easy,
		End local,
		End remote);

private:
	struct Socket {
		Transfer *user = nullptr;
		CURLSH *share = nullptr;
		// The manager and origin it serves.
		QByteArray pool;
		// Shut down as its server closed it, till libcurl lets it go.
		bool shut = false;
		// When it was last left idle.
		quint64 idleSince = 0;
	};

	void run();
	void start(const std::shared_ptr<Transfer> &transfer);
	void finish(const std::shared_ptr<Transfer> &transfer, CURLcode code);
	// Kept connections waiting for a request, to watch for their close.
	[[nodiscard]] std::vector<curl_waitfd> idle() const;
	// A kept connection its server closed (or spoke on unasked) is
	// closed at once, as it can serve no request any more.
	void closedByServer(const std::vector<curl_waitfd> &watched);
	// The transfer may start now: an idle connection of its origin and
	// settings waits for it, or another may be opened (an idle one of
	// other settings or origins closed for it where the caps are met).
	[[nodiscard]] bool connectionFor(
		const Transfer &transfer,
		std::vector<curl_socket_t> &reserved,
		std::map<QByteArray, int> &opening,
		int &openingAll);
	// Closes the oldest idle connections past kMaxKept, of origins no
	// transfer waits for.
	void boundKept(const std::vector<std::shared_ptr<Transfer>> &starting);
	[[nodiscard]] bool wanted(
		const QByteArray &pool,
		const std::vector<std::shared_ptr<Transfer>> &starting) const;
	void shut(curl_socket_t socket, Socket &entry);
	// The request goes again from its start, on another connection.
	void restart(const std::shared_ptr<Transfer> &transfer);

	CURLM * const _multi = nullptr;
	std::mutex _mutex;
	bool _stopping = false;
	std::atomic<bool> _changed = false;
	std::deque<std::shared_ptr<Transfer>> _waiting;
	// Only the network thread touches these.
	std::vector<std::shared_ptr<Transfer>> _active;
	std::map<QByteArray, int> _pools;
	std::map<curl_socket_t, Socket> _sockets;
	quint64 _clock = 0;
	Shares _shares;
	std::atomic<bool> _ending = false;
	std::thread _thread;

};

Network *TheNetwork = nullptr;

void Transfer::end() {
	{
		const auto lock = std::lock_guard(mutex);
		owner = nullptr;
		ended = true;
	}
	// Only the network thread touches the transfer's sockets: it closes
	// them as it wakes, and no other socket that took a number since.
	TheNetwork->changed();
}

void Transfer::room() {
	{
		const auto lock = std::lock_guard(mutex);
		if (!paused || resume || buffer.size() >= limit) {
			return;
		}
		resume = true;
	}
	TheNetwork->wake();
}

std::mutex SocketOpenedMutex;
std::function<void()> SocketOpenedHook;

[[nodiscard]] QNetworkReply::NetworkError ErrorOfStatus(int status) {
	switch (status) {
	case 400: return QNetworkReply::ProtocolInvalidOperationError;
	case 401: return QNetworkReply::AuthenticationRequiredError;
	case 403: return QNetworkReply::ContentAccessDenied;
	case 404: return QNetworkReply::ContentNotFoundError;
	case 405: return QNetworkReply::ContentOperationNotPermittedError;
	case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
	case 409: return QNetworkReply::ContentConflictError;
	case 410: return QNetworkReply::ContentGoneError;
	case 418: return QNetworkReply::ProtocolInvalidOperationError;
	case 500: return QNetworkReply::InternalServerError;
	case 501: return QNetworkReply::OperationNotImplementedError;
	case 503: return QNetworkReply::ServiceUnavailableError;
	}
	return (status >= 500)
		? QNetworkReply::UnknownServerError
		: QNetworkReply::UnknownContentError;
}

[[nodiscard]] QNetworkReply::NetworkError ErrorOfCurl(CURLcode code) {
	switch (code) {
	case CURLE_COULDNT_RESOLVE_HOST: return QNetworkReply::HostNotFoundError;
	case CURLE_COULDNT_RESOLVE_PROXY: return QNetworkReply::ProxyNotFoundError;
	case CURLE_COULDNT_CONNECT: return QNetworkReply::ConnectionRefusedError;
	case CURLE_OPERATION_TIMEDOUT: return QNetworkReply::TimeoutError;
	case CURLE_SSL_CONNECT_ERROR:
	case CURLE_PEER_FAILED_VERIFICATION:
	case CURLE_SSL_CERTPROBLEM:
	case CURLE_SSL_CIPHER:
	case CURLE_SSL_CACERT_BADFILE:
	case CURLE_SSL_ISSUER_ERROR: return QNetworkReply::SslHandshakeFailedError;
	case CURLE_GOT_NOTHING:
	case CURLE_PARTIAL_FILE:
	case CURLE_RECV_ERROR:
	case CURLE_SEND_ERROR: return QNetworkReply::RemoteHostClosedError;
	case CURLE_WEIRD_SERVER_REPLY:
	case CURLE_UNSUPPORTED_PROTOCOL:
	case CURLE_BAD_CONTENT_ENCODING: return QNetworkReply::ProtocolFailure;
	default: return QNetworkReply::UnknownNetworkError;
	}
}

// Body bytes for the reply.
bool Deliver(Transfer *transfer, const char *data, qint64 size) {
	const auto lock = std::lock_guard(transfer->mutex);
	if (transfer->ended) {
		return false;
	}
	transfer->buffer.append(data, int(size));
	if (!std::exchange(transfer->dataPosted, true)) {
		transfer->post(transfer->onData);
	}
	return true;
}


void PostHead(Transfer *transfer, Head head) {
	const auto lock = std::lock_guard(transfer->mutex);
	transfer->post([callback = transfer->onHead, head = std::move(head)] {
		callback(head.status, head.reason, head.headers);
	});
}

// A held challenge was the last answer after all: libcurl did not ask
// again, and its body or its end follows.
void ReleaseChallenge(Transfer *transfer) {
	if (transfer->challenge) {
		PostHead(transfer, *std::exchange(transfer->challenge, std::nullopt));
	}
}

size_t HeaderLine(char *data, size_t size, size_t count, void *user) {
	const auto transfer = static_cast<Transfer*>(user);
	const auto length = qint64(size * count);
	if (transfer->isEnded()) {
		return 0;
	} else if (transfer->chunks && transfer->outcome == Outcome::Complete) {
		// The trailer of a chunked body the decoder read whole, as
		// libcurl reads it after.
		return size_t(length);
	}
	if (length >= 5 && !memcmp(data, "HTTP/", 5)) {
		// libcurl answered the challenge and asks again.
		transfer->challenge = std::nullopt;
	}
	switch (transfer->head.line(data, length)) {
	case HeadReader::Result::More: break;
	case HeadReader::Result::Done: {
		const auto &settings = transfer->settings;
		const auto &head = transfer->head;
		const auto status = head.status();
		transfer->headDone = true;
		if (head.chunked()
			&& !settings.head
			&& status != 204
			&& status != 304) {
			transfer->chunks = std::make_unique<Dechunker>(
				settings.maxHeaderLines,
				settings.maxHeaderBytes);
		} else {
			transfer->chunks = nullptr;
		}
		auto done = Head{ status, head.reason(), head.headers() };
		if (status < 200) {
			// An answer that switches away from HTTP ends the reply with
			// its head: what follows is no body of it.
			transfer->outcome = Outcome::Complete;
			PostHead(transfer, std::move(done));
			return 0;
		} else if (status == 407
			&& !settings.proxy.user.isEmpty()
			&& !std::exchange(transfer->challenged, true)) {
			transfer->challenge = std::move(done);
		} else {
			PostHead(transfer, std::move(done));
		}
	} break;
	case HeadReader::Result::TooLarge:
		transfer->outcome = Outcome::HeadersTooLarge;
		return 0;
	case HeadReader::Result::Malformed:
		transfer->outcome = Outcome::Malformed;
		return 0;
	}
	return size_t(length);
}

size_t BodyBytes(char *data, size_t size, size_t count, void *user) {
	const auto transfer = static_cast<Transfer*>(user);
	const auto length = qint64(size * count);
	{
		// As much as the reply may take waits for it: the transfer
		// pauses, and libcurl keeps these bytes until it goes on.
		const auto lock = std::lock_guard(transfer->mutex);
		if (transfer->ended) {
			return 0;
		} else if (transfer->buffer.size() >= transfer->limit) {
			transfer->paused = true;
			return CURL_WRITEFUNC_PAUSE;
		}
	}
	ReleaseChallenge(transfer);
	if (!transfer->chunks) {
		return Deliver(transfer, data, length) ? size_t(length) : 0;
	}
	const auto result = transfer->chunks->feed(data, length, [&](
			const char *bytes,
			qint64 size) {
		return Deliver(transfer, bytes, size);
	});
	switch (result) {
	case Dechunker::Result::More: return size_t(length);
	case Dechunker::Result::Done:
		transfer->outcome = Outcome::Complete;
		// libcurl reads the chunks' framing beside the decoder: where the
		// body ends with these bytes it ends the transfer with them and
		// may keep the connection. What follows the last chunk is not
		// read, and the connection goes.
		return transfer->chunks->past() ? 0 : size_t(length);
	case Dechunker::Result::Malformed:
		if (!transfer->isEnded()) {
			transfer->outcome = Outcome::Malformed;
		}
		return 0;
	}
	return 0;
}

int Progress(void *user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent) {
	const auto transfer = static_cast<Transfer*>(user);
	const auto lock = std::lock_guard(transfer->mutex);
	if (transfer->ended) {
		return 1;
	}
	const auto now = received + sent;
	if (now != transfer->lastNow) {
		transfer->lastNow = now;
		if (!std::exchange(transfer->activityPosted, true)) {
			transfer->post(transfer->onActivity);
		}
	}
	if (transfer->settings.hasBody
		&& sent != transfer->uploadSent
		&& (sent > 0 || transfer->settings.bodySize == 0)) {
		transfer->uploadSent = sent;
		if (!std::exchange(transfer->uploadPosted, true)) {
			transfer->post(transfer->onUploadProgress);
		}
	}
	return 0;
}

// The body's bytes as libcurl asks for them: what the reply read from its
// device, or a pause until it read more.
size_t ReadBody(char *data, size_t size, size_t count, void *user) {
	constexpr auto kReplay = qint64(1024) * 1024;
	constexpr auto kLow = qint64(64) * 1024;
	const auto transfer = static_cast<Transfer*>(user);
	const auto lock = std::lock_guard(transfer->mutex);
	if (transfer->ended) {
		return CURL_READFUNC_ABORT;
	}
	auto &upload = transfer->upload;
	const auto left = transfer->settings.bodySize - transfer->uploadGiven;
	const auto take = std::min({ qint64(size * count), qint64(upload.size()), left });
	if (take > 0) {
		memcpy(data, upload.constData(), size_t(take));
		if (transfer->uploadGiven + take <= kReplay) {
			transfer->replay.append(upload.constData(), int(take));
		}
		upload.remove(0, int(take));
		transfer->uploadGiven += take;
	}
	if (upload.size() < kLow
		&& !transfer->uploadEnd
		&& !std::exchange(transfer->uploadAsked, true)) {
		transfer->post(transfer->onUploadWanted);
	}
	if (take > 0 || left <= 0) {
		return size_t(std::max(take, qint64(0)));
	} else if (transfer->uploadEnd) {
		// Shorter than the length the request went with.
		transfer->outcome = Outcome::ShortBody;
		return CURL_READFUNC_ABORT;
	}
	transfer->uploadWaits = true;
	return CURL_READFUNC_PAUSE;
}

// A request tried again sends its body from the start, while all that was
// given of it is kept.
int SeekBody(void *user, curl_off_t offset, int origin) {
	const auto transfer = static_cast<Transfer*>(user);
	const auto lock = std::lock_guard(transfer->mutex);
	if (origin != SEEK_SET
		|| offset != 0
		|| transfer->replay.size() != transfer->uploadGiven) {
		return CURL_SEEKFUNC_CANTSEEK;
	}
	transfer->upload.prepend(std::exchange(transfer->replay, QByteArray()));
	transfer->uploadGiven = 0;
	return CURL_SEEKFUNC_OK;
}

curl_socket_t MakeSocket(void *user, curl_sockaddr *address) {
	const auto transfer = static_cast<Transfer*>(user);
	if (transfer->isEnded()) {
		return CURL_SOCKET_BAD;
	}
	const auto result = ::socket(
		address->family,
		address->socktype | SOCK_CLOEXEC,
		address->protocol);
	return (result < 0) ? CURL_SOCKET_BAD : result;
}

curl_socket_t OpenSocket(void *user, curlsocktype, curl_sockaddr *address) {
	const auto result = MakeSocket(user, address);
	if (result != CURL_SOCKET_BAD) {
		TheNetwork->opened(result, static_cast<Transfer*>(user));
	}
	auto hook = std::function<void()>();
	{
		const auto lock = std::lock_guard(SocketOpenedMutex);
		hook = SocketOpenedHook;
	}
	if (hook && result != CURL_SOCKET_BAD) {
		hook();
	}
	return result;
}

// libcurl closes the sockets it opened through here, kept connections
// among them long after the transfer that made them.
int CloseSocket(void *, curl_socket_t socket) {
	TheNetwork->closed(socket);
	return ::close(socket);
}

int RequestGoes(
		void *user,
		char *remoteIp,
		char *localIp,
		int remotePort,
		int localPort) {
	const auto transfer = static_cast<Transfer*>(user);
	return TheNetwork->taken(
		transfer,
		transfer->easy,
		{ localIp, localPort },
		{ remoteIp, remotePort })
		? CURL_PREREQFUNC_OK
		: CURL_PREREQFUNC_ABORT;
}

// The trusted certificates: the system's, as libcurl would load them, and
// those Qt's TLS configuration of a request adds. Each such set is read
// once and shared by every handshake (all on the network thread).
class Stores final {
public:
	~Stores() {
		for (const auto &entry : _entries) {
			X509_STORE_free(entry.store);
		}
	}

	[[nodiscard]] X509_STORE *get(CURL *easy, const QList<QSslCertificate> &list) {
		for (const auto &entry : _entries) {
			if (entry.list == list) {
				return entry.store;
			}
		}
		if (_entries.size() >= kMaxEntries) {
			X509_STORE_free(_entries.front().store);
			_entries.erase(_entries.begin());
		}
		const auto store = X509_STORE_new();
		if (!store) {
			return nullptr;
		}
		auto file = static_cast<char*>(nullptr);
		auto path = static_cast<char*>(nullptr);
		curl_easy_getinfo(easy, CURLINFO_CAINFO, &file);
		curl_easy_getinfo(easy, CURLINFO_CAPATH, &path);
		if (file) {
			X509_STORE_load_file(store, file);
		}
		if (path) {
			X509_STORE_load_path(store, path);
		}
		for (const auto &certificate : list) {
			const auto der = certificate.toDer();
			auto bytes = reinterpret_cast<const unsigned char*>(der.constData());
			if (const auto x509 = d2i_X509(nullptr, &bytes, long(der.size()))) {
				// One already there is no failure.
				X509_STORE_add_cert(store, x509);
				X509_free(x509);
			}
		}
		ERR_clear_error();
		_entries.push_back({ list, store });
		return store;
	}

private:
	static constexpr auto kMaxEntries = 8;

	struct Entry {
		QList<QSslCertificate> list;
		X509_STORE *store = nullptr;
	};
	std::vector<Entry> _entries;

};

[[nodiscard]] int TransferIndex() {
	static const auto result = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
	return result;
}

[[nodiscard]] QByteArray Der(X509 *certificate) {
	auto bytes = static_cast<unsigned char*>(nullptr);
	const auto size = certificate ? i2d_X509(certificate, &bytes) : 0;
	auto result = (size > 0)
		? QByteArray(reinterpret_cast<const char*>(bytes), size)
		: QByteArray();
	OPENSSL_free(bytes);
	return result;
}

// Notes every error of the chain, as Qt lists them all for sslErrors.
// The handshake goes on past them only to see the rest: libcurl ends the
// connection by its verify result before any request is sent on it.
int VerifyPeer(int ok, X509_STORE_CTX *context) {
	const auto ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(
		context,
		SSL_get_ex_data_X509_STORE_CTX_idx()));
	const auto transfer = ssl
		? static_cast<Transfer*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), TransferIndex()))
		: nullptr;
	if (!transfer) {
		return ok;
	}
	const auto lock = std::lock_guard(transfer->mutex);
	if (transfer->serverCertificate.isEmpty()) {
		transfer->serverCertificate = Der(X509_STORE_CTX_get0_cert(context));
	}
	if (!ok) {
		transfer->certificateErrors.emplace_back(
			X509_STORE_CTX_get_error(context),
			Der(X509_STORE_CTX_get_current_cert(context)));
		return 1;
	}
	return ok;
}

// The key a connection's handshake was to take, kept with its TLS
// context: a session ticket may come long after the transfer that made
// the connection is gone.
[[nodiscard]] int PinIndex() {
	static const auto result = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, [](
			void *,
			void *pointer,
			CRYPTO_EX_DATA *,
			int,
			long,
			void *) {
		delete static_cast<QByteArray*>(pointer);
	});
	return result;
}

[[nodiscard]] QByteArray KeyPin(const QByteArray &der);

using NewSession = int (*)(SSL *ssl, SSL_SESSION *session);
std::atomic<NewSession> CurlKeepsSession = nullptr;

// A session is kept for a later connection to resume only where its
// handshake found no fault with the server's certificate (or met the key
// the caller accepted): a resumed handshake checks no certificate, and
// would hide from the caller what the first one found.
int KeepSession(SSL *ssl, SSL_SESSION *session) {
	const auto keep = CurlKeepsSession.load();
	const auto pin = static_cast<const QByteArray*>(
		SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), PinIndex()));
	if (!keep || !pin) {
		return 0;
	} else if (pin->isEmpty()) {
		if (SSL_get_verify_result(ssl) != X509_V_OK) {
			return 0;
		}
	} else if (KeyPin(Der(SSL_get0_peer_certificate(ssl))) != *pin) {
		return 0;
	}
	return keep(ssl, session);
}

CURLcode UseStore(CURL *easy, void *context, void *user) {
	// Kept to the very end: the network thread may still shake hands as
	// the process exits, after statics made later than it are gone.
	static const auto stores = new Stores();
	if (TheNetwork->stopping()) {
		// The process ends: no store is read any more.
		return CURLE_ABORTED_BY_CALLBACK;
	}
	const auto transfer = static_cast<Transfer*>(user);
	const auto store = stores->get(easy, transfer->settings.authorities);
	if (!store) {
		return CURLE_OUT_OF_MEMORY;
	}
	const auto ctx = static_cast<SSL_CTX*>(context);
	X509_VERIFY_PARAM_clear_flags(X509_STORE_get0_param(store), X509_V_FLAG_PARTIAL_CHAIN);
	SSL_CTX_set1_cert_store(ctx, store);
	// The chain's errors are noted also where only a key the caller
	// accepted is taken, for a key other than that one; the handshake
	// goes on past them, and libcurl refuses it after.
	SSL_CTX_set_ex_data(ctx, TransferIndex(), transfer);
	SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, VerifyPeer);
	// The name is checked with the chain too, so that a mismatch is
	// among the errors; libcurl checks it again after.
	const auto host = QUrl::fromEncoded(transfer->settings.url).host().toUtf8();
	const auto param = SSL_CTX_get0_param(ctx);
	if (!X509_VERIFY_PARAM_set1_ip_asc(param, host.constData())) {
		X509_VERIFY_PARAM_set1_host(param, host.constData(), size_t(host.size()));
	}
	delete static_cast<QByteArray*>(SSL_CTX_get_ex_data(ctx, PinIndex()));
	SSL_CTX_set_ex_data(ctx, PinIndex(), new QByteArray(transfer->settings.pinnedKey));
	if (const auto keep = SSL_CTX_sess_get_new_cb(ctx); keep && keep != KeepSession) {
		CurlKeepsSession = keep;
		SSL_CTX_sess_set_new_cb(ctx, KeepSession);
	}
	return CURLE_OK;
}

// Makes the transfer's handle, false when there is none.
bool Begin(Transfer *transfer) {
	const auto &settings = transfer->settings;
	const auto curl = curl_easy_init();
	if (!curl) {
		return false;
	}
	transfer->easy = curl;
	curl_easy_setopt(curl, CURLOPT_PRIVATE, transfer);
	curl_easy_setopt(curl, CURLOPT_URL, settings.url.constData());
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
	// The proxy of Qt's setting and no other: none, no exceptions
	// and no credentials from the environment.
	curl_easy_setopt(curl, CURLOPT_PROXY, settings.proxy.address.constData());
	curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
	if (!settings.proxy.user.isEmpty()) {
		curl_easy_setopt(
			curl,
			CURLOPT_PROXYUSERNAME,
			settings.proxy.user.constData());
		curl_easy_setopt(
			curl,
			CURLOPT_PROXYPASSWORD,
			settings.proxy.password.constData());
		// Sent when the proxy asks, in the way it asks for.
		curl_easy_setopt(
			curl,
			CURLOPT_PROXYAUTH,
			long(CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM));
	}
	// The proxy's answer to CONNECT is not the server's.
	curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
	if (transfer->share) {
		curl_easy_setopt(curl, CURLOPT_SHARE, transfer->share);
	} else {
		// Nothing to share under: one connection, closed with it.
		curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
		curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
	}
	// The body as it comes: chunks are decoded here, bounded, and a
	// Content-Encoding is the callers' to refuse.
	curl_easy_setopt(curl, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
	curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
	curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
	curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer->error);
	if (settings.head) {
		curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
	} else if (settings.hasBody && settings.streamed) {
		curl_easy_setopt(curl, CURLOPT_POST, 1L);
		curl_easy_setopt(
			curl,
			CURLOPT_POSTFIELDSIZE_LARGE,
			curl_off_t(settings.bodySize));
		curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
		curl_easy_setopt(curl, CURLOPT_READDATA, transfer);
		curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, SeekBody);
		curl_easy_setopt(curl, CURLOPT_SEEKDATA, transfer);
		if (settings.verb != "POST") {
			curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, settings.verb.constData());
		}
	} else if (settings.hasBody) {
		curl_easy_setopt(
			curl,
			CURLOPT_POSTFIELDSIZE_LARGE,
			curl_off_t(settings.body.size()));
		curl_easy_setopt(curl, CURLOPT_POSTFIELDS, settings.body.constData());
		if (settings.verb != "POST") {
			curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, settings.verb.constData());
		}
	} else if (settings.verb != "GET") {
		curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, settings.verb.constData());
	} else {
		curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
	}
	auto &headers = transfer->headers;
	for (const auto &line : settings.headers) {
		headers = curl_slist_append(headers, line.constData());
	}
	// No interim answer is waited for before a body.
	headers = curl_slist_append(headers, "Expect:");
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
	curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, HeaderLine);
	curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, BodyBytes);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
	curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
	curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
	curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer);
	curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
	curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, transfer);
	// Kept with the connection: it outlives the transfer.
	curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
	curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, nullptr);
	curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, RequestGoes);
	curl_easy_setopt(curl, CURLOPT_PREREQDATA, transfer);
	// The trusted certificates are read once, not for each handshake.
	curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, UseStore);
	curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, transfer);
	if (!settings.pinnedKey.isEmpty()) {
		curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
		curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
		curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, settings.pinnedKey.constData());
	}
	// A chain ends at a root, as Qt's does, and a leaf without its
	// issuer is listed as one it cannot verify.
	curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NO_PARTIALCHAIN));
	curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
	curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
	curl_easy_setopt(curl, CURLOPT_CA_CACHE_TIMEOUT, 0L);
	return true;
}

Network::Network()
: _multi(curl_multi_init()) {
	// Room for the kept connections beside those in use: at the cap,
	// libcurl closes the oldest idle connection to open a new one, which
	// may be the one a request waiting for its origin was to take up.
	// The caps are kept here, where the connections are counted: at
	// its own caps libcurl would close an idle connection a request
	// waits for, or hold a transfer back and hand it the next connection
	// that comes free, unlooked at. Those closed here wait in its cache
	// till it finds them dead.
	curl_multi_setopt(_multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 0L);
	curl_multi_setopt(_multi, CURLMOPT_MAXCONNECTS, long(kMaxConnections * 8));
	_thread = std::thread([=, this] { run(); });
}

void Network::add(std::shared_ptr<Transfer> transfer) {
	{
		const auto lock = std::lock_guard(_mutex);
		_waiting.push_back(std::move(transfer));
	}
	changed();
}

void Network::changed() {
	_changed = true;
	wake();
}

void Network::wake() {
	curl_multi_wakeup(_multi);
}

void Network::stop() {
	_ending = true;
	{
		const auto lock = std::lock_guard(_mutex);
		_stopping = true;
	}
	wake();
	// Whatever the thread is at, it ends before the TLS library and the
	// certificate stores it uses do.
	if (_thread.joinable()) {
		_thread.join();
	}
}

void Network::opened(curl_socket_t socket, Transfer *transfer) {
	_sockets[socket] = Socket{
		.user = transfer,
		.share = transfer->share,
		.pool = transfer->settings.pool,
	};
}

void Network::closed(curl_socket_t socket) {
	_sockets.erase(socket);
	// Room for a connection a transfer waits for.
	_changed = true;
}

bool Network::taken(
		Transfer *transfer,
		CURL *easy,
		End local,
		End remote) {
	transfer->socket = CURL_SOCKET_BAD;
	const auto same = [](const sockaddr_storage &address, End end) {
		char ip[INET6_ADDRSTRLEN] = { 0 };
		auto port = 0;
		if (address.ss_family == AF_INET) {
			const auto in = reinterpret_cast<const sockaddr_in*>(&address);
			inet_ntop(AF_INET, &in->sin_addr, ip, sizeof(ip));
			port = ntohs(in->sin_port);
		} else if (address.ss_family == AF_INET6) {
			const auto in = reinterpret_cast<const sockaddr_in6*>(&address);
			inet_ntop(AF_INET6, &in->sin6_addr, ip, sizeof(ip));
			port = ntohs(in->sin6_port);
		} else {
			return false;
		}
		return (port == end.port) && end.ip && !strcmp(ip, end.ip);
	};
	// By its local end, and where more share it, by the other end too.
	auto candidates = std::vector<std::map<curl_socket_t, Socket>::iterator>();
	for (auto i = _sockets.begin(); i != _sockets.end(); ++i) {
		auto mine = sockaddr_storage();
		auto mineLength = socklen_t(sizeof(mine));
		if (!::getsockname(i->first, reinterpret_cast<sockaddr*>(&mine), &mineLength)
			&& same(mine, local)) {
			candidates.push_back(i);
		}
	}
	{
		// A local port serves connections to other servers too. The one
		// whose other end is this request's is it; one that is known to
		// go elsewhere, or that serves another transfer, is never it (a
		// handshake under way there must not be ended for this one).
		auto connected = std::vector<std::map<curl_socket_t, Socket>::iterator>();
		auto unknown = std::vector<std::map<curl_socket_t, Socket>::iterator>();
		for (const auto &i : candidates) {
			auto theirs = sockaddr_storage();
			auto theirsLength = socklen_t(sizeof(theirs));
			if (!::getpeername(
					i->first,
					reinterpret_cast<sockaddr*>(&theirs),
					&theirsLength)) {
				if (same(theirs, remote)) {
					connected.push_back(i);
				}
			} else if (!i->second.user || i->second.user == transfer) {
				unknown.push_back(i);
			}
		}
		candidates = connected.empty() ? unknown : connected;
	}
	for (const auto &i : candidates) {
		const auto socket = i->first;
		auto &entry = i->second;
		// A connection of its own opening shook hands for it.
		const auto fresh = (entry.user == transfer);
		if (!fresh) {
			// A kept one: only while nothing came on it since its last
			// answer, in the socket or in the TLS layer's buffer.
			auto ssl = static_cast<curl_tlssessioninfo*>(nullptr);
			curl_easy_getinfo(easy, CURLINFO_TLS_SSL_PTR, &ssl);
			auto polled = pollfd{ .fd = socket, .events = POLLIN, .revents = 0 };
			const auto pending = (ssl
				&& ssl->backend == CURLSSLBACKEND_OPENSSL
				&& ssl->internals
				&& SSL_has_pending(static_cast<SSL*>(ssl->internals)));
			if (entry.shut || pending || ::poll(&polled, 1, 0) != 0) {
				shut(socket, entry);
				transfer->stale = true;
				return false;
			}
		}
		entry.user = transfer;
		entry.pool = transfer->settings.pool;
		transfer->socket = socket;
		if (fresh && transfer->settings.url.startsWith("https:")) {
			const auto lock = std::lock_guard(transfer->mutex);
			transfer->post(transfer->onEncrypted);
		}
		return true;
	}
	return true;
}

void Network::shut(curl_socket_t socket, Socket &entry) {
	if (!entry.shut) {
		// The connection ends here at once; libcurl finds it dead and
		// lets the descriptor go once it looks through what it keeps.
		::shutdown(socket, SHUT_RDWR);
		entry.shut = true;
		_changed = true;
	}
}

std::vector<curl_waitfd> Network::idle() const {
	auto result = std::vector<curl_waitfd>();
	for (const auto &[socket, entry] : _sockets) {
		if (!entry.user && !entry.shut) {
			// A close is readable, as are unasked bytes.
			result.push_back({
				.fd = socket,
				.events = CURL_WAIT_POLLIN,
				.revents = 0,
			});
		}
	}
	return result;
}

void Network::closedByServer(const std::vector<curl_waitfd> &watched) {
	auto shares = std::vector<CURLSH*>();
	for (const auto &polled : watched) {
		if (!(polled.revents & CURL_WAIT_POLLIN)) {
			continue;
		}
		const auto i = _sockets.find(polled.fd);
		if (i == _sockets.end() || i->second.user || i->second.shut) {
			continue;
		}
		shut(polled.fd, i->second);
		shares.push_back(i->second.share);
	}
	for (const auto share : shares) {
		// When nothing else is kept under those settings and no transfer
		// uses them, the descriptors go now too.
		const auto live = std::any_of(_sockets.begin(), _sockets.end(), [&](
				const auto &pair) {
			return pair.second.share == share && !pair.second.shut;
		});
		if (share && !live && _shares.unused(share)) {
			_shares.drop(share);
		}
	}
}

bool Network::connectionFor(
		const Transfer &transfer,
		std::vector<curl_socket_t> &reserved,
		std::map<QByteArray, int> &opening,
		int &openingAll) {
	const auto &pool = transfer.settings.pool;
	const auto share = _shares.find(transfer.settings);
	const auto isReserved = [&](curl_socket_t socket) {
		return std::find(reserved.begin(), reserved.end(), socket) != reserved.end();
	};
	auto live = 0;
	auto liveAll = 0;
	for (const auto &[socket, entry] : _sockets) {
		if (entry.shut) {
			continue;
		}
		++liveAll;
		if (entry.pool != pool) {
			continue;
		}
		++live;
		if (!entry.user && share && entry.share == share && !isReserved(socket)) {
			reserved.push_back(socket);
			return true;
		}
	}
	live += opening[pool];
	liveAll += openingAll;
	// Another one may be opened once an idle one goes for it: of its own
	// origin under other settings, or where all are open, the oldest.
	const auto oldestIdle = [&](bool samePool, bool evenWanted) {
		auto result = _sockets.end();
		for (auto i = _sockets.begin(); i != _sockets.end(); ++i) {
			const auto &entry = i->second;
			if (entry.user
				|| entry.shut
				|| isReserved(i->first)
				|| ((entry.pool == pool) != samePool)
				|| (!evenWanted && wanted(entry.pool, {}))) {
				continue;
			} else if (result == _sockets.end()
				|| entry.idleSince < result->second.idleSince) {
				result = i;
			}
		}
		return result;
	};
	if (live >= kMaxPoolTransfers) {
		const auto i = oldestIdle(true, true);
		if (i == _sockets.end()) {
			return false;
		}
		shut(i->first, i->second);
		--liveAll;
	}
	if (liveAll >= kMaxConnections) {
		auto i = oldestIdle(false, false);
		if (i == _sockets.end()) {
			i = oldestIdle(false, true);
		}
		if (i == _sockets.end()) {
			i = oldestIdle(true, true);
		}
		if (i == _sockets.end()) {
			return false;
		}
		shut(i->first, i->second);
	}
	++opening[pool];
	++openingAll;
	return true;
}

void Network::boundKept(const std::vector<std::shared_ptr<Transfer>> &starting) {
	auto idle = std::vector<std::map<curl_socket_t, Socket>::iterator>();
	for (auto i = _sockets.begin(); i != _sockets.end(); ++i) {
		if (!i->second.user && !i->second.shut) {
			idle.push_back(i);
		}
	}
	const auto kept = idle.size();
	if (kept <= size_t(kMaxKept)) {
		return;
	}
	// The idle connections of origins a request waits for stay.
	idle.erase(std::remove_if(idle.begin(), idle.end(), [&](const auto &i) {
		return wanted(i->second.pool, starting);
	}), idle.end());
	std::sort(idle.begin(), idle.end(), [&](const auto &a, const auto &b) {
		return a->second.idleSince < b->second.idleSince;
	});
	const auto keep = std::max(
		qint64(kMaxKept) - qint64(kept - idle.size()),
		qint64(0));
	for (auto k = size_t(0); qint64(k) + keep < qint64(idle.size()); ++k) {
		shut(idle[k]->first, idle[k]->second);
	}
}

bool Network::wanted(
		const QByteArray &pool,
		const std::vector<std::shared_ptr<Transfer>> &starting) const {
	const auto of = [&](const std::shared_ptr<Transfer> &transfer) {
		return transfer->settings.pool == pool;
	};
	return std::any_of(starting.begin(), starting.end(), of)
		|| std::any_of(_waiting.begin(), _waiting.end(), of)
		|| std::any_of(_active.begin(), _active.end(), of);
}

void Network::restart(const std::shared_ptr<Transfer> &transfer) {
	if (const auto curl = std::exchange(transfer->easy, nullptr)) {
		curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
		curl_multi_remove_handle(_multi, curl);
		curl_easy_cleanup(curl);
	}
	curl_slist_free_all(std::exchange(transfer->headers, nullptr));
	transfer->stale = false;
	transfer->head = HeadReader(
		transfer->settings.maxHeaderLines,
		transfer->settings.maxHeaderBytes);
	transfer->challenge = std::nullopt;
	transfer->challenged = false;
	transfer->chunks = nullptr;
	transfer->headDone = false;
	transfer->socket = CURL_SOCKET_BAD;
	transfer->outcome = Outcome::Running;
	transfer->error[0] = 0;
	{
		const auto lock = std::lock_guard(transfer->mutex);
		transfer->certificateErrors.clear();
		transfer->serverCertificate.clear();
	}
	if (transfer->isEnded() || !Begin(transfer.get())) {
		finish(transfer, CURLE_ABORTED_BY_CALLBACK);
		return;
	}
	curl_multi_add_handle(_multi, transfer->easy);
}

void Network::run() {
	while (true) {
		auto starting = std::vector<std::shared_ptr<Transfer>>();
		auto stopping = false;
		// Once a turn came free, or one waiting joined or ended.
		const auto look = _changed.exchange(false);
		{
			const auto lock = std::lock_guard(_mutex);
			stopping = _stopping;
		}
		if (look || stopping) {
			const auto lock = std::lock_guard(_mutex);
			// In order, past those whose pool is full or whose connection
			// cannot be opened yet.
			auto pools = _pools;
			auto reserved = std::vector<curl_socket_t>();
			auto opening = std::map<QByteArray, int>();
			auto openingAll = 0;
			for (auto i = _waiting.begin(); i != _waiting.end();) {
				const auto &transfer = *i;
				auto &count = pools[transfer->settings.pool];
				if (stopping || transfer->isEnded()) {
					// Ended ones leave wherever they wait.
				} else if (_active.size() + starting.size() >= size_t(kMaxTransfers)) {
					break;
				} else if (count >= kMaxPoolTransfers
					|| !connectionFor(*transfer, reserved, opening, openingAll)) {
					++i;
					continue;
				} else {
					++count;
				}
				starting.push_back(std::move(*i));
				i = _waiting.erase(i);
			}
			boundKept(starting);
		}
		for (const auto &transfer : starting) {
			if (!stopping && !transfer->isEnded()) {
				transfer->share = _shares.take(transfer->settings);
			}
			if (stopping || transfer->isEnded() || !Begin(transfer.get())) {
				finish(transfer, CURLE_ABORTED_BY_CALLBACK);
			} else {
				_active.push_back(transfer);
				++_pools[transfer->settings.pool];
				curl_multi_add_handle(_multi, transfer->easy);
			}
		}
		auto ended = std::vector<std::shared_ptr<Transfer>>();
		for (const auto &transfer : _active) {
			auto resume = false;
			{
				const auto lock = std::lock_guard(transfer->mutex);
				if (stopping) {
					transfer->ended = true;
				}
				if (transfer->ended) {
					ended.push_back(transfer);
					continue;
				}
				resume = std::exchange(transfer->resume, false);
				if (resume) {
					transfer->paused = false;
					transfer->uploadWaits = false;
				}
			}
			if (resume) {
				curl_easy_pause(transfer->easy, CURLPAUSE_CONT);
			}
		}
		for (const auto &transfer : ended) {
			finish(transfer, CURLE_ABORTED_BY_CALLBACK);
		}
		if (stopping) {
			break;
		}
		auto running = 0;
		curl_multi_perform(_multi, &running);
		auto left = 0;
		while (const auto message = curl_multi_info_read(_multi, &left)) {
			if (message->msg != CURLMSG_DONE) {
				continue;
			}
			auto raw = static_cast<char*>(nullptr);
			curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
			const auto transfer = reinterpret_cast<Transfer*>(raw);
			const auto i = std::find_if(_active.begin(), _active.end(), [&](
					const std::shared_ptr<Transfer> &entry) {
				return entry.get() == transfer;
			});
			if (i != _active.end()) {
				// The message goes with the handle: its result first.
				const auto code = message->data.result;
				const auto strong = *i;
				if (strong->stale) {
					restart(strong);
				} else {
					finish(strong, code);
				}
			}
		}
		// A chunked body the decoder saw end and libcurl did not: the
		// transfer ends here, with its connection.
		auto over = std::vector<std::shared_ptr<Transfer>>();
		for (const auto &transfer : _active) {
			if (transfer->chunks && transfer->outcome == Outcome::Complete) {
				over.push_back(transfer);
			}
		}
		for (const auto &transfer : over) {
			finish(transfer, CURLE_ABORTED_BY_CALLBACK);
		}
		auto watched = idle();
		// Those waiting are looked through again at once where a turn or
		// a connection came free.
		curl_multi_poll(
			_multi,
			watched.data(),
			unsigned(watched.size()),
			_changed ? 0 : 1000,
			nullptr);
		closedByServer(watched);
	}
	curl_multi_cleanup(_multi);
	_shares.clear();
}

void Network::finish(const std::shared_ptr<Transfer> &transfer, CURLcode code) {
	if (const auto curl = std::exchange(transfer->easy, nullptr)) {
		const auto pool = _pools.find(transfer->settings.pool);
		if (pool != _pools.end() && !--pool->second) {
			_pools.erase(pool);
		}
		auto tunnel = 0L;
		curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &tunnel);
		if (code != CURLE_OK
			&& tunnel == 407
			&& transfer->outcome == Outcome::Running) {
			transfer->outcome = Outcome::ProxyAuthentication;
		} else if (code == CURLE_SSL_CONNECT_ERROR
			&& tunnel >= 200
			&& tunnel < 300
			&& transfer->outcome == Outcome::Running) {
			const auto lock = std::lock_guard(transfer->mutex);
			if (transfer->serverCertificate.isEmpty()) {
				transfer->outcome = Outcome::TunnelEnded;
			}
		}
		if (code != CURLE_OK) {
			// Ended early, refused or failed: the connection is closed
			// here, whatever state its answer left it in, and never
			// taken up again.
			curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
		}
		curl_multi_remove_handle(_multi, curl);
		curl_easy_cleanup(curl);
		// Its connection, if kept, waits for the next request.
		for (auto &[socket, entry] : _sockets) {
			if (entry.user == transfer.get()) {
				entry.user = nullptr;
				entry.idleSince = ++_clock;
			}
		}
		// libcurl's own bound of one header line.
		if (code == CURLE_OUT_OF_MEMORY
			&& !transfer->headDone
			&& transfer->outcome == Outcome::Running) {
			transfer->outcome = Outcome::HeadersTooLarge;
		}
		// A header line libcurl refuses before it reaches the reader
		// (a folded one with no header before it).
		if (code == CURLE_BAD_FUNCTION_ARGUMENT
			&& !transfer->headDone
			&& transfer->outcome == Outcome::Running) {
			transfer->outcome = Outcome::Malformed;
		}
	}
	if (const auto share = std::exchange(transfer->share, nullptr)) {
		_shares.release(share);
	}
	curl_slist_free_all(std::exchange(transfer->headers, nullptr));
	_changed = true;
	_active.erase(
		std::remove(_active.begin(), _active.end(), transfer),
		_active.end());
	ReleaseChallenge(transfer.get());
	const auto lock = std::lock_guard(transfer->mutex);
	transfer->post([
			callback = transfer->onDone,
			code,
			outcome = transfer->outcome,
			text = QString::fromUtf8(transfer->error)] {
		callback(code, outcome, text);
	});
}

[[nodiscard]] bool IsRedirect(int status) {
	return (status == 301)
		|| (status == 302)
		|| (status == 303)
		|| (status == 305)
		|| (status == 307)
		|| (status == 308);
}

// The proxy Qt's settings name for the address, as libcurl names it,
// with its user and password.
[[nodiscard]] Proxy ProxyFor(
		QNetworkAccessManager *manager,
		const QUrl &url) {
	auto proxy = manager ? manager->proxy() : QNetworkProxy();
	if (proxy.type() == QNetworkProxy::DefaultProxy) {
		const auto list = QNetworkProxyFactory::proxyForQuery(
			QNetworkProxyQuery(url));
		proxy = list.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : list.front();
	}
	auto host = proxy.hostName().toUtf8();
	if (host.contains(':') && !host.startsWith('[')) {
		// An IPv6 address.
		host = '[' + host + ']';
	}
	const auto address = host + ':' + QByteArray::number(proxy.port());
	auto result = Proxy{
		.user = proxy.user().toUtf8(),
		.password = proxy.password().toUtf8(),
	};
	switch (proxy.type()) {
	case QNetworkProxy::HttpProxy:
	case QNetworkProxy::HttpCachingProxy:
		result.address = "http://" + address;
		return result;
	case QNetworkProxy::Socks5Proxy:
		result.address = "socks5h://" + address;
		return result;
	case QNetworkProxy::DefaultProxy:
	case QNetworkProxy::NoProxy:
	case QNetworkProxy::FtpCachingProxy: break;
	}
	return Proxy();
}

[[nodiscard]] QByteArray Verb(
		QNetworkAccessManager::Operation operation,
		const QNetworkRequest &request) {
	switch (operation) {
	case QNetworkAccessManager::HeadOperation: return "HEAD";
	case QNetworkAccessManager::GetOperation: return "GET";
	case QNetworkAccessManager::PutOperation: return "PUT";
	case QNetworkAccessManager::PostOperation: return "POST";
	case QNetworkAccessManager::DeleteOperation: return "DELETE";
	case QNetworkAccessManager::CustomOperation:
		return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
	case QNetworkAccessManager::UnknownOperation: break;
	}
	return "GET";
}

// Body bytes waiting for the reader, in the blocks they came in: each
// goes as soon as it is read, so a reader that takes a large body at once
// holds it beside no second copy.
class Chunks final {
public:
	[[nodiscard]] qint64 size() const {
		return _size;
	}
	void clear() {
		_list.clear();
		_offset = 0;
		_size = 0;
	}
	void append(QByteArray bytes) {
		if (bytes.isEmpty()) {
			return;
		}
		_size += bytes.size();
		if (_size > kSmall) {
			// A reader that lets much wait: large blocks of their own
			// mapping, each given back whole once read.
			if (_list.empty()
				|| _list.back().capacity() - _list.back().size() < bytes.size()) {
				auto block = QByteArray();
				block.reserve(int(std::max(kLarge, qint64(bytes.size()))));
				_list.push_back(std::move(block));
			}
			_list.back().append(bytes);
			return;
		}
		// A block grown by appends may hold twice its size.
		bytes.squeeze();
		_list.push_back(std::move(bytes));
	}
	qint64 read(char *data, qint64 maxSize) {
		auto done = qint64(0);
		while (done < maxSize && !_list.empty()) {
			const auto &front = _list.front();
			const auto take = std::min(maxSize - done, front.size() - _offset);
			memcpy(data + done, front.constData() + _offset, size_t(take));
			done += take;
			_offset += take;
			if (_offset == front.size()) {
				_list.pop_front();
				_offset = 0;
			}
		}
		_size -= done;
		return done;
	}

private:
	static constexpr auto kSmall = qint64(4) * 1024 * 1024;
	// Above the largest size the allocator keeps in its heap.
	static constexpr auto kLarge = qint64(33) * 1024 * 1024;

	std::deque<QByteArray> _list;
	qint64 _offset = 0;
	qint64 _size = 0;

};

[[nodiscard]] QSslError::SslError QtSslError(int code) {
	switch (code) {
	case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
		return QSslError::UnableToGetIssuerCertificate;
	case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
		return QSslError::UnableToDecryptCertificateSignature;
	case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
		return QSslError::UnableToDecodeIssuerPublicKey;
	case X509_V_ERR_CERT_SIGNATURE_FAILURE: return QSslError::CertificateSignatureFailed;
	case X509_V_ERR_CERT_NOT_YET_VALID: return QSslError::CertificateNotYetValid;
	case X509_V_ERR_CERT_HAS_EXPIRED: return QSslError::CertificateExpired;
	case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD: return QSslError::InvalidNotBeforeField;
	case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD: return QSslError::InvalidNotAfterField;
	case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return QSslError::SelfSignedCertificate;
	case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return QSslError::SelfSignedCertificateInChain;
	case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
		return QSslError::UnableToGetLocalIssuerCertificate;
	case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
		return QSslError::UnableToVerifyFirstCertificate;
	case X509_V_ERR_CERT_REVOKED: return QSslError::CertificateRevoked;
	case X509_V_ERR_INVALID_CA: return QSslError::InvalidCaCertificate;
	case X509_V_ERR_PATH_LENGTH_EXCEEDED: return QSslError::PathLengthExceeded;
	case X509_V_ERR_INVALID_PURPOSE: return QSslError::InvalidPurpose;
	case X509_V_ERR_CERT_UNTRUSTED: return QSslError::CertificateUntrusted;
	case X509_V_ERR_CERT_REJECTED: return QSslError::CertificateRejected;
	case X509_V_ERR_HOSTNAME_MISMATCH:
	case X509_V_ERR_IP_ADDRESS_MISMATCH: return QSslError::HostNameMismatch;
	}
	return QSslError::UnspecifiedError;
}

// The pin of the key of a certificate, as libcurl takes it.
[[nodiscard]] QByteArray KeyPin(const QByteArray &der) {
	auto bytes = reinterpret_cast<const unsigned char*>(der.constData());
	const auto certificate = d2i_X509(nullptr, &bytes, long(der.size()));
	if (!certificate) {
		return QByteArray();
	}
	auto key = static_cast<unsigned char*>(nullptr);
	const auto size = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate), &key);
	const auto result = (size > 0)
		? ("sha256//" + QCryptographicHash::hash(
			QByteArray(reinterpret_cast<const char*>(key), size),
			QCryptographicHash::Sha256).toBase64())
		: QByteArray();
	OPENSSL_free(key);
	X509_free(certificate);
	return result;
}

class WebReply final : public QNetworkReply {
public:
	WebReply(
		QNetworkAccessManager *manager,
		QNetworkAccessManager::Operation operation,
		const QNetworkRequest &request,
		QIODevice *outgoingData)
	: QNetworkReply(manager)
	, _manager(manager)
	, _verb(Verb(operation, request))
	, _policy(RedirectPolicy(manager, request))
	, _bounds(CurrentReplyBounds()) {
		setRequest(request);
		setUrl(request.url());
		setOperation(operation);
		_authorities = request.sslConfiguration().caCertificates();
		open(QIODevice::ReadOnly);
		_idle.setSingleShot(true);
		connect(&_idle, &QTimer::timeout, this, [=, this] { abort(); });
		connect(this, &QNetworkReply::redirectAllowed, this, [=, this] {
			if (_allowedRedirect.isValid()) {
				follow(std::exchange(_allowedRedirect, QUrl()));
			}
		});
		_timeout = request.transferTimeout()
			? request.transferTimeout()
			: manager->transferTimeout();
		if (!outgoingData) {
			start(request.url());
			return;
		}
		_hasBody = _sentBody = true;
		_device = outgoingData;
		_deviceStart = outgoingData->isSequential() ? 0 : outgoingData->pos();
		const auto length = request.header(QNetworkRequest::ContentLengthHeader);
		const auto unbuffered = request.attribute(
			QNetworkRequest::DoNotBufferUploadDataAttribute).toBool();
		if (!outgoingData->isSequential()) {
			// As Qt sends it: the stated length, or what the device holds
			// where it holds less.
			const auto held = std::max(
				outgoingData->size() - outgoingData->pos(),
				qint64(0));
			_bodySize = length.isValid()
				? std::min(length.toLongLong(), held)
				: held;
		} else if (length.isValid() && unbuffered) {
			_bodySize = length.toLongLong();
		} else {
			// As Qt does, all of a sequential device is read first, as
			// it comes, and then sent with its length, unless the
			// request gave one and asked for the body not to be held.
			connect(outgoingData, &QIODevice::readyRead, this, [=, this] {
				gather();
			});
			connect(outgoingData, &QIODevice::readChannelFinished, this, [=, this] {
				gather();
				gathered();
			});
			QMetaObject::invokeMethod(this, [=, this] { gather(); }, Qt::QueuedConnection);
			return;
		}
		connect(outgoingData, &QIODevice::readyRead, this, [=, this] {
			readBody();
		});
		connect(outgoingData, &QIODevice::readChannelFinished, this, [=, this] {
			// The body ends once what the device still holds was read.
			_deviceFinished = true;
			readBody();
		});
		start(request.url());
	}
	~WebReply() override {
		endTransfer();
	}

	void abort() override {
		if (_finished) {
			endTransfer();
			return;
		}
		QNetworkReply::close();
		fail(OperationCanceledError);
	}
	void close() override {
		if (!_finished) {
			abort();
		} else {
			QNetworkReply::close();
		}
	}
	bool isSequential() const override {
		return true;
	}
	void ignoreSslErrors() override {
		_ignoreAll = true;
	}
	qint64 bytesAvailable() const override {
		if (!isOpen()) {
			return 0;
		}
		return QNetworkReply::bytesAvailable() + readable();
	}
	void setReadBufferSize(qint64 size) override {
		QNetworkReply::setReadBufferSize(size);
		if (_transfer) {
			const auto lock = std::lock_guard(_transfer->mutex);
			_transfer->limit = TransferLimit(size);
		}
		if (_transfer) {
			_transfer->room();
		}
		pullLater();
	}

protected:
	void ignoreSslErrorsImplementation(const QList<QSslError> &errors) override {
		_ignored = errors;
	}
	qint64 readData(char *data, qint64 maxSize) override {
		const auto size = std::min(maxSize, readable());
		if (size <= 0) {
			return _finished ? -1 : 0;
		}
		_readable.read(data, size);
		// What the transfer holds back comes once this read returned.
		pullLater();
		return size;
	}
	qint64 writeData(const char *, qint64) override {
		return -1;
	}

private:
	static constexpr auto kProgressInterval = 100;

	[[nodiscard]] static bool Due(QElapsedTimer &choke) {
		if (choke.isValid() && choke.elapsed() < kProgressInterval) {
			return false;
		}
		choke.start();
		return true;
	}

	// What the transfer may hold for the reply to take: the reply's own
	// bound, or a small one. A body faster than its reader waits there.
	[[nodiscard]] static qint64 TransferLimit(qint64 readBufferSize) {
		constexpr auto kMaxHeld = qint64(512) * 1024;
		return (readBufferSize > 0)
			? std::min(readBufferSize, kMaxHeld)
			: kMaxHeld;
	}

	[[nodiscard]] qint64 readable() const {
		return _readable.size();
	}

	// Takes what the transfer holds, as much as the reply's buffer may
	// hold beside what is unread; the transfer goes on once there is room.
	// Returns the bytes taken.
	qint64 pull() {
		if (!_transfer) {
			return 0;
		}
		const auto taken = take();
		if (taken) {
			_transfer->room();
		}
		return taken;
	}
	qint64 take() {
		const auto lock = std::lock_guard(_transfer->mutex);
		_transfer->dataPosted = false;
		auto &buffer = _transfer->buffer;
		const auto bound = readBufferSize();
		const auto room = (bound > 0)
			? std::max(bound - readable(), qint64(0))
			: qint64(buffer.size());
		const auto count = std::min(room, qint64(buffer.size()));
		if (count <= 0) {
			return 0;
		}
		if (count == buffer.size()) {
			_readable.append(std::exchange(buffer, QByteArray()));
		} else {
			_readable.append(buffer.left(int(count)));
			buffer.remove(0, int(count));
		}
		return count;
	}
	void pullLater() {
		if (_pullPosted || !_transfer || _finished) {
			return;
		}
		{
			const auto lock = std::lock_guard(_transfer->mutex);
			if (_transfer->buffer.isEmpty()) {
				return;
			}
		}
		_pullPosted = true;
		const auto generation = _generation;
		QMetaObject::invokeMethod(this, [=, this] {
			_pullPosted = false;
			if (!_finished && _generation == generation) {
				dataArrived();
			}
		}, Qt::QueuedConnection);
	}

	[[nodiscard]] static QNetworkRequest::RedirectPolicy RedirectPolicy(
			QNetworkAccessManager *manager,
			const QNetworkRequest &request) {
		const auto policy = request.attribute(
			QNetworkRequest::RedirectPolicyAttribute);
		if (policy.isValid()) {
			return QNetworkRequest::RedirectPolicy(policy.toInt());
		}
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
		if (request.attribute(QNetworkRequest::FollowRedirectsAttribute).toBool()) {
			return QNetworkRequest::NoLessSafeRedirectPolicy;
		}
QT_WARNING_POP
		return manager->redirectPolicy();
	}

	// A device of no known length, read whole before the request goes.
	void gather() {
		if (!_device || _finished || _gathered) {
			return;
		}
		char bytes[64 * 1024];
		while (true) {
			const auto got = _device->read(bytes, sizeof(bytes));
			if (got < 0) {
				gathered();
				return;
			} else if (!got) {
				return;
			}
			_body.append(bytes, int(got));
		}
	}
	void gathered() {
		if (_gathered || _finished) {
			return;
		}
		_gathered = true;
		_device = nullptr;
		start(url());
	}
	// Reads what libcurl asked for from the device, a step at a time.
	void readBody() {
		constexpr auto kStep = qint64(256) * 1024;
		if (!_transfer || !_device || _finished) {
			return;
		}
		auto wake = false;
		{
			const auto lock = std::lock_guard(_transfer->mutex);
			_transfer->uploadAsked = false;
			auto &upload = _transfer->upload;
			while (!_transfer->uploadEnd && upload.size() < kStep) {
				const auto want = kStep - upload.size();
				auto bytes = QByteArray(int(want), Qt::Uninitialized);
				const auto got = _device->read(bytes.data(), want);
				if (got < 0) {
					_transfer->uploadEnd = true;
				} else if (got == 0) {
					if (_deviceFinished
						|| (!_device->isSequential() && _device->atEnd())) {
						_transfer->uploadEnd = true;
					}
					break;
				} else {
					upload.append(bytes.constData(), int(got));
				}
			}
			if (_transfer->uploadWaits
				&& (!upload.isEmpty() || _transfer->uploadEnd)
				&& !_transfer->resume) {
				_transfer->resume = true;
				wake = true;
			}
		}
		if (wake) {
			TheNetwork->wake();
		}
	}
	void start(const QUrl &url) {
		auto settings = Transfer::Settings{
			.url = url.toEncoded(),
			.verb = _verb,
			.body = _body,
			.hasBody = _hasBody,
			.streamed = (_device != nullptr),
			.bodySize = _device ? _bodySize : qint64(_body.size()),
			.head = (_verb == "HEAD"),
			.authorities = _authorities,
			.pinnedKey = _pinnedKey,
			.proxy = ProxyFor(_manager.data(), url),
			.pool = QByteArray::number(quintptr(_manager.data()))
				+ ' '
				+ url.adjusted(QUrl::RemovePath
					| QUrl::RemoveQuery
					| QUrl::RemoveFragment
					| QUrl::RemoveUserInfo).toEncoded(),
			.maxHeaderLines = _bounds.maxHeaderLines,
			.maxHeaderBytes = _bounds.maxHeaderBytes,
		};
		const auto sent = request();
		for (const auto &name : sent.rawHeaderList()) {
			if (_hasBody
				&& name.compare("content-length", Qt::CaseInsensitive) == 0) {
				// The length the body goes with is the transport's to say.
				continue;
			}
			const auto value = sent.rawHeader(name);
			// An empty value is sent as one, not as a header left out.
			settings.headers.push_back(value.isEmpty()
				? (name + ';')
				: (name + ": " + value));
		}
		const auto transfer = std::make_shared<Transfer>(std::move(settings));
		const auto generation = ++_generation;
		const auto current = [=, this] {
			return !_finished && (_generation == generation);
		};
		transfer->onHead = [=, this](
				int status,
				QByteArray reason,
				HeaderList headers) {
			if (current()) {
				headArrived(status, reason, headers);
			}
		};
		transfer->onData = [=, this] {
			if (current()) {
				dataArrived();
			}
		};
		transfer->onActivity = [=, this] {
			if (current()) {
				{
					const auto lock = std::lock_guard(_transfer->mutex);
					_transfer->activityPosted = false;
				}
				restartIdle();
			}
		};
		transfer->onDone = [=, this](CURLcode code, Outcome outcome, QString text) {
			if (current()) {
				done(code, outcome, text);
			}
		};
		transfer->onUploadWanted = [=, this] {
			if (current()) {
				readBody();
			}
		};
		transfer->onUploadProgress = [=, this] {
			if (!current()) {
				return;
			}
			auto sent = qint64();
			{
				const auto lock = std::lock_guard(_transfer->mutex);
				_transfer->uploadPosted = false;
				sent = _transfer->uploadSent;
			}
			const auto total = _transfer->settings.bodySize;
			if (sent >= 0
				&& sent != _uploaded
				&& (sent == total || Due(_uploadChoke))) {
				_uploaded = sent;
				emit uploadProgress(sent, total);
			}
		};
		transfer->onEncrypted = [=, this] {
			if (current()) {
				emit encrypted();
			}
		};
		transfer->owner = this;
		transfer->limit = TransferLimit(readBufferSize());
		if (const auto carried = std::exchange(_carried, std::nullopt)) {
			transfer->upload = carried->bytes;
			transfer->uploadEnd = carried->ended;
		}
		_transfer = transfer;
		_status = 0;
		_total = -1;
		_reported = 0;
		_downloadChoke.invalidate();
		restartIdle();
		TheNetwork->add(transfer);
	}
	void endTransfer() {
		if (_transfer) {
			_transfer->end();
		}
	}
	void restartIdle() {
		if (_timeout > 0 && !_finished) {
			_idle.start(_timeout);
		}
	}

	void headArrived(int status, const QByteArray &reason, const HeaderList &headers) {
		restartIdle();
		_status = status;
		_reason = reason;
		auto location = QByteArray();
		for (const auto &[name, value] : headers) {
			if (name.compare("location", Qt::CaseInsensitive) == 0) {
				location = value;
			}
		}
		// As Qt's: every answer's head is the reply's until a redirect
		// is followed, and one that is refused keeps its status and
		// Location.
		const auto following = IsRedirect(status)
			&& _policy != QNetworkRequest::ManualRedirectPolicy;
		setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
		setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, reason);
		setAttribute(
			QNetworkRequest::ConnectionEncryptedAttribute,
			url().scheme().toLower() == "https");
		// Lines of one name are joined, as Qt joins them.
		for (const auto &[name, value] : headers) {
			auto joined = rawHeader(name);
			if (!joined.isEmpty()) {
				joined += (name.compare("set-cookie", Qt::CaseInsensitive) == 0)
					? "\n"
					: ", ";
			}
			setRawHeader(name, joined + value);
		}
		if (!following && IsRedirect(status) && !location.isEmpty()) {
			setAttribute(
				QNetworkRequest::RedirectionTargetAttribute,
				QUrl::fromEncoded(location));
		}
		const auto length = header(QNetworkRequest::ContentLengthHeader);
		_total = length.isValid() ? length.toLongLong() : -1;
		emit metaDataChanged();
		if (_finished || !following) {
			return;
		}
		const auto target = QUrl::fromEncoded(location);
		if (!target.isValid() || location.isEmpty()) {
			fail(ProtocolUnknownError);
			return;
		}
		redirect(status, target);
	}
	void clearHeaders() {
		for (const auto &name : rawHeaderList()) {
			// A null value takes the header away.
			setRawHeader(name, QByteArray());
		}
	}
	void redirect(int status, const QUrl &location) {
		// Nothing of the redirect's own body is the reply's.
		endTransfer();
		++_generation;
		{
			const auto lock = std::lock_guard(_transfer->mutex);
			_transfer->buffer.clear();
		}
		_readable.clear();
		const auto target = url().resolved(location);
		const auto scheme = target.scheme().toLower();
		if (++_redirects > request().maximumRedirectsAllowed()) {
			fail(TooManyRedirectsError);
			return;
		} else if ((scheme != "http" && scheme != "https") || target.host().isEmpty()) {
			fail(ProtocolUnknownError);
			return;
		} else if (_policy == QNetworkRequest::NoLessSafeRedirectPolicy
			&& url().scheme().toLower() == "https"
			&& scheme == "http") {
			fail(InsecureRedirectError);
			return;
		} else if (_policy == QNetworkRequest::SameOriginRedirectPolicy
			&& (url().scheme().toLower() != scheme
				|| url().host() != target.host()
				|| url().port() != target.port())) {
			fail(InsecureRedirectError);
			return;
		}
		if (status == 303 || ((status == 301 || status == 302) && _verb == "POST")) {
			_verb = "GET";
			_body = QByteArray();
			_hasBody = false;
			_device = nullptr;
		} else if (_device
			&& (_device->isSequential() || !_device->seek(_deviceStart))) {
			// The body cannot be sent again.
			fail(ContentReSendError);
			return;
		}
		_idle.stop();
		if (_policy == QNetworkRequest::UserVerifiedRedirectPolicy) {
			// Followed once the user emits redirectAllowed().
			_allowedRedirect = target;
			emit redirected(target);
			return;
		}
		emit redirected(target);
		if (!_finished) {
			follow(target);
		}
	}
	void follow(const QUrl &target) {
		if (_finished) {
			return;
		}
		// The next answer's head replaces the redirect's.
		clearHeaders();
		setUrl(target);
		start(target);
	}
	void dataArrived() {
		const auto taken = pull();
		restartIdle();
		if (!taken) {
			return;
		}
		_reported += taken;
		emit readyRead();
		// The whole body is reported once the reply finished, as Qt's.
		if (!_finished && _reported != _total && Due(_downloadChoke)) {
			emit downloadProgress(_reported, _total);
		}
	}
	void done(CURLcode code, Outcome outcome, const QString &text) {
		_idle.stop();
		// The transfer is over: what it still holds is the reader's.
		auto rest = QByteArray();
		{
			const auto lock = std::lock_guard(_transfer->mutex);
			rest = std::exchange(_transfer->buffer, QByteArray());
		}
		if (!rest.isEmpty()) {
			_reported += rest.size();
			_readable.append(std::move(rest));
			emit readyRead();
			if (_finished) {
				return;
			}
		}
		if (outcome == Outcome::HeadersTooLarge) {
			ExpireReply(this);
			return;
		} else if (outcome == Outcome::Malformed) {
			fail(ProtocolFailure);
			return;
		} else if (outcome == Outcome::ProxyAuthentication) {
			fail(ProxyAuthenticationRequiredError);
			return;
		} else if (outcome == Outcome::TunnelEnded) {
			// As Qt's: the connection closed under the handshake.
			fail(RemoteHostClosedError);
			return;
		} else if (outcome == Outcome::ShortBody) {
			// Qt's words for a body device that ended early: none.
			fail(UnknownNetworkError);
			return;
		} else if (outcome != Outcome::Complete && code != CURLE_OK) {
			if ((ErrorOfCurl(code) == SslHandshakeFailedError
				|| code == CURLE_SSL_PINNEDPUBKEYNOTMATCH)
				&& certificateRefused(code)) {
				return;
			}
			fail(ErrorOfCurl(code), text);
			return;
		} else if (!_status) {
			fail(RemoteHostClosedError);
			return;
		} else if (outcome != Outcome::Complete && _transfer->chunks) {
			fail(RemoteHostClosedError);
			return;
		}
		if (_status >= 400) {
			setError(
				ErrorOfStatus(_status),
				(_status == 407)
					? ErrorText(ProxyAuthenticationRequiredError, QString())
					: QStringLiteral("Error transferring %1 - server replied: %2").arg(
						url().toString(),
						QString::fromUtf8(_reason)));
			emit errorOccurred(error());
			if (_finished) {
				return;
			}
		}
		finish();
	}
	// The server's certificate failed: sslErrors lists why, and the
	// request goes again, with that server's key only, when the caller
	// ignores them (in its slot or before). True when it goes again.
	bool certificateRefused(CURLcode code) {
		// Once a key was accepted, only another key is asked about again.
		const auto otherKey = (code == CURLE_SSL_PINNEDPUBKEYNOTMATCH);
		if (!_pinnedKey.isEmpty() && !otherKey) {
			return false;
		}
		auto found = std::vector<std::pair<int, QByteArray>>();
		auto server = QByteArray();
		{
			const auto lock = std::lock_guard(_transfer->mutex);
			found = _transfer->certificateErrors;
			server = _transfer->serverCertificate;
		}
		if (server.isEmpty()) {
			return false;
		} else if (found.empty()) {
			if (!otherKey) {
				return false;
			}
			// The other key's certificate is trusted.
			_pinnedKey = QByteArray();
			return again();
		}
		auto errors = QList<QSslError>();
		for (const auto &[code, der] : found) {
			errors.push_back(QSslError(
				QtSslError(code),
				QSslCertificate(der, QSsl::Der)));
		}
		// A handshake was made, if refused.
		setAttribute(QNetworkRequest::ConnectionEncryptedAttribute, true);
		emit sslErrors(errors);
		if (_finished) {
			return true;
		}
		const auto ignored = _ignoreAll
			|| std::all_of(errors.begin(), errors.end(), [&](const QSslError &error) {
				return _ignored.contains(error);
			});
		const auto pin = ignored ? KeyPin(server) : QByteArray();
		if (pin.isEmpty()) {
			return false;
		}
		_pinnedKey = pin;
		return again();
	}
	// The request goes again, all of its body with it: no byte of it was
	// sent before the handshake failed.
	bool again() {
		if (_device && !_device->isSequential()) {
			if (!_device->seek(_deviceStart)) {
				fail(ContentReSendError);
				return true;
			}
		} else if (_device) {
			const auto lock = std::lock_guard(_transfer->mutex);
			if (_transfer->uploadGiven != _transfer->replay.size()) {
				_carried = std::nullopt;
			} else {
				_carried = Carried{
					.bytes = _transfer->replay + _transfer->upload,
					.ended = _transfer->uploadEnd,
				};
			}
		}
		if (_device && _device->isSequential() && !_carried) {
			fail(ContentReSendError);
			return true;
		}
		start(url());
		return true;
	}
	// The error's text in Qt's words, with what the transport adds.
	[[nodiscard]] QString ErrorText(NetworkError code, const QString &detail) const {
		const auto with = [&](const QString &text) {
			return detail.isEmpty() ? text : (text + QStringLiteral(": ") + detail);
		};
		switch (code) {
		case HostNotFoundError:
			return QStringLiteral("Host %1 not found").arg(url().host());
		case ConnectionRefusedError: return QStringLiteral("Connection refused");
		case RemoteHostClosedError: return QStringLiteral("Connection closed");
		case TimeoutError: return QStringLiteral("Socket operation timed out");
		case ProxyAuthenticationRequiredError:
			return QStringLiteral("Proxy requires authentication");
		case AuthenticationRequiredError:
			return QStringLiteral("Host requires authentication");
		case ProtocolFailure: return QStringLiteral("Data corrupted");
		case ProtocolUnknownError: return QStringLiteral("Unknown protocol specified");
		case SslHandshakeFailedError: return with(QStringLiteral("SSL handshake failed"));
		case TooManyRedirectsError: return QStringLiteral("Too many redirects");
		case InsecureRedirectError: return QStringLiteral("Insecure redirect");
		case OperationCanceledError: return QStringLiteral("Operation canceled");
		default: break;
		}
		return detail.isEmpty() ? QStringLiteral("Unknown error") : detail;
	}
	void fail(NetworkError code, const QString &detail = QString()) {
		if (_finished) {
			return;
		}
		_finished = true;
		endTransfer();
		setError(code, ErrorText(code, detail));
		emit errorOccurred(code);
		finish();
	}
	void finish() {
		_finished = true;
		_idle.stop();
		endTransfer();
		setFinished(true);
		// Once at the end, finished, after any error, as Qt's.
		emit downloadProgress(_reported, (_total < 0) ? _reported : _total);
		if (_sentBody) {
			// Qt's manager ends every reply to a request with a body so.
			emit uploadProgress(0, 0);
		}
		emit readChannelFinished();
		emit finished();
	}

	const QPointer<QNetworkAccessManager> _manager;
	QByteArray _verb;
	QByteArray _body;
	bool _hasBody = false;
	// The body's device, read as the transfer asks, from its start on.
	QPointer<QIODevice> _device;
	qint64 _deviceStart = 0;
	bool _deviceFinished = false;
	qint64 _bodySize = 0;
	bool _gathered = false;
	bool _sentBody = false;
	qint64 _uploaded = -1;
	QList<QSslCertificate> _authorities;
	bool _ignoreAll = false;
	QList<QSslError> _ignored;
	QByteArray _pinnedKey;
	// What was read of a sequential body for a request that goes again.
	struct Carried {
		QByteArray bytes;
		bool ended = false;
	};
	std::optional<Carried> _carried;
	const QNetworkRequest::RedirectPolicy _policy;
	const ReplyBounds _bounds;
	std::shared_ptr<Transfer> _transfer;
	int _generation = 0;
	int _redirects = 0;
	int _timeout = 0;
	QTimer _idle;
	QUrl _allowedRedirect;
	int _status = 0;
	QByteArray _reason;
	qint64 _total = -1;
	qint64 _reported = 0;
	// Progress is told at most every kProgressInterval, as Qt's.
	QElapsedTimer _downloadChoke;
	QElapsedTimer _uploadChoke;
	// Body bytes taken from the transfer, for the reader.
	Chunks _readable;
	bool _pullPosted = false;
	bool _finished = false;

};

} // namespace

NetworkManager::NetworkManager(QObject *parent) : QNetworkAccessManager(parent) {
	static auto once = std::once_flag();
	std::call_once(once, [] {
		curl_global_init(CURL_GLOBAL_DEFAULT);
		TheNetwork = new Network();
		// Made after the TLS library is, so it goes before it at exit.
		struct AtExit {
			~AtExit() {
				TheNetwork->stop();
			}
		};
		static const auto atExit = AtExit();
	});
}

void NetworkManager::SetSocketOpenedHook(std::function<void()> hook) {
	const auto lock = std::lock_guard(SocketOpenedMutex);
	SocketOpenedHook = std::move(hook);
}

QNetworkReply *NetworkManager::createRequest(
		Operation operation,
		const QNetworkRequest &request,
		QIODevice *outgoingData) {
	const auto scheme = request.url().scheme().toLower();
	if (scheme != "http" && scheme != "https") {
		return QNetworkAccessManager::createRequest(operation, request, outgoingData);
	}
	return new WebReply(this, operation, request, outgoingData);
}

} // namespace Storage
