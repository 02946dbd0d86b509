#pragma once

#include "printing/bluetooth_le_link.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Ui::Platform::Testing {

class PrinterSimulator;
class FakeGattController;
class FakeGattService;

using FakeCharacteristics = std::vector<GattCharacteristic>;

// A valid characteristic; one that notifies gets a configuration
// descriptor unless configurable is false.
[[nodiscard]] GattCharacteristic FakeCharacteristic(
	QBluetoothUuid uuid,
	int properties,
	int handle = 0,
	bool configurable = true);

// What the printer offers and how it answers.
struct GattPeripheral {
	enum class Cccd {
		Confirm,
		Reject,
		Silent,
	};

	std::vector<std::pair<QBluetoothUuid, FakeCharacteristics>> services;
	bool connects = true;
	bool discovers = true;
	Cccd cccd = Cccd::Confirm;
	// Write confirmations after that many ms; never when negative.
	int ackDelay = 3;
	// Detail discoveries that fail with an operation error first.
	int detailErrors = 0;
	QString error = "Host down";
};

// A printer with generic access, 0xFEE7, device information and the
// 0xABF0 serial service (write with and without response, notify).
[[nodiscard]] GattPeripheral SerialGattPrinter();

// The printer's GATT side: makes the controllers the link asks for, runs
// their delayed steps on the test's clock and keeps what it saw. Owned by
// the test, outliving every controller.
struct FakeGatt {
	using Schedule = std::function<void(int ms, std::function<void()> callback)>;

	[[nodiscard]] std::unique_ptr<GattController> createController(
		LowEnergyLink &link,
		const BluetoothDeviceRecord &device);

	// Runs after ms of the test's time.
	Schedule schedule;
	// The test's time, for writeTimes.
	std::function<qint64()> now;

	GattPeripheral peripheral;
	bool failCreate = false;
	// Answers the frames written, reassembled by the Low Energy family's
	// lengths, with notifications in two pieces each.
	PrinterSimulator *printer = nullptr;

	QStringList log;
	FakeGattController *controller = nullptr;
	FakeGattService *service = nullptr;

	// What reached the printer's write characteristic.
	QByteArray written;
	std::vector<int> chunks;
	std::vector<qint64> writeTimes;
	std::vector<GattService::WriteMode> modes;
	int outstanding = 0;
	int maxOutstanding = 0;
	// Bytes written and not yet a whole frame.
	QByteArray pending;
};

// Keeps a fake's delayed signals from outliving it.
using FakeAlive = std::shared_ptr<bool>;

class FakeGattService final : public GattService {
public:
	FakeGattService(
		FakeGatt &gatt,
		LowEnergyLink &link,
		QBluetoothUuid uuid,
		FakeCharacteristics list);
	~FakeGattService();

	State state() const override;
	QBluetoothUuid serviceUuid() const override;
	void discoverDetails() override;
	std::vector<GattCharacteristic> characteristics() const override;
	GattCharacteristic characteristic(const QBluetoothUuid &uuid) const override;
	void writeCharacteristic(
		const GattCharacteristic &characteristic,
		const QByteArray &data,
		WriteMode mode) override;
	void writeDescriptor(const GattDescriptor &descriptor, const QByteArray &value) override;

	// The printer notifies a value.
	void notify(const QByteArray &value);

	State current = State::DiscoveryRequired;

private:
	void later(int ms, std::function<void()> callback);
	void answerFrames();

	FakeGatt &_gatt;
	LowEnergyLink &_link;
	QBluetoothUuid _uuid;
	FakeCharacteristics _list;
	FakeAlive _alive = std::make_shared<bool>(true);

};

// Connects, discovers and drops as scripted; a disconnect request drops
// the link 10 ms later.
class FakeGattController final : public GattController {
public:
	FakeGattController(FakeGatt &gatt, LowEnergyLink &link);
	~FakeGattController();

	State state() const override;
	void setRemoteAddressType(bool random) override;
	void connectToDevice() override;
	void discoverServices() override;
	std::vector<QBluetoothUuid> services() const override;
	std::unique_ptr<GattService> createServiceObject(const QBluetoothUuid &uuid) override;
	void disconnectFromDevice() override;
	QString errorString() const override;

	// The printer or the stack drops the link.
	void drop();

	State current = State::Unconnected;

private:
	void later(int ms, std::function<void()> callback);

	FakeGatt &_gatt;
	LowEnergyLink &_link;
	FakeAlive _alive = std::make_shared<bool>(true);

};

} // namespace Ui::Platform::Testing
