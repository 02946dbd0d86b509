/*
 * Drives the USB transport against a scripted backend, from listing and opening printers through
 * single exchanges and hotplug callbacks to one whole printed page. A fixture gives its backend to
 * the transport but keeps a plain pointer to it, so a test can script devices first and afterwards
 * check what was claimed or left open. Exchanges that need a real answer reach a simulator
 * attached to the scripted device. The hotplug receivers write to file-level state under a mutex,
 * which the test polls.
 */
#include "printing/do_printing.h"
#include "printing/dv_lib_usb.h"
#include "printing/page_fit.h"
#include "support/fake_usb_backend.h"
#include "support/printer_simulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace Ui::Platform {
namespace {

using Testing::FakeUsbBackend;
using Testing::PrinterSimulator;

// Sleeps only add to a counter, so retries cost no real time; a wait is 2 ms whatever its
// argument.
class NoWaits final : public PrinterClock {
public:
	void sleep(int ms) override {
		slept += ms;
	}
	std::chrono::milliseconds waitDuration(int) override {
		return std::chrono::milliseconds(2);
	}
	int slept = 0;
};

// The clock is declared before the transport, so it is still alive while the fixture's own
// reference to the transport is released.
struct Usb {
	Usb() {
		auto owned = std::make_unique<FakeUsbBackend>();
		// Taken before the move, which leaves `owned` empty; the transport owns the backend from
		// then on.
		backend = owned.get();
		usb = std::make_shared<DVLibUsb>(std::move(owned), clock);
	}
	NoWaits clock;
	FakeUsbBackend *backend = nullptr;
	std::shared_ptr<DVLibUsb> usb;
};

// Identifies the device by ids, bus and address; the name matters when the device yields no
// serial, as the "REC-NAME" case shows.
PrinterBaseInfo Record(const FakeUsbBackend::Device &device, const char *name = "") {
	auto result = PrinterBaseInfo();
	result.vendorId = device.vendorId;
	result.productId = device.productId;
	result.busNumber = device.bus;
	result.deviceAddress = device.address;
	CopyText(result.deviceName, name);
	return result;
}

// Six devices give three records: the two "SAME" twins collapse into one, the mouse is dropped for
// its vendor and the last device for having no serial index.
TEST(UsbTransport, ListsEachPrinterOnce) {
	auto fixture = Usb();
	auto k57 = FakeUsbBackend::Device();
	k57.productId = 0xA4AC;
	k57.serials = { "K57-SERIAL-0123456789-ABCDEF" };
	fixture.backend->add(k57);
	auto twin = FakeUsbBackend::Device();
	twin.address = 7;
	twin.serials = { "SAME" };
	fixture.backend->add(twin);
	twin.address = 8;
	fixture.backend->add(twin);
	twin.address = 9;
	twin.serials = { "OTHER" };
	fixture.backend->add(twin);
	auto mouse = FakeUsbBackend::Device();
	mouse.vendorId = 0x046D;
	fixture.backend->add(mouse);
	auto noSerial = FakeUsbBackend::Device();
	noSerial.serialIndex = 0;
	fixture.backend->add(noSerial);

	const auto list = fixture.usb->get_online_printers();
	ASSERT_EQ(list.size(), 3u);
	const auto &first = list.front();
	EXPECT_EQ(first.type, 2);
	EXPECT_STREQ(first.modelName, "K57");
	// The 28-character serial is expected cut to its first 23 characters.
	EXPECT_EQ(QByteArray(first.deviceName), QByteArray("K57-SERIAL-0123456789-A"));
	EXPECT_TRUE(first.presentOnUsb);
	EXPECT_FALSE(first.connected);
	EXPECT_STREQ(std::next(list.begin())->deviceName, "SAME");
	EXPECT_STREQ(list.back().deviceName, "OTHER");
	EXPECT_EQ(fixture.backend->openHandles(), 0);
}

// Open gives 0 on success, 1 when the bus is empty, 2 when devices exist but none fits, and -1
// when the claim fails.
TEST(UsbTransport, OpenResults) {
	struct Case {
		const char *what;
		std::function<void(FakeUsbBackend::Device&)> script;
		bool present;
		const char *recordName;
		int expected;
		const char *serial;
	};
	// Serials and claims are lists of successive results: { "", "", "LATE" } succeeds on the third
	// read, { -6, 0 } on the second claim. The failed claim still expects "SN-1", because the
	// serial is read before claiming.
	const Case cases[] = {
		{ "claims the printer interface", [](auto&) {}, true, "", 0, "SN-1" },
		{ "no device at all", [](auto&) {}, false, "", 1, "" },
		{ "no printer interface", [](auto &d) { d.printerInterface = false; }, true, "", 2, "" },
		{ "no serial index", [](auto &d) { d.serialIndex = 0; }, true, "", 2, "" },
		{ "serial stays empty", [](auto &d) { d.serials = { "" }; }, true, "REC-NAME", 0, "REC-NAME" },
		{ "serial on the third read", [](auto &d) { d.serials = { "", "", "LATE" }; }, true, "", 0, "LATE" },
		{ "claim after detach", [](auto &d) { d.claims = { -6, 0 }; d.kernelDriver = 1; }, true, "", 0, "SN-1" },
		{ "claim fails", [](auto &d) { d.claims = { -6 }; }, true, "", -1, "SN-1" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto fixture = Usb();
		auto device = FakeUsbBackend::Device();
		c.script(device);
		if (c.present) {
			fixture.backend->add(device);
		}
		auto record = Record(device, c.recordName);
		EXPECT_EQ(fixture.usb->open(&record), c.expected);
		EXPECT_EQ(fixture.usb->serialNumber(), QByteArray(c.serial));
		EXPECT_EQ(fixture.backend->claimedInterface(), c.expected ? -1 : 1);
		// Closing follows failed opens too, and must leave no handle behind in either case.
		fixture.usb->close();
		EXPECT_EQ(fixture.backend->openHandles(), 0);
	}
	// A device on another port is not this printer.
	auto fixture = Usb();
	auto device = FakeUsbBackend::Device();
	fixture.backend->add(device);
	auto record = Record(device);
	// Same ids and bus but another address: the bus is not empty, so the result is 2 and not 1.
	record.deviceAddress = 99;
	EXPECT_EQ(fixture.usb->open(&record), 2);
}

TEST(UsbTransport, ExchangeNeedsWholeWriteAndPrinterReply) {
	auto fixture = Usb();
	auto simulator = PrinterSimulator();
	auto device = FakeUsbBackend::Device();
	device.printer = &simulator;
	const auto id = fixture.backend->add(device);
	const auto frame = Frames::Status();
	const auto data = reinterpret_cast<const uchar*>(frame.constData());
	uchar reply[kReplyCapacity] = {};
	auto length = 0;
	// Nothing has been opened yet, so even a valid frame must be refused.
	EXPECT_FALSE(fixture.usb->usbWrite(data, int(frame.size()), reply, kReplyCapacity, &length));

	auto record = Record(device);
	ASSERT_EQ(fixture.usb->open(&record), 0);
	EXPECT_TRUE(fixture.usb->usbWrite(data, int(frame.size()), reply, kReplyCapacity, &length));
	EXPECT_EQ(length, kReplyCapacity);
	EXPECT_EQ(reply[3], 0x10);

	// The length still reports the five bytes received although the exchange is refused; a short
	// write below gives -1 instead.
	fixture.backend->device(id).reply = QByteArray::fromHex("6505001000");
	EXPECT_FALSE(fixture.usb->usbWrite(data, int(frame.size()), reply, kReplyCapacity, &length));
	EXPECT_EQ(length, 5);
	fixture.backend->device(id).reply = QByteArray();
	fixture.backend->device(id).shortWrite = 1;
	EXPECT_FALSE(fixture.usb->usbWrite(data, int(frame.size()), reply, kReplyCapacity, &length));
	EXPECT_EQ(length, -1);
}

std::mutex HotplugMutex;
std::vector<std::pair<int, PrinterBaseInfo>> HotplugEvents;
int OtherCalls = 0;

// Copies the record, so the checks do not depend on the caller's pointer after the callback
// returns.
void RecordHotplug(int arrived, PrinterBaseInfo *printer) {
	const auto lock = std::lock_guard(HotplugMutex);
	HotplugEvents.emplace_back(arrived, *printer);
}

void OtherReceiver(int, PrinterBaseInfo*) {
	const auto lock = std::lock_guard(HotplugMutex);
	++OtherCalls;
}

// Counts calls to both receivers, so events sent to the wrong one end the wait and fail the checks
// instead of hanging the test.
size_t HotplugCount() {
	const auto lock = std::lock_guard(HotplugMutex);
	return HotplugEvents.size() + OtherCalls;
}

TEST(UsbTransport, HotplugEventsReachTheReceiver) {
	{
		auto fixture = Usb();
		fixture.backend->setHotplug(false);
		EXPECT_EQ(fixture.usb->init_hotplug(RecordHotplug), 1);
	}
	auto fixture = Usb();
	EXPECT_EQ(fixture.usb->init_hotplug(OtherReceiver), 0);
	// The second registration reports 4 yet takes over: both events must reach this receiver and
	// none the first.
	EXPECT_EQ(fixture.usb->init_hotplug(RecordHotplug), 4);

	auto device = FakeUsbBackend::Device();
	device.productId = 0xA4C3;
	device.bus = 3;
	device.address = 11;
	const auto printer = fixture.backend->add(device);
	auto mouse = FakeUsbBackend::Device();
	mouse.vendorId = 0x046D;
	const auto other = fixture.backend->add(mouse);
	// The foreign device goes first, so if its event got through it would take the first slot and
	// fail the record checks.
	fixture.backend->plug(other, true);
	fixture.backend->plug(printer, true);
	fixture.backend->plug(printer, false);
	while (HotplugCount() < 2) {
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	// Held to the end of the test, so HotplugCount() must not be called below: the mutex is not
	// recursive.
	const auto lock = std::lock_guard(HotplugMutex);
	EXPECT_EQ(OtherCalls, 0);
	ASSERT_EQ(HotplugEvents.size(), 2u);
	EXPECT_EQ(HotplugEvents[0].first, 1);
	EXPECT_EQ(HotplugEvents[1].first, 0);
	const auto &record = HotplugEvents[0].second;
	EXPECT_EQ(record.type, 9);
	EXPECT_STREQ(record.modelName, "HRK37");
	EXPECT_EQ(record.busNumber, 3);
	EXPECT_EQ(record.deviceAddress, 11);
	EXPECT_FALSE(record.presentOnUsb);
}

TEST(UsbTransport, PageThroughConnectionOverUsb) {
	auto fixture = Usb();
	auto simulator = PrinterSimulator();
	auto device = FakeUsbBackend::Device();
	device.printer = &simulator;
	fixture.backend->add(device);
	auto listed = fixture.usb->get_online_printers();
	ASSERT_EQ(listed.size(), 1u);

	auto connection = doPrinting(fixture.usb, nullptr, fixture.clock);
	// -100 marks that no result has arrived; atomic because the event may come from another thread
	// than the polling one.
	auto result = std::atomic<int>(-100);
	auto lifetime = rpl::lifetime();
	connection.printResultEvent.events() | rpl::start_with_next([&](const std::tuple<int, int, int> &value) {
		result = std::get<0>(value);
	}, lifetime);
	ASSERT_EQ(connection.start(&listed.front()), 0);
	auto page = QImage(384, 600, QImage::Format_ARGB32);
	page.fill(Qt::white);
	// One black dot on every third row, in column y % 384: row 3 has column 3, row 387 again
	// column 3. Shifted rows or exchanged bytes would therefore show in the comparison.
	for (auto y = 0; y < 600; y += 3) {
		page.setPixel(y % 384, y, qRgb(0, 0, 0));
	}
	auto job = _PrinterData();
	job.image = FitPageToHead(page, 384, 1, true);
	connection.print(job);
	while (result == -100) {
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	EXPECT_EQ(result, 0);
	ASSERT_EQ(simulator.pages().size(), 1u);
	// At one bit per dot, 384 dots take 48 bytes, a multiple of four, so QImage adds no row
	// padding and whole buffers can be compared.
	EXPECT_EQ(simulator.pages()[0].bits, QByteArray(
		reinterpret_cast<const char*>(job.image.constBits()),
		int(job.image.sizeInBytes())));
	connection.stop(0);
	EXPECT_EQ(fixture.backend->openHandles(), 0);
}

} // namespace
} // namespace Ui::Platform
