#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Data {

// One print log, sent after a print record was stored.
class PrintLog final {
public:
	struct Item {
		int machineType = 0;
		int terminalType = 0;
		int systemType = 0;
		int languageType = 0;
		QString printContent;
		int printSource = 0;
		int labelType = 0;
		QString labelName;
		int mileage = 0;
		int printCount = 0;
		int printStatus = 0;
		QString machineSn;
		QString printPreviewUrl;
		QString appVersion;
	};

	PrintLog();

	// Posts the encrypted log and waits for the reply, on a thread other
	// than the GUI thread (the print record's upload). Sent only while a
	// user is logged in and the usage statistics are on; false when it was
	// not sent or no request could be made. done gets whether the post
	// completed without a transport error.
	bool upload(const Item &item, std::function<void(bool)> done);

	// The compact JSON text of the item, keys sorted.
	[[nodiscard]] static QByteArray Serialize(const Item &item);
	// Base64 of the AES-128-ECB (PKCS7) cipher text under the body key.
	[[nodiscard]] static QByteArray EncryptBody(const QByteArray &plain);
	[[nodiscard]] static QByteArray BodyKey();
	// A user is logged in and the usage-statistics setting is on.
	[[nodiscard]] static bool Permitted();

};

// A collector of print logs whose operations do nothing; nothing creates
// one.
class Collection final {
public:
	Collection();
	~Collection();

	bool start();
	void stop();
	bool uploadPrintLog(const PrintLog::Item &item);

private:
	class Impl;
	std::shared_ptr<Impl> _impl;

};

} // namespace Data
