/*
 * Connects the network side to interfaces that other layers declare. The three classes are
 * adapters without state of their own: web fetches and Excel requests go on to RestClient's static
 * calls, uploads to the one alibabaOss instance. InstallServices() registers them, together with
 * the functions that make the data hub's members, and runs the installers of the sticker, firmware
 * and recent-image parts.
 */
#include "network/network_services.h"

#include "Data/DataImage/data_image.h"
#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "Data/data_web_fetcher.h"
#include "Data/excel_backend.h"
#include "network/alibaba_oss.h"
#include "network/data_event_tracking.h"
#include "network/data_font.h"
#include "network/data_font_remote_cache.h"
#include "network/data_label.h"
#include "network/data_manager.h"
#include "network/data_template.h"
#include "network/firmware_downloader.h"
#include "network/net_rest_client.h"
#include "network/sticker_backend.h"
#include "util/file_util.h"

namespace Net {
namespace {

class RestFetcher final : public Data::WebFetcher {
public:
	bool get(
			const QString &url,
			bool sync,
			std::function<void(QByteArray body)> onData,
			std::function<void(int error)> onError) override {
		// The lambda keeps its own copy of onError, since an asynchronous request ends after this
		// call returned. It turns Qt's error enum into the int that the interface uses, and an
		// empty onError is allowed. When the result is false, neither callback runs.
		return RestClient::get(url, sync, {}, {}, std::move(onData), [=](
				QNetworkReply::NetworkError error) {
			if (onError) {
				onError(int(error));
			}
		});
	}
};

// Passes arguments and results on unchanged, so RestClient's thread rules hold for callers: a
// synchronous call waits on the calling thread, and an asynchronous download needs an event loop
// there.
class ExcelRequests final : public Data::ExcelBackend {
public:
	bool get(
			const QString &url,
			bool sync,
			const Headers &headers,
			const Query &query,
			DataCallback data,
			ErrorCallback error) override {
		return RestClient::get(url, sync, headers, query, data, error);
	}
	bool post(
			const QString &url,
			const QByteArray &body,
			bool sync,
			const Headers &headers,
			DataCallback data,
			ErrorCallback error) override {
		return RestClient::post(url, body, sync, headers, data, error);
	}
	bool download(
			const QString &url,
			bool sync,
			std::function<void()> finished,
			std::function<void(QByteArray block)> block,
			std::function<void(qint64 received, qint64 total)> progress,
			ErrorCallback error,
			std::function<void(qint64 total)> size) override {
		return RestClient::download(url, sync, finished, block, progress, error, size);
	}
	bool parseJson(
			const QByteArray &body,
			const std::function<void(const nlohmann::json &data)> &callback) override {
		return Data::DataUtil::instance()->parseJson(body, callback);
	}
	QString excelFileListUrl() const override {
		return Data::Manager::excelFileListUrl();
	}
	QString uploadExcelUrl() const override {
		return Data::Manager::uploadExcelUrl();
	}
	QString excelDeleteFileUrl() const override {
		return Data::Manager::excelDeleteFileUrl();
	}
	int userId() const override {
		// Looked up on each call, so the id follows a login or logout; -1 means that nobody is
		// logged in.
		const auto &login = Data::CurrentLogin();
		return login.loggedIn() ? login.userId() : -1;
	}
};

// The uploader is made on first use: making it asks the back end for
// credentials.
class ObjectStoreUploader final : public Util::ObjectUploader {
public:
	bool uploadFile(
			const std::string &key,
			const std::string &path,
			Done done,
			Progress progress) override {
		return Storage::alibabaOss::getInstance()->uploadFile(
			key,
			path,
			std::move(done),
			std::move(progress));
	}
	QString publicDomain() const override {
		// Asking for the domain also makes the uploader if no upload did so before, with the
		// request for credentials that this brings.
		return QString::fromStdString(
			Storage::alibabaOss::getInstance()->domainName());
	}
};

} // namespace

// The hub receives functions that make its members, while the three adapters are made right here;
// they can be, because constructing them contacts nothing.
void InstallServices() {
	// The one installation of the hub's members.
	Data::Manager::SetMembers({
		.label = [] { return std::make_shared<Data::Label>(); },
		.templat = [] { return std::make_shared<Data::Template>(); },
		.font = [] { return std::make_shared<Data::Font>(); },
		.fontRemoteCache = [] {
			return std::make_shared<Data::FontRemoteCache>();
		},
		.eventTracking = [] {
			return std::make_shared<Data::EventTracking>();
		},
	});
	Util::FileUtil::SetObjectUploader(std::make_shared<ObjectStoreUploader>());
	Data::SetExcelBackend(std::make_shared<ExcelRequests>());
	Data::SetWebFetcher(std::make_shared<RestFetcher>());
	Data::InstallRecentImageReader();
	InstallStickerBackend();
	InstallFirmwareDownloader();
}

} // namespace Net
