/*
 * Takes doPrinting through whole connections and jobs against a simulated printer, over USB and
 * over Bluetooth. The simulator is handed to doPrinting as its device, and FakeHost passes
 * Bluetooth writes to the same simulator, so pages from both paths end up in one list. Outcomes
 * come back as events, which the recorders collect under a lock while the test polls for them.
 * FastClock shortens the waits but adds up their full length, so a bound of one minute is checked
 * in little more than a second.
 */
#include "printing/do_printing.h"
#include "printing/page_fit.h"
#include "support/printer_simulator.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace Ui::Platform {
namespace {

using Testing::PrinterSimulator;
using Result = std::tuple<int, int, int>;

// Fixed waits pass fifty times faster and are added up: the clock's time
// (the printer simulator's replies take theirs on it too).
class FastClock final : public PrinterClock {
public:
	// A sleep of 1000 ms moves the virtual time by 1000 and really takes 20 ms.
	void sleep(int ms) override {
		_virtual += ms;
		std::this_thread::sleep_for(std::chrono::microseconds(ms * 20));
	}
	std::chrono::milliseconds waitDuration(int ms) override {
		// At least one millisecond is kept: 30 / 50 would round to zero, and the wait would end at
		// once.
		return std::chrono::milliseconds(std::max(ms / 50, 1));
	}
	// Time moves only through sleep(). Waits shortened by waitDuration() do not count, so elapsed
	// times hardly depend on how fast the machine is.
	std::int64_t now() override {
		return _virtual;
	}
	[[nodiscard]] int64_t elapsed() const {
		return _virtual;
	}

private:
	// Atomic, because the test reads the time while the connection's thread sleeps on the same
	// clock.
	std::atomic<int64_t> _virtual = 0;

};

class FakeHost final : public PrinterHost {
public:
	explicit FakeHost(PrinterSimulator &simulator) : _simulator(simulator) {
	}
	int bluetoothWrite(const uchar *data, int length, uchar *reply, int *replyLength) override {
		return _simulator.bluetoothWrite(data, length, reply, replyLength);
	}
	void closeBluetooth(bool reconnect) override {
		// One number holds both kinds of close: the tens count those that ask for a reconnect, the
		// units those that do not.
		closed += reconnect ? 10 : 1;
	}
	void setConnectState(uint8_t state, const PrinterBaseInfo &) override {
		// Not covered by the mutex, unlike labels. Read it once the print task has ended, as the
		// unplug test does.
		states.push_back(state);
	}
	void labelChanged(const QString &name) override {
		const auto lock = std::lock_guard(mutex);
		labels.push_back(name);
	}
	void resetLabelRecord() override {
		++resets;
	}

	std::mutex mutex;
	std::atomic<int> closed = 0;
	std::atomic<int> resets = 0;
	std::vector<int> states;
	std::vector<QString> labels;

private:
	PrinterSimulator &_simulator;

};

template <typename Value>
class Recorder {
public:
	// Listens from construction on, so a recorder has to exist before the action whose events it
	// should catch. The callback keeps this pointer, so the object must stay where it was made.
	explicit Recorder(PrinterEvent<Value> &event) {
		event.events() | rpl::start_with_next([this](const Value &value) {
			const auto lock = std::lock_guard(_mutex);
			_values.push_back(value);
		}, _lifetime);
	}
	// Returns a copy taken under the lock, which the caller can walk through while further events
	// arrive.
	[[nodiscard]] std::vector<Value> values() const {
		const auto lock = std::lock_guard(_mutex);
		return _values;
	}
	[[nodiscard]] size_t size() const {
		return values().size();
	}

private:
	mutable std::mutex _mutex;
	std::vector<Value> _values;
	// Declared last and so destroyed first: the subscription ends before the list and the mutex it
	// uses are gone.
	rpl::lifetime _lifetime;

};

// Polls every 2 ms without a time limit of its own and returns only when the condition holds.
bool WaitFor(std::function<bool()> condition) {
	while (!condition()) {
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	return true;
}

// Serves Bluetooth starts as well: the path is chosen by the start method that gets the record.
PrinterBaseInfo UsbRecord(int type, const char *name = "SN-0001") {
	auto result = PrinterBaseInfo();
	result.type = type;
	result.vendorId = kPrinterVendorId;
	result.productId = 0xA4C1;
	result.busNumber = 1;
	result.deviceAddress = 4;
	result.presentOnUsb = true;
	CopyText(result.deviceName, name);
	return result;
}

// A page with shapes, bars and grey that the reduction must dither.
QImage TestPage(int width, int height) {
	auto result = QImage(width, height, QImage::Format_ARGB32);
	result.fill(Qt::white);
	auto p = QPainter(&result);
	auto gradient = QLinearGradient(0, 0, width, 0);
	gradient.setColorAt(0, Qt::black);
	gradient.setColorAt(1, Qt::white);
	p.fillRect(0, 0, width, height / 3, gradient);
	p.setPen(QPen(Qt::black, 3));
	p.drawEllipse(QRect(width / 8, height / 3, width / 2, height / 2));
	// The bars repeat every 7 pixels while a byte holds 8, so their pattern differs from byte to
	// byte and exchanged or shifted bytes show up.
	for (auto x = 0; x < width; x += 7) {
		p.fillRect(x, height * 5 / 6, 3, height / 6, Qt::black);
	}
	p.drawLine(0, height - 1, width - 1, 0);
	return result;
}

// The number given here comes back as the last value of each result, which ties a result to its
// job.
_PrinterData Job(const QImage &image, int number, int copies = 1) {
	auto result = _PrinterData();
	result.copies = copies;
	result.darkness = 8;
	result.printNumber = number;
	result.printTotal = 3;
	result.reportNumber = number;
	result.image = image;
	return result;
}

// The page as the head should receive it. QImage pads its lines to a multiple of four bytes, so
// only the used part of each is taken: 200 dots are 25 bytes in a line of 28.
QByteArray HeadLines(const QImage &image, int bytesPerLine) {
	auto result = QByteArray();
	for (auto y = 0; y != image.height(); ++y) {
		result += QByteArray(reinterpret_cast<const char*>(image.constScanLine(y)), bytesPerLine);
	}
	return result;
}

class Connection : public ::testing::Test {
protected:
	void make(PrinterSimulator::Family family) {
		// The old connection uses the simulator and holds a plain pointer to the host, so it has
		// to go before either is replaced.
		connection = nullptr;
		simulator = std::make_shared<PrinterSimulator>(family);
		host = std::make_unique<FakeHost>(*simulator);
		connection = std::make_unique<doPrinting>(simulator, host.get(), clock);
		// The recorders subscribe before any start, so the first connect state is not missed.
		results = std::make_unique<Recorder<Result>>(connection->printResultEvent);
		states = std::make_unique<Recorder<int>>(connection->connectStateEvent);
		pauses = std::make_unique<Recorder<int>>(connection->pauseStateEvent);
		errors = std::make_unique<Recorder<int>>(connection->printerErrorEvent);
	}
	void SetUp() override {
		make(PrinterSimulator::Family::Main);
	}
	void TearDown() override {
		connection = nullptr;
		// The flag is static and outlives the connection; left set, it would reach into the next
		// test.
		EXPECT_FALSE(doPrinting::isRunPrintTask);
	}
	void startUsb(int type, const char *name = "SN-0001") {
		// Kept in the fixture because start() works on the caller's record and fills it in; the
		// heartbeat test reads the versions from it.
		record = UsbRecord(type, name);
		ASSERT_EQ(connection->start(&record), 0);
		ASSERT_TRUE(connection->isConnected());
	}
	// Head width and mould type come from the connected printer, so call this only after a start.
	QImage fitted(int width, int height) {
		const auto &pdp = connection->printer();
		return FitPageToHead(
			TestPage(width, height),
			pdp.getPrintHeaderWidth(),
			pdp.getMouldType(),
			true);
	}
	bool waitResults(size_t count) {
		return WaitFor([&] { return results->size() >= count; });
	}

	FastClock clock;
	std::shared_ptr<PrinterSimulator> simulator;
	std::unique_ptr<FakeHost> host;
	std::unique_ptr<doPrinting> connection;
	std::unique_ptr<Recorder<Result>> results;
	std::unique_ptr<Recorder<int>> states;
	std::unique_ptr<Recorder<int>> pauses;
	std::unique_ptr<Recorder<int>> errors;
	PrinterBaseInfo record;
};

TEST_F(Connection, PrintedPageEqualsOneBitPageForEveryHeadFamily) {
	struct Case {
		const char *what;
		PrinterSimulator::Family family;
		int type;
		const char *name;
		bool bluetooth;
		int pageWidth;
		int pageHeight;
	};
	const Case cases[] = {
		{ "K7 centred, two blocks", PrinterSimulator::Family::Main, 3, "SN-K7", false, 300, 1500 },
		{ "HRK37 wide cut", PrinterSimulator::Family::Main, 9, "SN-HRK37", false, 1400, 400 },
		{ "J34 raw bytes, right", PrinterSimulator::Family::Main, 14, "SN-J34", false, 1000, 200 },
		{ "K57 over Bluetooth", PrinterSimulator::Family::Main, 2, "K57-BT", true, 288, 700 },
		{ "K34", PrinterSimulator::Family::K34, 6, "K34-1", false, 864, 1300 },
		{ "K54 raw blocks", PrinterSimulator::Family::Ble, 22, "K54-1", true, 200, 250 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		make(c.family);
		// The simulator has to know whether this model's bytes arrive exchanged, or it would
		// rebuild the lines wrongly.
		simulator->setRasterSwapped(ExchangesRasterBytes(c.type));
		record = UsbRecord(c.type, c.name);
		ASSERT_EQ(c.bluetooth
			? connection->bluetoothStart(&record)
			: connection->start(&record), 0);
		const auto page = fitted(c.pageWidth, c.pageHeight);
		ASSERT_EQ(page.format(), QImage::Format_Mono);
		connection->print(Job(page, 1));
		ASSERT_TRUE(waitResults(1));
		const auto expected = (c.family == PrinterSimulator::Family::Ble)
			? Result{ 0, 1, 1 }
			: Result{ 0, 1, 1 };
		EXPECT_EQ(results->values().front(), expected);
		const auto pages = simulator->pages();
		ASSERT_EQ(pages.size(), 1u);
		const auto bytesPerLine = connection->printer().getBytesPerLine();
		EXPECT_EQ(pages[0].bytesPerLine, bytesPerLine);
		// Only the width is fitted to the head; the height must come through line for line, also
		// when the page is sent in several blocks.
		EXPECT_EQ(pages[0].height, c.pageHeight);
		// Compared inside EXPECT_TRUE, so a mismatch does not print the whole page.
		EXPECT_TRUE(pages[0].bits == HeadLines(page, bytesPerLine));
		connection->stop(0);
		EXPECT_FALSE(connection->isConnected());
	}
}

TEST_F(Connection, MainFamilyJobScenarios) {
	struct Case {
		const char *what;
		std::function<void(PrinterSimulator&)> script;
		int type;
		int copies;
		// Each result is a code, a count and the job's number. After a success the count is the
		// copy just finished, so three copies of job 2 give 1, 2 and 3; after a failure the job's
		// number stands there as well.
		std::vector<Result> expected;
		int pages;
	};
	// A failed job reports once and not per copy: "cover open" asks for two copies and expects a
	// single result.
	const Case cases[] = {
		{ "three copies", [](PrinterSimulator&) {}, 3, 3,
			{ { 0, 1, 2 }, { 0, 2, 2 }, { 0, 3, 2 } }, 3 },
		{ "busy then ready", [](PrinterSimulator &s) { s.setBusyPolls(4); }, 3, 1,
			{ { 0, 1, 2 } }, 1 },
		{ "send again", [](PrinterSimulator &s) { s.setResendBlocks(2); }, 3, 1,
			{ { 0, 1, 2 } }, 1 },
		{ "busy and send again", [](PrinterSimulator &s) { s.setBusyResendBlocks(2); }, 3, 1,
			{ { 0, 1, 2 } }, 1 },
		{ "paper out", [](PrinterSimulator &s) { s.setErrorCode(3); }, 3, 1,
			{ { 7, 2, 2 } }, 0 },
		{ "cover open", [](PrinterSimulator &s) { s.setErrorCode(6); }, 3, 2,
			{ { 7, 2, 2 } }, 0 },
		{ "unplugged during the job", [](PrinterSimulator &s) { s.unplugAfterBlocks(1); }, 3, 1,
			{ { 4, 2, 2 } }, 0 },
		{ "busy for ever", [](PrinterSimulator &s) { s.setBusyPolls(1 << 30); }, 3, 1,
			{ { 1, 2, 2 } }, 0 },
		{ "model without head", [](PrinterSimulator&) {}, 24, 1,
			{ { 2, 2, 2 } }, 0 },
		{ "record of type 0", [](PrinterSimulator&) {}, 0, 1,
			{ { -1, 2, 2 } }, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		make(PrinterSimulator::Family::Main);
		startUsb(c.type);
		// Wait for the first idle heartbeat, then script the printer.
		ASSERT_TRUE(WaitFor([&] { return simulator->statusQueries() >= 2; }));
		c.script(*simulator);
		const auto image = fitted(384, 1400);
		// Where the printer has no head to fit to, the image can be null. A small blank page takes
		// its place, so that the job is still queued and fails by its model.
		connection->print(Job(image.isNull() ? QImage(8, 8, QImage::Format_Mono) : image, 2, c.copies));
		ASSERT_TRUE(waitResults(c.expected.size()));
		// Gives a surplus result time to appear before the exact comparison; 20 ms here stand for
		// a second of the clock's sleeps.
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		EXPECT_EQ(results->values(), c.expected);
		EXPECT_EQ(int(simulator->pages().size()), c.pages);
		for (const auto &page : simulator->pages()) {
			// 384 dots make 48 bytes per line. Each copy has to match, also after blocks were sent
			// again.
			EXPECT_TRUE(page.bits == HeadLines(image, 48));
		}
		connection->stop(0);
	}
}

TEST_F(Connection, ErrorCodesAndBusyWaitsAreReported) {
	startUsb(3);
	simulator->setErrorCode(3);
	// The code has to be seen by a heartbeat before it is cleared, otherwise there would be no
	// change to report. Heartbeats that repeat the same code add no event, hence exactly 3 and 0.
	ASSERT_TRUE(WaitFor([&] { return errors->size() >= 1; }));
	simulator->setErrorCode(0);
	ASSERT_TRUE(WaitFor([&] { return errors->size() >= 2; }));
	EXPECT_EQ(errors->values(), (std::vector<int>{ 3, 0 }));

	// A printer busy for ever fails the job after a bounded wait.
	simulator->setBusyPolls(1 << 30);
	const auto before = clock.elapsed();
	connection->print(Job(fitted(384, 10), 1));
	ASSERT_TRUE(waitResults(1));
	EXPECT_EQ(results->values().front(), (Result{ 1, 1, 1 }));
	// Measured on the virtual clock; the minute really takes about 1.2 seconds.
	EXPECT_GE(clock.elapsed() - before, 60'000);
}

// The bound of a busy printer is on the time passed, replies included: a
// printer that answers "busy" after 200 ms ends the job at 60 s, not 300.
TEST_F(Connection, SlowBusyPrinterEndsTheJobAtTheBound) {
	startUsb(3);
	// The simulator spends its reply time on the same clock, so slow replies count towards the
	// bound.
	simulator->setReplyTime(200, &clock);
	simulator->setBusyPolls(1 << 30);
	const auto before = clock.now();
	connection->print(Job(fitted(384, 10), 1));
	ASSERT_TRUE(waitResults(1));
	EXPECT_EQ(results->values().front(), (Result{ 1, 1, 1 }));
	const auto elapsed = clock.now() - before;
	EXPECT_GE(elapsed, 60'000);
	// A poll begun just before the bound may still finish, so the job can end slightly late; two
	// seconds are allowed for that.
	EXPECT_LT(elapsed, 62'000);
	connection->stop(0);
}

TEST_F(Connection, CancelEndsJobAndEmptiesQueue) {
	startUsb(3);
	auto lifetime = rpl::lifetime();
	const auto page = fitted(384, 100);
	// The two later jobs are queued from the result of the first copy, so
	// they are surely waiting when the cancel arrives.
	connection->printResultEvent.events() | rpl::start_with_next([&](const Result &result) {
		if (result == Result{ 0, 1, 1 }) {
			// These calls are made from inside the result event, so neither may wait for the code
			// that raises it.
			connection->print(Job(page, 2));
			connection->print(Job(page, 3));
			connection->setPendingControl(3);
		}
	}, lifetime);
	connection->print(Job(page, 1, 3));
	ASSERT_TRUE(waitResults(2));
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	// The first copy is reported, then the cancel. Jobs 2 and 3 leave the queue without a result
	// of their own.
	EXPECT_EQ(results->values(), (std::vector<Result>{ { 0, 1, 1 }, { 3, 1, 1 } }));
	EXPECT_EQ(connection->queuedJobs(), 0u);
	// The second copy had reached the printer before the cancel took effect, so it was printed
	// though not reported as done; the third was not sent.
	EXPECT_EQ(simulator->pages().size(), 2u);
	EXPECT_EQ(pauses->values(), (std::vector<int>{ 3 }));
}

TEST_F(Connection, PauseAndResumeReachThePrinterWhileIdle) {
	startUsb(3);
	connection->setPendingControl(1);
	// The first control must have taken effect before the second is set, so that the order of the
	// two events is certain.
	ASSERT_TRUE(WaitFor([&] { return pauses->size() >= 1; }));
	connection->setPendingControl(2);
	ASSERT_TRUE(WaitFor([&] { return pauses->size() >= 2; }));
	EXPECT_EQ(pauses->values(), (std::vector<int>{ 1, 2 }));
	// The events alone would not show that anything was sent, so the command is looked for in what
	// the printer received.
	EXPECT_NE(simulator->commands().indexOf(QByteArray::fromHex("10")), -1);
}

TEST_F(Connection, HeartbeatsReportLabelAndK27Echo) {
	// Created before the start, because the first heartbeat already reports a status.
	auto statuses = Recorder<int>(connection->statusChangedEvent);
	simulator->setModelName("K27");
	simulator->setLabelName("Label 40x30");
	startUsb(4);
	ASSERT_TRUE(WaitFor([&] { return statuses.size() >= 1; }));
	{
		// The host's label list can be written from the connection's thread, so the reader takes
		// the same lock.
		const auto lock = std::lock_guard(host->mutex);
		EXPECT_EQ(host->labels, (std::vector<QString>{ "Label 40x30" }));
	}
	EXPECT_EQ(statuses.values().front(), 1);
	EXPECT_EQ(GetLabelType(connection->deviceInfo()), "Label 40x30");

	// A K27 shows no pause bits: the control itself is echoed.
	connection->setPendingControl(1);
	ASSERT_TRUE(WaitFor([&] { return pauses->size() >= 1; }));
	EXPECT_EQ(pauses->values(), (std::vector<int>{ 1 }));

	simulator->setErrorCode(13);
	ASSERT_TRUE(WaitFor([&] { return statuses.size() >= 2; }));
	EXPECT_EQ(statuses.values().back(), 0);
	connection->stop(0);
	// Stopping forgets the label, so a later connection does not begin with the old one.
	EXPECT_EQ(GetLabelType(connection->deviceInfo()), "");
}

TEST_F(Connection, UnplugEndsConnectionAndQueuedJobsStayWithTheirPrinter) {
	startUsb(3, "SN-A");
	EXPECT_EQ(states->values(), (std::vector<int>{ 1 }));
	simulator->setUnplugged(true);
	ASSERT_TRUE(WaitFor([&] { return !connection->isConnected(); }));
	// The connection is marked as gone before its task has finished, so the second wait is needed
	// before the closing steps are checked.
	ASSERT_TRUE(WaitFor([&] { return !doPrinting::isRunPrintTask; }));
	EXPECT_EQ(states->values(), (std::vector<int>{ 1, 0 }));
	EXPECT_EQ(simulator->closed(), 1);
	EXPECT_EQ(host->states, (std::vector<int>{ 0 }));

	// A job queued while nothing is connected is for no printer.
	connection->print(Job(fitted(384, 10), 1));

	// The same printer comes back: its own jobs print, others do not.
	auto again = UsbRecord(3, "SN-A");
	ASSERT_EQ(connection->start(&again), 0);
	connection->print(Job(fitted(384, 10), 2));
	ASSERT_TRUE(waitResults(2));
	// The job queued without a connection is kept and then fails with code 6 after the new start;
	// only job 2, queued for the connected printer, gets printed.
	EXPECT_EQ(results->values(), (std::vector<Result>{ { 6, 1, 1 }, { 0, 1, 2 } }));
	EXPECT_EQ(simulator->pages().size(), 1u);
}

TEST_F(Connection, StartFailures) {
	simulator->setOpenResult(2);
	auto printer = UsbRecord(3);
	// The code of a failed open is not passed through: an open result of 2 comes back as 3, and
	// the same 3 is sent as the connect state.
	EXPECT_EQ(connection->start(&printer), 3);
	EXPECT_EQ(connection->printer().getPrinterType(), PrinterNone);
	EXPECT_EQ(states->values(), (std::vector<int>{ 3 }));
	EXPECT_FALSE(printer.connected);

	simulator->setOpenResult(0);
	simulator->setUnplugged(true);
	// Now the open succeeds and the very first transfer fails, which start() reports with the same
	// 3. The Bluetooth start below answers 1 in this state.
	simulator->failAfter(0);
	EXPECT_EQ(connection->start(&printer), 3);
	EXPECT_FALSE(connection->isConnected());
	EXPECT_EQ(connection->bluetoothStart(&printer), 1);
}

TEST_F(Connection, FirstHeartbeatReadsHeadAndVersions) {
	simulator->setHeadByte(0x09); // variant 1, printer flag
	simulator->setVersions("HW1.0", "FW2.3", "SER-77");
	startUsb(11, "RL04-x");
	EXPECT_EQ(connection->headVariant(), 1);
	EXPECT_EQ(record.printerFlag, 1);
	// Available right after the start, because the first heartbeat is exchanged before start()
	// returns.
	EXPECT_EQ(connection->printer().getPrintHeaderWidth(), 640);
	EXPECT_STREQ(record.firmwareVersion, "FW2.3");
	EXPECT_STREQ(record.serialNumber, "SER-77");
	const auto printer = connection->connectedPrinter();
	EXPECT_STREQ(printer.hardwareVersion, "HW1.0");
	// The serial number goes into the caller's record only; the connection's own copy keeps it
	// empty, while the hardware version is in that copy.
	EXPECT_STREQ(printer.serialNumber, "");
	EXPECT_TRUE(printer.connectedOverUsb);
}

TEST_F(Connection, VersionAndSpecialParameters) {
	simulator->setVersions("H", "F", "");
	startUsb(3);
	char hardware[16] = {};
	char firmware[16] = {};
	// An empty text in the reply leaves the caller's buffer as it was, so this must survive.
	char serial[24] = "KEEP";
	EXPECT_TRUE(connection->getVersion(hardware, firmware, serial));
	EXPECT_STREQ(hardware, "H");
	EXPECT_STREQ(serial, "KEEP");

	// Unterminated texts end with the reply.
	simulator->setVersions(QByteArray(200, 'v'), "", "");
	EXPECT_TRUE(connection->getVersion(hardware, firmware, serial));
	// The buffer has 16 bytes: 15 characters and the closing zero. Longer texts are cut.
	EXPECT_EQ(QByteArray(hardware), QByteArray(15, 'v'));

	struct Case {
		QByteArray entries;
		uint8_t before;
		uint8_t sound;
		uint8_t time;
	};
	// A reply of 00 carries neither setting, so the time already in the record is checked: 0 and
	// 25 become 10, 31 becomes 30, and 20 stays. Times from the reply are limited too: hex 14
	// gives 20, while hex 63 is 99 and gives 30.
	const Case cases[] = {
		{ QByteArray::fromHex("00"), 0, 0, 10 },
		{ QByteArray::fromHex("00"), 25, 0, 10 },
		{ QByteArray::fromHex("00"), 31, 0, 30 },
		{ QByteArray::fromHex("00"), 20, 0, 20 },
		{ QByteArray::fromHex("010001" "020014"), 0, 1, 20 },
		{ QByteArray::fromHex("020063"), 0, 0, 30 },
	};
	for (const auto &c : cases) {
		simulator->setSpecialReply(c.entries);
		auto info = PrinterBaseInfo();
		info.autoPowerOffTime = c.before;
		EXPECT_TRUE(connection->getSpecialParms(&info));
		EXPECT_EQ(info.powerSound, c.sound);
		EXPECT_EQ(info.autoPowerOffTime, c.time);
	}
	EXPECT_TRUE(connection->setSpecialParms(0x14, 2, 20));
	// The new value is kept in the connection's own record, without another query.
	EXPECT_EQ(connection->connectedPrinter().autoPowerOffTime, 20);
}

TEST_F(Connection, RfidBlockReachesPrinter) {
	struct Case {
		const char *what;
		RfidData data;
		QByteArray expected;
	};
	// Each part is a tag, a length and the data. ABC as hex digits gets a zero digit and becomes
	// the two bytes AB C0; as text its three bytes get a zero byte, so the length is 4. Five hex
	// digits make three bytes and are filled up to four in the same way. The full block is 2 + 64
	// + 2 + 60 = 128 bytes.
	const Case cases[] = {
		{ "hex EPC padded", { 1, "ABC", 0, "" }, QByteArray::fromHex("0102abc0") },
		{ "text EPC", { 0, "ABC", 0, "" }, QByteArray::fromHex("0104414243" "00") },
		{ "hex user padded", { 0, "", 1, "12345" }, QByteArray::fromHex("0304123450" "00") },
		{ "full 128 bytes", { 0, QString(63, 'e'), 0, QString(59, 'u') },
			QByteArray::fromHex("0140") + QByteArray(63, 'e') + '\0'
			+ QByteArray::fromHex("033c") + QByteArray(59, 'u') + '\0' },
		{ "124 characters", { 0, QString(64, 'e'), 0, QString(60, 'u') }, QByteArray() },
	};
	startUsb(3);
	const auto page = fitted(384, 10);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		auto job = Job(page, 1);
		job.rfidEnabled = true;
		job.rfidData = c.data;
		// The connection and its recorder serve all the cases, so the wait is for one result more
		// than before.
		const auto before = results->size();
		connection->print(job);
		ASSERT_TRUE(waitResults(before + 1));
		// The job succeeds in the last row as well, where the texts are too long and the page goes
		// out without a block.
		EXPECT_EQ(std::get<0>(results->values().back()), 0);
		ASSERT_FALSE(simulator->pages().empty());
		EXPECT_EQ(simulator->pages().back().rfid.toHex(), c.expected.toHex());
	}
}

TEST_F(Connection, LowEnergyQueryRefusedFailsAfterBoundedRetries) {
	// Replaces the printer that SetUp() made, and has to come before the start.
	make(PrinterSimulator::Family::Ble);
	record = UsbRecord(22, "K54-1");
	ASSERT_EQ(connection->bluetoothStart(&record), 0);
	simulator->setQueryRefusals(30);
	const auto before = clock.elapsed();
	connection->print(Job(fitted(288, 50), 4));
	ASSERT_TRUE(waitResults(1));
	EXPECT_EQ(results->values().front(), (Result{ 1, 4, 4 }));
	// This much virtual time shows that the query was repeated with waits in between, not given up
	// at the first refusal.
	EXPECT_GE(clock.elapsed() - before, 14'500);
	EXPECT_EQ(host->resets, 1);
	connection->stop(9);
	// Exactly one close that asks for a reconnect and none without, going by how the host counts
	// them.
	EXPECT_EQ(host->closed, 10);
}

} // namespace
} // namespace Ui::Platform
