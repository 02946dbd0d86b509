/*
 * Turns a page raster into the byte frames that the printers understand and reads fields out of
 * their status replies. The order of calls is set_device_parm for the head geometry,
 * set_print_data to lay the page out in head-wide lines, then the frame getters block by block,
 * and print_over to free the page. The getters build their frames in one shared buffer, so a
 * returned pointer holds good only until the next getter call. The Frames functions are
 * independent of that state and return arrays of their own.
 */
#include "pdp_printer.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace Ui::Platform {
namespace {

// LZO1X-1 may grow a block of noise: in + in / 16 + 64 + 3 bytes at most.
constexpr int LzoWorstCase(int in) {
	// For 1600 bytes this gives 1600 + 100 + 67 = 1767.
	return in + in / 16 + 64 + 3;
}

// Room for the largest frame: a worst-case block with its envelope.
constexpr int kFrameBufferSize = std::max(65536, LzoWorstCase(kMaxBlockBytes) + 32);
// Frame lengths travel in 16-bit fields, so a longer frame can't be described.
constexpr int kMaxFrameLength = 0xFFFF;

// Exchanges the two bytes of every 16-bit word, eight bytes at a time;
// an odd last byte stays.
void ExchangeBytePairs(uchar *data, size_t size) {
	// Selects the low byte of each 16-bit word: those move up while the others move down, so 01 02
	// 03 04 becomes 02 01 04 03. The copies through memcpy allow any alignment.
	constexpr auto kLow = uint64_t(0x00FF00FF00FF00FFULL);
	auto i = size_t(0);
	for (; i + 8 <= size; i += 8) {
		auto word = uint64_t();
		std::memcpy(&word, data + i, 8);
		word = ((word & kLow) << 8) | ((word >> 8) & kLow);
		std::memcpy(data + i, &word, 8);
	}
	for (; i + 1 < size; i += 2) {
		std::swap(data[i], data[i + 1]);
	}
}

// LZO must be initialised before it compresses; the flag makes that happen once even if printers
// are constructed on several threads.
void InitLzo() {
	static std::once_flag once;
	std::call_once(once, [] { lzo_init(); });
}

// Lowest byte first, dropping bits above 16: 300, or 0x012C, is stored as 2C 01.
void PutU16(uchar *to, int value) {
	to[0] = uchar(value & 0xFF);
	to[1] = uchar((value >> 8) & 0xFF);
}

void PutU16(QByteArray &to, int position, int value) {
	to[position] = char(value & 0xFF);
	to[position + 1] = char((value >> 8) & 0xFF);
}

// A field that fills its whole capacity may lack a terminator, so the search is bounded. The limit
// on characters applies after decoding, not to bytes.
QString NulText(const uchar *from, int capacity, int maxChars) {
	const auto end = static_cast<const uchar*>(std::memchr(from, 0, capacity));
	const auto size = end ? int(end - from) : capacity;
	return QString::fromUtf8(reinterpret_cast<const char*>(from), size).left(maxChars);
}

} // namespace

// The stored bytes start at reply byte 4, which is why GetLabelType subtracts 4 from its
// positions. The reply must be long enough for the whole copy.
DeviceInfo DeviceInfo::FromReply(const uchar *reply) {
	auto result = DeviceInfo();
	std::memcpy(result.bytes, reply + 4, sizeof(result.bytes));
	return result;
}

uint8_t GetCheckSum(const uchar *bytes, int count) {
	auto sum = 0u;
	for (auto i = 0; i != count; ++i) {
		sum += bytes[i];
	}
	return uint8_t(0u - sum);
}

QString GetLabelType(const DeviceInfo &info) {
	// Positions count from reply byte 0.
	const auto at = [&](int replyByte) { return info.bytes + replyByte - 4; };
	const auto capacity = [](int replyByte) { return kReplyCapacity - replyByte; };
	auto name = NulText(at(20), capacity(20), 14);
	// Bytes 1 and 70 give 1070, the first version whose name may go on at byte 45. That second
	// part is read only if the first filled all its 14 characters.
	const auto version = int(*at(36)) * 1000 + int(*at(37));
	if (version >= 1070 && name.size() == 14) {
		name += NulText(at(45), capacity(45), 12);
	}
	return name;
}

// The order of the tests is the priority. Both pause bits outrank an error, while 0x20 alone
// counts only when nothing else is set: with 0x80 in byte 4 the result is 3, not 2. Reads up to
// byte 35.
int ProtocolState(const uchar *reply) {
	const auto pause = reply[35] & 0x60;
	if (pause == 0x60) {
		return 1;
	} else if (ReplyErrorCode(reply) != 0) {
		return 7;
	} else if (reply[4] & 0x80) {
		return 3;
	} else if (reply[4] & 0x40) {
		return 4;
	} else if (pause == 0x20) {
		return 2;
	}
	return 0;
}

namespace Frames {

// Start byte, 16-bit length of the whole frame, command, payload, checksum of everything before
// it. Status(0) gives 66 06 00 10 00 84.
QByteArray Main(uint8_t command, const QByteArray &payload) {
	const auto length = int(payload.size()) + 5;
	auto result = QByteArray(length, '\0');
	result[0] = char(0x66);
	PutU16(result, 1, length);
	result[3] = char(command);
	std::memcpy(result.data() + 4, payload.constData(), payload.size());
	const auto bytes = reinterpret_cast<const uchar*>(result.constData());
	result[length - 1] = char(GetCheckSum(bytes, length - 1));
	return result;
}

// Has a second length in front, which counts neither itself nor enters the checksum. K34Status
// gives 06 00 66 A1 06 00 00 F3: the prefix says 6, and the sum starts at 66.
QByteArray K34(uint8_t command, const QByteArray &payload) {
	const auto inner = int(payload.size()) + 5;
	auto result = QByteArray(inner + 2, '\0');
	PutU16(result, 0, inner);
	result[2] = char(0x66);
	result[3] = char(command);
	PutU16(result, 4, inner);
	std::memcpy(result.data() + 6, payload.constData(), payload.size());
	const auto bytes = reinterpret_cast<const uchar*>(result.constData());
	result[inner + 1] = char(GetCheckSum(bytes + 2, inner - 1));
	return result;
}

// The length is a single byte here, so a payload can have 251 bytes at most. BleQuery gives 66 04
// AE E8.
QByteArray Ble(uint8_t command, const QByteArray &payload) {
	const auto length = int(payload.size()) + 4;
	auto result = QByteArray(length, '\0');
	result[0] = char(0x66);
	result[1] = char(length);
	result[2] = char(command);
	std::memcpy(result.data() + 3, payload.constData(), payload.size());
	const auto bytes = reinterpret_cast<const uchar*>(result.constData());
	result[length - 1] = char(GetCheckSum(bytes, length - 1));
	return result;
}

QByteArray Status(uint8_t control) {
	return Main(0x10, QByteArray(1, char(control)));
}

QByteArray VersionQuery() {
	return Main(0x50, QByteArray());
}

QByteArray SpecialParamsQuery() {
	return Main(0x15, QByteArray(1, char(0xFF)));
}

// The same layout as Main with the three payload bytes parameter, 1 and value; bytes 1 and 2 are
// the fixed length 8.
QByteArray SpecialParamWrite(uint8_t command, uint8_t parameter, uint8_t value) {
	auto result = QByteArray(8, '\0');
	result[0] = char(0x66);
	result[1] = char(0x08);
	result[2] = char(0x00);
	result[3] = char(command);
	result[4] = char(parameter);
	result[5] = char(0x01);
	result[6] = char(value);
	const auto bytes = reinterpret_cast<const uchar*>(result.constData());
	result[7] = char(GetCheckSum(bytes, 7));
	return result;
}

QByteArray K34Status() {
	return K34(0xA1, QByteArray(1, '\0'));
}

QByteArray K34VersionQuery() {
	return K34(0x4F, QByteArray(1, '\0'));
}

QByteArray BleQuery() {
	return Ble(0xAE, QByteArray());
}

QByteArray BleHeartbeat() {
	return Ble(0xA0, QByteArray(1, '\0'));
}

QByteArray BleDarkness(uint8_t darkness) {
	return Ble(0xA5, QByteArray(1, char(darkness)));
}

QByteArray BleEnd() {
	return Ble(0xAD, QByteArray::fromHex("0100010001"));
}

} // namespace Frames

// The frame buffer and the LZO work memory are allocated once and reused for every block, so one
// instance can't build two frames at a time.
PDP_Printer::PDP_Printer()
: _frame(kFrameBufferSize)
, _lzoWork(std::make_unique<uchar[]>(LZO1X_1_MEM_COMPRESS)) {
	InitLzo();
}

PDP_Printer::~PDP_Printer() = default;

void PDP_Printer::setPrinterType(KorvidPrinter type) {
	_printerType = type;
}

KorvidPrinter PDP_Printer::getPrinterType() const {
	return _printerType;
}

// Must list the same types as the switch in set_device_parm; a type missing here would be reported
// as unsupported although its geometry was set.
bool PDP_Printer::HasHeadParameters(int type) {
	switch (type) {
	case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
	case 9: case 10: case 11: case 12: case 13: case 14: case 15:
	case 16: case 17: case 18: case 20: case 22: case 25: return true;
	}
	return false;
}

// Each entry is the head width in dots, the lines per block and the placement of narrower pages.
// Types 6 and 11 take any nonzero head type as the variant, while 16, 17 and 25 test for 1. An
// unknown type leaves all zeros, which makes set_print_data fail.
bool PDP_Printer::set_device_parm(int type, uint8_t headType) {
	struct Head {
		int width = 0;
		int lines = 0;
		uint8_t mould = 0;
	};
	const auto head = [&]() -> Head {
		switch (type) {
		case 1: return { 576, 24, 1 };
		case 2: case 7: case 20: return { 288, 56, 0 };
		case 3: case 10: return { 384, 1364, 1 };
		case 4: case 8: return { 576, 56, 0 };
		case 5: return { 128, 256, 1 };
		case 6: return headType ? Head{ 1280, 400, 1 } : Head{ 864, 600, 1 };
		case 9: return { 1248, 105, 1 };
		case 11: return headType ? Head{ 640, 817, 1 } : Head{ 448, 1168, 1 };
		case 12: case 18: return { 640, 204, 1 };
		case 13: case 14: return { 1248, 52, 2 };
		case 15: return { 672, 100, 1 };
		case 16: case 17:
			return (headType == 1) ? Head{ 960, 540, 1 } : Head{ 640, 800, 1 };
		case 22: return { 288, 100, 0 };
		case 25:
			return (headType == 1) ? Head{ 384, 100, 0 } : Head{ 576, 100, 0 };
		}
		// No geometry of its own: never keep the previous printer's.
		return {};
	}();
	_printHeadType = headType;
	_headWidth = head.width;
	// A 576-dot head has 72 bytes per line. Every width above gives an even count, so swapping
	// byte pairs later never crosses a line end.
	_bytesPerLine = head.width / 8;
	_linesPerBlock = head.lines;
	_mouldType = head.mould;
	return HasHeadParameters(type);
}

int PDP_Printer::getPrintHeaderWidth() const {
	return _headWidth;
}

int PDP_Printer::getBytesPerLine() const {
	return _bytesPerLine;
}

int PDP_Printer::getLinesPerBlock() const {
	return _linesPerBlock;
}

int PDP_Printer::getBlockCount() const {
	return _blockCount;
}

uint8_t PDP_Printer::getMouldType() const {
	return _mouldType;
}

uint8_t PDP_Printer::getPrintHeadType() const {
	return _printHeadType;
}

// Gives 0 on success and 9 when there is no head width, no pixels for a page with rows, or no
// memory. The old page is freed first, so after a failure the block getters find nothing to send.
int PDP_Printer::set_print_data(const _dvPrinterData &header, bool exchangeBytes) {
	print_over();
	_header = header;

	// H is the head's line and S the source's line in bytes, W the page width in dots and N its
	// rows. Negative header values count as 0.
	const auto H = int64_t(_bytesPerLine);
	const auto S = int64_t(std::max(header.sourceBytesPerLine, 0));
	const auto W = int64_t(std::max(header.width, 0));
	const auto N = int64_t(std::max(header.height, 0));
	if (H <= 0 || (N > 0 && !header.bits)) {
		return 9;
	}
	try {
		_raster.assign(size_t(H * N), uchar(0));
	} catch (const std::bad_alloc &) {
		_raster = std::vector<uchar>();
		return 9;
	}
	const auto source = header.bits;
	// The source line covers the head: its first H bytes are taken and the rest is cut off,
	// whatever the mould type.
	if (H <= S) {
		for (auto line = int64_t(0); line != N; ++line) {
			std::memcpy(_raster.data() + line * H, source + line * S, size_t(H));
		}
	} else {
		// Placement works in whole bytes. With H 72 and a page of 384 dots, centring gives (72 -
		// 48 + 1) / 2 = 12. Type 2 aligns by the source line length, so its padding counts as part
		// of the page.
		const auto offset = [&]() -> int64_t {
			switch (_mouldType) {
			case 1: return std::max(int64_t(0), (H - W / 8 + 1) / 2);
			case 2: return H - S;
			}
			return 0;
		}();
		// Bounded by the page's own bytes, the source line and the room left after the offset, so
		// neither buffer is overrun; the remaining bytes stay 0.
		const auto count = std::min({ (W + 7) / 8, S, H - offset });
		for (auto line = int64_t(0); line != N; ++line) {
			std::memcpy(
				_raster.data() + line * H + offset,
				source + line * S,
				size_t(count));
		}
	}
	// Rounds up: 1000 rows at 204 per block make 1203 / 204 = 5 blocks. The test avoids a division
	// by zero.
	_blockCount = _linesPerBlock
		? int((N + _linesPerBlock - 1) / _linesPerBlock)
		: 1;
	if (exchangeBytes) {
		ExchangeBytePairs(_raster.data(), _raster.size());
	}
	return 0;
}

const _dvPrinterData &PDP_Printer::header() const {
	return _header;
}

const std::vector<uchar> &PDP_Printer::raster() const {
	return _raster;
}

// Full blocks give _linesPerBlock and the last one the rest: for 1000 rows at 204, block 4 has
// 184. Past the end the clamp gives 0.
int PDP_Printer::blockLines(int index) const {
	const auto first = index * _linesPerBlock;
	return std::clamp(_header.height - first, 0, _linesPerBlock);
}

// Writes into _frame from offset on, leaving the bytes before it for the caller's envelope. LZO
// doesn't check its output space, so the limit on the input size is what keeps a worst-case result
// inside the buffer. Gives -1 on failure.
int PDP_Printer::compressBlock(int index, int offset) {
	const auto from = size_t(index) * _linesPerBlock * _bytesPerLine;
	const auto size = size_t(blockLines(index)) * _bytesPerLine;
	if (from + size > _raster.size() || size > size_t(kMaxBlockBytes)) {
		return -1;
	}
	auto compressed = lzo_uint(0);
	const auto result = lzo1x_1_compress(
		_raster.data() + from,
		lzo_uint(size),
		_frame.data() + offset,
		&compressed,
		_lzoWork.get());
	return (result == LZO_E_OK) ? int(compressed) : -1;
}

const uchar *PDP_Printer::get_data(int index, int *length) {
	*length = 0;
	if (_raster.empty() || index < 0 || index >= _blockCount) {
		return nullptr;
	}
	// 17 header bytes precede the compressed data and one checksum byte follows, hence the 18
	// below.
	const auto compressed = compressBlock(index, 17);
	const auto total = compressed + 18;
	if (compressed < 0 || total > kMaxFrameLength) {
		return nullptr;
	}
	// Packs darkness into bits 0 to 4, the label type into 5 to 7 and the cut option into 8 to 10:
	// 10, 1 and 2 give 10 + 32 + 512 = 0x022A.
	const auto flags = (_header.darkness & 0x1F)
		| ((_header.labelType & 0x07) << 5)
		| ((_header.cutOption & 0x07) << 8);
	const auto frame = _frame.data();
	frame[0] = 0x66;
	PutU16(frame + 1, total);
	frame[3] = 0x1B;
	PutU16(frame + 4, flags);
	PutU16(frame + 6, _header.printTotal);
	PutU16(frame + 8, _header.printNumber);
	frame[10] = 1;
	PutU16(frame + 11, _header.height);
	PutU16(frame + 13, blockLines(index));
	// Blocks still to come after this one, held at 255 when there are more: of 5 blocks the first
	// says 4 and the last 0.
	frame[15] = uchar(std::min(_blockCount - index, 256) - 1);
	frame[16] = 0;
	frame[total - 1] = GetCheckSum(frame, total - 1);
	*length = total;
	return frame;
}

// Depends on the header alone, not on the raster. Null means that the label has no RFID data to
// send.
const uchar *PDP_Printer::get_rfid_data(int *length) {
	*length = 0;
	if (!_header.rfidLength) {
		return nullptr;
	}
	const auto total = int(_header.rfidLength) + 5;
	const auto frame = _frame.data();
	frame[0] = 0x66;
	PutU16(frame + 1, total);
	frame[3] = 0x1A;
	std::memcpy(frame + 4, _header.rfidBlock, _header.rfidLength);
	frame[total - 1] = GetCheckSum(frame, total - 1);
	*length = total;
	return frame;
}

const uchar *PDP_Printer::get_data_k34_ad(int *length, int modeFlag) {
	*length = 0;
	if (_raster.empty()) {
		return nullptr;
	}
	const auto rfid = int(_header.rfidLength);
	// 25 fixed bytes, the RFID data and a checksum; the two-byte prefix is not counted.
	const auto inner = rfid + 26;
	const auto frame = _frame.data();
	// The buffer still holds the previous frame, and bytes 17 to 23 of the inner frame are never
	// written below, so they must be zeroed here.
	std::memset(frame, 0, inner + 2);
	PutU16(frame, inner);
	const auto f = frame + 2;
	f[0] = 0x66;
	f[1] = 0xAD;
	PutU16(f + 2, inner);
	f[4] = _header.darkness;
	f[5] = (_header.options[0] == 1) ? 1 : 0;
	PutU16(f + 6, 16);
	PutU16(f + 8, _header.height);
	PutU16(f + 10, _header.copies);
	PutU16(f + 12, _header.printTotal);
	PutU16(f + 14, _header.printNumber);
	// Option 2 applies to every label, option 3 only to the one whose number equals the total.
	// Without modeFlag the byte stays 0.
	f[16] = [&]() -> uchar {
		if (!modeFlag) {
			return 0;
		} else if (_header.cutOption == 2) {
			return 2;
		} else if (_header.cutOption == 3
			&& _header.printTotal == _header.printNumber) {
			return 3;
		}
		return 0;
	}();
	f[24] = uchar(rfid);
	std::memcpy(f + 25, _header.rfidBlock, rfid);
	f[inner - 1] = GetCheckSum(f, inner - 1);
	*length = inner + 2;
	return frame;
}

const uchar *PDP_Printer::get_data_k34(int index, int remaining, int *length) {
	*length = 0;
	if (_raster.empty() || index < 0 || index >= _blockCount) {
		return nullptr;
	}
	// Leaves room for the two-byte prefix and five bytes of inner header.
	const auto compressed = compressBlock(index, 7);
	const auto inner = compressed + 6;
	if (compressed < 0 || inner > kMaxFrameLength) {
		// Failure shows in the length, which stays 0; the pointer is not null here, so callers
		// must test the length.
		return _frame.data();
	}
	const auto frame = _frame.data();
	PutU16(frame, inner);
	const auto f = frame + 2;
	f[0] = 0x66;
	f[1] = 0xAB;
	PutU16(f + 2, inner);
	f[4] = uchar(remaining & 0xFF);
	f[inner - 1] = GetCheckSum(f, inner - 1);
	*length = inner + 2;
	return frame;
}

// Describes the rows that get_data_k54 carries for the same index: the first row, bytes per line
// and row count. Block 2 at 100 lines per block starts at row 200.
const uchar *PDP_Printer::get_header_k54(int index, int *length) {
	*length = 0;
	if (_raster.empty() || index < 0 || index >= _blockCount) {
		return nullptr;
	}
	const auto frame = _frame.data();
	frame[0] = 0x66;
	frame[1] = 0x0A;
	frame[2] = 0xAA;
	frame[3] = 0x00;
	PutU16(frame + 4, index * _linesPerBlock);
	frame[6] = uchar(_bytesPerLine);
	PutU16(frame + 7, blockLines(index));
	frame[9] = GetCheckSum(frame, 9);
	*length = 10;
	return frame;
}

const uchar *PDP_Printer::get_data_k54(int index, int ignored, int *length) {
	Q_UNUSED(ignored);
	*length = 0;
	if (_raster.empty() || index < 0 || index >= _blockCount) {
		return nullptr;
	}
	const auto from = size_t(index) * _linesPerBlock * _bytesPerLine;
	const auto size = blockLines(index) * _bytesPerLine;
	const auto total = size + 4;
	// This limit also protects the copy below, because the frame buffer has at least 65536 bytes.
	if (total > kMaxFrameLength) {
		return nullptr;
	}
	const auto frame = _frame.data();
	frame[0] = 0x66;
	frame[1] = 0xAB;
	PutU16(frame + 2, total);
	// The rows go out uncompressed, and the frame ends with them, without a checksum byte.
	std::memcpy(frame + 4, _raster.data() + from, size);
	*length = total;
	return frame;
}

int PDP_Printer::print_over() {
	// Assigning a new vector gives the memory back, which clear() would not have to do. The empty
	// raster is also what makes the block getters return null.
	_raster = std::vector<uchar>();
	_blockCount = 0;
	return 0;
}

} // namespace Ui::Platform
