/*
 * Reads login progress from a long-lived GET whose reply is a stream of server events.
 * establishConnection() sends the request and ties the reply's signals to the slots; the bytes go
 * through _parser, and the JSON status of an event becomes a number fired on _status. Errors lead
 * to handleDisconnection(), which lets the reply go and starts the one-shot timer that connects
 * again. _reply names the current reply, so data of an earlier one is ignored, and _closed, set by
 * COMPLETE or close(), rules out further reconnects.
 */
#include "network/net_scan_to_login.h"

#include "Storage/file_download/plain_reply.h"
#include "Storage/file_download/web_transport.h"
#include "util/json_util.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <nlohmann/json.hpp>

namespace Net {
namespace {

constexpr auto kScanned = 1;
constexpr auto kCancelled = 2;
constexpr auto kCompleted = 3;
constexpr auto kEnded = 4;
constexpr auto kFailed = 6;

// A missing member and one of another type both give an empty string; without the type check get()
// would throw on a number.
[[nodiscard]] QString Text(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get<std::string>())
		: QString();
}

} // namespace

ScanToLogin::ScanToLogin(const QUrl &url, QObject *parent)
: QObject(parent)
, _url(url)
, _manager(new Storage::NetworkManager(this))
, _reconnectTimer(new QTimer(this)) {
	_reconnectTimer->setSingleShot(true);
	connect(_reconnectTimer, &QTimer::timeout, this, &ScanToLogin::reconnect);
	establishConnection();
}

ScanToLogin::~ScanToLogin() {
	// The replies go with the manager, without reaching this object.
	if (_manager) {
		for (const auto reply : _manager->findChildren<QNetworkReply*>()) {
			disconnect(reply, nullptr, this, nullptr);
		}
		delete _manager;
	}
}

void ScanToLogin::establishConnection() {
	auto request = QNetworkRequest(_url);
	request.setRawHeader("Connection", "Keep-Alive");
	request.setRawHeader("Content-Type", "text/event-stream");
	request.setRawHeader("Cache-Control", "no-cache");
	request.setTransferTimeout(kTransferTimeout);
	Storage::AskPlainBody(request);
	// A half-received event of the last connection must not be joined to the first bytes of this
	// one.
	_parser.reset();
	_reply = _manager->get(request);
	Storage::BoundReply(_reply, Storage::ReplyKind::Stream);
	// Reading from the network stops while this much waits unread, so
	// the stream's memory stays bounded however fast the server writes.
	_reply->setReadBufferSize(kReadBufferSize);
	connect(_reply, &QNetworkReply::metaDataChanged, this, &ScanToLogin::onMetaData);
	connect(_reply, &QNetworkReply::readyRead, this, &ScanToLogin::onDataReceived);
	connect(_reply, &QNetworkReply::finished, this, &ScanToLogin::onConnectionFinished);
	connect(_reply, &QNetworkReply::errorOccurred, this, &ScanToLogin::onConnectionError);
	connect(_reply, &QNetworkReply::sslErrors, this, &ScanToLogin::onSslErrors);
}

void ScanToLogin::onMetaData() {
	const auto reply = qobject_cast<QNetworkReply*>(sender());
	if (!reply || reply != _reply || Storage::IsPlainSuccess(reply)) {
		return;
	}
	// A failure, a redirect or an encoded body is no stream: it ends as a
	// network error does, without a second report of its abort.
	disconnect(reply, &QNetworkReply::errorOccurred, this, &ScanToLogin::onConnectionError);
	// Fired here because the abort below no longer reaches onConnectionError(); its finished
	// signal still arrives, so a 4 follows this 6.
	_status.fire_copy(kFailed);
	handleDisconnection();
}

void ScanToLogin::onDataReceived() {
	if (const auto reply = qobject_cast<QNetworkReply*>(sender())) {
		if (reply == _reply && Storage::IsPlainSuccess(reply)) {
			processServerData(reply->readAll());
		}
	}
}

void ScanToLogin::processServerData(const QByteArray &data) {
	for (const auto &event : _parser.feed(data)) {
		processEvent(event);
	}
}

void ScanToLogin::processEvent(const ServerEvent &event) {
	auto parsed = Util::JsonUtil::readJson(event.data);
	if (!parsed || !parsed->is_object()) {
		qDebug() << "Server data:" << QString("(%1 bytes, not an object)").arg(
			event.data.size());
		return;
	}
	auto &object = *parsed;
	const auto status = Text(object, "status");
	const auto info = Text(object, "info");
	// The info member is the login token.
	object.erase("info");
	// With the default handler dump() throws on text that is not valid UTF-8.
	qDebug() << "Server data:" << QString::fromStdString(object.dump(
		-1,
		' ',
		false,
		nlohmann::json::error_handler_t::replace));
	if (status == "SCAN") {
		_status.fire_copy(kScanned);
	} else if (status == "COMPLETE") {
		// _closed and _info are set before the event fires, so a listener can read the token from
		// info() at once, and the end of the stream then fires no 4.
		_closed = true;
		_info = info;
		_status.fire_copy(kCompleted);
	} else if (status == "CANCEL") {
		_status.fire_copy(kCancelled);
	}
}

// Failed and aborted replies finish too, so replies are freed here. An end without an error starts
// no reconnect.
void ScanToLogin::onConnectionFinished() {
	const auto reply = qobject_cast<QNetworkReply*>(sender());
	if (!reply) {
		return;
	}
	reply->deleteLater();
	if (!_closed) {
		_status.fire_copy(kEnded);
	}
}

void ScanToLogin::onConnectionError(QNetworkReply::NetworkError code) {
	_status.fire_copy(kFailed);
	if (code != QNetworkReply::OperationCanceledError) {
		handleDisconnection();
	}
}

// The errors are not ignored, so the handshake fails and onConnectionError() follows with its own
// 6 and the reconnect.
void ScanToLogin::onSslErrors(const QList<QSslError> &errors) {
	_status.fire_copy(kFailed);
	for (const auto &error : errors) {
		qDebug() << "SSL Error:" << error.errorString();
	}
}

void ScanToLogin::handleDisconnection() {
	// A reply that reported its error ends by itself (and fires 4 then);
	// aborting it again would lose that end.
	if (const auto reply = std::exchange(_reply, nullptr)) {
		// _reply is already null here: abort() emits its signals at once, and the slots must not
		// take this reply for the current one.
		if (!reply->isFinished() && reply->error() == QNetworkReply::NoError) {
			reply->abort();
		}
	}
	if (!_closed) {
		// Starting a running timer begins its delay again, so errors in quick succession lead to
		// one reconnect.
		_reconnectTimer->start(kReconnectDelay);
	}
}

void ScanToLogin::reconnect() {
	if (!_closed) {
		establishConnection();
	}
}

void ScanToLogin::close(bool clearCaches) {
	_reconnectTimer->stop();
	// Set before abort(), whose finished signal would otherwise fire a 4.
	_closed = true;
	if (const auto reply = std::exchange(_reply, nullptr)) {
		reply->abort();
		reply->deleteLater();
	}
	if (_manager) {
		if (clearCaches) {
			_manager->clearAccessCache();
			_manager->clearConnectionCache();
		}
		// Not deleted at once: a listener may call close() from within a signal of a reply that
		// the manager owns.
		_manager->deleteLater();
		_manager = nullptr;
	}
}

} // namespace Net
