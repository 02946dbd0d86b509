#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSslCertificate;
class QSslKey;
class QTcpSocket;

namespace test {

// One request as the loopback server received it.
struct HttpRequest {
	QByteArray method;
	// The request target as sent: path and query, still encoded.
	QByteArray target;
	// The decoded path.
	QString path;
	QUrlQuery query;
	// Header names in lower case.
	QMap<QByteArray, QByteArray> headers;
	QByteArray body;
	// False once the log let the body go to stay within its bound.
	bool bodyKept = true;
	// Connections are numbered from 1 in the order they were accepted.
	int connection = 0;

	[[nodiscard]] QByteArray header(const QByteArray &name) const;
	[[nodiscard]] bool hasHeader(const QByteArray &name) const;
	[[nodiscard]] QString queryValue(const QString &key) const;
};

// What the server answers; every field has a plain default, so a handler
// sets only what its case needs.
struct HttpResponse {
	struct Piece {
		QByteArray bytes;
		// Milliseconds to wait before this piece is written.
		int delay = 0;
	};

	int status = 200;
	QList<QPair<QByteArray, QByteArray>> headers;
	QByteArray body;
	// When set, written one after another in place of the body.
	std::vector<Piece> pieces;
	// When set, the body goes on after the pieces with the blocks this
	// gives, each asked for once the client has taken the previous ones,
	// up to an empty block: a body of any size that is never held whole.
	// Without contentLength or chunked it has no length.
	std::function<QByteArray()> source;
	// "Transfer-Encoding: chunked", one chunk per piece (or the body).
	bool chunked = false;
	// The announced Content-Length; by default the length of what is sent.
	// Set together with chunked, both headers go out.
	std::optional<qint64> contentLength;
	// No length at all: the end of the body is the end of the connection.
	bool noContentLength = false;
	// After the last piece the connection stays open (a stall, or a stream
	// that push() feeds); it ends with dropConnections() or the server.
	bool keepOpen = false;
	// Milliseconds to wait before the status line.
	int delay = 0;

	[[nodiscard]] static HttpResponse Json(
		const QByteArray &json,
		int status = 200);
	[[nodiscard]] static HttpResponse Redirect(
		int status,
		const QByteArray &location);
	[[nodiscard]] static HttpResponse Status(int status);
	// A gzip stream of zeros that inflates to that many mebibytes, about a
	// thousandth of their size, made in a fraction of a second.
	[[nodiscard]] static QByteArray GzipOfZeros(int mebibytes);
	// Such a body marked "Content-Encoding: gzip", whatever the request
	// asked for.
	[[nodiscard]] static HttpResponse GzipBomb(int mebibytes);
};

using HttpHandler = std::function<HttpResponse(const HttpRequest &request)>;

// A TCP server that hands each socket it accepts to a callback, plain or
// as TLS with the loopback identity; the callback runs before the TLS
// handshake starts, so it can connect to the socket's signals first.
class LoopbackSocketServer final : public QTcpServer {
public:
	LoopbackSocketServer(bool tls, std::function<void(QTcpSocket*)> accepted);

protected:
	void incomingConnection(qintptr descriptor) override;

private:
	const bool _tls = false;
	const std::function<void(QTcpSocket*)> _accepted;

};

// An HTTP/1.1 server on 127.0.0.1 (plain or TLS), on a thread of its own,
// answering each path with a handler. Handlers run on the server's thread.
// As real servers do, a connection is kept for the next request after an
// answer whose end the client can tell, unless the request or the
// answer's own headers say "Connection: close"; an answer ended only by
// the close (no length) closes it.
class LoopbackHttpServer final {
public:
	enum class Scheme {
		Http,
		Https,
	};

	explicit LoopbackHttpServer(Scheme scheme = Scheme::Http, quint16 port = 0);
	~LoopbackHttpServer();

	// 0 when listening failed.
	[[nodiscard]] quint16 port() const;
	// "http://127.0.0.1:<port>" or "https://...".
	[[nodiscard]] QString origin() const;
	// The origin with the host "localhost": the same server under another
	// host name.
	[[nodiscard]] QString localhostOrigin() const;
	[[nodiscard]] QString url(const QString &pathAndQuery) const;

	// The handler of one exact decoded path; a later one replaces it.
	void route(const QString &path, HttpHandler handler);
	// Paths without a route; 404 by default.
	void fallback(HttpHandler handler);

	// The log of what arrived is bounded: the newest kKeptRequests, and of
	// those the newest bodies within kKeptBodyBytes (older ones are let go,
	// their bodyKept false); what a handler is given is always whole.
	static constexpr auto kKeptRequests = 4096;
	static constexpr auto kKeptBodyBytes = qint64(4) * 1024 * 1024;
	[[nodiscard]] std::vector<HttpRequest> requests() const;
	[[nodiscard]] int count(const QString &path) const;
	// Requests received since the start or the last clearRequests(),
	// counting those the log let go.
	[[nodiscard]] int received() const;
	void clearRequests();
	// Runs the calling thread's events until that many requests arrived.
	bool waitForRequests(int count) const;

	// Writes bytes to every kept-open connection (as one chunk where the
	// answer is chunked).
	void push(const QByteArray &bytes);
	// Ends every open connection at once.
	void dropConnections();
	// Closes the connections kept between two requests, as a server
	// does once they were idle for a while.
	void closeIdleConnections();
	[[nodiscard]] int openConnections() const;
	// Connections accepted so far, and those kept between two requests.
	[[nodiscard]] int acceptedConnections() const;
	[[nodiscard]] int idleConnections() const;

	// The server's TLS identity: a self-signed certificate for 127.0.0.1
	// and localhost, made once per process.
	[[nodiscard]] static QSslCertificate Certificate();
	[[nodiscard]] static QSslKey PrivateKey();
	// A PEM file holding the certificate, for clients that take a CA file.
	[[nodiscard]] static QString CertificateFile();
	// Adds the certificate to Qt's default TLS configuration.
	static void TrustCertificate();

private:
	class Worker;

	const Scheme _scheme;
	std::unique_ptr<Worker> _worker;

};

} // namespace test
