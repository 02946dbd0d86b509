#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstring>

namespace Ui::Platform {

// Copies text into a fixed field, cut to leave room for the NUL.
template <size_t N>
void CopyText(char (&field)[N], const char *text) {
	std::memset(field, 0, N);
	if (text) {
		std::memcpy(field, text, strnlen(text, N - 1));
	}
}

template <size_t N>
void CopyText(char (&field)[N], const QByteArray &text) {
	CopyText(field, text.constData());
}

// One printer, copied by value through the printer link; every field
// starts zero.
struct PrinterBaseInfo {
	int32_t type = 0;
	int32_t vendorId = 0;
	int32_t productId = 0;
	char modelName[8] = {};
	uint8_t busNumber = 0;
	uint8_t deviceAddress = 0;
	bool connected = false;
	uint8_t printerFlag = 0;
	char deviceName[24] = {};
	char serialNumber[24] = {};
	char firmwareVersion[16] = {};
	char hardwareVersion[16] = {};
	char newestFirmwareVersion[24] = {};
	char firmwareUrl[256] = {};
	bool firmwareUpdateAvailable = false;
	uint8_t machineType = 0;
	uint8_t powerSound = 0;
	uint8_t autoPowerOffTime = 0;
	bool foundByBluetooth = false;
	bool presentOnUsb = false;
	bool connectedOverUsb = false;
	bool closedByUser = false;
};

} // namespace Ui::Platform
