#include "loopback_http.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <zlib.h>

#include <deque>
#include <mutex>

namespace test {
namespace {

// Both are PEM text, the form that QSslCertificate and QSslKey parse and that CertificateFile()
// writes out.
struct Identity {
	QByteArray certificate;
	QByteArray key;
};

QByteArray ReadBio(BIO *bio) {
	char *data = nullptr;
	const auto size = BIO_get_mem_data(bio, &data);
	// The pointer leads into the BIO's own memory, so the bytes are copied before the caller frees
	// it.
	return QByteArray(data, int(size));
}

void AddExtension(X509 *certificate, int nid, const char *value) {
	auto context = X509V3_CTX();
	X509V3_set_ctx_nodb(&context);
	// The certificate stands as both issuer and subject, since it signs itself.
	X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
	const auto extension = X509V3_EXT_conf_nid(
		nullptr,
		&context,
		nid,
		value);
	// X509_add_ext() stores a copy, so the extension made here still has to be freed. The -1
	// appends it after the others.
	X509_add_ext(certificate, extension, -1);
	X509_EXTENSION_free(extension);
}

// A self-signed P-256 certificate for 127.0.0.1 and localhost.
Identity MakeIdentity() {
	const auto key = EVP_EC_gen("P-256");
	const auto certificate = X509_new();
	// The field counts from zero: 2 means version 3, the one that may carry extensions.
	X509_set_version(certificate, 2);
	ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
	// Valid from an hour ago, so a clock that runs slightly behind still accepts it, and for 3650
	// days from now.
	X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
	X509_gmtime_adj(X509_getm_notAfter(certificate), 3650L * 24 * 3600);
	X509_set_pubkey(certificate, key);
	const auto name = X509_get_subject_name(certificate);
	X509_NAME_add_entry_by_txt(
		name,
		"CN",
		MBSTRING_ASC,
		reinterpret_cast<const unsigned char*>("127.0.0.1"),
		-1,
		-1,
		0);
	X509_set_issuer_name(certificate, name);
	// CA:TRUE together with keyCertSign lets the one certificate be installed as an authority and
	// also be presented by the server.
	AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
	AddExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
	AddExtension(certificate, NID_ext_key_usage, "serverAuth");
	// Clients match the host against these names, so both origin() and localhostOrigin() pass the
	// check.
	AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
	// The signature covers all the fields above, so it has to come after the last of them.
	X509_sign(certificate, key, EVP_sha256());

	auto result = Identity();
	const auto certificateBio = BIO_new(BIO_s_mem());
	PEM_write_bio_X509(certificateBio, certificate);
	result.certificate = ReadBio(certificateBio);
	BIO_free(certificateBio);
	const auto keyBio = BIO_new(BIO_s_mem());
	PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
	result.key = ReadBio(keyBio);
	BIO_free(keyBio);

	X509_free(certificate);
	EVP_PKEY_free(key);
	return result;
}

// Made on first use and then shared by the whole process, so the certificate a server presents is
// the same one that TrustCertificate() and CertificateFile() hand out. The static is initialised
// once even when threads race for it.
const Identity &TheIdentity() {
	static const auto result = MakeIdentity();
	return result;
}

QByteArray ReasonPhrase(int status) {
	switch (status) {
	case 100: return "Continue";
	case 200: return "OK";
	case 204: return "No Content";
	case 206: return "Partial Content";
	case 300: return "Multiple Choices";
	case 301: return "Moved Permanently";
	case 302: return "Found";
	case 303: return "See Other";
	case 304: return "Not Modified";
	case 307: return "Temporary Redirect";
	case 308: return "Permanent Redirect";
	case 400: return "Bad Request";
	case 401: return "Unauthorized";
	case 403: return "Forbidden";
	case 404: return "Not Found";
	case 405: return "Method Not Allowed";
	case 416: return "Range Not Satisfiable";
	case 500: return "Internal Server Error";
	case 503: return "Service Unavailable";
	}
	return "Status";
}

} // namespace

// parseHead() stores the names in lower case, so lowering the asked name makes the lookup ignore
// case. An absent header gives an empty value; hasHeader() tells it from an empty one.
QByteArray HttpRequest::header(const QByteArray &name) const {
	return headers.value(name.toLower());
}

bool HttpRequest::hasHeader(const QByteArray &name) const {
	return headers.contains(name.toLower());
}

QString HttpRequest::queryValue(const QString &key) const {
	return query.queryItemValue(key, QUrl::FullyDecoded);
}

HttpResponse HttpResponse::Json(const QByteArray &json, int status) {
	auto result = HttpResponse();
	result.status = status;
	result.headers.push_back({ "Content-Type", "application/json" });
	result.body = json;
	return result;
}

HttpResponse HttpResponse::Redirect(int status, const QByteArray &location) {
	auto result = HttpResponse();
	result.status = status;
	// An empty location leaves the header out, which gives a redirect without a target.
	if (!location.isEmpty()) {
		result.headers.push_back({ "Location", location });
	}
	return result;
}

HttpResponse HttpResponse::Status(int status) {
	auto result = HttpResponse();
	result.status = status;
	return result;
}

// Builds a gzip stream of that many mebibytes of zeros while compressing two of them at most. For
// 3 it takes the first block, appends the second one twice, and writes a length of 3145728 in the
// trailer. An empty array means that zlib could not start.
QByteArray HttpResponse::GzipOfZeros(int mebibytes) {
	constexpr auto kBlock = 1024 * 1024;
	const auto zeros = QByteArray(kBlock, '\0');
	// The zeroed structure selects zlib's default allocators. Window bits of 15 + 16 ask for a
	// gzip wrapper, whose header comes out in front of the first block.
	auto stream = z_stream();
	// Run-length matches: zeros shrink about a thousand times.
	if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_RLE) != Z_OK) {
		return QByteArray();
	}
	// One mebibyte, ended by a full flush: the next starts on a byte of
	// its own and refers to nothing before it.
	const auto block = [&] {
		auto out = QByteArray(64 * 1024, Qt::Uninitialized);
		auto result = QByteArray();
		stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
		stream.avail_in = uInt(zeros.size());
		// A completely filled output buffer may mean that more is pending, so deflate() is called
		// again until it leaves some room.
		do {
			stream.next_out = reinterpret_cast<Bytef*>(out.data());
			stream.avail_out = uInt(out.size());
			deflate(&stream, Z_FULL_FLUSH);
			result.append(out.constData(), out.size() - int(stream.avail_out));
		} while (stream.avail_out == 0);
		return result;
	};
	// Kept apart from the repeated block because it also carries the gzip header, which must
	// appear once.
	auto result = block();
	// Every later block compresses to the same bytes, so they are copied.
	const auto repeated = (mebibytes > 1) ? block() : QByteArray();
	// The stream is dropped unfinished on purpose: its last block and trailer are written by hand
	// below.
	deflateEnd(&stream);
	result.reserve(result.size() + repeated.size() * (mebibytes - 1) + 10);
	// The CRC of the whole, joined from that of one block without
	// reading the rest.
	const auto blockCrc = crc32(
		crc32(0, nullptr, 0),
		reinterpret_cast<const Bytef*>(zeros.constData()),
		uInt(kBlock));
	auto crc = blockCrc;
	for (auto i = 1; i < mebibytes; ++i) {
		crc = crc32_combine(crc, blockCrc, kBlock);
		result.append(repeated);
	}
	// An empty last block of fixed codes, then the gzip trailer: the CRC
	// and the length modulo 2^32, little-endian.
	result.append(char(0x03));
	result.append(char(0x00));
	// Widened before the multiplication, then cut to 32 bits: 4096 mebibytes are exactly 2^32
	// bytes and give 0, while 4097 give 1048576.
	const auto size = quint32(quint64(mebibytes) * kBlock);
	for (const auto value : { quint32(crc), size }) {
		// Lowest byte first: a length of 3145728, or 0x00300000, goes out as 00 00 30 00.
		for (auto shift = 0; shift != 32; shift += 8) {
			result.append(char((value >> shift) & 0xFF));
		}
	}
	return result;
}

// The body is stored compressed, so the length that answer() announces is that of the small gzip
// data and not of the zeros it unpacks to.
HttpResponse HttpResponse::GzipBomb(int mebibytes) {
	auto result = HttpResponse();
	result.headers.push_back({ "Content-Encoding", "gzip" });
	result.headers.push_back({ "Content-Type", "application/json" });
	result.body = GzipOfZeros(mebibytes);
	return result;
}

// The socket side of the server. The connections and their fields are touched on _thread alone and
// need no lock; members declared after _mutex are read and written under it. _port is set before
// the constructor returns and does not change afterwards, so port() reads it freely.
class LoopbackHttpServer::Worker final {
public:
	explicit Worker(Scheme scheme, quint16 port);
	~Worker();

	[[nodiscard]] quint16 port() const {
		return _port;
	}

	void route(const QString &path, HttpHandler handler);
	void fallback(HttpHandler handler);
	[[nodiscard]] std::vector<HttpRequest> requests() const;
	[[nodiscard]] int received() const;
	void clearRequests();
	void push(const QByteArray &bytes);
	void dropConnections();
	void closeIdleConnections();
	[[nodiscard]] int openConnections() const;
	[[nodiscard]] int acceptedConnections() const;
	[[nodiscard]] int idleConnections() const;

private:
	// Held by shared pointers that signal handlers and timers copy, so it can outlive its entry in
	// _connections. The socket may be gone by then, and the QPointer turns null, which is why
	// delayed code tests it first.
	struct Connection {
		int id = 0;
		QPointer<QTcpSocket> socket;
		QByteArray buffer;
		bool headersRead = false;
		bool continueSent = false;
		// Set from the moment a request is complete until next(). Meanwhile readFrom() leaves new
		// data in the socket, so answers keep the order of the requests.
		bool answering = false;
		bool chunked = false;
		// Left unfinished by a keepOpen answer: such connections receive what push() sends and are
		// counted in _open.
		bool open = false;
		// The answer ends the connection.
		bool closing = false;
		// Between answers, waiting for the next request.
		bool idle = false;
		// HTTP/1.0 without keep-alive.
		bool oldVersion = false;
		// A length the answer announced, and the body bytes it wrote: one
		// that ends short of it (or goes past) ends the connection too.
		std::optional<qint64> announced;
		qint64 written = 0;
		qint64 bodyLength = 0;
		HttpRequest request;
		// Gives the body block by block; an empty block ends it.
		std::function<QByteArray()> source;
	};

	void start(quint16 port);
	void accepted(QTcpSocket *socket);
	void readFrom(const std::shared_ptr<Connection> &connection);
	[[nodiscard]] bool parseHead(Connection &connection);
	void answer(const std::shared_ptr<Connection> &connection);
	void writePieces(
		const std::shared_ptr<Connection> &connection,
		std::vector<HttpResponse::Piece> pieces,
		size_t index,
		bool keepOpen);
	void streamFrom(
		const std::shared_ptr<Connection> &connection,
		bool keepOpen);
	void endBody(
		const std::shared_ptr<Connection> &connection,
		bool keepOpen);
	void finish(const std::shared_ptr<Connection> &connection);
	void forget(const std::shared_ptr<Connection> &connection);
	// The answer ended on a kept connection: it waits for the next request.
	void next(const std::shared_ptr<Connection> &connection);
	// Under _mutex.
	void log(const HttpRequest &request);

	const Scheme _scheme;
	QThread _thread;
	std::unique_ptr<QObject> _context;
	std::unique_ptr<QTcpServer> _server;
	quint16 _port = 0;
	int _connectionCounter = 0;
	std::vector<std::shared_ptr<Connection>> _connections;

	mutable std::mutex _mutex;
	QMap<QString, HttpHandler> _routes;
	HttpHandler _fallback;
	std::deque<HttpRequest> _requests;
	// Must equal the sum of the body sizes in _requests, so whatever adds or drops a body changes
	// it too.
	qint64 _loggedBodyBytes = 0;
	int _received = 0;
	int _open = 0;
	int _accepted = 0;
	int _idle = 0;

};

LoopbackHttpServer::Worker::Worker(Scheme scheme, quint16 port)
: _scheme(scheme)
, _context(std::make_unique<QObject>()) {
	_context->moveToThread(&_thread);
	_thread.start();
	// Blocks until the server listens or has failed, so port() is final when the constructor
	// returns.
	QMetaObject::invokeMethod(_context.get(), [=, this] {
		start(port);
	}, Qt::BlockingQueuedConnection);
}

LoopbackHttpServer::Worker::~Worker() {
	QMetaObject::invokeMethod(_context.get(), [=, this] {
		// An abort reports the disconnection at once, and that forgets
		// the connection from the list.
		const auto all = _connections;
		for (const auto &connection : all) {
			if (connection->socket) {
				connection->socket->abort();
			}
		}
		_connections.clear();
		// The server and its sockets are destroyed on the thread they live in, before its event
		// loop is stopped.
		_server = nullptr;
	}, Qt::BlockingQueuedConnection);
	_thread.quit();
	_thread.wait();
	// Deleted after the thread has ended, when no timer or queued call can still run on it.
	_context = nullptr;
	// Under the lock: the server thread wrote them.
	const auto lock = std::lock_guard(_mutex);
	_requests.clear();
	_loggedBodyBytes = 0;
	_routes.clear();
	_fallback = nullptr;
}

void LoopbackHttpServer::Worker::start(quint16 port) {
	_server = std::make_unique<LoopbackSocketServer>(
		_scheme == Scheme::Https,
		[this](QTcpSocket *socket) { accepted(socket); });
	// Port 0 lets the system choose, hence the number is read back. After a failed listen _port
	// stays 0, which is how callers notice it.
	if (_server->listen(QHostAddress::LocalHost, port)) {
		_port = _server->serverPort();
	}
}

void LoopbackHttpServer::Worker::route(const QString &path, HttpHandler handler) {
	const auto lock = std::lock_guard(_mutex);
	// The key is the decoded path without the query. A second handler for the same path replaces
	// the first.
	_routes[path] = std::move(handler);
}

void LoopbackHttpServer::Worker::fallback(HttpHandler handler) {
	const auto lock = std::lock_guard(_mutex);
	_fallback = std::move(handler);
}

std::vector<HttpRequest> LoopbackHttpServer::Worker::requests() const {
	const auto lock = std::lock_guard(_mutex);
	return { _requests.begin(), _requests.end() };
}

int LoopbackHttpServer::Worker::received() const {
	const auto lock = std::lock_guard(_mutex);
	return _received;
}

void LoopbackHttpServer::Worker::clearRequests() {
	const auto lock = std::lock_guard(_mutex);
	_requests.clear();
	_loggedBodyBytes = 0;
	_received = 0;
}

void LoopbackHttpServer::Worker::log(const HttpRequest &request) {
	++_received;
	_requests.push_back(request);
	_loggedBodyBytes += request.body.size();
	// Old entries leave with their bodies, but _received is not lowered, so received() can exceed
	// the size of requests().
	while (int(_requests.size()) > kKeptRequests) {
		_loggedBodyBytes -= _requests.front().body.size();
		_requests.pop_front();
	}
	// The oldest bodies go first; the newest one stays even when larger.
	for (auto i = _requests.begin()
		; _loggedBodyBytes > kKeptBodyBytes && i + 1 < _requests.end()
		; ++i) {
		// With a limit of 10 bytes and bodies of 6, 3 and 4, the sum of 13 loses the 6 and the
		// loop stops at 7. The entry stays in the log, and bodyKept tells a dropped body from one
		// that was empty.
		if (i->bodyKept && !i->body.isEmpty()) {
			_loggedBodyBytes -= i->body.size();
			i->body = QByteArray();
			i->bodyKept = false;
		}
	}
}

int LoopbackHttpServer::Worker::openConnections() const {
	const auto lock = std::lock_guard(_mutex);
	return _open;
}

int LoopbackHttpServer::Worker::acceptedConnections() const {
	const auto lock = std::lock_guard(_mutex);
	return _accepted;
}

int LoopbackHttpServer::Worker::idleConnections() const {
	const auto lock = std::lock_guard(_mutex);
	return _idle;
}

// Runs on the server thread and waits for it, so a handler must not call this, dropConnections()
// or closeIdleConnections(): it would wait for itself.
void LoopbackHttpServer::Worker::push(const QByteArray &bytes) {
	QMetaObject::invokeMethod(_context.get(), [=, this] {
		for (const auto &connection : _connections) {
			if (!connection->open || !connection->socket) {
				continue;
			}
			// A chunk starts with its size in hexadecimal: 26 bytes are announced as "1a". The
			// bytes must not be empty here, because a chunk of size zero ends the body.
			if (connection->chunked) {
				connection->socket->write(
					QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
			} else {
				connection->socket->write(bytes);
			}
			connection->socket->flush();
		}
	}, Qt::BlockingQueuedConnection);
}

void LoopbackHttpServer::Worker::dropConnections() {
	QMetaObject::invokeMethod(_context.get(), [=, this] {
		// Iterates over a copy, because abort() emits disconnected() at once and that erases the
		// entry from _connections. The forget() below then finds nothing to do.
		const auto all = _connections;
		for (const auto &connection : all) {
			if (connection->socket) {
				connection->socket->abort();
			}
			forget(connection);
		}
	}, Qt::BlockingQueuedConnection);
}

void LoopbackHttpServer::Worker::closeIdleConnections() {
	QMetaObject::invokeMethod(_context.get(), [=, this] {
		const auto all = _connections;
		for (const auto &connection : all) {
			// Connections in the middle of a request or an answer are left alone.
			if (connection->idle && connection->socket) {
				connection->socket->disconnectFromHost();
			}
		}
	}, Qt::BlockingQueuedConnection);
}

void LoopbackHttpServer::Worker::accepted(QTcpSocket *socket) {
	const auto connection = std::make_shared<Connection>();
	connection->id = ++_connectionCounter;
	connection->socket = socket;
	_connections.push_back(connection);
	{
		const auto lock = std::lock_guard(_mutex);
		++_accepted;
	}
	// With _context as the receiver the handlers run on the server thread. They hold the
	// connection by value, which keeps it alive while the socket exists.
	QObject::connect(socket, &QTcpSocket::readyRead, _context.get(), [=, this] {
		readFrom(connection);
	});
	QObject::connect(socket, &QTcpSocket::disconnected, _context.get(), [=, this] {
		forget(connection);
		// Deleted later, since the socket is still emitting this signal.
		socket->deleteLater();
	});
}

// May be called twice for one connection: the second call does not find it and returns, so the
// counters go down once. Clearing each flag together with its counter keeps the two in step.
void LoopbackHttpServer::Worker::forget(
		const std::shared_ptr<Connection> &connection) {
	const auto i = std::find(_connections.begin(), _connections.end(), connection);
	if (i == _connections.end()) {
		return;
	}
	if (connection->open) {
		connection->open = false;
		const auto lock = std::lock_guard(_mutex);
		--_open;
	}
	if (connection->idle) {
		connection->idle = false;
		const auto lock = std::lock_guard(_mutex);
		--_idle;
	}
	_connections.erase(i);
}

// Takes the head out of the buffer once its blank line has arrived and leaves the body bytes
// there. Until then it returns false and changes nothing.
bool LoopbackHttpServer::Worker::parseHead(Connection &connection) {
	const auto end = connection.buffer.indexOf("\r\n\r\n");
	if (end < 0) {
		return false;
	}
	const auto head = connection.buffer.left(end);
	connection.buffer.remove(0, end + 4);
	// Split at the line feed; the carriage return left at the end of a line goes with trimmed().
	const auto lines = head.split('\n');
	const auto requestLine = lines.front().trimmed().split(' ');
	auto &request = connection.request;
	request.connection = connection.id;
	// value() gives an empty string for a missing part, so a malformed request line does not read
	// past the list.
	request.method = requestLine.value(0);
	request.target = requestLine.value(1);
	const auto url = QUrl::fromEncoded("http://127.0.0.1" + request.target);
	request.path = url.path(QUrl::FullyDecoded);
	// Kept encoded, so that a "%26" inside a value does not split it in two; queryValue() decodes
	// it at the end.
	request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
	for (auto i = 1; i < lines.size(); ++i) {
		const auto line = lines[i].trimmed();
		const auto colon = line.indexOf(':');
		if (colon > 0) {
			request.headers.insert(
				line.left(colon).trimmed().toLower(),
				line.mid(colon + 1).trimmed());
		}
	}
	// A missing or unreadable length counts as 0, and the request is then complete with its head.
	connection.bodyLength = request.header("content-length").toLongLong();
	connection.oldVersion = (requestLine.value(2) == "HTTP/1.0")
		&& request.header("connection").toLower() != "keep-alive";
	connection.headersRead = true;
	return true;
}

// Called again for each arrival until a request is whole. If a head announcing 5 bytes comes with
// 2 of them, the call returns with headersRead set; the next one appends the other 3 and goes on
// to answer().
void LoopbackHttpServer::Worker::readFrom(
		const std::shared_ptr<Connection> &connection) {
	if (!connection->socket || connection->answering) {
		return;
	}
	connection->buffer.append(connection->socket->readAll());
	if (connection->buffer.isEmpty()) {
		return;
	}
	// The first byte of a new request ends the idle state, even if the head is still incomplete.
	if (connection->idle) {
		connection->idle = false;
		const auto lock = std::lock_guard(_mutex);
		--_idle;
	}
	if (!connection->headersRead && !parseHead(*connection)) {
		return;
	}
	if (connection->buffer.size() < connection->bodyLength) {
		if (!connection->continueSent
			&& connection->request.header("expect").toLower() == "100-continue") {
			// Sent once for a request, however many pieces the body arrives in; next() clears the
			// flag.
			connection->continueSent = true;
			connection->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
		}
		return;
	}
	connection->request.body = connection->buffer.left(connection->bodyLength);
	// A next request sent at once waits its turn.
	connection->buffer.remove(0, int(connection->bodyLength));
	connection->answering = true;
	answer(connection);
}

void LoopbackHttpServer::Worker::answer(
		const std::shared_ptr<Connection> &connection) {
	const auto request = connection->request;
	auto handler = HttpHandler();
	{
		const auto lock = std::lock_guard(_mutex);
		// Logged before the handler runs, so a test can see a request whose handler is still
		// waiting.
		log(request);
		handler = _routes.value(request.path, _fallback);
	}
	// Called without the lock, so a handler may itself add routes or read the log.
	auto response = handler ? handler(request) : HttpResponse::Status(404);
	// A plain body is sent as a single piece without delay. When pieces are given, the body is
	// ignored.
	if (response.pieces.empty() && !response.body.isEmpty()) {
		response.pieces.push_back({ response.body, 0 });
	}
	auto total = qint64(0);
	for (const auto &piece : response.pieces) {
		total += piece.bytes.size();
	}
	auto head = "HTTP/1.1 "
		+ QByteArray::number(response.status)
		+ ' '
		+ ReasonPhrase(response.status)
		+ "\r\n";
	for (const auto &[name, value] : response.headers) {
		head += name + ": " + value + "\r\n";
	}
	if (response.chunked) {
		head += "Transfer-Encoding: chunked\r\n";
	}
	// A generated body has no length unless the handler states one. Without it, the end is marked
	// by chunks or by closing.
	const auto lengthKnown = !response.source || response.contentLength;
	// A chunked answer gets the header solely when the handler set a length itself. A stated
	// length wins over the sum of the pieces, so a test can announce 10 bytes and send 6.
	if (!response.noContentLength
		&& lengthKnown
		&& (!response.chunked || response.contentLength)) {
		head += "Content-Length: "
			+ QByteArray::number(response.contentLength.value_or(total))
			+ "\r\n";
	}
	// Kept for the next request as servers keep it, unless the request
	// or the handler asks to close, or only the close ends the body.
	const auto asked = [](const QByteArray &value) {
		return value.toLower().split(',').contains("close")
			|| value.toLower().trimmed() == "close";
	};
	auto closeSaid = false;
	for (const auto &[name, value] : response.headers) {
		if (name.compare("connection", Qt::CaseInsensitive) == 0 && asked(value)) {
			closeSaid = true;
		}
	}
	connection->closing = asked(request.header("connection"))
		|| connection->oldVersion
		|| !(lengthKnown || response.chunked)
		|| response.noContentLength
		|| (response.status < 200)
		|| closeSaid;
	// Not added when the handler already sent such a header, nor to an answer that stays open for
	// push().
	if (!response.keepOpen && connection->closing && !closeSaid) {
		head += "Connection: close\r\n";
	}
	head += "\r\n";
	connection->chunked = response.chunked;
	connection->announced = response.chunked
		? std::nullopt
		: response.contentLength;
	connection->written = 0;
	const auto keepOpen = response.keepOpen;
	auto pieces = std::move(response.pieces);
	connection->source = std::move(response.source);
	// Copies what it needs, because with a delay it runs after answer() has returned, and the
	// client may have left by then.
	const auto send = [=, this] {
		if (!connection->socket) {
			return;
		}
		connection->socket->write(head);
		writePieces(connection, pieces, 0, keepOpen);
	};
	if (response.delay > 0) {
		QTimer::singleShot(response.delay, _context.get(), send);
	} else {
		send();
	}
}

// Writes the pieces from index on until one has a delay, then returns and lets a timer continue.
// For A without delay and B with 50 ms, A is written and flushed, and the later call starts at B.
void LoopbackHttpServer::Worker::writePieces(
		const std::shared_ptr<Connection> &connection,
		std::vector<HttpResponse::Piece> pieces,
		size_t index,
		bool keepOpen) {
	const auto socket = connection->socket;
	if (!socket) {
		return;
	}
	while (index < pieces.size()) {
		const auto &piece = pieces[index];
		if (piece.delay > 0) {
			const auto delay = piece.delay;
			auto later = pieces;
			// Cleared in the copy, or the later call would wait again for the same piece.
			later[index].delay = 0;
			socket->flush();
			QTimer::singleShot(delay, _context.get(), [=, this] {
				writePieces(connection, later, index, keepOpen);
			});
			return;
		}
		if (connection->chunked) {
			socket->write(QByteArray::number(piece.bytes.size(), 16) + "\r\n");
			socket->write(piece.bytes);
			socket->write("\r\n");
		} else {
			socket->write(piece.bytes);
			connection->written += piece.bytes.size();
		}
		++index;
	}
	// A source comes after the pieces, so an answer can start with fixed bytes and go on with
	// generated ones.
	if (connection->source) {
		streamFrom(connection, keepOpen);
		return;
	}
	endBody(connection, keepOpen);
}

void LoopbackHttpServer::Worker::streamFrom(
		const std::shared_ptr<Connection> &connection,
		bool keepOpen) {
	const auto socket = connection->socket;
	if (!socket) {
		return;
	}
	// A few blocks wait in the socket at most.
	constexpr auto kQueued = qint64(512) * 1024;
	// Called once directly and then whenever the socket has written something. It refills the
	// queue up to 512 KiB, so a body of great length does not pile up in memory when the client
	// reads slowly.
	const auto pump = [=, this] {
		if (!connection->source || !connection->socket) {
			return;
		}
		while (socket->bytesToWrite() < kQueued) {
			const auto block = connection->source();
			if (block.isEmpty()) {
				// Cleared before endBody(), whose writes and flush can emit bytesWritten() and
				// lead back here; the check at the top then returns.
				connection->source = nullptr;
				endBody(connection, keepOpen);
				return;
			}
			if (connection->chunked) {
				socket->write(QByteArray::number(block.size(), 16) + "\r\n");
				socket->write(block);
				socket->write("\r\n");
			} else {
				socket->write(block);
				connection->written += block.size();
			}
		}
	};
	QObject::connect(socket, &QTcpSocket::bytesWritten, _context.get(), pump);
	QObject::connect(socket, &QTcpSocket::disconnected, _context.get(), [=] {
		connection->source = nullptr;
	});
	pump();
}

void LoopbackHttpServer::Worker::endBody(
		const std::shared_ptr<Connection> &connection,
		bool keepOpen) {
	const auto socket = connection->socket;
	if (!socket) {
		return;
	}
	socket->flush();
	// No closing chunk is sent and answering stays set, so the body remains unfinished for push()
	// and no further request is read.
	if (keepOpen) {
		if (!connection->open) {
			connection->open = true;
			const auto lock = std::lock_guard(_mutex);
			++_open;
		}
		return;
	}
	if (connection->chunked) {
		socket->write("0\r\n\r\n");
	}
	// With 10 bytes announced and 6 written the client still waits for 4, and a next answer would
	// be taken for them, so the connection is closed. When the two agree it is kept.
	if (connection->closing
		|| (connection->announced && *connection->announced != connection->written)) {
		finish(connection);
	} else {
		next(connection);
	}
}

void LoopbackHttpServer::Worker::next(
		const std::shared_ptr<Connection> &connection) {
	const auto socket = connection->socket;
	socket->flush();
	// All that belongs to the finished request is reset, but not the buffer, which may already
	// hold the start of the next one.
	connection->headersRead = false;
	connection->continueSent = false;
	connection->answering = false;
	connection->chunked = false;
	connection->bodyLength = 0;
	connection->request = HttpRequest();
	connection->source = nullptr;
	connection->oldVersion = false;
	connection->announced = std::nullopt;
	connection->written = 0;
	// The next request may be here already: it is read on the next turn
	// of the loop, so a long run of requests sent at once does not
	// deepen the stack with each answer.
	if (!connection->buffer.isEmpty() || socket->bytesAvailable() > 0) {
		QMetaObject::invokeMethod(_context.get(), [=, this] {
			readFrom(connection);
		}, Qt::QueuedConnection);
		return;
	}
	// Reached when nothing is waiting, so idleConnections() does not count a connection with a
	// request already at hand.
	connection->idle = true;
	const auto lock = std::lock_guard(_mutex);
	++_idle;
}

void LoopbackHttpServer::Worker::finish(
		const std::shared_ptr<Connection> &connection) {
	if (const auto socket = connection->socket) {
		socket->flush();
		// Closes after the pending bytes are sent, unlike abort(), which drops them. The
		// disconnected() signal then leads to forget().
		socket->disconnectFromHost();
	}
}

LoopbackSocketServer::LoopbackSocketServer(
	bool tls,
	std::function<void(QTcpSocket*)> accepted)
: _tls(tls)
, _accepted(std::move(accepted)) {
}

// Makes the socket itself and hands it straight to the callback, in place of Qt's queue of pending
// connections. The server is its parent and so owns it.
void LoopbackSocketServer::incomingConnection(qintptr descriptor) {
	if (!_tls) {
		const auto socket = new QTcpSocket(this);
		socket->setSocketDescriptor(descriptor);
		_accepted(socket);
		return;
	}
	const auto socket = new QSslSocket(this);
	socket->setSocketDescriptor(descriptor);
	socket->setLocalCertificate(LoopbackHttpServer::Certificate());
	socket->setPrivateKey(LoopbackHttpServer::PrivateKey());
	socket->setPeerVerifyMode(QSslSocket::VerifyNone);
	// The callback connects its signals before the handshake starts, so the first decrypted bytes
	// are not missed. The certificate and key must be set by then as well.
	_accepted(socket);
	socket->startServerEncryption();
}

LoopbackHttpServer::LoopbackHttpServer(Scheme scheme, quint16 port)
: _scheme(scheme)
, _worker(std::make_unique<Worker>(scheme, port)) {
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const {
	return _worker->port();
}

QString LoopbackHttpServer::origin() const {
	return QString("%1://127.0.0.1:%2").arg(
		(_scheme == Scheme::Https) ? "https" : "http",
		QString::number(port()));
}

QString LoopbackHttpServer::localhostOrigin() const {
	return QString("%1://localhost:%2").arg(
		(_scheme == Scheme::Https) ? "https" : "http",
		QString::number(port()));
}

QString LoopbackHttpServer::url(const QString &pathAndQuery) const {
	return origin() + pathAndQuery;
}

void LoopbackHttpServer::route(const QString &path, HttpHandler handler) {
	_worker->route(path, std::move(handler));
}

void LoopbackHttpServer::fallback(HttpHandler handler) {
	_worker->fallback(std::move(handler));
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
	return _worker->requests();
}

int LoopbackHttpServer::received() const {
	return _worker->received();
}

// Searches the kept log, so requests that were trimmed from it or cleared are not counted, unlike
// in received().
int LoopbackHttpServer::count(const QString &path) const {
	const auto all = requests();
	return int(std::count_if(all.begin(), all.end(), [&](const HttpRequest &r) {
		return r.path == path;
	}));
}

void LoopbackHttpServer::clearRequests() {
	_worker->clearRequests();
}

// Returns once that many requests have come since the last clearRequests(). It runs the caller's
// event loop in between, because a client on the same thread could not send anything otherwise.
bool LoopbackHttpServer::waitForRequests(int count) const {
	while (received() < count) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(1);
	}
	return true;
}

void LoopbackHttpServer::push(const QByteArray &bytes) {
	_worker->push(bytes);
}

void LoopbackHttpServer::dropConnections() {
	_worker->dropConnections();
}

int LoopbackHttpServer::openConnections() const {
	return _worker->openConnections();
}

void LoopbackHttpServer::closeIdleConnections() {
	_worker->closeIdleConnections();
}

int LoopbackHttpServer::acceptedConnections() const {
	return _worker->acceptedConnections();
}

int LoopbackHttpServer::idleConnections() const {
	return _worker->idleConnections();
}

QSslCertificate LoopbackHttpServer::Certificate() {
	return QSslCertificate(TheIdentity().certificate, QSsl::Pem);
}

QSslKey LoopbackHttpServer::PrivateKey() {
	return QSslKey(TheIdentity().key, QSsl::Ec, QSsl::Pem);
}

QString LoopbackHttpServer::CertificateFile() {
	// Never deleted, so the file stays in place for the rest of the process, and it is written
	// once, on the first call.
	static const auto folder = new QTemporaryDir();
	static const auto path = [] {
		const auto result = folder->filePath("loopback-ca.pem");
		auto file = QFile(result);
		if (file.open(QIODevice::WriteOnly)) {
			file.write(TheIdentity().certificate);
		}
		return result;
	}();
	return path;
}

void LoopbackHttpServer::TrustCertificate() {
	// The certificate is added once, however often this is called. It goes into the process-wide
	// default, so it reaches configurations taken from that default afterwards and not copies made
	// earlier.
	static auto once = std::once_flag();
	std::call_once(once, [] {
		auto configuration = QSslConfiguration::defaultConfiguration();
		configuration.addCaCertificate(Certificate());
		QSslConfiguration::setDefaultConfiguration(configuration);
	});
}

} // namespace test
