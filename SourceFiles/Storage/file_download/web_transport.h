#pragma once

#include <QtNetwork/QNetworkAccessManager>

#include <functional>

namespace Storage {

// The network manager of every client of the web. Its http and https
// requests run on a transport of the program's own: libcurl's multi
// interface on one network thread for the process, a few connections to
// a host at once and the rest waiting their turn in order, a bounded
// buffer before each reader. It reads an answer's headers line by line
// and refuses them past the header bounds of the reply as they arrive,
// decodes a chunked body with a bounded chunk line, and ends the
// connection at the socket as soon as a reply is aborted, closed or
// deleted, or its answer fails. A connection whose answer ended cleanly
// is kept for the next request to its origin (and closed as soon as its
// server closes it or writes on it unasked; never taken up once anything
// came on it), and new connections resume earlier TLS sessions of
// handshakes that found no fault, under the same proxy setting and
// trusted certificates only. Connections are counted as they are opened:
// 6 to an origin, as Qt's manager opens, and a bound in all. A request's
// body is read from its device as the connection takes it; replies give
// Qt's signals (sslErrors with ignoreSslErrors() among them) and Qt's
// error texts. The network thread ends before the process does. Other
// schemes are Qt's own.
class NetworkManager final : public QNetworkAccessManager {
public:
	explicit NetworkManager(QObject *parent = nullptr);

	// The longest chunk-size line of a chunked body, extensions included.
	static constexpr auto kMaxChunkLine = 4096;

	// For tests: runs on the network thread each time it has opened a
	// socket, before the socket connects.
	static void SetSocketOpenedHook(std::function<void()> hook);

protected:
	QNetworkReply *createRequest(
		Operation operation,
		const QNetworkRequest &request,
		QIODevice *outgoingData) override;

};

} // namespace Storage
