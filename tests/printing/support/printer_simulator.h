#pragma once

#include "printing/printer_clock.h"
#include "printing/printer_transport.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <mutex>
#include <utility>
#include <vector>

namespace Ui::Platform {
class PDP_Printer;
} // namespace Ui::Platform

namespace Ui::Platform::Testing {

// One page as the printer rebuilt it from the raster it received.
struct PrintedPage {
	int bytesPerLine = 0;
	int height = 0;
	QByteArray bits;
	// The RFID block sent with the page.
	QByteArray rfid;
};

// A label printer that speaks the three frame families behind the USB
// transport and the Bluetooth exchange.
class PrinterSimulator final : public PrinterTransport {
public:
	enum class Family {
		Main,
		K34,
		Ble,
	};
	explicit PrinterSimulator(Family family = Family::Main);

	// PrinterTransport.
	int open(PrinterBaseInfo *printer) override;
	int close() override;
	bool usbWrite(
		const uchar *data,
		int length,
		uchar *reply,
		int replyCapacity,
		int *replyLength) override;

	// The same exchange over Bluetooth; 0 success.
	int bluetoothWrite(const uchar *data, int length, uchar *reply, int *replyLength);

	// Scripted behaviour.
	// A "K27" reports no pause bits for the controls it gets.
	void setModelName(const QByteArray &name);
	void setLabelName(const QByteArray &name);
	void setHeadByte(uchar byte6);
	void setVersions(const QByteArray &hardware, const QByteArray &firmware, const QByteArray &serial);
	void setSpecialReply(const QByteArray &entries);
	void setBusyPolls(int count);
	void setResendBlocks(int count);
	// Block frames answered with both busy and send again; the printer is
	// ready at its next status query.
	void setBusyResendBlocks(int count);
	// Every reply takes this long on the clock.
	void setReplyTime(int ms, PrinterClock *clock);
	void setErrorCode(int code);
	void setQueryRefusals(int count);
	void setOpenResult(int result);
	// Exchanges fail from the next one on (the printer was unplugged).
	void setUnplugged(bool unplugged);
	// Exchanges after this many more fail.
	void failAfter(int exchanges);
	// The printer goes away once it has taken this many raster blocks of
	// the main family: the next block and every exchange after it fail,
	// however many status polls came before.
	void unplugAfterBlocks(int blocks);
	// Whether the raster arrives with the bytes of its words exchanged.
	void setRasterSwapped(bool swapped);

	// Status replies carry these bytes from that reply position on.
	void setStatusBytes(int replyByte, const QByteArray &bytes);
	// Byte 4 of the replies to special-parameter writes and actions (1
	// accepted).
	void setSpecialResult(uchar result);

	// Firmware: the chunk index rejected (-1 none) and the type-6 end status.
	void setFirmwareRejectedChunk(int index);
	void setFirmwareEndStatus(uchar status);

	struct Firmware {
		bool upgradeRequested = false;
		uchar headerChecksum = 0;
		uint32_t headerLength = 0;
		std::vector<int> chunkIndices;
		std::vector<int> frameLengths;
		QByteArray data;
		bool ended = false;
		bool finished = false;
	};
	[[nodiscard]] Firmware firmware() const;

	[[nodiscard]] std::vector<PrintedPage> pages() const;
	// Long runs count their pages without keeping them.
	void setKeepPages(bool keep);
	// Long sessions keep neither the frames nor their command bytes.
	void setKeepFrames(bool keep);
	[[nodiscard]] int pageCount() const;
	// Command bytes of every frame received, in order.
	[[nodiscard]] QByteArray commands() const;
	// Every frame received, in order.
	[[nodiscard]] std::vector<QByteArray> frames() const;
	[[nodiscard]] int statusQueries() const;
	[[nodiscard]] int closed() const;

private:
	QByteArray handle(const QByteArray &frame);
	QByteArray handleMain(const QByteArray &frame);
	QByteArray handleK34(const QByteArray &frame);
	QByteArray handleBle(const QByteArray &frame);
	QByteArray statusReply(uchar pauseBits);
	// Firmware commands of both families; the data starts at offset.
	QByteArray handleFirmware(uchar command, const QByteArray &frame, int offset);
	void acceptBlock(const QByteArray &lines, int bytesPerLine, bool lastBlock);
	bool failing();

	mutable std::mutex _mutex;
	Family _family = Family::Main;
	QByteArray _model = "K57";
	QByteArray _label;
	uchar _headByte = 0;
	QByteArray _versions;
	QByteArray _special;
	int _busyPolls = 0;
	int _resendBlocks = 0;
	int _busyResendBlocks = 0;
	int _replyTime = 0;
	PrinterClock *_replyClock = nullptr;
	int _errorCode = 0;
	int _pauseValue = 0;
	bool _swapped = true;
	int _queryRefusals = 0;
	int _openResult = 0;
	bool _unplugged = false;
	int _failAfter = -1;
	int _unplugAfterBlocks = -1;
	QByteArray _commands;
	std::vector<QByteArray> _frames;
	std::vector<std::pair<int, QByteArray>> _statusBytes;
	uchar _specialResult = 1;
	int _statusQueries = 0;
	int _closed = 0;
	QByteArray _rfid;
	QByteArray _current;
	int _currentBytesPerLine = 0;
	std::vector<PrintedPage> _pages;
	bool _keepPages = true;
	bool _keepFrames = true;
	int _pageCount = 0;
	Firmware _firmware;
	int _rejectedChunk = -1;
	uchar _endStatus = 0;

};

// The raster lines the printer should rebuild for the page: the page
// fitted to the head and reduced to one bit per dot.
[[nodiscard]] QByteArray FittedPageLines(
	const QImage &page,
	const PDP_Printer &head);

} // namespace Ui::Platform::Testing
