#include "printing/page_fit.h"
#include "printing/usb_printer.h"
#include "support/core_application.h"
#include "support/fake_manager_services.h"
#include "support/fake_usb_backend.h"
#include "support/fast_clock.h"
#include "support/nested_loop_guard.h"
#include "support/pump_events.h"
#include "support/printer_simulator.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <atomic>
#include <list>
#include <map>
#include <optional>
#include <chrono>
#include <thread>

namespace Ui::Platform {
namespace {

using Testing::FakeManagerServices;
using Testing::FakeUsbBackend;
using Testing::FastClock;
using Testing::FindPrinter;
using Testing::WaitFor;
using Testing::FittedPageLines;
using Testing::PrinterSimulator;

// A Bluetooth link whose printer answers in scripted pieces.
class FakeLink final : public BluetoothLink {
public:
	bool isLinkConnected() const override {
		return linked;
	}
	bool isManualReconnecting() const override {
		return false;
	}
	bool connectToDevice(const QString &name) override {
		connectRequests.push_back(name);
		return true;
	}
	void disconnectDevice(bool reconnect) override {
		disconnects.push_back(reconnect);
	}
	bool sendData(const QByteArray &data) override {
		sent.push_back(data);
		if (printer) {
			// The printer answers in two pieces, as radios do.
			uchar reply[kReplyCapacity];
			auto length = 0;
			if (!printer->bluetoothWrite(
					reinterpret_cast<const uchar*>(data.constData()),
					int(data.size()),
					reply,
					&length)) {
				const auto bytes = QByteArray(reinterpret_cast<const char*>(reply), length);
				pieces = { bytes.left(3), bytes.mid(3) };
			} else {
				pieces = {};
			}
		}
		for (const auto &piece : pieces) {
			QMetaObject::invokeMethod(manager, [=, target = manager] {
				target->dataReceived(piece);
			}, Qt::QueuedConnection);
		}
		return sendResult;
	}
	bool startDiscovery(int) override {
		return true;
	}
	QString deviceAddress(const QString &name) const override {
		const auto i = addresses.find(name);
		return (i != end(addresses)) ? i->second : QString();
	}

	UsbPrinter *manager = nullptr;
	PrinterSimulator *printer = nullptr;
	std::atomic<bool> linked = true;
	bool sendResult = true;
	std::vector<QByteArray> pieces;
	std::vector<QByteArray> sent;
	std::vector<QString> connectRequests;
	std::map<QString, QString> addresses;
	std::vector<bool> disconnects;
};

// The manager's check pass waits this long between passes.
constexpr auto kCheckPassWaitMs = 5000;

class Manager : public ::testing::Test {
protected:
	void SetUp() override {
		Testing::EnsureCoreApplication();
		auto owned = std::make_unique<FakeUsbBackend>();
		backend = owned.get();
		usb = std::make_shared<DVLibUsb>(std::move(owned), clock);
		manager = std::make_unique<UsbPrinter>(usb, &services, &link, clock);
		link.manager = manager.get();
		manager->usbChangedEvent() | rpl::start_with_next([&](int value) {
			const auto lock = std::lock_guard(mutex);
			usbChanges.push_back(value);
		}, lifetime);
	}
	void TearDown() override {
		clock.release();
		manager = nullptr;
	}
	int plugPrinter(const char *serial, uint8_t address, PrinterSimulator *printer) {
		auto device = FakeUsbBackend::Device();
		device.address = address;
		device.serials = { serial };
		device.printer = printer;
		return backend->add(device);
	}
	std::vector<int> changes() {
		const auto lock = std::lock_guard(mutex);
		return usbChanges;
	}
	// Printers outlive the manager that talks to them.
	PrinterSimulator &simulator(
			PrinterSimulator::Family family = PrinterSimulator::Family::Main) {
		return simulators.emplace_back(family);
	}
	// Plugs the printer in as SN-A, connects to it and counts its print
	// results while the lifetime lasts.
	void connectCounting(
			PrinterSimulator &printer,
			std::atomic<int> &results,
			rpl::lifetime &lifetime) {
		plugPrinter("SN-A", 2, &printer);
		startHotplug();
		ASSERT_TRUE(manager->connection().isConnected());
		manager->connection().printResultEvent.events() | rpl::start_with_next([counter = &results](const std::tuple<int, int, int> &) {
			++*counter;
		}, lifetime);
	}
	PrinterBaseInfo entry(const char *name) {
		return FindPrinter(*manager, name);
	}
	// Starts the USB watch and waits until the first printer listed is
	// connected, or found not to connect.
	void startHotplug() {
		auto context = QObject();
		auto done = false;
		manager->init_hotplug(&context, [&] { done = true; });
		ASSERT_TRUE(WaitFor([&] { return done; }));
	}

	FastClock clock;
	FakeManagerServices services;
	FakeLink link;
	std::list<PrinterSimulator> simulators;
	FakeUsbBackend *backend = nullptr;
	std::shared_ptr<DVLibUsb> usb;
	std::unique_ptr<UsbPrinter> manager;
	std::mutex mutex;
	std::vector<int> usbChanges;
	rpl::lifetime lifetime;
};

TEST_F(Manager, ListsConnectsAndShowsPrinters) {
	auto list = std::list<PrinterBaseInfo>();
	auto connected = std::list<PrinterBaseInfo>();
	manager->getOnlinePrinters(connected, list);
	EXPECT_TRUE(connected.empty());
	EXPECT_TRUE(list.empty());

	auto &first = simulator();
	first.setVersions("H1", "F1", "SER-A");
	auto &second = simulator();
	plugPrinter("SN-A", 2, &first);
	plugPrinter("SN-B", 3, &second);
	services.rows = { { "SN-", 7, "K7 model", "" } };
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());
	EXPECT_EQ(services.lastModel, "K7 model");
	EXPECT_EQ(changes(), (std::vector<int>{ 1 }));

	manager->getOnlinePrinters(connected, list);
	ASSERT_EQ(connected.size(), 1u);
	EXPECT_STREQ(connected.front().deviceName, "SN-A");
	EXPECT_STREQ(connected.front().firmwareVersion, "F1");
	ASSERT_EQ(list.size(), 1u);
	EXPECT_STREQ(list.front().deviceName, "SN-B");

	// Closed by the user: nothing connected, and the check thread leaves it.
	auto record = connected.front();
	manager->close(&record, false);
	EXPECT_FALSE(manager->connection().isConnected());
	EXPECT_TRUE(entry("SN-A").closedByUser);
	connected.clear();
	list.clear();
	manager->getOnlinePrinters(connected, list);
	ASSERT_EQ(connected.size(), 1u);
	EXPECT_EQ(connected.front().type, 26);
	EXPECT_EQ(list.size(), 2u);

	// The check pass connects the other printer, never the closed one.
	manager->notifyCheckPrinterTask();
	ASSERT_TRUE(WaitFor([&] { return manager->connection().isConnected(); }));
	EXPECT_STREQ(manager->connection().connectedPrinter().deviceName, "SN-B");
	EXPECT_FALSE(entry("SN-A").connected);
}

// A page handed to the manager reaches the printer as exactly the one-bit
// page that fitting and reduction made of it.
TEST_F(Manager, PrintedPageEqualsOneBitPageForEveryHeadFamily) {
	struct Case {
		const char *what;
		PrinterSimulator::Family family;
		int productId;
		const char *bluetoothName;
		int pageWidth;
		int pageHeight;
	};
	const Case cases[] = {
		{ "K7 centred, two blocks", PrinterSimulator::Family::Main, 0xA4C1, nullptr, 300, 1500 },
		{ "HRK37 cut", PrinterSimulator::Family::Main, 0xA4C3, nullptr, 1400, 300 },
		{ "J34 raw bytes, right", PrinterSimulator::Family::Main, 0xA4B9, nullptr, 1000, 120 },
		{ "K34", PrinterSimulator::Family::K34, 0xA4A9, nullptr, 900, 700 },
		{ "K57 over Bluetooth", PrinterSimulator::Family::Main, 0, "K57-BT1", 250, 130 },
		{ "K54 over Low Energy", PrinterSimulator::Family::Ble, 0, "K54-LE1", 200, 230 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		TearDown();
		SetUp();
		auto &printer = simulator(c.family);
		if (c.bluetoothName) {
			link.printer = &printer;
			manager->addPrinter(c.bluetoothName, 2);
			manager->bluetoothConnected(c.bluetoothName, 2, true);
		} else {
			auto device = FakeUsbBackend::Device();
			device.productId = uint16_t(c.productId);
			device.printer = &printer;
			backend->add(device);
			startHotplug();
		}
		ASSERT_TRUE(WaitFor([&] { return manager->connection().isConnected(); }));
		printer.setRasterSwapped(ExchangesRasterBytes(manager->connection().printer().getPrinterType()));

		auto result = std::atomic<int>(-100);
		auto lifetime = rpl::lifetime();
		manager->connection().printResultEvent.events() | rpl::start_with_next([&](const std::tuple<int, int, int> &value) {
			result = std::get<0>(value);
		}, lifetime);
		auto page = QImage(c.pageWidth, c.pageHeight, QImage::Format_ARGB32);
		for (auto y = 0; y != c.pageHeight; ++y) {
			for (auto x = 0; x != c.pageWidth; ++x) {
				const auto grey = (x * 255 / c.pageWidth + (y % 17) * 9) % 256;
				page.setPixel(x, y, qRgb(grey, grey, grey));
			}
		}
		ASSERT_FALSE(manager->print(page, LabelGap, -1, 6, 1, 1, 1, false, {}, QString(), {}));
		ASSERT_TRUE(WaitFor([&] { return result != -100; }));
		EXPECT_EQ(result, 0);

		const auto &head = manager->connection().printer();
		const auto lines = FittedPageLines(page, head);
		const auto pages = printer.pages();
		ASSERT_EQ(pages.size(), 1u);
		EXPECT_EQ(pages[0].height, c.pageHeight);
		EXPECT_TRUE(pages[0].bits == lines);
		link.printer = nullptr;
	}
}

TEST_F(Manager, HotplugAddsAndRemoves) {
	auto &printer = simulator();
	const auto a = plugPrinter("SN-A", 2, &printer);
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());
	auto states = std::vector<int>();
	auto lifetime = rpl::lifetime();
	manager->connection().connectStateEvent.events() | rpl::start_with_next([&](int value) {
		const auto lock = std::lock_guard(mutex);
		states.push_back(value);
	}, lifetime);

	// Another printer arrives while one is connected: listed, not connected.
	auto &other = simulator();
	const auto b = plugPrinter("SN-B", 5, &other);
	auto arrived = PrinterBaseInfo();
	arrived.vendorId = kPrinterVendorId;
	arrived.productId = 0xA4C1;
	arrived.busNumber = 1;
	arrived.deviceAddress = 5;
	manager->usb_events_notice(1, &arrived);
	manager->slotsDeviceChanged(1, 5, kPrinterVendorId, 0xA4C1);
	ASSERT_TRUE(WaitFor([&] { return changes().size() == 2; }));
	EXPECT_EQ(manager->printers().size(), 2u);
	EXPECT_TRUE(entry("SN-B").presentOnUsb);
	EXPECT_STREQ(manager->connection().connectedPrinter().deviceName, "SN-A");
	EXPECT_EQ(changes(), (std::vector<int>{ 1, 1 }));

	// The connected printer leaves: its connection ends and it is gone.
	// The check pass, which connects the other printer then, waits until
	// this is seen.
	clock.hold(kCheckPassWaitMs);
	ASSERT_TRUE(WaitFor([&] { return clock.parked(); }));
	auto left = PrinterBaseInfo();
	left.vendorId = kPrinterVendorId;
	left.productId = 0xA4C1;
	left.busNumber = 1;
	left.deviceAddress = 2;
	manager->usb_events_notice(0, &left);
	backend->remove(a);
	EXPECT_FALSE(manager->connection().isConnected());
	EXPECT_EQ(manager->printers().size(), 1u);
	EXPECT_EQ(changes().back(), 0);
	{
		const auto lock = std::lock_guard(mutex);
		EXPECT_EQ(states, (std::vector<int>{ 0 }));
	}
	clock.release();
	Q_UNUSED(b);
}

// The end of a connection is reported once the printer's entry shows it
// unconnected: a list rebuilt on the report, on whatever thread it comes,
// never lists the printer as still connected.
TEST_F(Manager, ConnectionEndIsReportedAfterTheEntryIsUnconnected) {
	auto &first = simulator();
	auto &second = simulator();
	plugPrinter("SN-A", 2, &first);
	const auto leaving = plugPrinter("SN-B", 3, &second);
	// No check pass connects a printer between the cases.
	clock.hold(kCheckPassWaitMs);
	ASSERT_TRUE(WaitFor([&] { return clock.parked(); }));
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());

	// For each report: the printers the list shows connected then.
	auto reports = std::vector<std::vector<QByteArray>>();
	manager->connection().connectStateEvent.events() | rpl::start_with_next([&](int value) {
		if (value != 0) {
			return;
		}
		auto connected = std::vector<QByteArray>();
		for (const auto &info : manager->printers()) {
			if (info.connected) {
				connected.emplace_back(info.deviceName);
			}
		}
		const auto lock = std::lock_guard(mutex);
		reports.push_back(std::move(connected));
	}, lifetime);
	const auto takeReports = [&] {
		const auto lock = std::lock_guard(mutex);
		return std::exchange(reports, {});
	};
	const auto reported = [&] {
		const auto lock = std::lock_guard(mutex);
		return !reports.empty();
	};
	using Reports = std::vector<std::vector<QByteArray>>;

	// Closed by the user, on this thread.
	auto record = entry("SN-A");
	manager->close(&record, false);
	ASSERT_TRUE(WaitFor(reported));
	EXPECT_EQ(takeReports(), Reports(1));

	// Stopped by the print thread on a printer that no longer answers.
	record = entry("SN-B");
	ASSERT_EQ(manager->connect(&record, 0), 0);
	ASSERT_TRUE(entry("SN-B").connected);
	backend->remove(leaving);
	ASSERT_TRUE(WaitFor(reported));
	ASSERT_TRUE(WaitFor([&] { return !manager->connection().isConnected(); }));
	EXPECT_EQ(takeReports(), Reports(1));
	clock.release();
}

TEST_F(Manager, BluetoothNamesAndScanResults) {
	manager->addPrinter("k59-0042", 2);
	manager->addPrinter("K574-1", 2);
	manager->addPrinter("Headphones", 2);
	manager->addPrinter("K57" + QString(27, 'x'), 2);
	const auto list = manager->printers();
	ASSERT_EQ(list.size(), 3u);
	EXPECT_EQ(QByteArray(list.back().deviceName), "K57" + QByteArray(20, 'x'));
	EXPECT_EQ(list.front().type, 20);
	EXPECT_STREQ(list.front().modelName, "K59");
	EXPECT_TRUE(list.front().foundByBluetooth);
	EXPECT_EQ(std::next(list.begin())->type, 2);
	manager->clearPrinter("k59-0042", 2);
	EXPECT_EQ(manager->printers().size(), 2u);
	manager->clearPrinter("", 1);
	EXPECT_EQ(manager->printers().size(), 2u);
	manager->clearPrinter("", 2);
	EXPECT_TRUE(manager->printers().empty());
}

TEST_F(Manager, ConnectsAfterScanOnlyToTheAddressChosenBefore) {
	struct Case {
		const char *what;
		QString storedAddress;
		QString scannedAddress;
		bool connects;
	};
	const Case cases[] = {
		{ "same printer", "AA:BB:CC:00:00:01", "aa:bb:cc:00:00:01", true },
		{ "same name, another device", "AA:BB:CC:00:00:01", "11:22:33:44:55:66", false },
		{ "a name without address", "", "AA:BB:CC:00:00:01", false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		link.connectRequests.clear();
		services.lastBluetooth = "K57-LAST";
		services.lastAddress = c.storedAddress;
		link.addresses = { { "K57-LAST", c.scannedAddress } };
		ASSERT_TRUE(manager->scanBluetooth(0, true));
		manager->deviceDiscovered("K57-LAST");
		manager->discoveryFinished();
		// The connect runs off the GUI thread and asks the link from it.
		ASSERT_TRUE(WaitFor([&] { return manager->linkRequest().isEmpty(); }));
		QCoreApplication::processEvents();
		EXPECT_EQ(link.connectRequests.size(), c.connects ? 1u : 0u);
		manager->clearPrinter("", 2);
	}
}

// A connect or close asked on the GUI thread waits for the printer off
// it: the GUI thread goes on with its events, a second request is refused
// meanwhile, and the result comes back on the GUI thread.
TEST_F(Manager, LinkRequestsWaitOffTheGuiThreadOneAtATime) {
	plugPrinter("SN-A", 2, &simulator());
	plugPrinter("SN-B", 3, &simulator());
	// No check pass connects a printer meanwhile.
	clock.hold(kCheckPassWaitMs);
	ASSERT_TRUE(WaitFor([&] { return clock.parked(); }));
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());

	backend->holdCloses();
	auto context = QObject();
	auto results = std::vector<std::pair<int, bool>>();
	const auto done = [&](int result) {
		results.emplace_back(result, QThread::currentThread() == context.thread());
	};
	{
		auto guard = test::NestedLoopGuard();
		ASSERT_TRUE(manager->requestClose(entry("SN-A"), false, &context, done));
		EXPECT_FALSE(manager->requestConnect(entry("SN-B"), &context, done));
		EXPECT_FALSE(manager->requestClose(entry("SN-A"), false, &context, done));
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(manager->linkRequest(), "SN-A");
	auto ticked = false;
	QTimer::singleShot(0, &context, [&] { ticked = true; });
	ASSERT_TRUE(WaitFor([&] { return backend->closesWaiting() == 1 && ticked; }));
	EXPECT_TRUE(results.empty());
	EXPECT_EQ(manager->linkRequest(), "SN-A");
	backend->releaseCloses();
	ASSERT_TRUE(WaitFor([&] { return !results.empty(); }));
	EXPECT_EQ(results, (std::vector<std::pair<int, bool>>{ { 0, true } }));
	EXPECT_TRUE(manager->linkRequest().isEmpty());
	EXPECT_FALSE(manager->connection().isConnected());
	EXPECT_TRUE(entry("SN-A").closedByUser);

	// A connect the same way; an asker gone by its end gets nothing.
	auto gone = std::make_unique<QObject>();
	ASSERT_TRUE(manager->requestConnect(entry("SN-B"), gone.get(), done));
	gone = nullptr;
	ASSERT_TRUE(WaitFor([&] { return manager->linkRequest().isEmpty(); }));
	EXPECT_TRUE(manager->connection().isConnected());
	EXPECT_STREQ(manager->connection().connectedPrinter().deviceName, "SN-B");
	EXPECT_EQ(results.size(), 1u);
	clock.release();
}

// The program's end does not wait out a close's pauses for the print
// thread: the close under way ends at the next one.
TEST_F(Manager, StopEndsTheCloseUnderWay) {
	plugPrinter("SN-A", 2, &simulator());
	plugPrinter("SN-B", 3, &simulator());
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());
	ASSERT_TRUE(doPrinting::isRunPrintTask);

	// Closing a printer that is not the connected one waits, 1 s a pause,
	// while the connected one's print thread runs.
	constexpr auto kClosePauseMs = 1000;
	constexpr auto kClosePauses = 10;
	clock.countSleeps(kClosePauseMs);
	auto other = entry("SN-B");
	other.connectedOverUsb = true;
	ASSERT_TRUE(manager->requestClose(other, false, nullptr, nullptr));
	ASSERT_TRUE(WaitFor([&] { return clock.sleeps() > 0; }));
	manager->stop();
	EXPECT_LT(clock.sleeps(), kClosePauses);
	EXPECT_FALSE(manager->requestClose(other, false, nullptr, nullptr));
}

// Runs call on this thread while the device's opens are held; true when
// it returned without waiting for one. A call that waits has the open let
// go after a while, as a slow device answers, so that the test goes on.
template <typename Call>
bool ReturnsWhileOpensHeld(FakeUsbBackend &backend, Call &&call) {
	auto returned = std::atomic<bool>(false);
	auto letGo = std::atomic<bool>(false);
	auto device = std::thread([&] {
		while (!backend.opensWaiting() && !returned) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		for (auto i = 0; i != test::Scaled(500) && !returned; ++i) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		if (!returned) {
			letGo = true;
			backend.releaseOpens();
		}
	});
	call();
	returned = true;
	device.join();
	return !letGo;
}

// A printer found at the start and one plugged in later are opened and
// connected on the exchange thread: while the device takes its time to
// open, the GUI thread goes on with its events without running a loop of
// its own, and the printer shows connected once the device answered.
TEST_F(Manager, PrinterConnectsOffTheGuiThreadWhileItsDeviceOpens) {
	struct Case {
		const char *what;
		bool pluggedLater;
	};
	const Case cases[] = {
		{ "found at the start", false },
		{ "plugged in later", true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		TearDown();
		SetUp();
		usbChanges.clear();
		// No check pass connects the printer meanwhile.
		clock.hold(kCheckPassWaitMs);
		ASSERT_TRUE(WaitFor([&] { return clock.parked(); }));
		if (c.pluggedLater) {
			startHotplug();
			ASSERT_FALSE(manager->connection().isConnected());
		}
		plugPrinter("SN-A", 5, &simulator());
		auto context = QObject();
		auto done = false;
		const auto trigger = [&] {
			if (!c.pluggedLater) {
				manager->init_hotplug(&context, [&] { done = true; });
				return;
			}
			auto arrived = PrinterBaseInfo();
			arrived.vendorId = kPrinterVendorId;
			arrived.productId = 0xA4C1;
			arrived.busNumber = 1;
			arrived.deviceAddress = 5;
			manager->usb_events_notice(1, &arrived);
			manager->slotsDeviceChanged(1, 5, kPrinterVendorId, 0xA4C1);
		};

		backend->holdOpens();
		auto guard = test::NestedLoopGuard();
		ASSERT_TRUE(ReturnsWhileOpensHeld(*backend, trigger));
		guard.stop();
		EXPECT_EQ(guard.passes(), 0);
		auto ticked = false;
		QTimer::singleShot(0, &context, [&] { ticked = true; });
		ASSERT_TRUE(WaitFor([&] {
			return ticked && backend->opensWaiting() == 1;
		}));
		EXPECT_FALSE(done);
		EXPECT_FALSE(manager->connection().isConnected());
		// A Bluetooth scan finds a printer meanwhile.
		if (!c.pluggedLater) {
			manager->addPrinter("K57-BT1", 2);
		}

		backend->releaseOpens();
		ASSERT_TRUE(WaitFor([&] {
			return (c.pluggedLater || done) && changes().size() == (c.pluggedLater ? 2u : 1u);
		}));
		EXPECT_TRUE(manager->connection().isConnected());
		EXPECT_STREQ(manager->connection().connectedPrinter().deviceName, "SN-A");
		EXPECT_TRUE(entry("SN-A").connected);
		EXPECT_EQ(entry("K57-BT1").foundByBluetooth, !c.pluggedLater);
		EXPECT_EQ(manager->printers().size(), c.pluggedLater ? 1u : 2u);
		clock.release();
	}
}

// The program's end while the printers are being listed: its stop waits
// for the device's answer under way only, and no printer is connected.
TEST_F(Manager, StopWhileThePrintersAreListedConnectsNone) {
	plugPrinter("SN-A", 2, &simulator());
	backend->holdOpens();
	auto context = QObject();
	auto done = false;
	ASSERT_TRUE(ReturnsWhileOpensHeld(*backend, [&] {
		manager->init_hotplug(&context, [&] { done = true; });
	}));
	ASSERT_TRUE(WaitFor([&] { return backend->opensWaiting() == 1; }));
	auto device = std::thread([&] {
		while (!manager->stopping()) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		backend->releaseOpens();
	});
	manager->stop();
	device.join();
	EXPECT_FALSE(manager->connection().isConnected());
	EXPECT_FALSE(entry("SN-A").connected);
	EXPECT_EQ(backend->openHandles(), 0);
	EXPECT_TRUE(changes().empty());
	test::FlushEvents();
	EXPECT_TRUE(done);

	// Once stopped, a start lists nothing.
	done = false;
	manager->init_hotplug(&context, [&] { done = true; });
	test::FlushEvents();
	EXPECT_FALSE(done);
}

TEST_F(Manager, PrintFitsAndQueuesOnlyWithoutName) {
	auto page = QImage(200, 40, QImage::Format_ARGB32);
	page.fill(Qt::black);
	EXPECT_TRUE(manager->print(page, LabelGap, -1, 5, 1, 1, 1, false, {}, QString(), {}));

	auto &printer = simulator();
	auto results = std::atomic<int>(0);
	auto lifetime = rpl::lifetime();
	ASSERT_NO_FATAL_FAILURE(connectCounting(printer, results, lifetime));
	EXPECT_TRUE(manager->print(page, LabelGap, -1, 5, 1, 1, 1, false, {}, "SN-A", {}));
	EXPECT_FALSE(manager->print(page, LabelGap, -1, 5, 1, 1, 1, false, {}, QString(), {}));
	ASSERT_TRUE(WaitFor([&] { return results == 1; }));
	const auto pages = printer.pages();
	ASSERT_EQ(pages.size(), 1u);
	// 200 black dots centred on the 384-dot head from dot 92 on.
	const auto &bits = pages[0].bits;
	ASSERT_EQ(bits.size(), 48 * 40);
	EXPECT_EQ(uchar(bits[5]), 0x00);
	EXPECT_EQ(uchar(bits[11]), 0x0F);
	EXPECT_EQ(uchar(bits[12]), 0xFF);
	EXPECT_EQ(uchar(bits[35]), 0xFF);
	EXPECT_EQ(uchar(bits[36]), 0xF0);
	EXPECT_EQ(uchar(bits[40]), 0x00);
}

TEST_F(Manager, BluetoothExchangeAssemblesRepliesOffTheGuiThread) {
	manager->connection().printer().setPrinterType(PrinterK57);
	const auto status = QByteArray::fromHex("660600100084");
	struct Case {
		const char *what;
		std::vector<QByteArray> pieces;
		bool linked;
		int expected;
		QByteArray reply;
	};
	const auto answer = QByteArray::fromHex("6607001000aa") + char(0x79);
	const Case cases[] = {
		{ "split after noise", { QByteArray::fromHex("0102"), answer.left(2), answer.mid(2) }, true, 0, answer },
		{ "never answers", {}, true, 2, QByteArray() },
		{ "too long", { QByteArray::fromHex("66ff00") + QByteArray(300, '\0') }, true, 2, QByteArray() },
		{ "no link", {}, false, -1, QByteArray() },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		link.pieces = c.pieces;
		link.linked = c.linked;
		auto result = std::atomic<int>(-100);
		uchar reply[kReplyCapacity] = {};
		auto length = 0;
		auto worker = std::thread([&] {
			result = manager->bluetoothWrite(
				reinterpret_cast<const uchar*>(status.constData()),
				int(status.size()),
				reply,
				&length);
		});
		ASSERT_TRUE(WaitFor([&] { return result != -100; }));
		worker.join();
		EXPECT_EQ(result, c.expected);
		EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(reply), length).toHex(), c.reply.toHex());
	}
	// Closing the link releases a waiting exchange at once.
	link.pieces = {};
	link.linked = true;
	auto result = std::atomic<int>(-100);
	auto worker = std::thread([&] {
		uchar reply[kReplyCapacity];
		auto length = 0;
		result = manager->bluetoothWrite(
			reinterpret_cast<const uchar*>(status.constData()),
			int(status.size()),
			reply,
			&length);
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(2));
	manager->closeBluetooth(true);
	ASSERT_TRUE(WaitFor([&] { return result != -100; }));
	worker.join();
	EXPECT_NE(result, 0);
	EXPECT_EQ(link.disconnects.back(), true);
}

// A printer that comes up over Bluetooth is asked from the exchange
// thread: the event that starts it returns without running the event
// loop, which carries the printer's replies afterwards.
TEST_F(Manager, BluetoothStartAndExchangesNeverRunTheLoopUnderTheirCaller) {
	auto &printer = simulator();
	link.printer = &printer;
	manager->addPrinter("K57-BT1", 2);
	manager->bluetoothConnected("K57-BT1", 2, true);
	{
		auto guard = test::NestedLoopGuard();
		QCoreApplication::sendPostedEvents(manager.get());
		EXPECT_EQ(guard.passes(), 0);
	}
	ASSERT_TRUE(WaitFor([&] { return entry("K57-BT1").connected; }));
	EXPECT_TRUE(manager->connection().isConnected());
	EXPECT_EQ(services.lastBluetooth, "K57-BT1");
	ASSERT_FALSE(link.sent.empty());
	EXPECT_EQ(link.sent.front().toHex(), "660600100084");

	// On the GUI thread an exchange cannot get its reply: refused at once.
	const auto status = QByteArray::fromHex("660600100084");
	uchar reply[kReplyCapacity] = {};
	auto length = 0;
	{
		auto guard = test::NestedLoopGuard();
		EXPECT_EQ(manager->bluetoothWrite(
			reinterpret_cast<const uchar*>(status.constData()),
			int(status.size()),
			reply,
			&length), -1);
		EXPECT_EQ(guard.passes(), 0);
	}

	// What the dialogs ask goes the same way: its end comes back here,
	// and not for a context that is gone.
	const auto gui = std::this_thread::get_id();
	auto ranOn = std::optional<std::thread::id>();
	auto answer = std::optional<bool>();
	auto context = std::make_unique<QObject>();
	{
		auto guard = test::NestedLoopGuard();
		manager->exchange([&] {
			ranOn = std::this_thread::get_id();
			return manager->connection().getSpecialParms(nullptr);
		}, context.get(), [&](bool result) {
			EXPECT_EQ(std::this_thread::get_id(), gui);
			answer = result;
		});
		EXPECT_EQ(guard.passes(), 0);
	}
	ASSERT_TRUE(WaitFor([&] { return answer.has_value(); }));
	EXPECT_TRUE(*answer);
	EXPECT_NE(ranOn, gui);
	auto late = false;
	auto ran = std::atomic<bool>(false);
	manager->exchange([&] {
		ran = true;
		return true;
	}, context.get(), [&](bool) { late = true; });
	ASSERT_TRUE(WaitFor([&] { return ran.load(); }));
	context = nullptr;
	test::FlushEvents();
	EXPECT_FALSE(late);
}

TEST_F(Manager, ModelLookupsAndSafePictureNames) {
	auto dir = QTemporaryDir();
	const auto folder = dir.filePath("Printer");
	QDir().mkpath(folder);
	services.imagePath = folder + "/";
	services.rows = {
		{ "K5", 1, "K5 family", "https://cdn.example/img/k5.png" },
		{ "K57", 2, "K57", "https://cdn.example/img/..%2F..%2Fk57.png?x=1" },
		{ "K59", 3, "K59", "https://cdn.example/img/missing.png" },
		{ "", 9, "Any", "" },
	};
	for (const auto name : { "k5.png", "k57.png" }) {
		auto file = QFile(folder + "/" + name);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	}
	EXPECT_EQ(manager->getPrinterImage("K57-1"), QDir(folder).filePath("k57.png"));
	EXPECT_EQ(manager->getPrinterImage("K58"), QDir(folder).filePath("k5.png"));
	EXPECT_EQ(manager->getPrinterImage("K59-2"), QDir(folder).filePath("k5.png"));
	EXPECT_EQ(manager->getPrinterImage("ZZ"), ":/ToolBar/default_printer.png");
	EXPECT_EQ(manager->getPrinterModel("K57-1", 0), "K5 family");
	EXPECT_EQ(manager->getPrinterModel("K57-1", 1), "1");
	EXPECT_EQ(manager->getPrinterModel("XYZ", 0), "Any");
	EXPECT_TRUE(UsbPrinter::isCheckLabel("K27U-1"));
	EXPECT_FALSE(UsbPrinter::isCheckLabel("K27-1"));
	EXPECT_FALSE(UsbPrinter::isCheckLabel("k57"));
}

TEST_F(Manager, NewestFirmwareQuestion) {
	using Notice = std::tuple<std::string, std::string, std::string, int>;
	auto notices = std::vector<Notice>();
	auto lifetime = rpl::lifetime();
	manager->noticeFirmwareUpdateEvent() | rpl::start_with_next([&](const Notice &notice) {
		notices.push_back(notice);
	}, lifetime);
	auto &printer = simulator();
	printer.setVersions("HW2", "FW1", "");
	plugPrinter("ZZ-100", 2, &printer);
	startHotplug();
	ASSERT_TRUE(manager->connection().isConnected());

	// No machine type in either table: nothing is asked.
	manager->connection().getUpdateInfo();
	EXPECT_TRUE(services.queries.empty());
	EXPECT_TRUE(notices.empty());

	services.rows = { { "ZZ", 33, "ZZ model", "" } };
	services.firmwareData = QJsonObject{
		{ "firmwareVersionNum", "2.0.1" },
		{ "resourceUrl", "" },
		{ "machineType", 300 },
	};
	manager->connection().getUpdateInfo();
	ASSERT_EQ(services.queries.size(), 1u);
	EXPECT_EQ(services.queries[0], (QList<QPair<QString, QString>>{
		{ "machineType", "33" },
		{ "hardwareVersion", "HW2" },
		{ "firmwareVersion", "FW1" },
		{ "sn", "ZZ-100" },
	}));
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_EQ(notices[0], (Notice{ "ZZ-100", "2.0.1", "", 300 & 0xFF }));
	const auto connected = manager->connection().connectedPrinter();
	EXPECT_FALSE(connected.firmwareUpdateAvailable);
	EXPECT_STREQ(connected.newestFirmwareVersion, "2.0.1");

	services.backEndMachineType = 5;
	services.firmwareData = QJsonObject{
		{ "firmwareVersionNum", "2.0.2" },
		{ "resourceUrl", "https://cdn.example/fw.bin" },
	};
	manager->connection().getUpdateInfo();
	EXPECT_EQ(services.queries.back().front().second, "5");
	EXPECT_TRUE(manager->connection().connectedPrinter().firmwareUpdateAvailable);
}

[[nodiscard]] QStringList Threads() {
	return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The program ends the manager's threads while the application stands:
// stop() leaves none of them, and nothing starts them again.
TEST_F(Manager, StopEndsItsThreadsBeforeTheManagerGoes) {
	TearDown();
	const auto before = Threads();
	SetUp();
	auto &printer = simulator();
	auto results = std::atomic<int>(0);
	auto lifetime = rpl::lifetime();
	ASSERT_NO_FATAL_FAILURE(connectCounting(printer, results, lifetime));
	auto page = QImage(200, 40, QImage::Format_ARGB32);
	page.fill(Qt::black);
	EXPECT_FALSE(manager->print(page, LabelGap, -1, 5, 1, 1, 1, false, {}, QString(), {}));
	ASSERT_TRUE(WaitFor([&] { return results == 1; }));
	EXPECT_GT(Threads().size(), before.size());

	manager->stop();
	manager->init_hotplug();
	manager->stop();
	for (const auto &thread : Threads()) {
		EXPECT_TRUE(before.contains(thread)) << thread.toStdString();
	}
}

} // namespace
} // namespace Ui::Platform
