#pragma once

#include "bluetooth_classic_link.h"
#include "bluetooth_discovery.h"
#include "bluetooth_le_link.h"
#include "bluetooth_link.h"
#include "bluez_pairing_agent.h"
#include "printer_clock.h"
#include "usb_printer.h"

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(Ui::Platform::BluetoothConnectionMode)

namespace Ui::Platform {

// The radio side of the client: Qt's Bluetooth classes and BlueZ in the
// program. Everything on the GUI thread; the preparations return at once
// and run their continuations later from the event loop.
class BluetoothRadio {
public:
	virtual ~BluetoothRadio() = default;

	[[nodiscard]] virtual std::unique_ptr<BluetoothScanner> createScanner(
		QObject *parent) = 0;
	// Sends the scanner's reports to the discovery.
	virtual void attachScanner(
		BluetoothScanner &scanner,
		BluetoothDiscovery *discovery) = 0;
	[[nodiscard]] virtual std::unique_ptr<SerialSocket> createSocket(
		QObject *parent,
		ClassicSerialLink &link) = 0;
	[[nodiscard]] virtual bool hasBluetoothDevice() const = 0;
	[[nodiscard]] virtual bool isBluetoothAvailable() const = 0;
	// Before every scan and connection: power on, pairing agent.
	virtual void prepareAdapter() = 0;
	virtual void prepareClassicLink(
		const QString &address,
		std::function<void()> done) = 0;
	virtual void repairClassicBond(
		const QString &address,
		std::function<void(BondRepair)> done) = 0;
	// The central controller for the device, its signals to the link; null
	// when none can be made.
	[[nodiscard]] virtual std::unique_ptr<GattController> createController(
		QObject *parent,
		LowEnergyLink &link,
		const BluetoothDeviceRecord &device) = 0;
	virtual void prepareBleLink(
		const QString &address,
		std::function<void()> done) = 0;
	// BlueZ's view of a device, for the scan reports held back: what was
	// last read, asking for a fresh reading.
	[[nodiscard]] virtual BluetoothDeviceState deviceState() = 0;
};

// Qt Bluetooth and BlueZ on the system bus. The pairing agent answers only
// for the device of targetAddress().
[[nodiscard]] std::unique_ptr<BluetoothRadio> CreateSystemBluetoothRadio(
	std::function<QString()> targetAddress,
	std::function<PairingSecrets()> secrets,
	PrinterClock &clock);

// The one object through which the printer link reaches printers over
// Bluetooth: the scan, the link to one printer, the bytes both ways and
// the reconnect after a disconnect that asks for one. Lives on the GUI
// thread; only the reconnect supervisor runs elsewhere.
class BluetoothClient final : public QObject, public BluetoothLink {
	Q_OBJECT

public:
	using ConnectionMode = BluetoothConnectionMode;

	struct Dependencies {
		// Null: Qt's Bluetooth classes and BlueZ on the system bus.
		std::unique_ptr<BluetoothRadio> radio;
		// The back end's printer models, id -> name.
		std::function<std::map<int, QString>()> backendModels;
		std::function<PairingSecrets()> secrets;
		PrinterClock *clock = nullptr;
	};

	explicit BluetoothClient(QObject *parent = nullptr);
	BluetoothClient(QObject *parent, Dependencies dependencies);
	~BluetoothClient();

	bool startDiscovery(ConnectionMode mode);
	void stopDiscovery();
	// False when the last scan did not record the name.
	bool connectToDevice(const QString &name, ConnectionMode mode);
	void disconnectFromDevice(bool reconnect);
	void resetAllConnections();
	bool sendData(const QByteArray &data) override;
	void sendDataThen(const QByteArray &data, std::function<void(bool)> done) override;
	void heartCheck();
	[[nodiscard]] bool isConnected() const;
	[[nodiscard]] bool isManualReconnecting() const override;
	void syncPrintPreFix();
	[[nodiscard]] bool hasBluetoothDevice() const;
	[[nodiscard]] bool isBluetoothAvailable() const;

	// The printers of the last scan, by name.
	[[nodiscard]] const std::map<QString, BluetoothDeviceRecord> &devices() const;
	[[nodiscard]] const std::vector<QString> &prefixes() const;
	[[nodiscard]] int reconnectGeneration() const;
	// The device the pairing agent may answer for: the target while its
	// attempt or link is live, else none.
	[[nodiscard]] QString pairingAddress() const;

	// BluetoothLink. isLinkConnected() may be asked from any thread.
	[[nodiscard]] bool isLinkConnected() const override;
	bool connectToDevice(const QString &name) override;
	void disconnectDevice(bool reconnect) override;
	bool startDiscovery(int mode) override;
	[[nodiscard]] QString deviceAddress(const QString &name) const override;

Q_SIGNALS:
	void deviceDiscovered(QString pn);
	void discoveryFinished();
	void connected(
		QString name,
		Ui::Platform::BluetoothConnectionMode mode,
		bool isConnected);
	void bleNotifications(bool enabled);
	void disconnected(QString name);
	void dataReceived(QByteArray data);
	void errorOccurred(int num, QString desc);

private:
	class Listener;
	class LinkHost;
	class Reconnector;
	struct Supervision;
	struct SupervisorThread;

	[[nodiscard]] ReconnectClient::Attempt attemptState() const;
	[[nodiscard]] bool connectInProgress() const;
	void reconnectTo(const QString &name, ConnectionMode mode);
	void setManualReconnecting(bool reconnecting);
	void startSupervisor(const QString &name, ConnectionMode mode, int generation);
	void endSupervisors();

	// Every Low Energy path of the client goes through these.
	void startLowEnergy(const BluetoothDeviceRecord &device);
	bool sendLowEnergy(const QByteArray &data, std::function<void(bool)> done = nullptr);
	[[nodiscard]] bool lowEnergyConnected() const;
	// A controller connecting, connected or discovering, or an automatic
	// reconnect on its way.
	[[nodiscard]] bool lowEnergyInProgress() const;
	// True when a live link was asked to close; its end reports itself.
	bool disconnectLowEnergy();
	void resetLowEnergy();
	[[nodiscard]] bool linkIsBle() const;

	// Link events, where internal tear-downs are kept quiet.
	void linkConnected(const QString &name, ConnectionMode mode, bool isConnected);
	void linkDisconnected(const QString &name);

	PrinterClock &_clock;
	std::function<std::map<int, QString>()> _backendModels;
	std::unique_ptr<Listener> _listener;
	std::unique_ptr<LinkHost> _linkHost;
	std::unique_ptr<Reconnector> _reconnector;
	std::unique_ptr<BluetoothRadio> _radio;
	std::unique_ptr<BluetoothScanner> _scanner;
	std::unique_ptr<BluetoothDiscovery> _discovery;
	std::unique_ptr<ClassicSerialLink> _classic;
	std::unique_ptr<LowEnergyLink> _lowEnergy;

	BluetoothDeviceRecord _target;
	// The device the reconnect supervisor may connect to again.
	BluetoothDeviceRecord _reconnectTarget;
	bool _bleFamily = false;
	// A tear-down of our own: the link's disconnection is not reported.
	bool _quietReset = false;
	// Inside disconnectFromDevice; a disconnect request coming back from
	// its own report is the same request.
	bool _disconnecting = false;
	// disconnectFromDevice asked the GATT link to close; its disconnection
	// is reported later and is still the same request.
	bool _lowEnergyClosing = false;
	// disconnectFromDevice(true) closed a live link and no link has come
	// up since: a disconnect without reconnect meanwhile comes from what
	// ran on the closed link and leaves the reconnect alone.
	bool _closedForReconnect = false;
	// A link's end is being reported; a disconnect asked for meanwhile
	// finds the link gone and does not report it again.
	bool _reportingDisconnect = false;
	// Mirrors a usable link for the threads that ask isLinkConnected().
	std::atomic<bool> _linkUp = false;
	std::atomic<bool> _manualReconnecting = false;
	std::atomic<int> _reconnectGeneration = 0;
	std::shared_ptr<Supervision> _supervision;
	std::vector<std::unique_ptr<SupervisorThread>> _supervisors;

};

// Sends the client's events to the manager.
void ConnectToManager(BluetoothClient *client, UsbPrinter *manager);

} // namespace Ui::Platform
