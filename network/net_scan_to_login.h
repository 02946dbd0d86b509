#pragma once

#include "network/event_stream_parser.h"
#include "rpl/event_stream.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslError>

class QNetworkAccessManager;
class QTimer;

namespace Net {

// Waits for the phone side of a QR-code login on the back end's event
// stream: 1 scanned, 2 cancelled, 3 confirmed (info() then holds the
// login token), 4 the stream ended while open, 6 a network or TLS error,
// or a reply that is no stream (a status other than a success, an encoded
// body).
// Reconnects a second after an error, until closed. GUI thread.
class ScanToLogin final : public QObject {
	Q_OBJECT

public:
	ScanToLogin(const QUrl &url, QObject *parent = nullptr);
	~ScanToLogin();

	// Ends the client for good; true also clears the network caches.
	void close(bool clearCaches);

	[[nodiscard]] rpl::producer<int> statusEvents() const {
		return _status.events();
	}
	[[nodiscard]] const QString &info() const {
		return _info;
	}

	static constexpr auto kReconnectDelay = 1000;
	static constexpr auto kTransferTimeout = 300000;
	static constexpr auto kReadBufferSize = qint64(256) * 1024;

private Q_SLOTS:
	void onMetaData();
	void onDataReceived();
	void onConnectionFinished();
	void onConnectionError(QNetworkReply::NetworkError code);
	void onSslErrors(const QList<QSslError> &errors);
	void reconnect();

private:
	void establishConnection();
	void handleDisconnection();
	void processServerData(const QByteArray &data);
	void processEvent(const ServerEvent &event);

	QUrl _url;
	QNetworkAccessManager *_manager = nullptr;
	QPointer<QNetworkReply> _reply;
	QTimer *_reconnectTimer = nullptr;
	bool _closed = false;
	rpl::event_stream<int> _status;
	QString _info;
	EventStreamParser _parser;

};

} // namespace Net
