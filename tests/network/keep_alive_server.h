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
	~KeepAliveServer();

	[[nodiscard]] quint16 port() const;
	[[nodiscard]] QString url(const QString &pathAndQuery) const;
	// Connections accepted so far, and those still open.
	[[nodiscard]] int accepted() const;
	[[nodiscard]] int open() const;
	// The connection of each request so far, numbered from 1 in the order
	// they were accepted.
	[[nodiscard]] std::vector<int> requestConnections() const;

private:
	class Worker;
	const bool _https = false;
	std::unique_ptr<Worker> _worker;

};

} // namespace test
