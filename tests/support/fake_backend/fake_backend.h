#pragma once

#include "support/fake_backend/fake_object_store.h"
#include "support/loopback_http.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <vector>

namespace test {

// The back end on 127.0.0.1 (plain http): the endpoints that the client
// uses with canned data in the reply envelope, the files they point to
// (sticker pictures, printer pictures) and the credentials of a fake
// object store. Also started by hand, as korvid_fake_backend.
class FakeBackEnd final {
public:
	explicit FakeBackEnd(
		quint16 port = 0,
		std::shared_ptr<FakeObjectStore> store = nullptr);

	// "http://127.0.0.1:<port>/api".
	[[nodiscard]] QString baseUrl() const;
	[[nodiscard]] QString origin() const;
	[[nodiscard]] LoopbackHttpServer &server() {
		return _server;
	}
	[[nodiscard]] const std::shared_ptr<FakeObjectStore> &store() const {
		return _store;
	}

	// The "data" of the printer model list.
	void setMachineTypes(const QByteArray &json);
	// The decrypted bodies of the print logs received.
	[[nodiscard]] std::vector<QByteArray> printLogs() const;
	// The token that a completed QR-code login hands out.
	[[nodiscard]] static QByteArray LoginToken();

	// The body key of the encrypted bodies, as configured for the build.
	[[nodiscard]] static QByteArray BodyKey();
	[[nodiscard]] static QByteArray Decrypt(const QByteArray &base64);

	// Prints one line per request on the standard output (the program).
	void setVerbose(bool verbose);

private:
	void addRoutes();
	[[nodiscard]] QByteArray files(const QString &kind, const QString &name) const;
	void announce(const HttpRequest &request) const;

	LoopbackHttpServer _server;
	std::shared_ptr<FakeObjectStore> _store;
	mutable std::mutex _mutex;
	QByteArray _machineTypes;
	std::vector<QByteArray> _printLogs;
	bool _verbose = false;
	int _qrCodes = 0;

};

} // namespace test
