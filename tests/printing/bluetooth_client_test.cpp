#include "printing/bluetooth_client.h"
#include "printing/page_fit.h"
#include "printing/usb_printer.h"
#include "support/core_application.h"
#include "support/fake_bluetooth_radio.h"
#include "support/fake_manager_services.h"
#include "support/fake_usb_backend.h"
#include "support/fast_clock.h"
#include "support/nested_loop_guard.h"
#include "support/printer_simulator.h"
#include "support/slowness.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace Ui::Platform {
namespace {

using Testing::FakeBluetooth;
using Testing::GattPeripheral;
using Testing::FakeManagerServices;
using Testing::FakeUsbBackend;
using Testing::FastClock;
using Testing::FindPrinter;
using Testing::WaitFor;
using Testing::FittedPageLines;
using Testing::PrinterSimulator;

// Runs the event loop for a while; for checks that something does not happen.
void Settle(int ms) {
	const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
	while (std::chrono::steady_clock::now() < until) {
		QCoreApplication::processEvents();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

BluetoothDeviceRecord Printer(
		QString name = "K57-BT1",
		QString address = "AA:BB:CC:00:00:01",
		bool classic = true,
		bool lowEnergy = false) {
	auto result = BluetoothDeviceRecord();
	result.name = std::move(name);
	result.address = std::move(address);
	result.classic = classic;
	result.lowEnergy = lowEnergy;
	result.rssi = -50;
	if (lowEnergy && result.address.isEmpty()) {
		result.uuid = "{6b2f0000-0000-0000-0000-000000000001}";
	}
	return result;
}

class Client : public ::testing::Test {
protected:
	void SetUp() override {
		Testing::EnsureCoreApplication();
		services.answerFirmware = false;
		fake.gatt.peripheral = Testing::SerialGattPrinter();
		auto dependencies = BluetoothClient::Dependencies();
		dependencies.radio = Testing::CreateFakeBluetoothRadio(fake);
		dependencies.clock = &clock;
		dependencies.backendModels = [this] { return models; };
		client = std::make_unique<BluetoothClient>(nullptr, std::move(dependencies));
		QObject::connect(client.get(), &BluetoothClient::connected, [this](
				const QString &name,
				BluetoothConnectionMode mode,
				bool ok) {
			events.push_back(QString("connected %1 %2 %3").arg(name).arg(int(mode)).arg(ok));
		});
		QObject::connect(client.get(), &BluetoothClient::disconnected, [this](
				const QString &name) {
			events.push_back("disconnected " + name);
		});
		QObject::connect(client.get(), &BluetoothClient::errorOccurred, [this](
				int number,
				const QString &text) {
			events.push_back(QString("error %1 %2").arg(number).arg(text));
		});
		QObject::connect(client.get(), &BluetoothClient::discoveryFinished, [this] {
			events.push_back("finished");
		});
		QObject::connect(client.get(), &BluetoothClient::bleNotifications, [this](
				bool enabled) {
			events.push_back(QString("notifications %1").arg(enabled));
		});
	}
	void TearDown() override {
		manager = nullptr;
		client = nullptr;
	}

	void scan(std::vector<BluetoothDeviceRecord> devices) {
		ASSERT_TRUE(client->startDiscovery(ModeAuto));
		for (const auto &device : devices) {
			fake.report(device);
		}
		fake.finishScan();
	}
	// Connects the first printer of a scan and waits until it answered.
	void connectPrinter() {
		fake.printer = &printer;
		scan({ Printer() });
		ASSERT_TRUE(client->connectToDevice("K57-BT1", ModeAuto));
		ASSERT_TRUE(WaitFor([&] { return events.contains("connected K57-BT1 1 1"); }));
		ASSERT_TRUE(client->isConnected());
		events.clear();
		fake.connects.clear();
	}
	// Connects a Low Energy printer of a scan and waits until it is ready.
	void connectLowEnergy(const BluetoothDeviceRecord &device) {
		scan({ device });
		ASSERT_TRUE(client->connectToDevice(device.name, ModeAuto));
		const auto ready = QString("connected %1 2 1").arg(device.name);
		ASSERT_TRUE(WaitFor([&] { return events.contains(ready); }));
		ASSERT_TRUE(client->isConnected());
		events.clear();
		fake.gatt.log.clear();
	}
	[[nodiscard]] int controllers(const QString &address) const {
		return int(fake.gatt.log.count("controller " + address));
	}
	void makeManager() {
		auto backend = std::make_unique<FakeUsbBackend>();
		usb = std::make_shared<DVLibUsb>(std::move(backend), clock);
		manager = std::make_unique<UsbPrinter>(usb, &services, client.get(), clock);
		ConnectToManager(client.get(), manager.get());
	}
	PrinterBaseInfo entry(const char *name) {
		return FindPrinter(*manager, name);
	}
	// The connection is up and the manager took it: its start ran off the
	// GUI thread and its end came back from the event loop.
	bool managerConnected() {
		if (!manager->connection().isConnected()) {
			return false;
		}
		const auto printers = manager->printers();
		return std::any_of(begin(printers), end(printers), [](const PrinterBaseInfo &info) {
			return info.connected;
		});
	}

	FastClock clock;
	FakeBluetooth fake;
	PrinterSimulator printer;
	FakeManagerServices services;
	std::map<int, QString> models;
	QStringList events;
	std::unique_ptr<BluetoothClient> client;
	std::shared_ptr<DVLibUsb> usb;
	std::unique_ptr<UsbPrinter> manager;
};

// The user picks a scanned printer; it connects over the serial port, the
// manager's connection starts on it and a page reaches the printer.
TEST_F(Client, PrintsThroughTheSerialLinkAndTheManager) {
	makeManager();
	fake.printer = &printer;
	ASSERT_TRUE(manager->scanBluetooth(0, false));
	fake.report(Printer());
	fake.finishScan();
	auto record = entry("K57-BT1");
	ASSERT_TRUE(record.foundByBluetooth);

	EXPECT_EQ(manager->connect(&record, 0), 0);
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));
	EXPECT_TRUE(entry("K57-BT1").connected);
	EXPECT_EQ(services.lastBluetooth, "K57-BT1");
	EXPECT_EQ(services.lastAddress, "AA:BB:CC:00:00:01");
	EXPECT_TRUE(fake.log.contains("prepare AA:BB:CC:00:00:01"));
	EXPECT_EQ(fake.written.front().toHex(), "660600100084");

	// The print thread's exchanges go through the GUI thread to the socket.
	auto result = std::atomic<int>(-100);
	auto lifetime = rpl::lifetime();
	manager->connection().printResultEvent.events() | rpl::start_with_next([&](
			const std::tuple<int, int, int> &value) {
		result = std::get<0>(value);
	}, lifetime);
	printer.setRasterSwapped(ExchangesRasterBytes(manager->connection().printer().getPrinterType()));
	auto page = QImage(200, 80, QImage::Format_ARGB32);
	page.fill(Qt::black);
	ASSERT_FALSE(manager->print(page, LabelGap, -1, 6, 1, 1, 1, false, {}, QString(), {}));
	ASSERT_TRUE(WaitFor([&] { return result != -100; }));
	EXPECT_EQ(result, 0);
	ASSERT_EQ(printer.pages().size(), 1u);
	EXPECT_EQ(printer.pages()[0].height, 80);

	// The printer going away ends the connection, reported once.
	fake.dropLink();
	EXPECT_EQ(events.count("disconnected K57-BT1"), 1);
	ASSERT_TRUE(WaitFor([&] { return !manager->connection().isConnected(); }));
	EXPECT_FALSE(entry("K57-BT1").connected);
	EXPECT_FALSE(client->isManualReconnecting());
}

// A close that asks for a reconnect: the manager's own disconnects, made
// as its connection stops on the closed link, do not cancel it, whether
// the link reports its end within the close or after it.
TEST_F(Client, CloseWithReconnectConnectsAgain) {
	makeManager();
	fake.printer = &printer;
	ASSERT_TRUE(manager->scanBluetooth(0, false));
	fake.report(Printer());
	fake.finishScan();
	auto record = entry("K57-BT1");
	manager->connect(&record, 0);
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));

	for (const auto held : { false, true }) {
		SCOPED_TRACE(held ? "reported after the close" : "reported within the close");
		fake.connects.clear();
		fake.holdDisconnects = held;
		record = entry("K57-BT1");
		manager->close(&record, true);
		EXPECT_TRUE(client->isManualReconnecting());
		if (held) {
			// The connection's print thread stops on the closing link
			// meanwhile.
			ASSERT_TRUE(WaitFor([&] { return !manager->connection().isConnected(); }));
			Settle(20);
			fake.reportDisconnect();
		}
		EXPECT_TRUE(client->isManualReconnecting());
		ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));
		EXPECT_EQ(fake.connects, QStringList{ "AA:BB:CC:00:00:01" });
		ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	}
}

// After a close that asks for a reconnect, the stopped connection's own
// close of its link may come late from its print thread: once the link is
// back, it no longer closes it.
TEST_F(Client, LateCloseOfTheStoppedConnectionSparesTheNewLink) {
	makeManager();
	fake.printer = &printer;
	ASSERT_TRUE(manager->scanBluetooth(0, false));
	fake.report(Printer());
	fake.finishScan();
	auto record = entry("K57-BT1");
	manager->connect(&record, 0);
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));

	// Right as the link is back, before the manager starts its new
	// connection on it.
	auto late = false;
	QObject::connect(client.get(), &BluetoothClient::connected, [&](
			const QString &,
			BluetoothConnectionMode,
			bool ok) {
		if (ok && std::exchange(late, false)) {
			auto thread = std::thread([&] {
				static_cast<PrinterHost&>(*manager).closeBluetooth(false);
			});
			thread.join();
		}
	});
	late = true;
	fake.connects.clear();
	record = entry("K57-BT1");
	manager->close(&record, true);
	ASSERT_TRUE(WaitFor([&] { return !late; }));
	events.clear();
	const auto aborts = fake.log.count("abort");
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));
	ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	Settle(50);
	EXPECT_EQ(fake.log.count("abort"), aborts);
	EXPECT_FALSE(events.contains("disconnected K57-BT1"));
	EXPECT_TRUE(client->isConnected());
	EXPECT_TRUE(manager->connection().isConnected());
	EXPECT_TRUE(entry("K57-BT1").connected);
	EXPECT_EQ(fake.connects, QStringList{ "AA:BB:CC:00:00:01" });

	// Its own connection closes the new link as before.
	static_cast<PrinterHost&>(*manager).closeBluetooth(false);
	EXPECT_EQ(events.count("disconnected K57-BT1"), 1);
	ASSERT_TRUE(WaitFor([&] { return !manager->connection().isConnected(); }));
	EXPECT_FALSE(client->isConnected());
}

// The manager answers the end of a link with a disconnect without
// reconnect: inside the link's report, or later from its print thread.
// None of them cancels the reconnect a close asked for, in any order of
// the close, the link's report and the answer.
TEST_F(Client, ReconnectSurvivesTheManagersDisconnectInAnyOrder) {
	enum class Answer {
		InReport,
		AfterClose,
	};
	struct Case {
		const char *what;
		bool reportedAfterClose;
		Answer answer;
	};
	const Case cases[] = {
		{ "reported within the close, answered in the report", false, Answer::InReport },
		{ "reported within the close, answered after it", false, Answer::AfterClose },
		{ "reported after the close, answered in the report", true, Answer::InReport },
		{ "reported after the close, answered before the report", true, Answer::AfterClose },
	};
	connectPrinter();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		events.clear();
		fake.connects.clear();
		const auto generation = client->reconnectGeneration();
		const auto answer = QObject::connect(client.get(), &BluetoothClient::disconnected, [&] {
			if (c.answer == Answer::InReport) {
				client->disconnectDevice(false);
			}
		});
		fake.holdDisconnects = c.reportedAfterClose;
		client->disconnectDevice(true);
		EXPECT_EQ(events.count("disconnected K57-BT1"), c.reportedAfterClose ? 0 : 1);
		if (c.answer == Answer::AfterClose) {
			client->disconnectDevice(false);
		}
		if (c.reportedAfterClose) {
			fake.reportDisconnect();
		}
		QObject::disconnect(answer);
		EXPECT_EQ(events.count("disconnected K57-BT1"), 1);
		EXPECT_EQ(client->reconnectGeneration(), generation + 1);
		EXPECT_TRUE(client->isManualReconnecting());
		EXPECT_FALSE(client->isConnected());

		ASSERT_TRUE(WaitFor([&] { return events.contains("connected K57-BT1 1 1"); }));
		ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
		EXPECT_EQ(fake.connects, QStringList{ "AA:BB:CC:00:00:01" });
		EXPECT_TRUE(client->isConnected());
	}

	// Once the link is back, a disconnect without reconnect closes it.
	events.clear();
	fake.holdDisconnects = false;
	client->disconnectDevice(false);
	EXPECT_EQ(events, QStringList{ "disconnected K57-BT1" });
	EXPECT_FALSE(client->isConnected());
	EXPECT_FALSE(client->isManualReconnecting());
}

// Automatic connections go only to the device chosen before, known by its
// address: another device advertising the same name is left alone.
TEST_F(Client, NoAutomaticConnectionToAnotherDeviceOfTheSameName) {
	makeManager();
	fake.printer = &printer;
	services.lastBluetooth = "K57-BT1";
	services.lastAddress = "AA:BB:CC:00:00:01";

	ASSERT_TRUE(manager->scanBluetooth(0, true));
	fake.report(Printer("K57-BT1", "11:22:33:44:55:66"));
	fake.finishScan();
	Settle(50);
	EXPECT_TRUE(fake.connects.isEmpty());
	EXPECT_FALSE(manager->connection().isConnected());

	ASSERT_TRUE(manager->scanBluetooth(0, true));
	fake.report(Printer("K57-BT1", "aa:bb:cc:00:00:01"));
	fake.finishScan();
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));
	EXPECT_EQ(fake.connects, QStringList{ "aa:bb:cc:00:00:01" });

	// The reconnect after a drop refuses the same name from another device.
	fake.connects.clear();
	fake.failingConnects = -1;
	client->disconnectFromDevice(true);
	scan({ Printer("K57-BT1", "11:22:33:44:55:66") });
	ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	EXPECT_FALSE(fake.connects.contains("11:22:33:44:55:66"));
}

TEST_F(Client, ReconnectSupervisorIsBounded) {
	// Nothing connected before: nothing to reconnect to.
	client->disconnectFromDevice(true);
	EXPECT_FALSE(client->isManualReconnecting());

	connectPrinter();
	// Every try fails: ten of them, then it gives up.
	fake.failingConnects = -1;
	client->disconnectFromDevice(true);
	EXPECT_TRUE(events.contains("disconnected K57-BT1"));
	EXPECT_TRUE(client->isManualReconnecting());
	ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	EXPECT_EQ(fake.connects.size(), 10);
	EXPECT_EQ(events.count("connected K57-BT1 1 0"), 10);
	EXPECT_FALSE(client->isConnected());

	// Two failures, then the printer is back.
	fake.connects.clear();
	fake.failingConnects = 2;
	client->disconnectFromDevice(true);
	ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	EXPECT_EQ(fake.connects.size(), 3);
	EXPECT_TRUE(client->isConnected());

	// A later disconnect ends a waiting supervisor: only the newer one
	// tries, once.
	fake.connects.clear();
	const auto generation = client->reconnectGeneration();
	client->disconnectFromDevice(true);
	client->disconnectFromDevice(true);
	EXPECT_EQ(client->reconnectGeneration(), generation + 2);
	ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	Settle(300);
	EXPECT_EQ(fake.connects.size(), 1);
	EXPECT_TRUE(client->isConnected());
}

// A GUI thread too busy to take the supervisor's call up ends the
// supervisor; the client then no longer counts as reconnecting.
TEST_F(Client, SupervisorThatCannotHandOverEndsTheReconnect) {
	connectPrinter();
	fake.failingConnects = -1;
	client->disconnectFromDevice(true);
	EXPECT_TRUE(client->isManualReconnecting());
	// The GUI thread is busy for longer than the supervisor's first pause
	// and hand-over wait, both of which grow with test::Slowness().
	std::this_thread::sleep_for(std::chrono::milliseconds(test::Scaled(500)));
	ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	Settle(100);
	EXPECT_TRUE(fake.connects.isEmpty());
}

// A client that goes while its supervisor waits ends it without waiting
// for the GUI thread.
TEST_F(Client, SupervisorEndsWithTheClient) {
	connectPrinter();
	fake.failingConnects = -1;
	client->disconnectFromDevice(true);
	client = nullptr;
	Settle(100);
	EXPECT_TRUE(fake.connects.isEmpty());
}

TEST_F(Client, SendsOnlyOverALiveLink) {
	EXPECT_FALSE(client->sendData(QByteArray()));
	EXPECT_TRUE(events.isEmpty());
	EXPECT_FALSE(client->sendData("\x66\x06"));
	EXPECT_EQ(events, QStringList{ "error 9 send failed: socket not connected" });
	EXPECT_FALSE(client->connectToDevice("K57-NONE", ModeAuto));
	EXPECT_TRUE(fake.connects.isEmpty());
	EXPECT_EQ(client->pairingAddress(), "");

	connectPrinter();
	EXPECT_EQ(client->pairingAddress(), "AA:BB:CC:00:00:01");
	EXPECT_TRUE(client->sendData(QByteArray::fromHex("660600100084")));
	auto offThread = false;
	std::thread([&] { offThread = client->isLinkConnected(); }).join();
	EXPECT_TRUE(offThread);

	// A name the scan did not record leaves the link alone.
	EXPECT_FALSE(client->connectToDevice("K57-NONE", ModeAuto));
	EXPECT_TRUE(client->isConnected());

	// A new connection tears the old link down without reporting it.
	ASSERT_TRUE(client->connectToDevice("K57-BT1", ModeAuto));
	EXPECT_FALSE(events.contains("disconnected K57-BT1"));
	std::thread([&] { offThread = client->isLinkConnected(); }).join();
	EXPECT_FALSE(offThread);
	EXPECT_FALSE(client->sendData("\x66\x06"));

	// Once the link is closed the agent answers for no device.
	client->disconnectFromDevice(false);
	EXPECT_EQ(client->pairingAddress(), "");
}

// Every way to a GATT link: the link comes up over the printer's serial
// service, carries paced writes and closes on request without a reconnect.
TEST_F(Client, LowEnergyLinksByChoice) {
	struct Case {
		const char *what;
		BluetoothDeviceRecord device;
		BluetoothConnectionMode mode;
	};
	const Case cases[] = {
		{ "LE only", Printer("K57-LE", "", false, true), ModeAuto },
		{ "asked for BLE", Printer("K57-DUAL", "AA:BB:CC:00:00:02", true, true), ModeBle },
		{ "N7 even when asked for the serial port", Printer("N7-01", "AA:BB:CC:00:00:03", true, true), ModeClassicSpp },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		events.clear();
		fake.connects.clear();
		fake.gatt.log.clear();
		fake.gatt.chunks.clear();
		scan({ c.device });
		events.clear();
		ASSERT_TRUE(client->connectToDevice(c.device.name, c.mode));
		EXPECT_EQ(client->pairingAddress(), c.device.address);
		EXPECT_FALSE(client->sendData("\x66\x06"));
		const auto ready = QString("connected %1 2 1").arg(c.device.name);
		ASSERT_TRUE(WaitFor([&] { return events.contains(ready); }));
		EXPECT_EQ(events, (QStringList{ "notifications 1", ready }));
		EXPECT_TRUE(fake.connects.isEmpty());
		EXPECT_TRUE(fake.log.contains("prepare ble " + c.device.address));
		const auto made = fake.gatt.log.indexOf("controller " + c.device.address);
		EXPECT_EQ(fake.gatt.log.mid(made, 4), (QStringList{
			"controller " + c.device.address,
			"public address",
			"connect",
			"discover",
		}));
		EXPECT_TRUE(fake.gatt.log.contains("cccd 2902 0100"));
		ASSERT_TRUE(client->isConnected());
		auto offThread = false;
		std::thread([&] { offThread = client->isLinkConnected(); }).join();
		EXPECT_TRUE(offThread);

		// 20-byte writes with response, and notifications as data.
		auto received = QByteArrayList();
		const auto connection = QObject::connect(client.get(), &BluetoothClient::dataReceived, [&](
				const QByteArray &data) {
			received.push_back(data);
		});
		// The write runs from the event loop, never inside the call.
		auto sent = std::optional<bool>();
		{
			auto guard = test::NestedLoopGuard();
			client->sendDataThen(QByteArray(45, '\x66'), [&](bool success) {
				sent = success;
			});
			EXPECT_EQ(guard.passes(), 0);
		}
		ASSERT_TRUE(WaitFor([&] { return sent.has_value(); }));
		EXPECT_EQ(sent, true);
		EXPECT_EQ(fake.gatt.chunks, (std::vector<int>{ 20, 20, 5 }));
		ASSERT_TRUE(fake.gatt.service);
		fake.gatt.service->notify(QByteArray::fromHex("6605a0"));
		EXPECT_EQ(received, QByteArrayList{ QByteArray::fromHex("6605a0") });
		QObject::disconnect(connection);

		// The user's disconnect: reported once, no automatic reconnect.
		client->disconnectFromDevice(false);
		const auto gone = "disconnected " + c.device.name;
		ASSERT_TRUE(WaitFor([&] { return events.contains(gone); }));
		Settle(100);
		EXPECT_EQ(events.count(gone), 1);
		EXPECT_EQ(controllers(c.device.address), 1);
		EXPECT_FALSE(client->isConnected());
		EXPECT_EQ(client->pairingAddress(), "");
	}

	// A record without Low Energy cannot go over GATT.
	scan({ Printer() });
	events.clear();
	ASSERT_TRUE(client->connectToDevice("K57-BT1", ModeBle));
	EXPECT_EQ(events, QStringList{ "error 1 Cannot use current scan result for BLE (missing LE/deviceUuid). Please keep advertising, rescan in BLE mode, then connect. Device: K57-BT1 [AA:BB:CC:00:00:01] (Classic)" });
	Settle(50);
	EXPECT_EQ(controllers("AA:BB:CC:00:00:01"), 0);
}

// A dual-mode printer in ModeAuto whose serial port fails is tried over
// GATT, without a report of the failed serial attempt in between.
TEST_F(Client, DualModeFallsBackFromTheSerialPortToLowEnergy) {
	const auto dual = Printer("K57-DUAL", "AA:BB:CC:00:00:02", true, true);
	fake.failingConnects = 1;
	scan({ dual });
	events.clear();
	ASSERT_TRUE(client->connectToDevice("K57-DUAL", ModeAuto));
	ASSERT_TRUE(WaitFor([&] { return events.contains("connected K57-DUAL 2 1"); }));
	EXPECT_EQ(fake.connects, QStringList{ "AA:BB:CC:00:00:02" });
	EXPECT_EQ(events, (QStringList{ "notifications 1", "connected K57-DUAL 2 1" }));
	EXPECT_TRUE(client->isConnected());
	EXPECT_EQ(client->pairingAddress(), "AA:BB:CC:00:00:02");

	// The printer drops the established link: reported, not retried.
	events.clear();
	fake.gatt.log.clear();
	ASSERT_TRUE(fake.gatt.controller);
	fake.gatt.controller->drop();
	EXPECT_EQ(events, QStringList{ "disconnected K57-DUAL" });
	Settle(100);
	EXPECT_EQ(controllers("AA:BB:CC:00:00:02"), 0);
	EXPECT_FALSE(client->isConnected());

	// A fall-back that cannot make a controller ends the attempt: nothing
	// of it stays in progress.
	events.clear();
	fake.failingConnects = 1;
	fake.gatt.failCreate = true;
	ASSERT_TRUE(client->connectToDevice("K57-DUAL", ModeAuto));
	ASSERT_TRUE(WaitFor([&] { return events.contains("connected K57-DUAL 2 0"); }));
	EXPECT_EQ(events, (QStringList{
		"connected K57-DUAL 2 0",
		"error 1 无法创建 QLowEnergyController",
	}));
	EXPECT_EQ(client->pairingAddress(), "");
	EXPECT_FALSE(client->isConnected());
}

// A disconnect while the GATT setup runs or an automatic reconnect waits
// ends the attempt: no further controller is made.
TEST_F(Client, DisconnectStopsLowEnergyReconnects) {
	const auto device = Printer("K57-LE", "AA:BB:CC:00:00:04", false, true);
	fake.gatt.peripheral.discovers = false;
	scan({ device });
	ASSERT_TRUE(client->connectToDevice("K57-LE", ModeAuto));
	ASSERT_TRUE(WaitFor([&] { return fake.gatt.log.contains("discover"); }));
	client->disconnectFromDevice(false);
	ASSERT_TRUE(WaitFor([&] { return events.contains("disconnected K57-LE"); }));
	Settle(100);
	EXPECT_EQ(controllers(device.address), 1);
	EXPECT_EQ(events.count("disconnected K57-LE"), 1);

	// A drop during setup schedules a reconnect; the disconnect, now on
	// no Low Energy link at all, still cancels it.
	events.clear();
	fake.gatt.log.clear();
	ASSERT_TRUE(client->connectToDevice("K57-LE", ModeAuto));
	ASSERT_TRUE(WaitFor([&] { return fake.gatt.log.contains("discover"); }));
	ASSERT_TRUE(fake.gatt.controller);
	fake.gatt.controller->drop();
	EXPECT_TRUE(events.isEmpty());
	client->disconnectFromDevice(false);
	EXPECT_EQ(events, QStringList{ "disconnected K57-LE" });
	Settle(100);
	EXPECT_EQ(controllers(device.address), 1);

	// Without the disconnect the same drop reconnects.
	fake.gatt.log.clear();
	fake.gatt.peripheral.discovers = true;
	ASSERT_TRUE(client->connectToDevice("K57-LE", ModeAuto));
	ASSERT_TRUE(WaitFor([&] { return fake.gatt.log.contains("connect"); }));
	ASSERT_TRUE(WaitFor([&] { return fake.gatt.controller
		&& fake.gatt.controller->current == GattController::State::Connected; }));
	fake.gatt.controller->drop();
	ASSERT_TRUE(WaitFor([&] { return events.contains("connected K57-LE 2 1"); }));
	EXPECT_EQ(controllers(device.address), 2);
}

// A GATT connection waits until the scanner has really stopped; a scan
// started meanwhile drops it.
TEST_F(Client, LowEnergyWaitsForTheScanToStop) {
	const auto device = Printer("K57-LE", "AA:BB:CC:00:00:04", false, true);
	fake.deferCancel = true;
	ASSERT_TRUE(client->startDiscovery(ModeAuto));
	fake.report(device);
	ASSERT_TRUE(client->connectToDevice("K57-LE", ModeAuto));
	EXPECT_EQ(client->pairingAddress(), device.address);
	Settle(50);
	EXPECT_EQ(controllers(device.address), 0);
	fake.cancelScan();
	ASSERT_TRUE(WaitFor([&] { return events.contains("connected K57-LE 2 1"); }));
	EXPECT_EQ(controllers(device.address), 1);

	// The end of a scan lets a waiting connection go as well.
	fake.gatt.log.clear();
	fake.deferCancel = false;
	client->disconnectFromDevice(false);
	ASSERT_TRUE(client->startDiscovery(ModeAuto));
	fake.report(device);
	fake.deferCancel = true;
	ASSERT_TRUE(client->connectToDevice("K57-LE", ModeAuto));
	Settle(50);
	EXPECT_EQ(controllers(device.address), 0);
	fake.finishScan();
	ASSERT_TRUE(WaitFor([&] { return controllers(device.address) == 1; }));

	// A new scan while the connection waits: the attempt is dropped and
	// nothing connects when the scan ends.
	events.clear();
	fake.gatt.log.clear();
	ASSERT_TRUE(client->startDiscovery(ModeAuto));
	fake.report(device);
	ASSERT_TRUE(client->connectToDevice("K57-LE", ModeAuto));
	ASSERT_TRUE(client->startDiscovery(ModeAuto));
	EXPECT_EQ(client->pairingAddress(), "");
	fake.finishScan();
	Settle(100);
	EXPECT_EQ(controllers(device.address), 0);
	EXPECT_FALSE(events.contains("connected K57-LE 2 1"));
}

// A close that asks for a reconnect connects the GATT link again; the
// manager's own disconnect, made when it hears of the closing that comes
// later over GATT, does not cancel it.
TEST_F(Client, LowEnergyCloseWithReconnectConnectsAgain) {
	makeManager();
	auto printer = PrinterSimulator(PrinterSimulator::Family::Ble);
	fake.gatt.printer = &printer;
	ASSERT_TRUE(manager->scanBluetooth(0, false));
	fake.report(Printer("K54-LE1", "C4:7D:00:00:00:01", false, true));
	fake.finishScan();
	auto record = entry("K54-LE1");
	manager->connect(&record, 0);
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));
	fake.gatt.log.clear();
	events.clear();

	record = entry("K54-LE1");
	manager->close(&record, true);
	EXPECT_TRUE(client->isManualReconnecting());
	ASSERT_TRUE(WaitFor([&] { return events.contains("disconnected K54-LE1"); }));
	EXPECT_TRUE(client->isManualReconnecting());
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));
	ASSERT_TRUE(WaitFor([&] { return !client->isManualReconnecting(); }));
	EXPECT_EQ(controllers("C4:7D:00:00:00:01"), 1);
	EXPECT_TRUE(fake.connects.isEmpty());
	EXPECT_TRUE(client->isConnected());
}

// A K54 over GATT: the manager's connection starts on the link and a page
// reaches the printer in the Low Energy family's frames.
TEST_F(Client, PrintsOverLowEnergyThroughTheManager) {
	makeManager();
	auto printer = PrinterSimulator(PrinterSimulator::Family::Ble);
	fake.gatt.printer = &printer;
	ASSERT_TRUE(manager->scanBluetooth(0, false));
	fake.report(Printer("K54-LE1", "C4:7D:00:00:00:01", false, true));
	fake.finishScan();
	auto record = entry("K54-LE1");
	ASSERT_TRUE(record.foundByBluetooth);

	EXPECT_EQ(manager->connect(&record, 0), 0);
	ASSERT_TRUE(WaitFor([&] { return managerConnected(); }));
	EXPECT_TRUE(entry("K54-LE1").connected);
	EXPECT_TRUE(fake.connects.isEmpty());
	EXPECT_EQ(fake.gatt.log.mid(0, 2), (QStringList{
		"controller C4:7D:00:00:00:01",
		"random address",
	}));
	EXPECT_TRUE(printer.commands().contains(char(0xAE)));

	auto result = std::atomic<int>(-100);
	auto lifetime = rpl::lifetime();
	manager->connection().printResultEvent.events() | rpl::start_with_next([&](
			const std::tuple<int, int, int> &value) {
		result = std::get<0>(value);
	}, lifetime);
	printer.setRasterSwapped(ExchangesRasterBytes(manager->connection().printer().getPrinterType()));
	auto page = QImage(200, 120, QImage::Format_ARGB32);
	for (auto y = 0; y != page.height(); ++y) {
		for (auto x = 0; x != page.width(); ++x) {
			page.setPixel(x, y, ((x / 8 + y / 5) % 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
		}
	}
	ASSERT_FALSE(manager->print(page, LabelGap, -1, 6, 1, 1, 1, false, {}, QString(), {}));
	ASSERT_TRUE(WaitFor([&] { return result != -100; }));
	EXPECT_EQ(result, 0);

	const auto &head = manager->connection().printer();
	const auto lines = FittedPageLines(page, head);
	const auto pages = printer.pages();
	ASSERT_EQ(pages.size(), 1u);
	EXPECT_EQ(pages[0].height, page.height());
	EXPECT_TRUE(pages[0].bits == lines);
	EXPECT_TRUE(std::all_of(begin(fake.gatt.chunks), end(fake.gatt.chunks), [](int size) {
		return size <= 20;
	}));

	// The printer going away ends the connection, reported once.
	ASSERT_TRUE(fake.gatt.controller);
	fake.gatt.controller->drop();
	EXPECT_EQ(events.count("disconnected K54-LE1"), 1);
	ASSERT_TRUE(WaitFor([&] { return !manager->connection().isConnected(); }));
	EXPECT_FALSE(entry("K54-LE1").connected);
}

TEST_F(Client, ScanPrefixesAndAdapter) {
	models = { { 1, "K57" }, { 2, "" }, { 3, "K57" }, { 4, "Q1" }, { 5, "Q2" } };
	scan({});
	EXPECT_EQ(client->prefixes(), DefaultPrinterPrefixes());
	models.emplace(6, "Q3");
	scan({ Printer("Q3-7"), Printer("K37-1") });
	EXPECT_EQ(client->prefixes(), (std::vector<QString>{ "K57", "Q1", "Q2", "Q3" }));
	ASSERT_EQ(client->devices().size(), 1u);
	EXPECT_EQ(client->deviceAddress("Q3-7"), "AA:BB:CC:00:00:01");
	EXPECT_EQ(client->deviceAddress("K37-1"), "");

	events.clear();
	fake.adapter = false;
	EXPECT_FALSE(client->startDiscovery(ModeAuto));
	EXPECT_EQ(events, QStringList{ "finished" });
}

} // namespace
} // namespace Ui::Platform
