#pragma once

#include "bluetooth_classic_link.h"
#include "bluetooth_discovery.h"

#include <memory>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothSocket;
class QBluetoothDeviceInfo;
class QObject;

namespace Ui::Platform {

class BluezPreparation;

// A local adapter exists.
[[nodiscard]] bool HasBluetoothDevice();
// The local adapter is usable and not powered off.
[[nodiscard]] bool IsBluetoothAvailable();
// Before every scan and connection: powers the default adapter on and
// installs the pairing agent.
void PrepareLinuxAdapter(BluezPreparation &bluez);

[[nodiscard]] BluetoothDeviceRecord RecordFromDeviceInfo(
	const QBluetoothDeviceInfo &info);

// The scanner over Qt's discovery agent; its reports go to the discovery
// set with attach().
class QtBluetoothScanner final : public BluetoothScanner {
public:
	explicit QtBluetoothScanner(QObject *parent);
	~QtBluetoothScanner();

	void attach(BluetoothDiscovery *discovery);

	[[nodiscard]] int supportedMethods() const override;
	[[nodiscard]] bool isActive() const override;
	void start(int methods, int lowEnergyTimeoutMs) override;
	void stop() override;

private:
	void ensureAgent();

	QObject *_parent = nullptr;
	BluetoothDiscovery *_discovery = nullptr;
	QBluetoothDeviceDiscoveryAgent *_agent = nullptr;

};

// The RFCOMM socket over Qt's; its signals go to the link.
class QtSerialSocket final : public SerialSocket {
public:
	QtSerialSocket(QObject *parent, ClassicSerialLink &link);
	~QtSerialSocket();

	[[nodiscard]] State state() const override;
	void connectToService(const QString &address, const QString &uuid) override;
	void abort() override;
	[[nodiscard]] QString errorString() const override;
	[[nodiscard]] int localPort() const override;
	[[nodiscard]] int peerPort() const override;
	[[nodiscard]] QByteArray readAll() override;
	bool write(const QByteArray &data) override;

private:
	QBluetoothSocket *_socket = nullptr;

};

} // namespace Ui::Platform
