/*
 * Answers the printer manager's questions from the settings, the stored machine type table and the
 * data manager, and asks the server about firmware. The firmware reply arrives as bytes, is read
 * by DataUtil as nlohmann JSON and reaches onData as a Qt value by way of text.
 */
#include "network/printer_back_end.h"

#include "Data/data_util.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "network/data_machine_type.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "util/json_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>

namespace Net {

// Without an application instance there are no settings to ask, so the path is built from
// gWorkingDir.
QString PrinterBackEnd::printerImagePath() const {
	return Core::Application::Instance
		? Core::App().settings().printerImageFolder()
		: (gWorkingDir + "Korvid/File/Printer/");
}

std::vector<Ui::Platform::MachineTypeRow> PrinterBackEnd::machineTypes() const {
	auto result = std::vector<Ui::Platform::MachineTypeRow>();
	for (const auto &item : Data::MachineType::StoredItems()) {
		result.push_back({
			.serialPrefix = item.serialNumberPrefix,
			.typeId = item.typeId,
			.typeName = item.typeName,
			.imageUrl = item.imageUrl,
		});
	}
	return result;
}

int PrinterBackEnd::machineTypeFromPrinterName(const QString &name) {
	return Data::Manager::instance()->getMachineTypeFromPrinterName(name);
}

void PrinterBackEnd::requestFirmware(
		const QList<QPair<QString, QString>> &query,
		std::function<void(const QJsonValue &data)> onData) {
	auto items = Query();
	for (const auto &[key, value] : query) {
		items.insert(key, value);
	}
	RestClient::get(
		Data::Manager::firmwareUrl(),
		false,
		{ { "Content-Type", "application/x-www-form-urlencoded" } },
		items,
		[=](QByteArray body) {
			Data::DataUtil::instance()->parseJson(body, [&](
					const nlohmann::json &data) {
				if (!onData) {
					return;
				}
				// Wrapped in an array, so that any kind of value parses.
				const auto text = "[" + data.dump(
					-1,
					' ',
					false,
					nlohmann::json::error_handler_t::replace) + "]";
				// The replace handler keeps dump() from throwing on invalid UTF-8. A data value of
				// 7 has become "[7]", and element 0 below is the 7 again.
				const auto document = Util::JsonUtil::readDocument(
					QByteArray::fromStdString(text));
				onData(document.array().at(0));
			});
		},
		nullptr);
}

} // namespace Net
