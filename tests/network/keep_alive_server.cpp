#include "keep_alive_server.h"

#include "support/loopback_http.h"

#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

#include <atomic>
#include <future>
#include <mutex>

namespace test {

class KeepAliveServer::Worker final : public QThread {
public:
	Worker(bool https, QByteArray body, std::optional<QByteArray> answer)
	: _https(https)
	, _body(std::move(body))
	, _answer(std::move(answer)) {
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
		_listening->set_value(server.serverPort());
		exec();
		server.close();
		// The sockets are the server's children and go with it.
	}

private:
	void serve(QTcpSocket *socket) {
		const auto number = ++_accepted;
		++_open;
		const auto buffer = std::make_shared<QByteArray>();
		const auto stalled = std::make_shared<bool>(false);
		QObject::connect(socket, &QTcpSocket::disconnected, socket, [=, this] {
			--_open;
			socket->deleteLater();
		});
		QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
			*buffer += socket->readAll();
			while (!*stalled) {
				const auto end = buffer->indexOf("\r\n\r\n");
				if (end < 0) {
					break;
				}
				const auto head = buffer->left(end).toLower();
				buffer->remove(0, end + 4);
				{
					const auto lock = std::lock_guard(_mutex);
					_requests.push_back(number);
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
				if (_answer) {
					socket->write(*_answer);
				} else if (chunked) {
					socket->write(answer);
					const auto half = _body.size() / 2;
					for (const auto &piece : { _body.left(half), _body.mid(half) }) {
						socket->write(QByteArray::number(piece.size(), 16)
							+ "\r\n" + piece + "\r\n");
					}
					socket->write("0\r\nX-Trailer: t\r\n\r\n");
				} else if (stall) {
					*stalled = true;
					socket->write(answer + _body.left(_body.size() / 2));
				} else {
					socket->write(answer + _body);
					if (close) {
						socket->disconnectFromHost();
						break;
					}
				}
			}
		});
	}

	const bool _https = false;
	const QByteArray _body;
	const std::optional<QByteArray> _answer;
	std::promise<quint16> *_listening = nullptr;
	quint16 _port = 0;
	std::atomic<int> _accepted = 0;
	std::atomic<int> _open = 0;
	mutable std::mutex _mutex;
	std::vector<int> _requests;

};

KeepAliveServer::KeepAliveServer(bool https, QByteArray body)
: _https(https)
, _worker(std::make_unique<Worker>(https, std::move(body), std::nullopt)) {
}

KeepAliveServer::KeepAliveServer(bool https, QByteArray body, QByteArray answer)
: _https(https)
, _worker(std::make_unique<Worker>(https, std::move(body), std::move(answer))) {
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

std::vector<int> KeepAliveServer::requestConnections() const {
	return _worker->requestConnections();
}

} // namespace test
