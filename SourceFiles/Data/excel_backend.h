#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtNetwork/QNetworkReply>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace Data {

// What the cloud spreadsheet files need of the back-end client and of the
// logged-in user. The back-end client installs it at start; until then no
// request can be started.
class ExcelBackend {
public:
	using Headers = QMap<QString, QString>;
	using Query = QMap<QString, QString>;
	using DataCallback = std::function<void(QByteArray body)>;
	using ErrorCallback = std::function<void(QNetworkReply::NetworkError)>;

	virtual ~ExcelBackend() = default;

	// The REST client's requests: false when none could be started. With
	// sync the callbacks have run when the call returns; otherwise they
	// follow on the GUI thread.
	virtual bool get(
		const QString &url,
		bool sync,
		const Headers &headers,
		const Query &query,
		DataCallback data,
		ErrorCallback error) = 0;
	virtual bool post(
		const QString &url,
		const QByteArray &body,
		bool sync,
		const Headers &headers,
		DataCallback data,
		ErrorCallback error) = 0;
	// A download: block once per block received, finished at the end of the
	// transfer; a network error, status 300 or a redirection goes to error
	// instead of finished.
	virtual bool download(
		const QString &url,
		bool sync,
		std::function<void()> finished,
		std::function<void(QByteArray block)> block,
		std::function<void(qint64 received, qint64 total)> progress,
		ErrorCallback error,
		std::function<void(qint64 total)> size) = 0;

	// The reply envelope check: true, after calling the callback (when one
	// is given) with the "data" member, only for an object with "code" 200
	// and a "data" member. The back-end client handles an expired login.
	virtual bool parseJson(
		const QByteArray &body,
		const std::function<void(const nlohmann::json &data)> &callback) = 0;

	// The endpoints, under the back end's base address.
	[[nodiscard]] virtual QString excelFileListUrl() const = 0;
	[[nodiscard]] virtual QString uploadExcelUrl() const = 0;
	[[nodiscard]] virtual QString excelDeleteFileUrl() const = 0;

	// The logged-in user's id, -1 when nobody is logged in.
	[[nodiscard]] virtual int userId() const = 0;
};

// Safe from any thread; an empty pointer removes the installed one.
void SetExcelBackend(std::shared_ptr<ExcelBackend> backend);
[[nodiscard]] std::shared_ptr<ExcelBackend> GetExcelBackend();

} // namespace Data
