/*
 * Connects the sticker panels' back-end interface to the REST client, the data utilities and the
 * data manager. The adapter holds no state of its own: it passes calls on and returns the results
 * of get() and parseJson() as they come.
 */
#include "network/sticker_backend.h"

#include "Data/data_util.h"
#include "network/data_environment.h"
#include "network/data_machine_type.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "panels/panel_backend.h"

namespace Net {
namespace {

class StickerRequests final : public RightBar::Sticker::Backend {
public:
	QString baseUrl() const override {
		return Data::baseUrl();
	}
	bool get(
			const QString &url,
			const Headers &headers,
			const Query &query,
			DataCallback data,
			ErrorCallback error) override {
		return RestClient::get(
			url,
			false,
			headers,
			query,
			std::move(data),
			std::move(error));
	}
	bool parseJson(
			const QByteArray &body,
			const JsonCallback &callback) override {
		return Data::DataUtil::instance()->parseJson(body, callback);
	}
	void requestMachineTypes() override {
		Data::Manager::instance()->machineType().reqMachineTypeList(nullptr);
	}
};

} // namespace

void InstallStickerBackend() {
	// The panels receive the adapter as a shared pointer; nothing here keeps another reference.
	RightBar::Sticker::SetBackend(std::make_shared<StickerRequests>());
}

} // namespace Net
