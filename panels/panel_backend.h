#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtNetwork/QNetworkReply>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace RightBar::Sticker {

// What the sticker library and the version check need of the back-end
// client. The back-end client installs it; until then no request goes out.
class Backend {
public:
	using Headers = QMap<QString, QString>;
	using Query = QMap<QString, QString>;
	using DataCallback = std::function<void(QByteArray body)>;
	using ErrorCallback = std::function<void(QNetworkReply::NetworkError)>;
	using JsonCallback = std::function<void(const nlohmann::json &data)>;

	virtual ~Backend() = default;

	// The back end's base address, read anew for each request.
	[[nodiscard]] virtual QString baseUrl() const = 0;

	// The REST client's asynchronous GET (with its own transfer time-out);
	// the callbacks follow on the GUI thread. False when no request could
	// be made; no callback runs then.
	virtual bool get(
		const QString &url,
		const Headers &headers,
		const Query &query,
		DataCallback data,
		ErrorCallback error) = 0;

	// The reply envelope check: true, after calling the callback with the
	// "data" member, only for the success code with a "data" member.
	virtual bool parseJson(
		const QByteArray &body,
		const JsonCallback &callback) = 0;

	// Fetches the printer model list once; the outcome is not needed.
	virtual void requestMachineTypes() = 0;
};

// Safe from any thread; an empty pointer removes the installed one.
void SetBackend(std::shared_ptr<Backend> backend);
[[nodiscard]] std::shared_ptr<Backend> GetBackend();

} // namespace RightBar::Sticker
