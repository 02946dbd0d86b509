#include "network/data_print_log.h"

#include "Data/data_login_state.h"
#include "Storage/qaesencryption.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <nlohmann/json.hpp>

#include <deque>

namespace Data {

PrintLog::PrintLog() = default;

QByteArray PrintLog::BodyKey() {
	return QByteArray(KORVID_BODY_KEY);
}

bool PrintLog::Permitted() {
	return CurrentLogin().loggedIn()
		&& Core::Application::Instance
		&& (Core::App().settings().dataCollection() == 1);
}

QByteArray PrintLog::Serialize(const Item &item) {
	const auto text = [](const QString &value) {
		return value.toStdString();
	};
	const auto json = nlohmann::json{
		{ "machineType", item.machineType },
		{ "terminalType", item.terminalType },
		{ "systemType", item.systemType },
		{ "languageType", item.languageType },
		{ "printContent", text(item.printContent) },
		{ "printSource", item.printSource },
		{ "labelType", item.labelType },
		{ "labelName", text(item.labelName) },
		{ "mileage", item.mileage },
		{ "printCount", item.printCount },
		{ "printStatus", item.printStatus },
		{ "machineSn", text(item.machineSn) },
		{ "printPreviewUrl", text(item.printPreviewUrl) },
		{ "appVersion", text(item.appVersion) },
	};
	return QByteArray::fromStdString(
		json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QByteArray PrintLog::EncryptBody(const QByteArray &plain) {
	auto coder = QAESEncryption(
		QAESEncryption::AES_128,
		QAESEncryption::ECB,
		QAESEncryption::PKCS7);
	return coder.encode(plain, BodyKey()).toBase64();
}

bool PrintLog::upload(const Item &item, std::function<void(bool)> done) {
	if (!Permitted()) {
		return false;
	}
	const auto body = EncryptBody(Serialize(item));
	return Net::RestClient::post(
		Manager::printLogUrl(),
		body,
		true,
		{
			{ "Content-Type", "application/json" },
			{ "Authorization", CurrentLogin().token() },
		},
		[=](QByteArray) {
			if (done) {
				done(true);
			}
		},
		[=](QNetworkReply::NetworkError) {
			if (done) {
				done(false);
			}
		});
}

class Collection::Impl final : public QThread {
public:
	void run() override {
	}

	QMutex mutex;
	std::deque<PrintLog::Item> queue;
};

Collection::Collection() : _impl(std::make_shared<Impl>()) {
}

Collection::~Collection() {
	stop();
	if (_impl) {
		_impl->wait();
	}
}

bool Collection::start() {
	if (!_impl) {
		return false;
	}
	_impl->start(QThread::InheritPriority);
	return true;
}

void Collection::stop() {
}

bool Collection::uploadPrintLog(const PrintLog::Item &item) {
	Q_UNUSED(item);
	return true;
}

} // namespace Data
