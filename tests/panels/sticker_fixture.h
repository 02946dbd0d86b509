#pragma once

#include "panels/panel_backend.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace test {

class LoopbackHttpServer;
struct HttpResponse;

// The back-end client's part as the sticker client sees it: the base
// address of a loopback server, a plain GET with the REST client's
// time-out and the envelope check.
class FakeStickerBackend final : public RightBar::Sticker::Backend {
public:
	explicit FakeStickerBackend(QString baseUrl);
	~FakeStickerBackend();

	QString baseUrl() const override {
		return _baseUrl;
	}
	bool get(
		const QString &url,
		const Headers &headers,
		const Query &query,
		DataCallback data,
		ErrorCallback error) override;
	bool parseJson(
		const QByteArray &body,
		const JsonCallback &callback) override;
	void requestMachineTypes() override {
		++machineTypeRequests;
	}

	int machineTypeRequests = 0;
	// Envelope checks made, and replies of get() handed back.
	int parsed = 0;
	int replies = 0;

private:
	QString _baseUrl;
	std::unique_ptr<QNetworkAccessManager> _manager;

};

// The reply envelope {"code": code, "msg": "", "data": data}.
[[nodiscard]] HttpResponse Envelope(const QByteArray &data, int code = 200);

// Runs the events until the condition holds.
bool WaitFor(const std::function<bool()> &condition);

} // namespace test
