#pragma once

#include "printer_models.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui::Platform {

inline constexpr int kReplyCapacity = 128;
inline constexpr int kRfidBlockCapacity = 128;
// Lines per block keep an uncompressed block within this size.
inline constexpr int kMaxBlockBytes = 65472;

#pragma pack(push, 1)
// The job header of one page.
struct _dvPrinterData {
	int32_t width;
	int32_t height;
	int32_t copies;
	int32_t sourceBytesPerLine;
	uint8_t darkness;
	uint8_t options[6];
	uint8_t cutOption;
	uint8_t reserved1[19];
	uint8_t labelType;
	uint8_t reserved2[128];
	uint8_t rfidLength;
	uint8_t rfidBlock[kRfidBlockCapacity];
	uint16_t printTotal;
	uint16_t printNumber;
	const uchar *bits;
};
#pragma pack(pop)

// A status reply seen from its fifth byte on.
struct DeviceInfo {
	uchar bytes[kReplyCapacity - 4] = {};

	static DeviceInfo FromReply(const uchar *reply);
};

// Frame checksum: all bytes of a frame with it add up to 0 modulo 256.
[[nodiscard]] uint8_t GetCheckSum(const uchar *bytes, int count);

// The label stock loaded, from a main-family status reply.
[[nodiscard]] QString GetLabelType(const DeviceInfo &info);

// State of a main-family status reply: 1 cancelled, 7 error, 3 busy,
// 4 send again, 2 paused, 0 ready.
[[nodiscard]] int ProtocolState(const uchar *reply);

[[nodiscard]] inline int ReplyErrorCode(const uchar *reply) {
	return reply[4] & 0x3F;
}
// The printer asks for the last frame again (its state may say busy too).
[[nodiscard]] inline bool ReplyAsksResend(const uchar *reply) {
	return (reply[4] & 0x40) != 0;
}
[[nodiscard]] inline int ReplyPauseValue(const uchar *reply) {
	return (reply[35] >> 5) & 0x03;
}

// Frames of fixed content, built whole.
namespace Frames {

// A main-family frame around a payload.
[[nodiscard]] QByteArray Main(uint8_t command, const QByteArray &payload);
// A type-6 frame around a payload.
[[nodiscard]] QByteArray K34(uint8_t command, const QByteArray &payload);
// A Low Energy frame around a payload.
[[nodiscard]] QByteArray Ble(uint8_t command, const QByteArray &payload);

[[nodiscard]] QByteArray Status(uint8_t control = 0);
[[nodiscard]] QByteArray VersionQuery();
[[nodiscard]] QByteArray SpecialParamsQuery();
[[nodiscard]] QByteArray SpecialParamWrite(
	uint8_t command,
	uint8_t parameter,
	uint8_t value);
[[nodiscard]] QByteArray K34Status();
[[nodiscard]] QByteArray K34VersionQuery();
[[nodiscard]] QByteArray BleQuery();
[[nodiscard]] QByteArray BleHeartbeat();
[[nodiscard]] QByteArray BleDarkness(uint8_t darkness);
[[nodiscard]] QByteArray BleEnd();

} // namespace Frames

// Parameters of the connected printer and the frames of its pages.
class PDP_Printer {
public:
	PDP_Printer();
	~PDP_Printer();

	PDP_Printer(const PDP_Printer &) = delete;
	PDP_Printer &operator=(const PDP_Printer &) = delete;

	void setPrinterType(KorvidPrinter type);
	[[nodiscard]] KorvidPrinter getPrinterType() const;

	// False for a type without head parameters: only the print-head
	// type changes then.
	bool set_device_parm(int type, uint8_t headType);
	[[nodiscard]] static bool HasHeadParameters(int type);

	[[nodiscard]] int getPrintHeaderWidth() const;
	[[nodiscard]] int getBytesPerLine() const;
	[[nodiscard]] int getLinesPerBlock() const;
	[[nodiscard]] int getBlockCount() const;
	[[nodiscard]] uint8_t getMouldType() const;
	[[nodiscard]] uint8_t getPrintHeadType() const;

	// 0 success, 9 when the raster cannot be allocated.
	int set_print_data(const _dvPrinterData &header, bool exchangeBytes);
	[[nodiscard]] const _dvPrinterData &header() const;
	[[nodiscard]] const std::vector<uchar> &raster() const;

	const uchar *get_data(int index, int *length);
	const uchar *get_rfid_data(int *length);
	const uchar *get_data_k34_ad(int *length, int modeFlag);
	const uchar *get_data_k34(int index, int remaining, int *length);
	const uchar *get_header_k54(int index, int *length);
	const uchar *get_data_k54(int index, int ignored, int *length);

	int print_over();

	// Lines of block index.
	[[nodiscard]] int blockLines(int index) const;

private:
	// Compresses block index to the buffer at offset; -1 on failure.
	int compressBlock(int index, int offset);

	KorvidPrinter _printerType = PrinterNone;
	uint8_t _printHeadType = 0;
	int32_t _headWidth = 0;
	int32_t _bytesPerLine = 0;
	int32_t _linesPerBlock = 0;
	int32_t _blockCount = 0;
	uint8_t _mouldType = 0;
	std::vector<uchar> _raster;
	std::vector<uchar> _frame;
	_dvPrinterData _header = {};
	std::unique_ptr<uchar[]> _lzoWork;

};

} // namespace Ui::Platform
