#pragma once

#include "bluetooth_le_link.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class QBluetoothDeviceInfo;
class QLowEnergyController;
class QLowEnergyService;
class QObject;

namespace Ui::Platform {

// The Qt Bluetooth types that travel in queued signals; once per process.
void RegisterBluetoothMetaTypes();

// The Qt device of a scanned record (address or device UUID, Low Energy).
[[nodiscard]] QBluetoothDeviceInfo DeviceInfoFromRecord(
	const BluetoothDeviceRecord &device);

// The central controller over Qt's; its signals go to the link.
class QtGattController final : public GattController {
public:
	// Null when Qt makes no controller for the device.
	[[nodiscard]] static std::unique_ptr<GattController> Create(
		QObject *parent,
		LowEnergyLink &link,
		const BluetoothDeviceRecord &device);

	QtGattController(QLowEnergyController *controller, LowEnergyLink &link);
	~QtGattController();

	[[nodiscard]] State state() const override;
	void setRemoteAddressType(bool random) override;
	void connectToDevice() override;
	void discoverServices() override;
	[[nodiscard]] std::vector<QBluetoothUuid> services() const override;
	[[nodiscard]] std::unique_ptr<GattService> createServiceObject(
		const QBluetoothUuid &uuid) override;
	void disconnectFromDevice() override;
	[[nodiscard]] QString errorString() const override;

private:
	QPointer<QLowEnergyController> _controller;
	LowEnergyLink &_link;
	std::vector<QMetaObject::Connection> _connections;
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

};

// One GATT service over Qt's; its signals go to the link.
class QtGattService final : public GattService {
public:
	QtGattService(QLowEnergyService *service, LowEnergyLink &link);
	~QtGattService();

	[[nodiscard]] State state() const override;
	[[nodiscard]] QBluetoothUuid serviceUuid() const override;
	void discoverDetails() override;
	[[nodiscard]] std::vector<GattCharacteristic> characteristics() const override;
	[[nodiscard]] GattCharacteristic characteristic(
		const QBluetoothUuid &uuid) const override;
	void writeCharacteristic(
		const GattCharacteristic &characteristic,
		const QByteArray &data,
		WriteMode mode) override;
	void writeDescriptor(
		const GattDescriptor &descriptor,
		const QByteArray &value) override;

private:
	QPointer<QLowEnergyService> _service;
	std::vector<QMetaObject::Connection> _connections;
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

};

} // namespace Ui::Platform
