#include "network/network_services.h"

#include "Data/DataImage/data_image.h"
#include "Data/data_web_fetcher.h"
#include "network/net_rest_client.h"

namespace Net {
namespace {

class RestFetcher final : public Data::WebFetcher {
public:
	bool get(
			const QString &url,
			bool sync,
			std::function<void(QByteArray body)> onData,
			std::function<void(int error)> onError) override {
		return RestClient::get(url, sync, {}, {}, std::move(onData), [=](
				QNetworkReply::NetworkError error) {
			if (onError) {
				onError(int(error));
			}
		});
	}
};

} // namespace

void InstallServices() {
	Data::SetWebFetcher(std::make_shared<RestFetcher>());
	Data::InstallRecentImageReader();
}

} // namespace Net
