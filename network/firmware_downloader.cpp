#include "network/firmware_downloader.h"

#include "Storage/file_download/plain_reply.h"
#include "Storage/file_download/web_transport.h"
#include "dialogs/firmware_download.h"
#include "network/net_rest_client.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace Net {
namespace {

constexpr auto kMaxRedirects = 5;
constexpr auto kReadBufferSize = qint64(1024) * 1024;

using Dialog::FirmwareReply;

// One download with its own network manager; it deletes itself once it
// reported or was cancelled.
class Job final : public QObject {
public:
	Job(qint64 maxBytes, std::function<void(FirmwareReply)> done)
	: _manager(new Storage::NetworkManager(this))
	, _maxBytes(maxBytes)
	, _done(std::move(done)) {
	}

	void request(const QUrl &url) {
		auto request = QNetworkRequest(url);
		request.setAttribute(
			QNetworkRequest::RedirectPolicyAttribute,
			QNetworkRequest::ManualRedirectPolicy);
		request.setRawHeader("Connection", "close");
		// A compressed body would lose its length on the way.
		Storage::AskPlainBody(request);
		request.setTransferTimeout(RestClient::CurrentTimeouts().download);
		_body.clear();
		_reply = _manager->get(request);
		// A body faster than it is read waits at the transfer.
		_reply->setReadBufferSize(kReadBufferSize);
		Storage::BoundReply(_reply, Storage::ReplyKind::Download);
		connect(_reply, &QNetworkReply::metaDataChanged, this, [=, this] {
			refuseEncoded();
		});
		connect(_reply, &QNetworkReply::readyRead, this, [=, this] { read(); });
		connect(_reply, &QNetworkReply::finished, this, [=, this] { finished(); });
	}

	void cancel() {
		_done = nullptr;
		if (const auto reply = _reply.data()) {
			reply->disconnect(this);
			reply->abort();
		}
		deleteLater();
	}

private:
	// An encoded body is refused before any of it is read.
	void refuseEncoded() {
		if (_reply && !_encoded && Storage::HasEncodedBody(_reply)) {
			_encoded = true;
			_body.clear();
			_reply->abort();
		}
	}

	void read() {
		if (!_reply || _tooLarge || _encoded) {
			return;
		}
		_body += _reply->readAll();
		if (_body.size() > _maxBytes) {
			_tooLarge = true;
			_body.truncate(int(_maxBytes) + 1);
			_reply->abort();
		}
	}

	void finished() {
		const auto reply = _reply.data();
		if (!reply || !_done) {
			return;
		}
		_reply = nullptr;
		reply->deleteLater();
		drain(reply);

		auto result = FirmwareReply();
		result.url = reply->url();
		result.status = reply->attribute(
			QNetworkRequest::HttpStatusCodeAttribute).toInt();
		const auto location = reply->rawHeader("Location");
		if (!_tooLarge
			&& !_encoded
			&& result.status >= 300
			&& result.status < 400
			&& !location.isEmpty()) {
			const auto target = result.url.resolved(QUrl::fromEncoded(location));
			if (target.scheme() != QLatin1String("https")
				|| ++_redirects > kMaxRedirects) {
				result.failed = true;
				report(std::move(result));
			} else {
				request(target);
			}
			return;
		}
		result.tooLarge = _tooLarge;
		result.failed = _encoded
			|| (!_tooLarge && (reply->error() != QNetworkReply::NoError));
		result.contentType = reply->header(
			QNetworkRequest::ContentTypeHeader).toString();
		const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
		if (length.isValid()) {
			result.contentLength = length.toLongLong();
		}
		result.body = std::move(_body);
		report(std::move(result));
	}

	void drain(QNetworkReply *reply) {
		if (!_tooLarge && !_encoded && reply->isOpen()) {
			_body += reply->readAll();
			_tooLarge = (_body.size() > _maxBytes);
		}
	}

	void report(FirmwareReply result) {
		const auto done = std::exchange(_done, nullptr);
		deleteLater();
		done(std::move(result));
	}

	QNetworkAccessManager *_manager = nullptr;
	QPointer<QNetworkReply> _reply;
	const qint64 _maxBytes = 0;
	std::function<void(FirmwareReply)> _done;
	QByteArray _body;
	int _redirects = 0;
	bool _tooLarge = false;
	bool _encoded = false;

};

class Download final : public Dialog::FirmwareDownload {
public:
	explicit Download(Job *job) : _job(job) {
	}
	~Download() {
		if (_job) {
			_job->cancel();
		}
	}

private:
	QPointer<Job> _job;

};

class Downloader final : public Dialog::FirmwareDownloader {
public:
	std::unique_ptr<Dialog::FirmwareDownload> start(
			const QUrl &url,
			qint64 maxBytes,
			std::function<void(FirmwareReply)> done) override {
		if (!Dialog::IsFirmwareAddress(url) || !done) {
			return nullptr;
		}
		const auto job = new Job(maxBytes, std::move(done));
		job->request(url);
		return std::make_unique<Download>(job);
	}
};

} // namespace

std::shared_ptr<Dialog::FirmwareDownloader> CreateFirmwareDownloader() {
	return std::make_shared<Downloader>();
}

void InstallFirmwareDownloader() {
	Dialog::SetFirmwareDownloader(CreateFirmwareDownloader());
}

} // namespace Net
