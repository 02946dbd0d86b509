// Printer replies: a connection is made and one page printed while every
// reply comes from the input, over USB (main and type-6 families) and over
// Bluetooth (Low Energy, and a main-family printer with special
// parameters). The input is a list of replies, each a length byte and its
// bytes; the printer stops answering after the last.
#include "fuzz_support.h"

#include "printing/do_printing.h"
#include "printing/page_fit.h"
#include "support/printer_simulator.h"

#include <QtGui/QPainter>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using namespace Ui::Platform;
using Testing::PrinterSimulator;

struct Printer {
	int type = 0;
	bool bluetooth = false;
	const char *name = "";
	PrinterSimulator::Family family = PrinterSimulator::Family::Main;
};

const Printer kPrinters[] = {
	{ PrinterK57, false, "K57-0001", PrinterSimulator::Family::Main },
	{ PrinterK34, false, "K34-0001", PrinterSimulator::Family::K34 },
	{ PrinterK54, true, "K54-0001", PrinterSimulator::Family::Ble },
	{ PrinterK59, true, "K59-0001", PrinterSimulator::Family::Main },
};
constexpr auto kModes = int(std::size(kPrinters));

// The link's pauses take no time; the idle print thread still waits a
// little for its queue, so that the page queued right after connecting
// comes before the idle heartbeats.
class NoWaits final : public PrinterClock {
public:
	void sleep(int ms) override {
		_now += ms;
	}
	std::chrono::milliseconds waitDuration(int) override {
		return std::chrono::milliseconds(50);
	}
	std::int64_t now() override {
		return _now;
	}

private:
	std::atomic<std::int64_t> _now = 0;

};

// Replies from a list, or from a simulator whose replies are recorded.
class Replies final : public PrinterTransport, public PrinterHost {
public:
	explicit Replies(QByteArray list) : _list(std::move(list)) {
	}
	explicit Replies(std::shared_ptr<PrinterSimulator> simulator)
	: _simulator(std::move(simulator)) {
	}

	int open(PrinterBaseInfo *) override {
		return 0;
	}
	int close() override {
		return 0;
	}
	bool usbWrite(
			const uchar *data,
			int length,
			uchar *reply,
			int replyCapacity,
			int *replyLength) override {
		return answer(data, length, reply, replyCapacity, replyLength);
	}
	int bluetoothWrite(
			const uchar *data,
			int length,
			uchar *reply,
			int *replyLength) override {
		return answer(data, length, reply, kReplyCapacity, replyLength) ? 0 : -1;
	}
	void closeBluetooth(bool) override {
	}
	void setConnectState(uint8_t, const PrinterBaseInfo &) override {
	}
	void labelChanged(const QString &) override {
	}
	void resetLabelRecord() override {
	}

	[[nodiscard]] QByteArray recorded() const {
		const auto lock = std::lock_guard(_mutex);
		return _recorded;
	}

private:
	bool answer(
			const uchar *data,
			int length,
			uchar *reply,
			int capacity,
			int *replyLength) {
		const auto lock = std::lock_guard(_mutex);
		if (_simulator) {
			auto size = 0;
			const auto good = _simulator->usbWrite(data, length, reply, capacity, &size);
			*replyLength = size;
			if (good && size >= 0 && size < 256) {
				_recorded += char(size);
				_recorded += QByteArray(reinterpret_cast<const char*>(reply), size);
			}
			return good;
		} else if (_position >= _list.size()) {
			return false;
		}
		const auto size = std::min(int(uchar(_list[_position])), capacity);
		const auto available = std::min(size, int(_list.size()) - _position - 1);
		std::memcpy(reply, _list.constData() + _position + 1, available);
		_position += 1 + uchar(_list[_position]);
		*replyLength = available;
		return available > 0 && reply[0] == 0x66;
	}

	mutable std::mutex _mutex;
	std::shared_ptr<PrinterSimulator> _simulator;
	QByteArray _list;
	int _position = 0;
	QByteArray _recorded;

};

// Connects, queues one page and waits until the page is done or the
// printer stops answering (the connection ends by itself then).
void Run(const Printer &printer, const std::shared_ptr<Replies> &replies) {
	static auto clock = NoWaits();
	auto connection = doPrinting(replies, replies.get(), clock);
	auto record = PrinterBaseInfo();
	record.type = printer.type;
	record.vendorId = kPrinterVendorId;
	record.presentOnUsb = !printer.bluetooth;
	CopyText(record.deviceName, printer.name);
	auto page = QImage(96, 24, QImage::Format_ARGB32);
	page.fill(Qt::white);
	{
		auto p = QPainter(&page);
		p.fillRect(8, 4, 40, 12, Qt::black);
	}
	auto job = _PrinterData();
	job.copies = 2;
	job.darkness = 8;
	job.printNumber = job.printTotal = job.reportNumber = 1;
	job.image = FitPageToHead(page, 384, 0, true);
	job.rfidEnabled = true;
	job.rfidData.epcDataType = 1;
	job.rfidData.epcData = "ABC";
	auto results = std::make_shared<std::atomic<int>>(0);
	auto lifetime = rpl::lifetime();
	connection.printResultEvent.events(
	) | rpl::start_with_next([=](const std::tuple<int, int, int> &) {
		++*results;
	}, lifetime);
	const auto started = printer.bluetooth
		? connection.bluetoothStart(&record)
		: connection.start(&record);
	if (started == 0) {
		connection.print(std::move(job));
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		const auto done = [&] {
			return *results > 0
				&& !connection.isPrinting()
				&& !connection.queuedJobs();
		};
		while (connection.isConnected()
			&& !done()
			&& std::chrono::steady_clock::now() < until) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		(void)connection.getSpecialParms(nullptr);
	}
	connection.shutdown();
}

void WriteSeeds(const QString &folder) {
	for (auto mode = 0; mode != kModes; ++mode) {
		const auto &printer = kPrinters[mode];
		auto simulator = std::make_shared<PrinterSimulator>(printer.family);
		simulator->setLabelName("50*30mm");
		simulator->setSpecialReply(QByteArray("\x01\x00\x01\x02\x00\x14", 6));
		simulator->setBusyPolls(2);
		simulator->setResendBlocks(1);
		simulator->failAfter(400);
		const auto replies = std::make_shared<Replies>(simulator);
		Run(printer, replies);
		fuzz::Seed(folder, QString("printer_%1").arg(mode), mode, replies->recorded());
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	Run(kPrinters[input.mode], std::make_shared<Replies>(input.data));
	return 0;
}
