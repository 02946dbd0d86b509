#include "printing/bluetooth_discovery.h"
#include "printing/bluetooth_qt.h"

#include "support/core_application.h"

#include <gtest/gtest.h>

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothUuid>
#include <QtCore/QStringList>

namespace Ui::Platform {
namespace {

class FakeScanner final : public BluetoothScanner {
public:
	int supportedMethods() const override {
		return supported;
	}
	bool isActive() const override {
		return active;
	}
	void start(int methods, int lowEnergyTimeoutMs) override {
		active = true;
		starts.push_back({ methods, lowEnergyTimeoutMs });
	}
	void stop() override {
		active = false;
		++stops;
	}

	int supported = ScanClassic | ScanLowEnergy;
	bool active = false;
	std::vector<std::pair<int, int>> starts;
	int stops = 0;
};

class Listener final : public BluetoothDiscoveryListener {
public:
	void deviceDiscovered(const QString &name) override {
		events.push_back("found " + name);
	}
	void discoveryFinished() override {
		events.push_back("finished");
	}
	void errorOccurred(int number, const QString &text) override {
		events.push_back(QString("error %1 %2").arg(number).arg(text));
	}
	void scanEnded() override {
		events.push_back("ended");
	}

	QStringList events;
};

BluetoothDeviceRecord Device(
		QString name,
		QString address,
		int rssi,
		bool classic,
		bool lowEnergy,
		QString uuid = QString()) {
	auto result = BluetoothDeviceRecord();
	result.name = std::move(name);
	result.address = std::move(address);
	result.uuid = std::move(uuid);
	result.rssi = rssi;
	result.classic = classic;
	result.lowEnergy = lowEnergy;
	return result;
}

class Discovery : public ::testing::Test {
protected:
	void SetUp() override {
		Testing::EnsureCoreApplication();
	}

	FakeScanner scanner;
	Listener listener;
	std::map<QString, QVariantMap> bluez;
	BluetoothDiscovery discovery = BluetoothDiscovery(scanner, listener, [this](
			const QString &address) {
		const auto i = bluez.find(address);
		return (i != end(bluez)) ? i->second : QVariantMap();
	});
};

TEST(DiscoveryRecords, IdentityTypeAndMerge) {
	const auto classic = Device("K57A", "AA:01", -50, true, false);
	const auto le = Device("K57A", "", -70, false, true, "{uuid-1}");
	EXPECT_EQ(DeviceIdentity(classic), "AA:01");
	EXPECT_EQ(DeviceIdentity(le), "{uuid-1}");
	EXPECT_EQ(DeviceIdentity(Device("K57A", "", 7, false, false)), "K57A|7");
	EXPECT_EQ(DeviceTypeText(classic), "Classic");
	EXPECT_EQ(DeviceTypeText(le), "BLE");
	EXPECT_EQ(DeviceTypeText(Device("K57A", "", 0, false, false)), "Unknown");
	EXPECT_TRUE(IsLowEnergyDevice(Device("K57A", "", 0, false, false, "{u}")));

	// The stored report lacks the address: the new one is the base, and
	// the stored UUID, flags and a zero RSSI do not overwrite it.
	const auto merged = MergeDeviceReports(le, Device("K57A", "AA:01", 0, true, false));
	EXPECT_EQ(merged.address, "AA:01");
	EXPECT_EQ(merged.uuid, "{uuid-1}");
	EXPECT_EQ(DeviceTypeText(merged), "Classic+BLE");
	EXPECT_EQ(merged.rssi, 0);
	EXPECT_EQ(MergeDeviceReports(classic, Device("K57A", "BB:02", -40, true, false)).address, "AA:01");
	EXPECT_EQ(MergeDeviceReports(classic, Device("K57A", "", -40, true, false)).rssi, -40);

	const auto prefixes = DefaultPrinterPrefixes();
	ASSERT_EQ(prefixes.size(), 34u);
	EXPECT_EQ(prefixes[8], "K27B77");
	EXPECT_EQ(prefixes[30], prefixes[1]);
	EXPECT_EQ(prefixes[33], "WK24");
}

TEST(DiscoveryRecords, FromQtDeviceInfo) {
	auto classic = QBluetoothDeviceInfo(QBluetoothAddress("00:11:22:33:44:55"), "K57A", 0);
	classic.setRssi(-52);
	classic.setCoreConfigurations(QBluetoothDeviceInfo::BaseRateAndLowEnergyCoreConfiguration);
	const auto record = RecordFromDeviceInfo(classic);
	EXPECT_EQ(record.name, "K57A");
	EXPECT_EQ(record.address, "00:11:22:33:44:55");
	EXPECT_TRUE(record.uuid.isEmpty());
	EXPECT_EQ(record.rssi, -52);
	EXPECT_EQ(DeviceTypeText(record), "Classic+BLE");

	const auto uuid = QBluetoothUuid(QString("{6e400001-b5a3-f393-e0a9-e50e24dcca9e}"));
	auto le = QBluetoothDeviceInfo(uuid, "N7", 0);
	le.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
	const auto leRecord = RecordFromDeviceInfo(le);
	EXPECT_TRUE(leRecord.address.isEmpty());
	EXPECT_EQ(leRecord.uuid, uuid.toString());
	EXPECT_EQ(DeviceTypeText(leRecord), "BLE");
}

TEST_F(Discovery, KeepsOnlyPrinterNames) {
	struct Case {
		QString name;
		bool classic = false;
		bool lowEnergy = false;
		bool recorded = false;
	};
	const auto cases = std::vector<Case>{
		{ "K57-1234", true, false, true },
		{ "N7 Printer", false, true, true },
		{ "k57-1234", true, false, false }, // the match is case-sensitive
		{ "Phone", true, true, false },
		{ "K37 no configuration", false, false, false },
		{ "   ", true, true, false },
	};
	ASSERT_TRUE(discovery.start(0));
	auto address = 0;
	for (const auto &c : cases) {
		discovery.deviceReported(Device(c.name, QString::number(++address), -60, c.classic, c.lowEnergy));
		EXPECT_EQ(discovery.devices().contains(c.name), c.recorded) << c.name.toStdString();
	}
}

TEST_F(Discovery, MergesTheReportsOfOnePrinter) {
	ASSERT_TRUE(discovery.start(0));
	EXPECT_EQ(scanner.starts, (std::vector<std::pair<int, int>>{ { ScanClassic | ScanLowEnergy, 6000 } }));

	// The name comes in a later report of the same Low Energy device.
	discovery.deviceReported(Device("", "", -70, false, true, "{uuid-1}"));
	EXPECT_TRUE(discovery.devices().empty());
	discovery.deviceReported(Device("K57A", "", -70, false, true, "{uuid-1}"));
	discovery.deviceReported(Device("K57A", "AA:01", -50, true, false));
	discovery.deviceReported(Device("K57A", "AA:01", -45, true, false));
	ASSERT_EQ(discovery.devices().size(), 1u);
	const auto &device = discovery.devices().at("K57A");
	EXPECT_EQ(DeviceTypeText(device), "Classic+BLE");
	EXPECT_EQ(device.address, "AA:01");
	EXPECT_EQ(device.uuid, "{uuid-1}");
	EXPECT_EQ(device.rssi, -45);

	discovery.scanFinished();
	EXPECT_EQ(listener.events, (QStringList{ "found K57A", "found K57A", "finished", "ended" }));
	EXPECT_FALSE(discovery.scanning());
	EXPECT_EQ(discovery.devices().size(), 1u);
}

TEST_F(Discovery, HoldsBackDevicesWithoutSignalUntilBluezSeesThem) {
	ASSERT_TRUE(discovery.start(0));
	bluez["AA:01"] = QVariantMap{ { "Connected", true } };
	bluez["AA:03"] = QVariantMap{ { "Connected", false }, { "RSSI", 0 } };
	discovery.deviceReported(Device("K57-connected", "AA:01", 0, true, false));
	discovery.deviceReported(Device("K57-later", "AA:02", 0, true, false));
	discovery.deviceReported(Device("K57-silent", "AA:03", 0, true, false));
	discovery.deviceReported(Device("K57-unknown", "AA:04", 0, true, false));
	EXPECT_EQ(listener.events, (QStringList{ "found K57-connected" }));

	discovery.pollPendingDevices();
	EXPECT_EQ(listener.events.size(), 1);
	bluez["AA:02"] = QVariantMap{ { "RSSI", -61 } };
	discovery.pollPendingDevices();
	EXPECT_EQ(listener.events.back(), "found K57-later");

	// A report with signal releases a held-back name at once.
	discovery.deviceReported(Device("K57-unknown", "AA:04", -80, true, false));
	EXPECT_EQ(listener.events.back(), "found K57-unknown");

	discovery.scanFinished();
	EXPECT_FALSE(discovery.devices().contains("K57-silent"));
	EXPECT_EQ(discovery.devices().size(), 3u);
}

TEST_F(Discovery, StartRefusalsRepeatsAndStops) {
	ASSERT_TRUE(discovery.start(2));
	EXPECT_EQ(scanner.starts.back().first, int(ScanLowEnergy));
	discovery.deviceReported(Device("K57A", "AA:01", -50, true, false));

	// A second start while scanning changes nothing.
	EXPECT_TRUE(discovery.start(1));
	EXPECT_EQ(scanner.starts.size(), 1u);
	EXPECT_EQ(discovery.devices().size(), 1u);

	// A stopped scan that only reports its cancel lets the next one start,
	// which begins with an empty list.
	discovery.stop();
	EXPECT_EQ(scanner.stops, 1);
	discovery.scanCanceled();
	EXPECT_FALSE(discovery.scanning());
	EXPECT_TRUE(discovery.start(1));
	EXPECT_EQ(scanner.starts.size(), 2u);
	EXPECT_EQ(scanner.starts.back().first, int(ScanClassic));
	EXPECT_TRUE(discovery.devices().empty());
	discovery.scanFinished();

	listener.events.clear();
	scanner.supported = ScanClassic;
	EXPECT_FALSE(discovery.start(2));
	EXPECT_FALSE(discovery.scanning());
	EXPECT_EQ(listener.events, (QStringList{ "error 2 当前平台不支持请求的蓝牙搜索方式", "finished" }));

	listener.events.clear();
	discovery.scannerError(3, "Powered off");
	EXPECT_EQ(listener.events, (QStringList{ "error 2 搜索错误(3): Powered off" }));
}

} // namespace
} // namespace Ui::Platform
