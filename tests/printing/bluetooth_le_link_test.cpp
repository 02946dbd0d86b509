#include "printing/bluetooth_le_link.h"
#include "printing/bluetooth_le_qt.h"
#include "support/core_application.h"
#include "support/fake_gatt.h"

#include <gtest/gtest.h>

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <algorithm>
#include <map>
#include <optional>

namespace Ui::Platform {
namespace {

QBluetoothUuid Uuid(quint16 value) {
	return QBluetoothUuid(value);
}

QBluetoothUuid Uuid(const char *text) {
	return QBluetoothUuid(QString(text));
}

const auto kAbf0 = Uuid(0xABF0);
const auto kNordic = Uuid("6E400001-B5A3-F393-E0A9-E50E24DCCA9E");
const auto kCccd = Uuid(0x2902);

using Peripheral = Testing::GattPeripheral;
using Characteristics = Testing::FakeCharacteristics;

GattCharacteristic Characteristic(
		QBluetoothUuid uuid,
		int properties,
		int handle = 0,
		bool configurable = true) {
	return Testing::FakeCharacteristic(uuid, properties, handle, configurable);
}

Peripheral SerialPrinter() {
	return Testing::SerialGattPrinter();
}

// The client around the link, on virtual time.
class Host final : public LowEnergyLinkHost {
public:
	Host() {
		gatt.schedule = [this](int ms, std::function<void()> callback) {
			schedule(ms, std::move(callback));
		};
		gatt.now = [this] { return clock; };
	}

	std::unique_ptr<GattController> createController(
			LowEnergyLink &link,
			const BluetoothDeviceRecord &device) override {
		return gatt.createController(link, device);
	}
	void schedule(int ms, std::function<void()> callback) override {
		timers.emplace(clock + ms, std::move(callback));
	}
	const std::map<QString, BluetoothDeviceRecord> &scannedDevices() const override {
		return devices;
	}
	bool scannerActive() const override {
		return scanning;
	}
	void stopScanner() override {
		log.push_back("stop scanner");
	}
	void prepareAdapter() override {
		log.push_back("prepare adapter");
	}
	void prepareBleLink(
			const QString &address,
			std::function<void()> done) override {
		log.push_back("prepare " + address);
		schedule(0, std::move(done));
	}
	void connected(const QString &name, BluetoothConnectionMode mode, bool isConnected) override {
		log.push_back(QString("connected %1 %2 %3").arg(name).arg(int(mode)).arg(isConnected));
	}
	void disconnected(const QString &name) override {
		log.push_back("disconnected " + name);
	}
	void dataReceived(const QByteArray &data) override {
		log.push_back("data " + data.toHex());
	}
	void errorOccurred(int number, const QString &text) override {
		log.push_back(QString("error %1 %2").arg(number).arg(text));
	}
	void bleNotifications(bool enabled) override {
		log.push_back(QString("notifications %1").arg(enabled));
	}
	// Runs every callback due until the time.
	void runUntil(qint64 time) {
		while (!timers.empty() && timers.begin()->first <= time) {
			const auto i = timers.begin();
			clock = std::max(clock, i->first);
			auto callback = std::move(i->second);
			timers.erase(i);
			callback();
		}
		clock = std::max(clock, time);
	}
	void run(int ms) {
		runUntil(clock + ms);
	}
	[[nodiscard]] int count(const QString &entry) const {
		return int(log.count(entry));
	}

	LowEnergyLink *link = nullptr;
	std::multimap<qint64, std::function<void()>> timers;
	qint64 clock = 0;
	std::map<QString, BluetoothDeviceRecord> devices;
	bool scanning = false;

	// The printer's side and what it saw; the log holds both sides.
	Testing::FakeGatt gatt;
	QStringList &log = gatt.log;
	Peripheral &peripheral = gatt.peripheral;
	bool &failCreate = gatt.failCreate;
	Testing::FakeGattController *&controller = gatt.controller;
	QByteArray &written = gatt.written;
	std::vector<int> &chunks = gatt.chunks;
	std::vector<qint64> &writeTimes = gatt.writeTimes;
	std::vector<GattService::WriteMode> &modes = gatt.modes;
	int &maxOutstanding = gatt.maxOutstanding;
};

BluetoothDeviceRecord Printer() {
	auto result = BluetoothDeviceRecord();
	result.name = "K54A";
	result.address = "C4:7D:00:00:00:01";
	result.lowEnergy = true;
	return result;
}

const auto kController = QString("controller C4:7D:00:00:00:01");
const auto kReady = QString("connected K54A 2 1");

class LowEnergy : public ::testing::Test {
protected:
	LowEnergy() {
		host.link = &link;
		host.peripheral = SerialPrinter();
	}

	void connectReady() {
		link.connectToBle(Printer());
		host.run(2000);
		ASSERT_TRUE(link.isConnected());
		host.log.clear();
	}
	// Everything after the attempt has run its course.
	void settle() {
		host.run(30000);
	}
	// Sends and runs the virtual time until the payload's end: whether
	// every chunk went; nothing when the send was refused or never ended.
	std::optional<bool> write(const QByteArray &data) {
		auto result = std::optional<bool>();
		if (!link.send(data, [&](bool success) { result = success; })) {
			return std::nullopt;
		}
		const auto limit = host.clock + 60000;
		while (!result && host.clock < limit) {
			host.run(1);
		}
		return result;
	}
	[[nodiscard]] QByteArray Block(int size) const {
		auto result = QByteArray(size, Qt::Uninitialized);
		for (auto i = 0; i != size; ++i) {
			result[i] = char(i * 7 + i / 256);
		}
		return result;
	}

	Host host;
	LowEnergyLink link = LowEnergyLink(host);
};

TEST(LowEnergyChoice, ServicesAreProbedSerialFirstAndFee7Last) {
	const auto custom = Uuid("12345678-1234-5678-1234-56789ABCDEF0");
	const auto ordered = PrioritizeBleServices({
		Uuid(0x1800),
		Uuid(0xFEE7),
		custom,
		Uuid(0x180A),
		Uuid(0xFFF0),
		kAbf0,
		kNordic,
		Uuid(0x180F),
		Uuid(0x1801),
	});
	EXPECT_EQ(ordered, (std::vector<QBluetoothUuid>{
		kAbf0,
		Uuid(0xFFF0),
		kNordic,
		Uuid(0x180A),
		custom,
		Uuid(0x1800),
		Uuid(0x180F),
		Uuid(0x1801),
		Uuid(0xFEE7),
	}));
}

TEST(LowEnergyChoice, CharacteristicsByRule) {
	const auto other = Uuid("12345678-1234-5678-1234-56789ABCDEF0");
	const auto nordicWrite = Uuid("6E400002-B5A3-F393-E0A9-E50E24DCCA9E");
	const auto nordicNotify = Uuid("6E400003-B5A3-F393-E0A9-E50E24DCCA9E");
	const auto rw = GattWrite | GattNotify;
	struct Case {
		const char *name;
		Characteristics list;
		int write = 0;
		int notify = 0;
	};
	const auto cases = std::vector<Case>{
		{ "serial pair, last match wins", {
			Characteristic(Uuid(0xFF02), GattWrite, 1),
			Characteristic(Uuid(0xABF1), GattWrite, 2),
			Characteristic(Uuid(0xABF2), GattNotify, 3),
			Characteristic(Uuid(0xABF1), GattWriteNoResponse, 4),
		}, 4, 3 },
		{ "second serial service before generic ones", {
			Characteristic(Uuid(0xFF01), GattNotify, 1),
			Characteristic(Uuid(0xFF02), GattWrite, 2),
			Characteristic(nordicNotify, GattNotify, 3),
			Characteristic(nordicWrite, GattWriteNoResponse, 4),
		}, 4, 3 },
		{ "0xFF01 only with notify or indicate", {
			Characteristic(Uuid(0xFF01), GattRead, 1),
			Characteristic(Uuid(0xFF02), GattWrite, 2),
			Characteristic(Uuid(0xFF01), GattIndicate, 3),
		}, 2, 3 },
		{ "generic: write-only and notify-only preferred", {
			Characteristic(Uuid(0x2A01), rw, 1),
			Characteristic(Uuid(0x2A02), GattWriteNoResponse, 2),
			Characteristic(Uuid(0x2A03), GattNotify, 3),
		}, 2, 3 },
		{ "one characteristic both ways", {
			Characteristic(Uuid(0x2A01), GattRead, 1),
			Characteristic(other, rw, 2),
		}, 2, 2 },
		{ "same UUID: another writable takes the write slot", {
			Characteristic(Uuid(0x2A01), rw, 1),
			Characteristic(Uuid(0x2A02), rw, 2),
		}, 2, 1 },
		{ "nothing writable", {
			Characteristic(Uuid(0x2A01), GattRead | GattNotify, 1),
		}, 0, 1 },
	};
	for (const auto &entry : cases) {
		const auto chosen = SelectBleCharacteristics(entry.list);
		EXPECT_EQ(chosen.write.valid ? chosen.write.handle : 0, entry.write) << entry.name;
		EXPECT_EQ(chosen.notify.valid ? chosen.notify.handle : 0, entry.notify) << entry.name;
	}
}

TEST(LowEnergyChoice, TargetResolvesToTheScannedLowEnergyRecord) {
	auto classic = Printer();
	classic.lowEnergy = false;
	auto byName = Printer();
	byName.address = "C4:7D:00:00:00:09";
	auto devices = std::map<QString, BluetoothDeviceRecord>{ { "K54A", byName } };
	EXPECT_EQ(ResolveBleDevice(classic, devices).address, "C4:7D:00:00:00:09");

	auto byAddress = Printer();
	byAddress.name = "K54A-LE";
	devices.emplace("K54A-LE", byAddress);
	devices.emplace("A", classic);
	EXPECT_EQ(ResolveBleDevice(classic, devices).name, "K54A-LE");
	EXPECT_EQ(ResolveBleDevice(Printer(), {}).name, "K54A");
}

TEST(LowEnergyQt, RecordsBecomeLowEnergyDevices) {
	RegisterBluetoothMetaTypes();
	for (const auto name : {
		"QLowEnergyController::Error",
		"QLowEnergyService::ServiceState",
		"QLowEnergyCharacteristic",
		"QLowEnergyDescriptor",
	}) {
		EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
	}

	auto dual = Printer();
	dual.classic = true;
	const auto info = DeviceInfoFromRecord(dual);
	EXPECT_EQ(info.address().toString(), "C4:7D:00:00:00:01");
	EXPECT_EQ(info.name(), "K54A");
	EXPECT_EQ(info.coreConfigurations(), QBluetoothDeviceInfo::BaseRateAndLowEnergyCoreConfiguration);

	auto unaddressed = Printer();
	unaddressed.address.clear();
	unaddressed.uuid = "{6e400001-b5a3-f393-e0a9-e50e24dcca9e}";
	const auto byUuid = DeviceInfoFromRecord(unaddressed);
	EXPECT_TRUE(byUuid.isValid());
	EXPECT_EQ(byUuid.deviceUuid(), kNordic);
	EXPECT_EQ(byUuid.coreConfigurations(), QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
}

TEST_F(LowEnergy, ReadyAfterProbingAndNotificationDescriptor) {
	link.connectToBle(Printer());
	EXPECT_TRUE(link.connectInProgress());
	host.run(399);
	EXPECT_EQ(host.log, QStringList{ "prepare adapter" });
	host.run(1);
	EXPECT_EQ(host.log.mid(1), (QStringList{
		"prepare C4:7D:00:00:00:01",
		kController,
		"random address",
		"connect",
	}));
	host.run(50);
	EXPECT_FALSE(link.connectInProgress());
	host.run(599);
	EXPECT_EQ(host.log.back(), "connect");
	host.run(1);
	EXPECT_EQ(host.log.back(), "discover");
	host.run(1000);
	EXPECT_EQ(host.log.mid(6), (QStringList{
		"service abf0",
		"details abf0",
		"cccd 2902 0100",
		"notifications 1",
		kReady,
	}));
	EXPECT_TRUE(link.isConnected());

	// Each notification value is passed on as it came.
	link.characteristicChanged({}, QByteArray::fromHex("6607"));
	host.run(1000);
	EXPECT_EQ(host.log.back(), "data 6607");
	EXPECT_EQ(host.count(kReady), 1);
}

TEST_F(LowEnergy, AttemptWaitsForTheScannerAndNeedsLowEnergy) {
	auto classic = Printer();
	classic.lowEnergy = false;
	link.connectToBle(classic);
	EXPECT_EQ(host.log, QStringList{ "error 1 Cannot use current scan result for BLE (missing LE/deviceUuid). Please keep advertising, rescan in BLE mode, then connect. Device: K54A [C4:7D:00:00:00:01] (Unknown)" });
	EXPECT_FALSE(link.connectInProgress());

	host.log.clear();
	host.scanning = true;
	link.connectToBle(Printer());
	host.run(5000);
	EXPECT_EQ(host.log, (QStringList{ "prepare adapter", "stop scanner" }));
	EXPECT_TRUE(link.pendingConnect());
	host.scanning = false;
	link.maybeStartPendingConnect();
	host.run(400);
	EXPECT_EQ(host.log.back(), "connect");
}

TEST_F(LowEnergy, Fee7IsNeverUsedAndTheAttemptEndsWithAnError) {
	host.peripheral.services = {
		host.peripheral.services[1],
		host.peripheral.services[2],
	};
	link.connectToBle(Printer());
	settle();
	EXPECT_LT(host.log.indexOf("details 180a"), host.log.indexOf("details fee7"));
	EXPECT_EQ(host.log.filter("cccd").size(), 0);
	EXPECT_EQ(host.count(kController), 3);
	EXPECT_EQ(host.log.back(), "error 9 未找到可用 BLE 读写特征（Windows 验证程序目标服务为 0xABF0）");
	EXPECT_FALSE(link.isConnected());
}

TEST(LowEnergyNotifications, ThoseThatCannotBeEnabledFailTheAttempt) {
	struct Case {
		const char *name;
		Peripheral::Cccd cccd;
		bool descriptor;
		QString error;
	};
	const auto cases = std::vector<Case>{
		{ "rejected", Peripheral::Cccd::Reject, true, "error 9 BLE notifications could not be enabled (descriptor write rejected)" },
		{ "missing", Peripheral::Cccd::Confirm, false, "error 9 BLE notifications unavailable (no notification descriptor)" },
	};
	for (const auto &entry : cases) {
		auto host = Host();
		auto link = LowEnergyLink(host);
		host.link = &link;
		host.peripheral = SerialPrinter();
		host.peripheral.cccd = entry.cccd;
		if (!entry.descriptor) {
			host.peripheral.services.back().second.back().descriptors.clear();
		}
		link.connectToBle(Printer());
		host.run(30000);
		EXPECT_EQ(host.count(kReady), 0) << entry.name;
		EXPECT_EQ(host.count(kController), 3) << entry.name;
		EXPECT_EQ(host.log.back(), entry.error) << entry.name;
		EXPECT_EQ(host.log.filter("connected").size(), 0) << entry.name;
		EXPECT_EQ(host.count("notifications 0"), entry.descriptor ? 0 : 3) << entry.name;
		EXPECT_EQ(host.log.at(host.log.size() - 2), "release and disconnect") << entry.name;
		EXPECT_FALSE(link.isConnected()) << entry.name;
		EXPECT_FALSE(link.send(QByteArray("x"))) << entry.name;
	}
}

TEST_F(LowEnergy, SilentDescriptorConfirmationGoesOnAfter500Ms) {
	host.peripheral.cccd = Peripheral::Cccd::Silent;
	link.connectToBle(Printer());
	host.run(1210);
	EXPECT_EQ(host.log.back(), "cccd 2902 0100");
	// Until the descriptor is confirmed writes are refused, quietly.
	EXPECT_FALSE(link.send(QByteArray("x")));
	EXPECT_EQ(host.log.back(), "cccd 2902 0100");
	host.run(499);
	EXPECT_FALSE(link.isConnected());
	host.run(1);
	EXPECT_EQ(host.log.mid(host.log.size() - 2), (QStringList{ "notifications 1", kReady }));

	// A late confirmation reports nothing twice.
	link.descriptorWritten({ kCccd, 111, {}, true }, QByteArray::fromHex("0100"));
	host.run(1000);
	EXPECT_EQ(host.count(kReady), 1);
	EXPECT_EQ(host.count("notifications 1"), 1);
}

// A link asked to close between the confirmation and its report is not
// reported as usable.
TEST_F(LowEnergy, LinkClosingBeforeItsReportIsNotConnected) {
	link.connectToBle(Printer());
	host.run(1220);
	ASSERT_EQ(host.log.back(), "notifications 1");
	host.controller->current = GattController::State::Closing;
	host.run(1000);
	EXPECT_EQ(host.count(kReady), 0);
	EXPECT_FALSE(link.isConnected());
}

// The next service is probed on the next turn; a reset before it ends the
// probing without an error.
TEST_F(LowEnergy, ResetBeforeTheNextProbeReportsNothing) {
	host.peripheral.services = { host.peripheral.services[2] };
	link.connectToBle(Printer());
	host.run(1071);
	ASSERT_EQ(host.log.back(), "service 180a");
	link.serviceStateChanged(GattService::State::Discovered);
	link.reset();
	host.log.clear();
	settle();
	EXPECT_TRUE(host.log.filter("error").isEmpty()) << host.log.join(", ").toStdString();
	EXPECT_EQ(host.count(kController), 0);
}

TEST_F(LowEnergy, ControllerThatCannotBeMadeEndsTheAttempt) {
	host.failCreate = true;
	link.connectToBle(Printer());
	host.run(400);
	EXPECT_EQ(host.log.mid(2), (QStringList{
		kController,
		"connected K54A 2 0",
		"error 1 无法创建 QLowEnergyController",
	}));
	EXPECT_FALSE(link.connectInProgress());
}

TEST_F(LowEnergy, DropDuringSetupStartsANewAttempt) {
	link.connectToBle(Printer());
	host.run(500);
	host.controller->drop();
	EXPECT_FALSE(link.linkIsBle());
	EXPECT_TRUE(link.reconnectScheduled());
	host.run(799);
	EXPECT_EQ(host.count(kController), 1);
	host.run(1);
	EXPECT_EQ(host.count(kController), 2);
	host.run(2000);
	EXPECT_EQ(host.log.back(), kReady);
	EXPECT_TRUE(link.isConnected());
	EXPECT_EQ(host.log.filter("disconnected").size(), 0);
}

TEST_F(LowEnergy, RepeatedDropsEndWithDisconnected) {
	host.peripheral.discovers = false;
	link.connectToBle(Printer());
	for (auto i = 0; i != 3; ++i) {
		host.run(1500);
		ASSERT_TRUE(host.controller);
		host.controller->drop();
	}
	settle();
	EXPECT_EQ(host.count(kController), 3);
	EXPECT_EQ(host.log.back(), "disconnected K54A");
}

TEST_F(LowEnergy, GattErrorThenDropStillReconnects) {
	host.peripheral.discovers = false;
	link.connectToBle(Printer());
	host.run(500);
	host.controller->current = GattController::State::Connecting;
	link.controllerError(3);
	host.controller->drop();
	host.peripheral.discovers = true;
	settle();
	EXPECT_EQ(host.count(kController), 2);
	EXPECT_EQ(host.log.back(), kReady);
}

TEST_F(LowEnergy, ControllerErrorsRediscoverThenReconnectThenFail) {
	host.peripheral.discovers = false;
	link.connectToBle(Printer());
	host.run(500);
	for (auto i = 0; i != 3; ++i) {
		link.controllerError(1);
		host.run(400);
	}
	EXPECT_EQ(host.count("discover"), 1 + 3);
	EXPECT_EQ(host.count(kController), 1);

	// Out of rediscoveries: the reconnects, then the end of the attempt.
	host.peripheral.connects = false;
	link.controllerError(1);
	host.run(800);
	EXPECT_EQ(host.count(kController), 2);
	link.controllerError(5);
	host.run(1200);
	EXPECT_EQ(host.count(kController), 3);
	host.log.clear();
	link.controllerError(5);
	EXPECT_EQ(host.log, QStringList{ "error 1 BLE 错误: Host down (code=5)" });
	settle();
	EXPECT_EQ(host.count(kController), 0);
}

TEST_F(LowEnergy, ControllerErrorWhileConnectingFailsTheAttempt) {
	host.peripheral.connects = false;
	link.connectToBle(Printer());
	host.run(500);
	link.controllerError(5);
	host.run(800);
	link.controllerError(5);
	host.run(1200);
	host.log.clear();
	link.controllerError(5);
	EXPECT_EQ(host.log, (QStringList{
		"connected K54A 2 0",
		"error 1 BLE 错误: Host down (code=5)",
	}));
	EXPECT_FALSE(link.connectInProgress());
}

TEST_F(LowEnergy, ControllerErrorAfterTrafficIsReportedAtOnce) {
	host.peripheral.cccd = Peripheral::Cccd::Silent;
	link.connectToBle(Printer());
	host.run(1210);
	link.characteristicChanged({}, QByteArray::fromHex("66"));
	host.log.clear();
	link.controllerError(1);
	host.run(400);
	EXPECT_EQ(host.log, QStringList{ "error 1 BLE 错误: Host down (code=1)" });
}

TEST_F(LowEnergy, TemporaryServiceErrorsRetryTheSameService) {
	host.peripheral.detailErrors = 2;
	link.connectToBle(Printer());
	settle();
	EXPECT_EQ(host.count("details abf0"), 3);
	EXPECT_EQ(host.count(kReady), 1);

	// A third error moves on to the next service.
	auto other = Host();
	auto second = LowEnergyLink(other);
	other.link = &second;
	other.peripheral = SerialPrinter();
	other.peripheral.services.push_back({ Uuid(0xFFF0), {
		Characteristic(Uuid(0xFF02), GattWrite, 20),
		Characteristic(Uuid(0xFF01), GattNotify, 21),
	} });
	other.peripheral.detailErrors = 3;
	second.connectToBle(Printer());
	other.run(30000);
	EXPECT_EQ(other.count("details abf0"), 3);
	EXPECT_EQ(other.count("details fff0"), 1);
	EXPECT_EQ(other.count(kReady), 1);
}

TEST_F(LowEnergy, WritesWithResponseGoOneChunkAtATime) {
	EXPECT_FALSE(link.send(QByteArray("early")));
	connectReady();
	EXPECT_FALSE(link.send(QByteArray()));
	const auto payload = Block(45);
	// The send only begins: its next chunks wait for the confirmations.
	auto done = std::optional<bool>();
	EXPECT_TRUE(link.send(payload, [&](bool success) { done = success; }));
	EXPECT_EQ(host.chunks, std::vector<int>{ 20 });
	EXPECT_FALSE(done);
	EXPECT_FALSE(link.send(payload));
	host.run(1000);
	EXPECT_EQ(done, true);
	EXPECT_EQ(host.chunks, (std::vector<int>{ 20, 20, 5 }));
	EXPECT_EQ(host.written, payload);
	EXPECT_EQ(host.maxOutstanding, 1);
	EXPECT_TRUE(std::all_of(begin(host.modes), end(host.modes), [](auto mode) {
		return mode == GattService::WriteMode::WithResponse;
	}));
	EXPECT_TRUE(host.log.isEmpty());

	// An unconfirmed write fails the payload; the link stays up.
	host.peripheral.ackDelay = -1;
	const auto started = host.clock;
	EXPECT_EQ(write(payload), false);
	EXPECT_EQ(host.chunks.size(), 4);
	EXPECT_GE(host.clock - started, 2000);
	EXPECT_EQ(host.log, QStringList{ "error 9 BLE write flow-control failed" });
	EXPECT_TRUE(link.isConnected());
	host.peripheral.ackDelay = 3;
	EXPECT_EQ(write(payload), true);
}

class LowEnergyWithoutResponse : public LowEnergy {
protected:
	LowEnergyWithoutResponse() {
		host.peripheral.services.back().second.front().properties = GattWriteNoResponse;
	}
};

TEST_F(LowEnergyWithoutResponse, BlockGoesInOrderWithinTheWindow) {
	connectReady();
	host.peripheral.ackDelay = 40;
	const auto block = Block(3600);
	EXPECT_EQ(write(block), true);
	EXPECT_EQ(host.written, block);
	EXPECT_EQ(host.chunks.size(), 180);
	EXPECT_TRUE(std::all_of(begin(host.chunks), end(host.chunks), [](int size) {
		return size == 20;
	}));
	EXPECT_EQ(host.maxOutstanding, 4);
	EXPECT_EQ(host.modes.front(), GattService::WriteMode::WithoutResponse);
	EXPECT_TRUE(host.log.isEmpty());

	// Without any confirmation a full window is reset after its wait.
	host.peripheral.ackDelay = -1;
	EXPECT_EQ(write(Block(200)), true);
	EXPECT_EQ(host.written.size(), 3800);
}

TEST_F(LowEnergyWithoutResponse, PayloadGoesOnFromTimersAfterTheSendReturns) {
	connectReady();
	auto done = std::optional<bool>();
	ASSERT_TRUE(link.send(Block(100), [&](bool success) { done = success; }));
	EXPECT_EQ(host.chunks.size(), 1u);
	EXPECT_FALSE(done);
	host.run(1000);
	EXPECT_EQ(done, true);
	EXPECT_EQ(host.written, Block(100));
}

TEST_F(LowEnergyWithoutResponse, NotificationEmptiesTheWindow) {
	connectReady();
	host.peripheral.ackDelay = -1;
	const auto start = host.clock;
	host.schedule(30, [&] {
		link.characteristicChanged({}, QByteArray::fromHex("6605"));
	});
	EXPECT_EQ(write(Block(100)), true);
	ASSERT_EQ(host.writeTimes.size(), 5);
	EXPECT_LT(host.writeTimes[4] - start, 40);
	EXPECT_EQ(host.log, QStringList{ "data 6605" });
}

TEST_F(LowEnergyWithoutResponse, DropMidWriteEndsThePayload) {
	connectReady();
	host.schedule(100, [&] {
		host.controller->drop();
	});
	EXPECT_EQ(write(Block(3600)), false);
	EXPECT_LT(host.written.size(), 3600);
	EXPECT_GT(host.written.size(), 0);
	EXPECT_EQ(host.log, (QStringList{
		"disconnected K54A",
		"error 9 BLE write flow-control failed",
	}));
	EXPECT_FALSE(link.isConnected());
	settle();
	EXPECT_EQ(host.count(kController), 0);
}

TEST_F(LowEnergyWithoutResponse, WriteFromInsideAWriteIsRefused) {
	connectReady();
	auto nested = std::optional<bool>();
	host.schedule(20, [&] {
		nested = link.send(QByteArray::fromHex("6605a000f5"));
	});
	EXPECT_EQ(write(Block(200)), true);
	EXPECT_EQ(nested, false);
	EXPECT_EQ(host.written, Block(200));
}

TEST_F(LowEnergy, UserDisconnectIsReportedAndNotRetried) {
	connectReady();
	link.stopAutomaticReconnects();
	EXPECT_TRUE(link.disconnectController());
	settle();
	EXPECT_EQ(host.log, (QStringList{ "disconnect", "disconnected K54A" }));
	EXPECT_FALSE(link.disconnectController());

	// A reconnect scheduled by a dropped setup does not run either.
	host.log.clear();
	link.reset();
	link.connectToBle(Printer());
	host.run(500);
	host.controller->drop();
	link.stopAutomaticReconnects();
	settle();
	EXPECT_EQ(host.count(kController), 1);
}

} // namespace
} // namespace Ui::Platform
