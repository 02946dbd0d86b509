/*
 * Sends a firmware file to the connected printer and asks a service whether newer firmware exists.
 * An update loads the whole file into the shared fnBuff, requests the upgrade, waits for the
 * connection to drop and return, then sends a header, numbered chunks and two closing commands,
 * each step waiting for its reply. Every way out of it runs through one lambda that frees the
 * buffer and reports the result. The service query is independent of that: it stores the offered
 * version and address in the connected printer's record.
 */
#include "firmware_update.h"

#include "do_printing.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

#include <cstdio>

namespace Ui::Platform {
namespace {

// Second value of a progress event. While chunks are sent it holds their total instead, with the
// chunk index as the third value.
constexpr auto kProgressHeader = -1;
constexpr auto kProgressSuccess = 999999;
constexpr auto kProgressFailure = 100000;

// Lowest byte first: 70000, or 0x11170, becomes 70 11 01 00.
QByteArray U32(uint32_t value) {
	auto result = QByteArray(4, '\0');
	for (auto i = 0; i != 4; ++i) {
		result[i] = char((value >> (8 * i)) & 0xFF);
	}
	return result;
}

QByteArray U16(int value) {
	auto result = QByteArray(2, '\0');
	result[0] = char(value & 0xFF);
	result[1] = char((value >> 8) & 0xFF);
	return result;
}

} // namespace

QByteArray fnBuff;

bool readFile(const char *path, uint32_t *length) {
	const auto file = std::fopen(path, "rb");
	if (!file) {
		std::perror("Error opening file");
		return false;
	}
	std::fseek(file, 0, SEEK_END);
	const auto size = std::ftell(file);
	std::fseek(file, 0, SEEK_SET);
	// The upper bound keeps the size plus its extra 0 byte within an int.
	if (size < 0 || size > 0x7FFFFFF0L) {
		std::perror("Memory allocation failed");
		std::fclose(file);
		return false;
	}
	*length = uint32_t(size);
	fnBuff = QByteArray(int(size) + 1, '\0');
	if (std::fread(fnBuff.data(), 1, size_t(size), file) != size_t(size)) {
		std::perror("Reading error");
		fnBuff = QByteArray();
		std::fclose(file);
		return false;
	}
	std::fclose(file);
	return true;
}

// Adding the result to the byte sum gives 0 modulo 256: for 66 05 the sum is 6B and the result 95.
// No bytes give 0.
uint8_t getCheckNum(const uchar *bytes, int length) {
	auto result = uint8_t(0);
	for (auto i = 0; i != length; ++i) {
		result = uint8_t(result - bytes[i]);
	}
	return result;
}

bool doPrinting::updateFireware(const char *path) {
	const auto k34 = IsK34Family(type());
	const auto frame = [&](uint8_t command, const QByteArray &payload) {
		return k34 ? Frames::K34(command, payload) : Frames::Main(command, payload);
	};
	// The single exit once the update has begun: it drops the file, clears the running flag before
	// listeners hear of the end, and hands the result through. The pointer taken from fnBuff is
	// dead after it.
	const auto finish = [&](bool success) {
		fnBuff = QByteArray();
		if (success) {
			stop(1);
		}
		isRunUpdateTask = false;
		firmwareProgressEvent.fire_forward({
			-1,
			success ? kProgressSuccess : kProgressFailure,
			0,
		});
		return success;
	};
	auto length = uint32_t(0);
	if (!readFile(path, &length)) {
		return finish(false);
	}
	const auto file = reinterpret_cast<const uchar*>(fnBuff.constData());
	// Payload of the header: 1, the checksum of the whole file, 0, then the file length in four
	// bytes.
	const auto header = frame(0x53, QByteArray(1, char(1))
		+ char(getCheckNum(file, int(length)))
		+ char(0)
		+ U32(length));

	auto replyLength = 0;
	if (!exchange(frame(0x51, QByteArray(1, '\0')), &replyLength, true)) {
		return finish(false);
	}
	stop(9);
	std::printf("请求进入升级模式_%d......\n", -39);
	std::fflush(stdout);

	// Waits for the printer to drop its connection, for 60 rounds at most; _connected is changed
	// elsewhere.
	for (auto i = 0; i != 60 && _connected; ++i) {
		_clock.sleep(1000);
	}
	_clock.sleep(2000);

	auto accepted = false;
	// The printer may still be away, so rounds without a connection use up attempts as well. A K34
	// reply must also repeat the command 0x53 in byte 1.
	for (auto attempt = 0; attempt != 40 && !accepted; ++attempt) {
		_clock.sleep(1000);
		if (!_connected) {
			continue;
		}
		firmwareProgressEvent.fire_forward({ -1, kProgressHeader, 0 });
		replyLength = 0;
		accepted = exchange(header, &replyLength, true)
			&& _reply[4] == 1
			&& (!k34 || _reply[1] == 0x53);
	}
	if (!accepted) {
		return finish(false);
	}

	// A chunk or end the printer rejects fails the update; like the
	// header, they are accepted with reply byte 4 set to 1.
	const auto acceptedReply = [&] {
		return replyLength > 4 && _reply[4] == 1;
	};
	// Rounds up, in 64 bits so that the addition can't overflow. 20000 bytes make 28191 / 8192 = 3
	// chunks, the last of 3616 bytes. An empty file gives 0 and fails below.
	const auto total = int((int64_t(length) + kFirmwareChunkBytes - 1) / kFirmwareChunkBytes);
	if (!total) {
		return finish(false);
	}
	for (auto index = 0; index != total; ++index) {
		const auto from = index * kFirmwareChunkBytes;
		const auto size = std::min(kFirmwareChunkBytes, int(length) - from);
		const auto chunk = frame(0x54, U16(index) + fnBuff.mid(from, size));
		firmwareProgressEvent.fire_forward({ -1, total, index });
		if (!exchange(chunk, &replyLength, true) || !acceptedReply()) {
			return finish(false);
		}
		_clock.sleep(56);
	}
	// This family answers the end command differently: exactly 6 bytes with byte 4 at 0, not 1.
	// Command 0x56 is sent whatever that answer was, and its own outcome is ignored.
	if (k34) {
		const auto ended = exchange(frame(0x55, QByteArray()), &replyLength, true)
			&& replyLength == 6
			&& _reply[4] == 0;
		exchange(frame(0x56, QByteArray()), &replyLength, true);
		return finish(ended);
	}
	// Here 0x56 goes out only after 0x55 was accepted, and its exchange must succeed too.
	const auto ended = exchange(frame(0x55, QByteArray()), &replyLength, true)
		&& acceptedReply()
		&& exchange(frame(0x56, QByteArray()), &replyLength, true);
	return finish(ended);
}

} // namespace Ui::Platform

namespace Ui::Platform {

void doPrinting::setFirmwareInfoService(FirmwareInfoService *service) {
	_firmwareInfo = service;
}

void doPrinting::getUpdateInfo() {
	if (!_firmwareInfo || !isConnected()) {
		return;
	}
	// The previous offer is cleared before asking, so it can't outlast a failed or missing answer.
	// The copy taken here feeds the query.
	auto printer = PrinterBaseInfo();
	updateConnectedPrinter([&](PrinterBaseInfo &info) {
		CopyText(info.newestFirmwareVersion, "");
		CopyText(info.firmwareUrl, "");
		info.firmwareUpdateAvailable = false;
		printer = info;
	});
	const auto name = QString::fromUtf8(printer.deviceName);
	auto machineType = _firmwareInfo->machineTypeFromPrinterName(name);
	// A negative type means the name wasn't recognised; the local one is then parsed as decimal,
	// and text that is no number, or 0, ends the query.
	if (machineType < 0) {
		auto ok = false;
		machineType = _firmwareInfo->localMachineType(name).toInt(&ok, 10);
		if (!ok || !machineType) {
			return;
		}
	}
	const auto serial = QString::fromUtf8(printer.serialNumber);
	const auto query = QList<QPair<QString, QString>>{
		{ "machineType", QString::number(machineType) },
		{ "hardwareVersion", QString::fromUtf8(printer.hardwareVersion) },
		{ "firmwareVersion", QString::fromUtf8(printer.firmwareVersion) },
		{ "sn", serial.isEmpty() ? name : serial },
	};
	// The answer may come after this object is gone; the guarded pointer is then null and the
	// answer is dropped.
	const auto weak = QPointer<doPrinting>(this);
	_firmwareInfo->requestFirmware(query, [=](const QJsonValue &data) {
		if (!weak || !data.isObject()) {
			return;
		}
		const auto object = data.toObject();
		const auto version = object.value("firmwareVersionNum").toString().toUtf8();
		const auto url = object.value("resourceUrl").toString().toUtf8();
		const auto type = uint8_t(object.value("machineType").toInt());
		auto device = QByteArray();
		weak->updateConnectedPrinter([&](PrinterBaseInfo &info) {
			CopyText(info.newestFirmwareVersion, version);
			CopyText(info.firmwareUrl, url);
			// An update is offered only when both a version and an address came.
			info.firmwareUpdateAvailable = !version.isEmpty() && !url.isEmpty();
			info.machineType = type;
			device = QByteArray(info.deviceName);
		});
		weak->_firmwareInfo->firmwareInfoReceived(
			device.toStdString(),
			version.toStdString(),
			url.toStdString(),
			type);
	});
}

} // namespace Ui::Platform
