/*
 * Runs a small HTTP server on its own QThread so that tests can count how a client uses its
 * connections. Constructing it starts the thread and blocks until the port is known. Sockets,
 * timers and waiting answers stay on that thread; the test's thread reads atomics, or takes the
 * mutex for the request lists. A socket's bytes are cut into request heads, each head is recorded,
 * and most answers pass through a queue that is flushed at once or on release().
 */
#include "keep_alive_server.h"

#include "support/loopback_http.h"

#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <sys/socket.h>

#include <atomic>
#include <future>
#include <map>
#include <set>
#include <mutex>

namespace test {

class KeepAliveServer::Worker final : public QThread {
public:
	Worker(
		bool https,
		QByteArray body,
		std::optional<QByteArray> answer,
		Options options)
	: _https(https)
	, _body(std::move(body))
	, _answer(std::move(answer))
	, _options(std::move(options)) {
		// The promise lives in this stack frame. run() fulfils it through _listening before get()
		// returns, so the pointer must not be used after construction.
		auto listening = std::promise<quint16>();
		_listening = &listening;
		start();
		_port = listening.get_future().get();
	}
	~Worker() override {
		quit();
		wait();
	}

	[[nodiscard]] quint16 port() const {
		return _port;
	}
	[[nodiscard]] int accepted() const {
		return _accepted;
	}
	[[nodiscard]] int open() const {
		return _open;
	}
	[[nodiscard]] int mostOpen() const {
		return _mostOpen;
	}
	[[nodiscard]] int strays() const {
		return _strays;
	}
	[[nodiscard]] int connectionsFor(const QByteArray &prefix) const {
		const auto lock = std::lock_guard(_mutex);
		// Counts distinct connections, not requests: matches on connections 1, 1 and 2 give 2.
		// Targets are stored in lower case, so the prefix has to be in lower case too.
		auto result = std::set<int>();
		for (auto i = size_t(0); i != _requests.size(); ++i) {
			if (_targets[i].startsWith(prefix)) {
				result.insert(_requests[i]);
			}
		}
		return int(result.size());
	}
	[[nodiscard]] int held() const {
		return _heldCount;
	}
	void release() {
		// Queued to the worker's thread, which owns _held and the sockets, so release() may return
		// before anything is written.
		QMetaObject::invokeMethod(_context.load(), [=, this] {
			flush();
		}, Qt::QueuedConnection);
	}
	[[nodiscard]] int requestsAfterStrays() const {
		const auto lock = std::lock_guard(_mutex);
		return _crossings;
	}
	[[nodiscard]] std::vector<int> requestConnections() const {
		const auto lock = std::lock_guard(_mutex);
		return _requests;
	}

protected:
	void run() override {
		auto server = LoopbackSocketServer(
			_https,
			[this](QTcpSocket *socket) { serve(socket); });
		server.listen(QHostAddress::LocalHost);
		auto context = QObject();
		// Set before the port is published, so release() finds a context as soon as the
		// constructor is done.
		_context = &context;
		_listening->set_value(server.serverPort());
		exec();
		_context = nullptr;
		server.close();
		// The sockets are the server's children and go with it.
	}

private:
	void serve(QTcpSocket *socket) {
		const auto number = ++_accepted;
		const auto now = ++_open;
		// Raises the maximum. With 2 stored and now at 3, the first exchange stores 3 but leaves
		// most at 2; the next one fails, loads 3 into most and so ends the loop.
		for (auto most = _mostOpen.load(); most < now;) {
			_mostOpen.compare_exchange_weak(most, now);
		}
		const auto buffer = std::make_shared<QByteArray>();
		const auto stalled = std::make_shared<bool>(false);
		QObject::connect(socket, &QTcpSocket::disconnected, socket, [=, this] {
			--_open;
			_answers.erase(socket);
			{
				const auto lock = std::lock_guard(_mutex);
				_strayWritten.erase(socket);
			}
			socket->deleteLater();
		});
		QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
			*buffer += socket->readAll();
			while (!*stalled) {
				const auto end = buffer->indexOf("\r\n\r\n");
				// A head may arrive in pieces: the incomplete rest stays in the buffer until the
				// next readyRead.
				if (end < 0) {
					break;
				}
				const auto head = buffer->left(end).toLower();
				buffer->remove(0, end + 4);
				{
					const auto lock = std::lock_guard(_mutex);
					// Both lists grow under one lock, so the same index in each describes the same
					// request.
					_requests.push_back(number);
					_targets.push_back(head.left(head.indexOf("\r\n")).split(' ').value(1));
					if (_strayWritten.erase(socket)) {
						++_crossings;
					}
				}
				const auto line = head.left(head.indexOf("\r\n")).split(' ');
				const auto stall = line.value(1).startsWith("/stall");
				const auto chunked = line.value(1).startsWith("/chunked");
				const auto close = head.contains("\r\nconnection: close");
				auto answer = "HTTP/1.1 200 OK\r\n"
					"Content-Type: application/octet-stream\r\n"
					+ (chunked
						? QByteArray("Transfer-Encoding: chunked\r\n")
						: ("Content-Length: "
							+ QByteArray::number(_body.size())
							+ "\r\n"))
					+ (close ? "Connection: close\r\n" : "")
					+ "\r\n";
				// A fixed answer wins over the special paths, and the connection stays open even
				// if the request asked to close it.
				if (_answer) {
					respond(socket, *_answer, false);
				} else if (chunked) {
					auto bytes = answer;
					const auto half = _body.size() / 2;
					// Sizes are in hexadecimal: a body of 40 bytes goes out as two pieces of 20,
					// each headed by "14".
					for (const auto &piece : { _body.left(half), _body.mid(half) }) {
						bytes += QByteArray::number(piece.size(), 16)
							+ "\r\n" + piece + "\r\n";
					}
					respond(socket, bytes + "0\r\nX-Trailer: t\r\n\r\n", false);
				} else if (stall) {
					*stalled = true;
					// Announces the full length but sends half. It bypasses the queue, so the hold
					// option does not delay it.
					socket->write(answer + _body.left(_body.size() / 2));
				} else {
					respond(socket, answer + _body, close);
					if (close) {
						break;
					}
				}
			}
		});
	}

	// Writes an answer, or holds it for the batch it belongs to.
	void respond(QTcpSocket *socket, QByteArray bytes, bool close) {
		if (!close && !_options.stray.isEmpty()) {
			// Without a delay the stray bytes share the answer's write, and neither strays() nor
			// requestsAfterStrays() counts them.
			if (!_options.strayDelay) {
				bytes += _options.stray;
			} else {
				// The timer compares this number with the current one, so a newer answer on the
				// connection cancels the older stray.
				const auto answered = ++_answers[socket];
				const auto delay = QRandomGenerator::global()->bounded(
					_options.strayDelay + 1);
				const auto guard = QPointer<QTcpSocket>(socket);
				QTimer::singleShot(delay, socket, [=, this] {
					// Only while the connection waits for a request.
					char byte = 0;
					// bytesAvailable() covers what Qt has read, the peek what the system still
					// holds, without taking it. A result of 0 means the client has closed, so a
					// stray is written on a negative one alone.
					if (guard
						&& _answers[socket] == answered
						&& !guard->bytesAvailable()
						&& ::recv(
							int(guard->socketDescriptor()),
							&byte,
							1,
							MSG_PEEK | MSG_DONTWAIT) < 0) {
						++_strays;
						{
							const auto lock = std::lock_guard(_mutex);
							_strayWritten.insert(socket);
						}
						// Now, not once the loop comes back to it: a
						// request may be on its way by then.
						guard->write(_options.stray);
						guard->flush();
					}
				});
			}
		}
		_held.push_back({ socket, std::move(bytes), close });
		++_heldCount;
		if (!_options.hold) {
			flush();
		}
	}
	void flush() {
		// The queue is emptied before writing, so an answer added meanwhile waits in a fresh list.
		// An answer whose socket is gone is skipped but still leaves the count.
		for (auto &held : std::exchange(_held, {})) {
			--_heldCount;
			if (!held.socket) {
				continue;
			}
			held.socket->write(held.bytes);
			if (held.close) {
				held.socket->disconnectFromHost();
			}
		}
	}

	struct Held {
		QPointer<QTcpSocket> socket;
		QByteArray bytes;
		bool close = false;
	};

	const bool _https = false;
	const QByteArray _body;
	const std::optional<QByteArray> _answer;
	const Options _options;
	std::vector<Held> _held;
	std::atomic<int> _heldCount = 0;
	std::atomic<QObject*> _context = nullptr;
	std::map<QTcpSocket*, int> _answers;
	// Connections with a stray answer and no request since.
	std::set<QTcpSocket*> _strayWritten;
	int _crossings = 0;
	std::atomic<int> _strays = 0;
	std::atomic<int> _mostOpen = 0;
	std::promise<quint16> *_listening = nullptr;
	quint16 _port = 0;
	std::atomic<int> _accepted = 0;
	std::atomic<int> _open = 0;
	mutable std::mutex _mutex;
	std::vector<int> _requests;
	std::vector<QByteArray> _targets;

};

KeepAliveServer::KeepAliveServer(bool https, QByteArray body)
: _https(https)
, _worker(std::make_unique<Worker>(
	https,
	std::move(body),
	std::nullopt,
	Options())) {
}

KeepAliveServer::KeepAliveServer(bool https, QByteArray body, Options options)
: _https(https)
, _worker(std::make_unique<Worker>(
	https,
	std::move(body),
	std::nullopt,
	std::move(options))) {
}

KeepAliveServer::KeepAliveServer(bool https, QByteArray body, QByteArray answer)
: _https(https)
, _worker(std::make_unique<Worker>(
	https,
	std::move(body),
	std::move(answer),
	Options())) {
}

KeepAliveServer::~KeepAliveServer() = default;

quint16 KeepAliveServer::port() const {
	return _worker->port();
}

QString KeepAliveServer::url(const QString &pathAndQuery) const {
	return QString(_https ? "https" : "http")
		+ "://127.0.0.1:"
		+ QString::number(port())
		+ pathAndQuery;
}

int KeepAliveServer::accepted() const {
	return _worker->accepted();
}

int KeepAliveServer::open() const {
	return _worker->open();
}

int KeepAliveServer::mostOpen() const {
	return _worker->mostOpen();
}

int KeepAliveServer::connectionsFor(const QByteArray &prefix) const {
	return _worker->connectionsFor(prefix);
}

int KeepAliveServer::held() const {
	return _worker->held();
}

void KeepAliveServer::release() {
	_worker->release();
}

int KeepAliveServer::strays() const {
	return _worker->strays();
}

int KeepAliveServer::requestsAfterStrays() const {
	return _worker->requestsAfterStrays();
}

std::vector<int> KeepAliveServer::requestConnections() const {
	return _worker->requestConnections();
}

} // namespace test
