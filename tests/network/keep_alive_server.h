#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

#include <memory>
#include <vector>

namespace test {

// An HTTP/1.1 server on 127.0.0.1 (plain or TLS) that keeps a connection
// open for the next request, as servers commonly do, unless the request
// asks for it to be closed. Every path answers with the one body; a path
// that starts with "/chunked" sends it in two chunks and a trailer, one
// that starts with "/stall" sends half of it, then nothing more until
// the client goes. It runs on a thread of its own.
class KeepAliveServer final {
public:
	KeepAliveServer(bool https, QByteArray body);
	// Answers every request with these bytes, head and body, and keeps
	// the connection open after them.
	KeepAliveServer(bool https, QByteArray body, QByteArray answer);
	struct Options {
		// Written right behind each answer, on the connection kept for
		// the next request: bytes no request asked for.
		QByteArray stray;
		// Written that many milliseconds at most after the answer, at
		// random, while no request came since.
		int strayDelay = 0;
		// Answers wait till release(): all of them go out together.
		bool hold = false;
	};
	KeepAliveServer(bool https, QByteArray body, Options options);
	~KeepAliveServer();

	[[nodiscard]] quint16 port() const;
	[[nodiscard]] QString url(const QString &pathAndQuery) const;
	// Connections accepted so far, and those still open.
	[[nodiscard]] int accepted() const;
	[[nodiscard]] int open() const;
	// The most connections open at once.
	[[nodiscard]] int mostOpen() const;
	// The connections that carried requests for targets of the prefix
	// (those of a test, not of another process that happened on the
	// port).
	[[nodiscard]] int connectionsFor(const QByteArray &prefix) const;
	// Answers held, and sends them all.
	[[nodiscard]] int held() const;
	void release();
	// Stray answers written.
	[[nodiscard]] int strays() const;
	// Requests that came on a connection after a stray answer: sent as
	// it was written, or by a client that did not see it.
	[[nodiscard]] int requestsAfterStrays() const;
	// The connection of each request so far, numbered from 1 in the order
	// they were accepted.
	[[nodiscard]] std::vector<int> requestConnections() const;

private:
	class Worker;
	const bool _https = false;
	std::unique_ptr<Worker> _worker;

};

} // namespace test
