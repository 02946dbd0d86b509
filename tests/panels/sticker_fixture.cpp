/*
 * Sends GET requests over Qt's network stack for the sticker client and checks the JSON envelope
 * of the answers. get() returns before the reply exists, so a test has to run events, as WaitFor()
 * does, before a callback fires or the reply count moves.
 */
#include "sticker_fixture.h"

#include "support/loopback_http.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <nlohmann/json.hpp>

namespace test {

FakeStickerBackend::FakeStickerBackend(QString baseUrl)
: _baseUrl(std::move(baseUrl))
, _manager(std::make_unique<QNetworkAccessManager>()) {
}

// Defaulted here because the header only declares QNetworkAccessManager, and unique_ptr needs the
// full type to delete it.
FakeStickerBackend::~FakeStickerBackend() = default;

bool FakeStickerBackend::get(
		const QString &url,
		const Headers &headers,
		const Query &query,
		DataCallback data,
		ErrorCallback error) {
	auto address = QUrl(url);
	auto items = QUrlQuery();
	for (auto i = query.begin(); i != query.end(); ++i) {
		items.addQueryItem(i.key(), i.value());
	}
	// Replaces a query already present in the url.
	address.setQuery(items);
	auto request = QNetworkRequest(address);
	for (auto i = headers.begin(); i != headers.end(); ++i) {
		request.setRawHeader(i.key().toUtf8(), i.value().toUtf8());
	}
	request.setRawHeader("Connection", "close");
	request.setTransferTimeout(15000);
	const auto reply = _manager->get(request);
	QObject::connect(reply, &QNetworkReply::finished, reply, [=, this] {
		// The reply is still emitting finished, so its deletion waits for the event loop and
		// readAll() below stays valid.
		reply->deleteLater();
		++replies;
		if (reply->error() != QNetworkReply::NoError) {
			error(reply->error());
		} else {
			data(reply->readAll());
		}
	});
	return true;
}

bool FakeStickerBackend::parseJson(
		const QByteArray &body,
		const JsonCallback &callback) {
	++parsed;
	// With exceptions turned off, a malformed body gives a discarded value, which is_object()
	// rejects.
	const auto envelope = nlohmann::json::parse(
		body.begin(),
		body.end(),
		nullptr,
		false);
	if (!envelope.is_object()) {
		return false;
	}
	const auto code = envelope.find("code");
	const auto data = envelope.find("data");
	if (code == envelope.end()
		|| !code->is_number_integer()
		|| code->get<int>() != 200
		|| data == envelope.end()) {
		return false;
	}
	if (callback) {
		callback(*data);
	}
	return true;
}

HttpResponse Envelope(const QByteArray &data, int code) {
	// The data goes in verbatim, so it must itself be JSON text.
	return HttpResponse::Json("{\"code\":" + QByteArray::number(code)
		+ ",\"msg\":\"\",\"data\":" + data + "}");
}

bool WaitFor(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return true;
}

} // namespace test
