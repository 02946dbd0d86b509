/*
 * Runs a TCP or TLS server on a thread of its own, whose accepted sockets collect a request head,
 * pass it to the handler and send back the reply's bytes. After the head, blocks come from the
 * reply's source, either paced by a timer or pulled as the socket drains; an empty block closes
 * the connection. The outer object starts and ends the worker through blocking calls and reads its
 * port and counters, which are atomic because they cross threads.
 */
#include "raw_reply_server.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>

#include <atomic>

namespace test {

class RawReplyServer::Worker final : public QTcpServer {
public:
	Worker(bool tls, Handler handler) : _tls(tls), _handler(std::move(handler)) {
	}

	std::atomic<int> accepted = 0;
	std::atomic<int> open = 0;
	std::atomic<qint64> written = 0;

protected:
	void incomingConnection(qintptr descriptor) override {
		const auto socket = _tls
			? new QSslSocket(this)
			: new QTcpSocket(this);
		socket->setSocketDescriptor(descriptor);
		++accepted;
		++open;
		connect(socket, &QTcpSocket::disconnected, this, [=, this] {
			--open;
			socket->deleteLater();
		});
		const auto head = std::make_shared<QByteArray>();
		const auto answered = std::make_shared<bool>(false);
		connect(socket, &QTcpSocket::readyRead, this, [=, this] {
			*head += socket->readAll();
			// The head can arrive split, even inside the blank line, so the search covers
			// everything collected so far. The answered flag limits a connection to one reply.
			if (!*answered && head->contains("\r\n\r\n")) {
				*answered = true;
				answer(socket, _handler(*head));
			}
		});
		if (const auto ssl = qobject_cast<QSslSocket*>(socket)) {
			ssl->setLocalCertificate(LoopbackHttpServer::Certificate());
			ssl->setPrivateKey(LoopbackHttpServer::PrivateKey());
			ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
			ssl->startServerEncryption();
		}
	}

private:
	void write(QTcpSocket *socket, const QByteArray &bytes) {
		// Counts bytes as they are handed to the socket, which may be before the client receives
		// them.
		written += bytes.size();
		socket->write(bytes);
	}
	void answer(QTcpSocket *socket, Reply reply) {
		write(socket, reply.head);
		// Shared by the lambdas below, so that emptying it in end stops them together.
		const auto source = std::make_shared<std::function<QByteArray()>>(
			std::move(reply.source));
		// disconnectFromHost still sends what is queued, and those writes call pump again; it then
		// finds the source empty and does nothing.
		const auto end = [=] {
			*source = nullptr;
			socket->disconnectFromHost();
		};
		if (!*source) {
			end();
			return;
		}
		if (reply.interval > 0) {
			const auto timer = new QTimer(socket);
			connect(timer, &QTimer::timeout, socket, [=, this] {
				if (!*source) {
					return;
				} else if (const auto block = (*source)(); !block.isEmpty()) {
					write(socket, block);
				} else {
					timer->stop();
					end();
				}
			});
			timer->start(reply.interval);
			return;
		}
		// A few blocks wait in the socket at most.
		constexpr auto kQueued = qint64(256) * 1024;
		// With a short head, blocks of 100,000 bytes and nothing sent meanwhile, the loop queues
		// three: 200,000 is below 262,144 and 300,000 is not.
		const auto pump = [=, this] {
			while (*source && socket->bytesToWrite() < kQueued) {
				const auto block = (*source)();
				if (block.isEmpty()) {
					end();
					return;
				}
				write(socket, block);
			}
		};
		const auto ssl = qobject_cast<QSslSocket*>(socket);
		if (ssl) {
			connect(ssl, &QSslSocket::encryptedBytesWritten, socket, pump);
		} else {
			connect(socket, &QTcpSocket::bytesWritten, socket, pump);
		}
		pump();
	}

	const bool _tls = false;
	const Handler _handler;

};

namespace {

QThread *StartThread() {
	const auto result = new QThread();
	result->start();
	return result;
}

} // namespace

RawReplyServer::RawReplyServer(
	LoopbackHttpServer::Scheme scheme,
	Handler handler)
: _tls(scheme == LoopbackHttpServer::Scheme::Https)
, _worker(std::make_unique<Worker>(
	scheme == LoopbackHttpServer::Scheme::Https,
	std::move(handler))) {
	const auto thread = StartThread();
	_worker->moveToThread(thread);
	// The thread must already be running to serve this call. Blocking until listen has run gives
	// url() its port as soon as the constructor returns.
	QMetaObject::invokeMethod(_worker.get(), [=, this] {
		_worker->listen(QHostAddress::LocalHost);
	}, Qt::BlockingQueuedConnection);
}

RawReplyServer::~RawReplyServer() {
	const auto thread = _worker->thread();
	const auto worker = _worker.release();
	// The worker and its sockets are deleted on the thread they live on, and before quit, because
	// a stopped event loop would never run the call.
	QMetaObject::invokeMethod(worker, [=] {
		delete worker;
	}, Qt::BlockingQueuedConnection);
	thread->quit();
	thread->wait();
	delete thread;
}

QString RawReplyServer::url(const QString &path) const {
	return QString(_tls ? "https" : "http")
		+ "://127.0.0.1:"
		+ QString::number(_worker->serverPort())
		+ path;
}

int RawReplyServer::accepted() const {
	return _worker->accepted;
}

int RawReplyServer::open() const {
	return _worker->open;
}

qint64 RawReplyServer::written() const {
	return _worker->written;
}

} // namespace test
