#pragma once

#include "bluetooth_discovery.h"
#include "bluetooth_link.h"

#include <QtBluetooth/QBluetoothUuid>
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Ui::Platform {

class LowEnergyLink;

// Characteristic properties, with the values of Qt's.
enum GattProperty {
	GattRead = 0x02,
	GattWriteNoResponse = 0x04,
	GattWrite = 0x08,
	GattNotify = 0x10,
	GattIndicate = 0x20,
};

struct GattDescriptor {
	QBluetoothUuid uuid;
	int handle = 0;
	QByteArray value;
	bool valid = false;
};

struct GattCharacteristic {
	QBluetoothUuid uuid;
	int handle = 0;
	int properties = 0;
	QByteArray value;
	std::vector<GattDescriptor> descriptors;
	bool valid = false;

	[[nodiscard]] bool canWrite() const;
	[[nodiscard]] bool canNotify() const;
	// An invalid descriptor when there is none.
	[[nodiscard]] GattDescriptor descriptor(const QBluetoothUuid &uuid) const;
};

// One GATT service of the printer (QLowEnergyService in the program). Its
// signals go to the link's service*() methods while it is the link's
// current service; destroying it stops them.
class GattService {
public:
	enum class State {
		Invalid,
		DiscoveryRequired,
		Discovering,
		Discovered,
		Local,
	};
	enum class WriteMode {
		WithResponse,
		WithoutResponse,
	};
	enum class Error {
		NoError,
		OperationError,
		CharacteristicWriteError,
		DescriptorWriteError,
		UnknownError,
		CharacteristicReadError,
		DescriptorReadError,
	};

	virtual ~GattService() = default;

	[[nodiscard]] virtual State state() const = 0;
	[[nodiscard]] virtual QBluetoothUuid serviceUuid() const = 0;
	virtual void discoverDetails() = 0;
	[[nodiscard]] virtual std::vector<GattCharacteristic> characteristics() const = 0;
	// An invalid characteristic when the service has none of the UUID.
	[[nodiscard]] virtual GattCharacteristic characteristic(
		const QBluetoothUuid &uuid) const = 0;
	virtual void writeCharacteristic(
		const GattCharacteristic &characteristic,
		const QByteArray &data,
		WriteMode mode) = 0;
	virtual void writeDescriptor(
		const GattDescriptor &descriptor,
		const QByteArray &value) = 0;
};

// The central-role controller (QLowEnergyController in the program). Its
// signals go to the link's controller*() methods, discoveryFinished queued
// to serviceScanDone(). Destroying it stops its reports, asks a controller
// that is not unconnected to disconnect, and deletes it later.
class GattController {
public:
	enum class State {
		Unconnected,
		Connecting,
		Connected,
		Discovering,
		Discovered,
		Closing,
		Advertising,
	};

	virtual ~GattController() = default;

	[[nodiscard]] virtual State state() const = 0;
	virtual void setRemoteAddressType(bool random) = 0;
	virtual void connectToDevice() = 0;
	virtual void discoverServices() = 0;
	[[nodiscard]] virtual std::vector<QBluetoothUuid> services() const = 0;
	// Null when no service object can be made for the UUID.
	[[nodiscard]] virtual std::unique_ptr<GattService> createServiceObject(
		const QBluetoothUuid &uuid) = 0;
	virtual void disconnectFromDevice() = 0;
	[[nodiscard]] virtual QString errorString() const = 0;
};

// What the Low Energy link needs of the client; everything on the GUI
// thread. The report methods and schedule() have the signatures of
// ClassicLinkHost, so that one client implements both.
//
// The client keeps one LowEnergyLink beside its ClassicSerialLink:
// - connectToDevice in ModeBle and the classic fall-back call
//   connectToBle(target); the end or cancel of a scan calls
//   maybeStartPendingConnect();
// - sendData on a BLE link calls send();
// - disconnectFromDevice calls stopAutomaticReconnects() for every link
//   kind and, on a BLE link, disconnectController(); when that answers
//   false, reset() and disconnected(name) follow;
// - startDiscovery calls cancelPendingConnect();
// - resetAllConnections calls reset();
// - isConnected and the reconnect supervisor's view of an attempt read
//   isConnected(), connectInProgress(), pendingConnect(),
//   reconnectScheduled() and controllerState();
// - createController makes a QtGattController (bluetooth_le_qt.h) whose
//   signals go to the link.
class LowEnergyLinkHost {
public:
	virtual ~LowEnergyLinkHost() = default;

	// Null when no controller can be made for the device.
	[[nodiscard]] virtual std::unique_ptr<GattController> createController(
		LowEnergyLink &link,
		const BluetoothDeviceRecord &device) = 0;
	// Runs the callback after ms on the GUI thread's event loop.
	virtual void schedule(int ms, std::function<void()> callback) = 0;
	// The printers of the last scan, by name.
	[[nodiscard]] virtual const std::map<QString, BluetoothDeviceRecord> &scannedDevices() const = 0;
	[[nodiscard]] virtual bool scannerActive() const = 0;
	virtual void stopScanner() = 0;
	virtual void prepareAdapter() = 0;
	// Returns at once; done runs later from the event loop.
	virtual void prepareBleLink(
		const QString &address,
		std::function<void()> done) = 0;

	virtual void connected(const QString &name, BluetoothConnectionMode mode, bool isConnected) = 0;
	virtual void disconnected(const QString &name) = 0;
	virtual void dataReceived(const QByteArray &data) = 0;
	virtual void errorOccurred(int number, const QString &text) = 0;
	virtual void bleNotifications(bool enabled) = 0;
};

// The Low Energy record to connect for the target: the target itself when
// it is one, else the first Low Energy device of the scan with its address,
// else with its name, else the target.
[[nodiscard]] BluetoothDeviceRecord ResolveBleDevice(
	const BluetoothDeviceRecord &target,
	const std::map<QString, BluetoothDeviceRecord> &devices);

// The services in the order they are probed: serial services first,
// device information next, generic access, attributes and battery late,
// 0xFEE7 last.
[[nodiscard]] std::vector<QBluetoothUuid> PrioritizeBleServices(
	const std::vector<QBluetoothUuid> &services);

struct BleCharacteristics {
	GattCharacteristic write;
	GattCharacteristic notify;
};
[[nodiscard]] BleCharacteristics SelectBleCharacteristics(
	const std::vector<GattCharacteristic> &characteristics);

// The GATT link to a printer: the controller's connection, service
// discovery and probing, the characteristic choice, the notification
// descriptor, paced 20-byte writes, and bounded automatic retries.
class LowEnergyLink final {
public:
	explicit LowEnergyLink(LowEnergyLinkHost &host);
	~LowEnergyLink();

	// A new attempt for the target; the controller is made once the
	// scanner has stopped.
	void connectToBle(const BluetoothDeviceRecord &target);
	void maybeStartPendingConnect();
	// A new scan drops a connection still waiting for the last scan to
	// stop; the attempt ends without a report.
	void cancelPendingConnect();

	// sendData over GATT: false when the link is not ready or another
	// payload is being written. Otherwise the payload goes chunk by chunk,
	// paced by the printer's confirmations and timers on the event loop,
	// and done gets whether every chunk went (bytes of earlier chunks stay
	// written; a failure is reported as error 9 first). done does not run
	// when the link is destroyed first.
	bool send(const QByteArray &data, std::function<void(bool)> done = nullptr);

	// No automatic reconnect follows (the user's disconnect).
	void stopAutomaticReconnects();
	// Asks a live controller to disconnect (its disconnection is
	// reported); false when there was none.
	bool disconnectController();
	// Tears the GATT link down without reports.
	void resetBle();
	// resetBle() and the end of the attempt.
	void reset();

	[[nodiscard]] bool isConnected() const;
	[[nodiscard]] bool connectInProgress() const;
	[[nodiscard]] bool pendingConnect() const;
	[[nodiscard]] bool reconnectScheduled() const;
	[[nodiscard]] bool linkIsBle() const;
	[[nodiscard]] GattController::State controllerState() const;

	// The controller's signals.
	void controllerConnected();
	void controllerDisconnected();
	void controllerError(int error);
	void serviceDiscovered(const QBluetoothUuid &uuid);
	void serviceScanDone();

	// The signals of the current service.
	void serviceStateChanged(GattService::State state);
	void characteristicChanged(const GattCharacteristic &characteristic, const QByteArray &value);
	void characteristicWritten(const GattCharacteristic &characteristic, const QByteArray &value);
	void descriptorWritten(const GattDescriptor &descriptor, const QByteArray &value);
	void serviceError(GattService::Error error);

private:
	void startBleConnection(const BluetoothDeviceRecord &device);
	void createBleController(const BluetoothDeviceRecord &device);
	void controllerCreationFailed();
	void requestBleServiceDiscovery();
	void tryNextBleService();
	void tryNextBleServiceLater();
	void enableBleNotifications();
	void writeNotificationDescriptor(int serviceSerial);
	void confirmationTimedOut(int serviceSerial);
	void notificationsFailed(const QString &reason, const QString &text);
	void refreshBleCharacteristics();
	[[nodiscard]] bool writable() const;
	[[nodiscard]] bool controllerGone() const;
	void writeNextChunk();
	void wakeSend();
	void continueSend();
	void finishSend(bool success);
	[[nodiscard]] bool sendInterrupted() const;
	void cancelBleWriteWait();
	bool handleLinuxBleSetupFailure(const QString &reason);
	bool scheduleLinuxBleReconnect(const QString &reason);
	void dropService();
	void clearCharacteristics();
	void later(int ms, std::function<void()> callback);

	LowEnergyLinkHost &_host;
	std::unique_ptr<GattController> _controller;
	std::unique_ptr<GattService> _service;
	GattCharacteristic _writeCharacteristic;
	GattCharacteristic _notifyCharacteristic;
	std::vector<QBluetoothUuid> _serviceCandidates;
	QString _name;
	BluetoothDeviceRecord _pendingDevice;
	BluetoothDeviceRecord _bleTarget;
	bool _linkIsBle = false;
	bool _bleReady = false;
	bool _notificationsConfigured = false;
	bool _bleSessionSeen = false;
	bool _writeAcked = true;
	bool _writeFailed = false;
	bool _writing = false;
	bool _connectInProgress = false;
	bool _pendingBleConnect = false;
	bool _bleReconnectScheduled = false;
	bool _bleResetting = false;
	// The notification descriptor was written and is not yet confirmed.
	bool _cccdPending = false;
	int _pendingWrites = 0;
	int _writeSession = 0;
	// The payload being written and what its next step waits for.
	enum class SendWait {
		None,
		Ack,
		Credit,
		Pace,
	};
	QByteArray _payload;
	int _payloadOffset = 0;
	GattService::WriteMode _writeMode = GattService::WriteMode::WithResponse;
	std::function<void(bool)> _sendDone;
	SendWait _sendWait = SendWait::None;
	int _sendSession = 0;
	// Changes with every step, ending the timers of the steps before.
	int _sendStep = 0;
	int _serviceRetries = 0;
	int _gattRediscoveries = 0;
	int _bleReconnects = 0;
	int _bleAttempt = 0;
	// Changes with every service object, ending its delayed steps.
	int _serviceSerial = 0;
	// Changes when an attempt starts or ends from outside, ending its
	// delayed connection and reconnects.
	int _attemptSerial = 0;
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

};

} // namespace Ui::Platform
