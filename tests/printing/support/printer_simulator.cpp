/*
 * Acts as the printer behind a transport: a frame enters through usbWrite() or bluetoothWrite(),
 * goes to its family's handler and returns as a checksummed reply, while raster blocks are
 * gathered into pages. Setters script failures and delays that later frames meet, and getters
 * return copies of what was recorded. They share one mutex with usbWrite(), which holds it while
 * the handlers run, so a handler must not call them. FittedPageLines() gives the raster expected
 * for a page, to compare with the recorded one.
 */
#include "support/printer_simulator.h"

#include "printing/page_fit.h"
#include "printing/pdp_printer.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>

namespace Ui::Platform::Testing {
namespace {

QByteArray WithChecksum(QByteArray reply) {
	reply += char(GetCheckSum(
		reinterpret_cast<const uchar*>(reply.constData()),
		int(reply.size())));
	return reply;
}

// A main-family reply: 66, length, command, payload, checksum.
QByteArray MainReply(uchar command, const QByteArray &payload) {
	// The five extra bytes are the 66, two for the length, the command and the checksum. The
	// length covers the whole reply, low byte first: a one-byte payload gives 06 00.
	const auto length = int(payload.size()) + 5;
	auto reply = QByteArray();
	reply += char(0x66);
	reply += char(length & 0xFF);
	reply += char(length >> 8);
	reply += char(command);
	reply += payload;
	return WithChecksum(reply);
}

// A short reply of the type-6 and Low Energy families.
QByteArray ShortReply(uchar command, const QByteArray &payload) {
	auto reply = QByteArray();
	reply += char(0x66);
	// The length has a single byte here, so a payload can hold at most 251 bytes.
	reply += char(payload.size() + 4);
	reply += char(command);
	reply += payload;
	return WithChecksum(reply);
}

QByteArray Decompress(const char *data, int length) {
	auto result = QByteArray(kMaxBlockBytes + 1024, '\0');
	// On the way in this is the room in the buffer, at which the safe decoder stops, and on the
	// way out the length decompressed. Bad data gives an empty array, which the handlers turn into
	// silence.
	auto size = lzo_uint(result.size());
	const auto rc = lzo1x_decompress_safe(
		reinterpret_cast<const uchar*>(data),
		lzo_uint(length),
		reinterpret_cast<uchar*>(result.data()),
		&size,
		nullptr);
	if (rc != LZO_E_OK) {
		return QByteArray();
	}
	result.resize(int(size));
	return result;
}

// Reads low byte first: 2C 01 is 300.
int U16(const QByteArray &bytes, int at) {
	return uchar(bytes[at]) | (uchar(bytes[at + 1]) << 8);
}

} // namespace

PrinterSimulator::PrinterSimulator(Family family)
: _family(family)
, _swapped(family != Family::Ble) {
	if (family == Family::K34) {
		_model = "K34";
	} else if (family == Family::Ble) {
		_model = "K54";
	}
}

int PrinterSimulator::open(PrinterBaseInfo *printer) {
	Q_UNUSED(printer);
	const auto lock = std::lock_guard(_mutex);
	// Opening again is what brings an unplugged printer back; a scripted failure to open leaves it
	// unplugged.
	if (!_openResult) {
		_unplugged = false;
	}
	return _openResult;
}

int PrinterSimulator::close() {
	const auto lock = std::lock_guard(_mutex);
	++_closed;
	return 0;
}

bool PrinterSimulator::failing() {
	if (_unplugged) {
		return true;
	} else if (_failAfter == 0) {
		// The counter stops at zero and stays there: with 2, two exchanges pass and later ones
		// fail until it is set again. A negative value turns this off.
		return true;
	} else if (_failAfter > 0) {
		--_failAfter;
	}
	return false;
}

bool PrinterSimulator::usbWrite(
		const uchar *data,
		int length,
		uchar *reply,
		int replyCapacity,
		int *replyLength) {
	*replyLength = -1;
	auto lock = std::unique_lock(_mutex);
	// The sleep runs unlocked so that a test can read or change the simulator meanwhile. The time
	// and clock are copied first, and failing() is asked afterwards, so an unplugging during the
	// wait still hits this exchange.
	if (const auto clock = _replyClock; clock && _replyTime > 0) {
		const auto time = _replyTime;
		lock.unlock();
		clock->sleep(time);
		lock.lock();
	}
	if (failing()) {
		return false;
	}
	const auto answer = handle(QByteArray(reinterpret_cast<const char*>(data), length));
	if (answer.isEmpty()) {
		return false;
	}
	const auto size = std::min(int(answer.size()), replyCapacity);
	std::memcpy(reply, answer.constData(), size);
	*replyLength = size;
	return uchar(answer[0]) == 0x66;
}

int PrinterSimulator::bluetoothWrite(
		const uchar *data,
		int length,
		uchar *reply,
		int *replyLength) {
	return usbWrite(data, length, reply, kReplyCapacity, replyLength) ? 0 : 2;
}

QByteArray PrinterSimulator::handle(const QByteArray &frame) {
	if (_keepFrames) {
		_frames.push_back(frame);
	} else {
		// Unless frames are kept, commands() tells just the last frame's command, and a long run
		// does not pile up memory.
		_commands.clear();
	}
	switch (_family) {
	case Family::Main: return handleMain(frame);
	case Family::K34: return handleK34(frame);
	case Family::Ble: return handleBle(frame);
	}
	return QByteArray();
}

QByteArray PrinterSimulator::statusReply(uchar pauseBits) {
	// The five bytes that MainReply() adds bring the reply to exactly kReplyCapacity.
	auto payload = QByteArray(kReplyCapacity - 5, '\0');
	// The low six bits hold the error, which leaves 0x80 for busy and 0x40 for a resend request.
	// Replies to blocks are built here too, so they also use up busy polls.
	auto status = uchar(_errorCode & 0x3F);
	if (_busyPolls > 0) {
		--_busyPolls;
		status |= 0x80;
	}
	// Payload positions are reply positions - 4.
	payload[0] = char(status);
	payload[2] = char(_headByte);
	// The limits of 9 and 14 bytes leave a zero behind each name, at payload positions 15 and 30,
	// however long the name is.
	std::memcpy(payload.data() + 6, _model.constData(), std::min<int>(_model.size(), 9));
	std::memcpy(payload.data() + 16, _label.constData(), std::min<int>(_label.size(), 14));
	payload[31] = char(pauseBits);
	payload[32] = 1;
	payload[33] = 70;
	// These come last and so override the fields above. Positions count from the start of the
	// reply: 10 lands on payload position 6, the model's first letter. Bytes outside the payload
	// are dropped.
	for (const auto &[at, bytes] : _statusBytes) {
		for (auto i = 0; i != bytes.size(); ++i) {
			if (at - 4 + i >= 0 && at - 4 + i < payload.size()) {
				payload[at - 4 + i] = bytes[i];
			}
		}
	}
	return MainReply(0x10, payload);
}

void PrinterSimulator::acceptBlock(const QByteArray &lines, int bytesPerLine, bool lastBlock) {
	_current += lines;
	_currentBytesPerLine = bytesPerLine;
	if (!lastBlock) {
		return;
	}
	auto page = PrintedPage();
	page.bytesPerLine = bytesPerLine;
	page.height = bytesPerLine ? int(_current.size()) / bytesPerLine : 0;
	// Taking the data and the tag out also empties both, so the next page starts clean.
	page.bits = std::exchange(_current, QByteArray());
	page.rfid = std::exchange(_rfid, QByteArray());
	// Undoes the sender's exchange of neighbouring bytes, so that recorded pages read left to
	// right. An odd last byte stays in place.
	if (_swapped) {
		const auto bytes = page.bits.data();
		for (auto i = 0; i + 1 < page.bits.size(); i += 2) {
			std::swap(bytes[i], bytes[i + 1]);
		}
	}
	++_pageCount;
	if (_keepPages) {
		_pages.push_back(std::move(page));
	}
}

QByteArray PrinterSimulator::handleMain(const QByteArray &frame) {
	if (frame.size() < 5 || uchar(frame[0]) != 0x66) {
		return QByteArray();
	}
	const auto command = uchar(frame[3]);
	_commands += char(command);
	switch (command) {
	case 0x10: {
		const auto control = uchar(frame[4]);
		if (control == 0) {
			++_statusQueries;
		} else if (control <= 3 && _model != "K27") {
			_pauseValue = control;
		}
		const auto bits = uchar(_pauseValue << 5);
		if (_pauseValue == 3) {
			// A cancel is reported once; the printer is then ready again.
			_pauseValue = 0;
		}
		return statusReply(bits);
	}
	case 0x1A:
		// Cuts the four header bytes and the checksum. The tag waits here until the next page is
		// closed.
		_rfid = frame.mid(4, frame.size() - 5);
		return statusReply(uchar(_pauseValue << 5));
	case 0x1B: {
		// With 2, two blocks are answered and the third unplugs the printer without a reply.
		// Blocks answered with a resend request count as well.
		if (_unplugAfterBlocks == 0) {
			_unplugged = true;
			return QByteArray();
		} else if (_unplugAfterBlocks > 0) {
			--_unplugAfterBlocks;
		}
		if (_resendBlocks > 0 || _busyResendBlocks > 0) {
			// Plain resends are used up before the busy ones. The block is not stored, so the
			// sender has to send it again.
			const auto busy = (_resendBlocks == 0);
			--(busy ? _busyResendBlocks : _resendBlocks);
			auto reply = statusReply(uchar(_pauseValue << 5));
			reply[4] = char(uchar(reply[4]) | 0x40 | (busy ? 0x80 : 0));
			// The status byte changed after the checksum was made, so the old one is cut off and a
			// new one added.
			return WithChecksum(reply.left(reply.size() - 1));
		}
		const auto lines = U16(frame, 13);
		// Data starts at 17 and one byte of checksum follows it, hence 18. The frame gives the
		// number of lines, not their width, which comes from the size: 14400 bytes in 300 lines
		// are 48 each.
		const auto bytes = Decompress(frame.constData() + 17, int(frame.size()) - 18);
		if (bytes.isEmpty() || !lines) {
			return QByteArray();
		}
		acceptBlock(bytes, int(bytes.size()) / lines, uchar(frame[15]) == 0);
		return statusReply(uchar(_pauseValue << 5));
	}
	case 0x51: case 0x53: case 0x54: case 0x55: case 0x56:
		return handleFirmware(command, frame, 4);
	case 0x50:
		return MainReply(0x50, _versions);
	case 0x15:
		return MainReply(0x15, _special);
	case 0x14:
	case 0x16:
		return MainReply(command, QByteArray(1, char(_specialResult)));
	}
	return QByteArray();
}

QByteArray PrinterSimulator::handleK34(const QByteArray &frame) {
	// Two bytes precede the 66 in this family, so frame positions here are two higher than those
	// counted from the 66.
	if (frame.size() < 7 || uchar(frame[2]) != 0x66) {
		return QByteArray();
	}
	const auto command = uchar(frame[3]);
	_commands += char(command);
	switch (command) {
	case 0xA1: {
		++_statusQueries;
		auto payload = QByteArray(12, '\0');
		const auto busy = (_busyPolls > 0);
		if (busy) {
			--_busyPolls;
		}
		payload[0] = char(busy ? 0x01 : 0xFF);
		payload[1] = char(busy ? 0x00 : 0xFF);
		// The head byte is split in two: 0x0A gives 1 here and 2 in the last position.
		payload[9] = char(_headByte >> 3); // option bits
		payload[11] = char(_headByte & 0x07);
		return ShortReply(0xA1, payload);
	}
	case 0x51: case 0x53: case 0x54: case 0x55: case 0x56:
		return handleFirmware(command, frame, 6);
	case 0x4F:
		return ShortReply(0x4F, QByteArray(1, '\0') + _versions);
	case 0xAD:
		// This command opens a page, so lines left from an unfinished one are thrown away. The
		// tag's length stands right before its bytes.
		_current.clear();
		_rfid = frame.mid(2 + 25, uchar(frame[2 + 24]));
		return ShortReply(0xAD, QByteArray(1, '\0'));
	case 0xAB: {
		if (_resendBlocks > 0) {
			--_resendBlocks;
			return ShortReply(0xAB, QByteArray(1, char(1)));
		}
		const auto bytes = Decompress(frame.constData() + 7, int(frame.size()) - 8);
		if (bytes.isEmpty()) {
			return QByteArray();
		}
		// The head this printer reports decides the line width.
		const auto bytesPerLine = (_headByte & 0x07) ? 160 : 108;
		acceptBlock(bytes, bytesPerLine, uchar(frame[6]) == 0);
		return ShortReply(0xAB, QByteArray(1, '\0'));
	}
	}
	return QByteArray();
}

QByteArray PrinterSimulator::handleBle(const QByteArray &frame) {
	if (frame.size() < 4 || uchar(frame[0]) != 0x66) {
		return QByteArray();
	}
	if (uchar(frame[1]) == 0xAB) {
		_commands += char(0xAB);
		// Raster comes uncompressed after the four header bytes, and the page stays open until an
		// AD frame, which in the K34 family starts a page instead.
		acceptBlock(frame.mid(4), _currentBytesPerLine, false);
		return ShortReply(0xAB, QByteArray(1, '\0'));
	}
	const auto command = uchar(frame[2]);
	_commands += char(command);
	switch (command) {
	case 0xAE: {
		auto payload = QByteArray(2, '\0');
		if (_queryRefusals > 0) {
			--_queryRefusals;
			payload[0] = 1;
		}
		payload[1] = char(_headByte & 0x07);
		return ShortReply(0xAE, payload);
	}
	case 0xA0:
		++_statusQueries;
		return ShortReply(0xA0, QByteArray(1, char(0x55)));
	case 0xA5:
		return ShortReply(0xA5, QByteArray(1, '\0'));
	case 0xAA:
		// Data frames do not carry the line width, so it is remembered from this one.
		_currentBytesPerLine = uchar(frame[6]);
		return ShortReply(0xAA, QByteArray(1, '\0'));
	case 0xAD: {
		// The end frame closes the page that the data frames built.
		acceptBlock(QByteArray(), _currentBytesPerLine, true);
		return ShortReply(0xAD, QByteArray(1, '\0'));
	}
	}
	return QByteArray();
}

QByteArray PrinterSimulator::handleFirmware(
		uchar command,
		const QByteArray &frame,
		int offset) {
	const auto k34 = (_family == Family::K34);
	auto status = uchar(1);
	switch (command) {
	case 0x51:
		// A new upgrade request forgets what an earlier upgrade recorded.
		_firmware = Firmware();
		_firmware.upgradeRequested = true;
		break;
	case 0x53:
		_firmware.headerChecksum = uchar(frame[offset + 1]);
		_firmware.headerLength = uint32_t(U16(frame, offset + 3))
			| (uint32_t(U16(frame, offset + 5)) << 16);
		break;
	case 0x54: {
		const auto index = U16(frame, offset);
		_firmware.chunkIndices.push_back(index);
		// The two bytes ahead of the 66 are left out, so lengths compare alike in both families.
		_firmware.frameLengths.push_back(int(frame.size()) - (k34 ? 2 : 0));
		// The two index bytes and the checksum are cut off. A rejected chunk is recorded too, so
		// sending it again makes its data appear twice.
		_firmware.data += frame.mid(offset + 2, frame.size() - offset - 3);
		if (index == _rejectedChunk) {
			status = 0;
		}
	} break;
	case 0x55:
		_firmware.ended = true;
		if (k34) {
			status = _endStatus;
		}
		break;
	case 0x56:
		_firmware.finished = true;
		break;
	}
	if (!k34) {
		return MainReply(command, QByteArray(1, char(status)));
	}
	// Type-6 firmware replies: 66, command, length, status, checksum.
	auto reply = QByteArray();
	reply += char(0x66);
	reply += char(command);
	reply += char(0x06);
	reply += char(0x00);
	reply += char(status);
	return WithChecksum(reply);
}

void PrinterSimulator::setFirmwareRejectedChunk(int index) {
	const auto lock = std::lock_guard(_mutex);
	_rejectedChunk = index;
}

void PrinterSimulator::setFirmwareEndStatus(uchar status) {
	const auto lock = std::lock_guard(_mutex);
	_endStatus = status;
}

PrinterSimulator::Firmware PrinterSimulator::firmware() const {
	const auto lock = std::lock_guard(_mutex);
	return _firmware;
}

void PrinterSimulator::setModelName(const QByteArray &name) {
	const auto lock = std::lock_guard(_mutex);
	_model = name;
}

void PrinterSimulator::setLabelName(const QByteArray &name) {
	const auto lock = std::lock_guard(_mutex);
	_label = name;
}

void PrinterSimulator::setHeadByte(uchar byte6) {
	const auto lock = std::lock_guard(_mutex);
	_headByte = byte6;
}

void PrinterSimulator::setVersions(
		const QByteArray &hardware,
		const QByteArray &firmware,
		const QByteArray &serial) {
	const auto lock = std::lock_guard(_mutex);
	// Each of the three texts ends with a zero, which is what separates them in the reply.
	_versions = hardware + '\0' + firmware + '\0' + serial + '\0';
}

void PrinterSimulator::setSpecialReply(const QByteArray &entries) {
	const auto lock = std::lock_guard(_mutex);
	_special = entries;
}

void PrinterSimulator::setBusyPolls(int count) {
	const auto lock = std::lock_guard(_mutex);
	_busyPolls = count;
}

void PrinterSimulator::setResendBlocks(int count) {
	const auto lock = std::lock_guard(_mutex);
	_resendBlocks = count;
}

void PrinterSimulator::setErrorCode(int code) {
	const auto lock = std::lock_guard(_mutex);
	_errorCode = code;
}

void PrinterSimulator::setQueryRefusals(int count) {
	const auto lock = std::lock_guard(_mutex);
	_queryRefusals = count;
}

void PrinterSimulator::setOpenResult(int result) {
	const auto lock = std::lock_guard(_mutex);
	_openResult = result;
}

void PrinterSimulator::setUnplugged(bool unplugged) {
	const auto lock = std::lock_guard(_mutex);
	_unplugged = unplugged;
}

void PrinterSimulator::setBusyResendBlocks(int count) {
	const auto lock = std::lock_guard(_mutex);
	_busyResendBlocks = count;
}

// The clock is not owned and must outlive its use here; a null clock or a time of zero means no
// delay.
void PrinterSimulator::setReplyTime(int ms, PrinterClock *clock) {
	const auto lock = std::lock_guard(_mutex);
	_replyTime = ms;
	_replyClock = clock;
}

void PrinterSimulator::failAfter(int exchanges) {
	const auto lock = std::lock_guard(_mutex);
	_failAfter = exchanges;
}

void PrinterSimulator::unplugAfterBlocks(int blocks) {
	const auto lock = std::lock_guard(_mutex);
	_unplugAfterBlocks = blocks;
}

void PrinterSimulator::setRasterSwapped(bool swapped) {
	const auto lock = std::lock_guard(_mutex);
	_swapped = swapped;
}

void PrinterSimulator::setKeepPages(bool keep) {
	const auto lock = std::lock_guard(_mutex);
	_keepPages = keep;
}

void PrinterSimulator::setKeepFrames(bool keep) {
	const auto lock = std::lock_guard(_mutex);
	_keepFrames = keep;
}

int PrinterSimulator::pageCount() const {
	const auto lock = std::lock_guard(_mutex);
	return _pageCount;
}

std::vector<PrintedPage> PrinterSimulator::pages() const {
	const auto lock = std::lock_guard(_mutex);
	return _pages;
}

QByteArray PrinterSimulator::commands() const {
	const auto lock = std::lock_guard(_mutex);
	return _commands;
}

std::vector<QByteArray> PrinterSimulator::frames() const {
	const auto lock = std::lock_guard(_mutex);
	return _frames;
}

void PrinterSimulator::setStatusBytes(int replyByte, const QByteArray &bytes) {
	const auto lock = std::lock_guard(_mutex);
	// Entries add up, and where two overlap the later one wins.
	_statusBytes.emplace_back(replyByte, bytes);
}

void PrinterSimulator::setSpecialResult(uchar result) {
	const auto lock = std::lock_guard(_mutex);
	_specialResult = result;
}

int PrinterSimulator::statusQueries() const {
	const auto lock = std::lock_guard(_mutex);
	return _statusQueries;
}

int PrinterSimulator::closed() const {
	const auto lock = std::lock_guard(_mutex);
	return _closed;
}

QByteArray FittedPageLines(const QImage &page, const PDP_Printer &head) {
	const auto fitted = FitPageToHead(
		page,
		head.getPrintHeaderWidth(),
		head.getMouldType(),
		true);
	const auto bytesPerLine = head.getBytesPerLine();
	auto result = QByteArray();
	for (auto y = 0; y != fitted.height(); ++y) {
		// QImage pads its scan lines to four bytes, so just the head's bytes are taken; a width of
		// 54 would otherwise bring two bytes of padding.
		result += QByteArray(
			reinterpret_cast<const char*>(fitted.constScanLine(y)),
			bytesPerLine);
	}
	return result;
}

} // namespace Ui::Platform::Testing
