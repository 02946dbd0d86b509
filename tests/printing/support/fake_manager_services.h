#pragma once

#include "printing/usb_printer.h"

#include <QtCore/QJsonValue>

#include <atomic>
#include <vector>

namespace Ui::Platform::Testing {

// What the printer manager asks of the rest of the program, kept in
// memory; firmware questions are answered with firmwareData at once.
class FakeManagerServices final : public PrinterManagerServices {
public:
	QString lastBluetoothPrinter() const override {
		return lastBluetooth;
	}
	void setLastPrinterModel(const QString &model) override {
		lastModel = model;
	}
	void setLastBluetoothPrinter(const QString &name) override {
		lastBluetooth = name;
	}
	QString lastBluetoothAddress() const override {
		return lastAddress;
	}
	void setLastBluetoothAddress(const QString &address) override {
		lastAddress = address;
	}
	void saveSettings() override {
		++saves;
	}
	QString printerImagePath() const override {
		return imagePath;
	}
	std::vector<MachineTypeRow> machineTypes() const override {
		return rows;
	}
	void labelChanged(const QString &) override {
	}
	void resetLabelRecord() override {
	}
	int machineTypeFromPrinterName(const QString &) override {
		return backEndMachineType;
	}
	void requestFirmware(
			const QList<QPair<QString, QString>> &query,
			std::function<void(const QJsonValue &data)> onData) override {
		queries.push_back(query);
		if (answerFirmware) {
			onData(firmwareData);
		}
	}

	int backEndMachineType = -1;
	std::vector<QList<QPair<QString, QString>>> queries;
	bool answerFirmware = true;
	QJsonValue firmwareData;
	QString lastBluetooth;
	QString lastAddress;
	QString lastModel;
	std::atomic<int> saves = 0;
	QString imagePath;
	std::vector<MachineTypeRow> rows;
};

// The manager's record of the printer of that name; empty when none.
[[nodiscard]] inline PrinterBaseInfo FindPrinter(
		UsbPrinter &manager,
		const char *name) {
	for (const auto &info : manager.printers()) {
		if (QByteArray(info.deviceName) == name) {
			return info;
		}
	}
	return PrinterBaseInfo();
}

} // namespace Ui::Platform::Testing
