#pragma once

#include "support/loopback_http.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace test {

// A server on 127.0.0.1 that answers each request with bytes of its own
// making, whatever HTTP allows: headers without end, a body that drips.
// Handlers and sources run on the server's own thread.
class RawReplyServer final {
public:
	struct Reply {
		// Written as soon as the request's head arrived.
		QByteArray head;
		// Then its blocks, one after another, up to an empty one.
		std::function<QByteArray()> source;
		// Milliseconds between two blocks; 0 writes them as fast as the
		// client takes them.
		int interval = 0;
	};
	using Handler = std::function<Reply(const QByteArray &requestHead)>;

	RawReplyServer(LoopbackHttpServer::Scheme scheme, Handler handler);
	~RawReplyServer();

	[[nodiscard]] QString url(const QString &path) const;
	[[nodiscard]] int accepted() const;
	[[nodiscard]] int open() const;
	// Bytes the server wrote on all connections.
	[[nodiscard]] qint64 written() const;

private:
	class Worker;
	const bool _tls = false;
	std::unique_ptr<Worker> _worker;

};

} // namespace test
