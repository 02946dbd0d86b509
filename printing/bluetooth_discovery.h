#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTimer;

namespace Ui::Platform {

class BluezPreparation;

// One report of a scanned device, as the scanner gives it.
struct BluetoothDeviceRecord {
	QString name;
	QString address; // empty when the report has none
	QString uuid; // the device UUID, empty when none
	int rssi = 0;
	bool classic = false; // basic-rate core configuration
	bool lowEnergy = false; // Low Energy core configuration
	bool cached = false;
};

// Scan methods, as flags.
enum BluetoothScanMethod {
	ScanClassic = 0x01,
	ScanLowEnergy = 0x02,
};

// The UUID, else the address, else "name|rssi".
[[nodiscard]] QString DeviceIdentity(const BluetoothDeviceRecord &device);
// "Classic+BLE", "Classic", "BLE" or "Unknown".
[[nodiscard]] QString DeviceTypeText(const BluetoothDeviceRecord &device);
[[nodiscard]] bool IsLowEnergyDevice(const BluetoothDeviceRecord &device);
// One record of a stored report and a newer report of the same device.
[[nodiscard]] BluetoothDeviceRecord MergeDeviceReports(
	const BluetoothDeviceRecord &stored,
	const BluetoothDeviceRecord &report);

// The advertised-name prefixes of supported printers.
[[nodiscard]] std::vector<QString> DefaultPrinterPrefixes();

// The device scanner (QBluetoothDeviceDiscoveryAgent in the program).
class BluetoothScanner {
public:
	virtual ~BluetoothScanner() = default;

	[[nodiscard]] virtual int supportedMethods() const = 0;
	[[nodiscard]] virtual bool isActive() const = 0;
	virtual void start(int methods, int lowEnergyTimeoutMs) = 0;
	virtual void stop() = 0;
};

// What the scan reports to the client.
class BluetoothDiscoveryListener {
public:
	virtual ~BluetoothDiscoveryListener() = default;

	virtual void deviceDiscovered(const QString &name) = 0;
	virtual void discoveryFinished() = 0;
	virtual void errorOccurred(int number, const QString &text) = 0;
	// The scan ended, by its end or by a stop; a waiting connection may go.
	virtual void scanEnded() = 0;
};

// BlueZ's "Connected" and "RSSI" properties of the device with the
// address; an empty map when BlueZ has no device object for it. BlueZ's
// answers the last reading, empty before the first, and asks for the next
// one (read off the GUI thread).
using BluetoothDeviceState = std::function<QVariantMap(const QString &address)>;
[[nodiscard]] BluetoothDeviceState BluezDeviceState(BluezPreparation &bluez);

// Finds the printers in range: keeps devices with a printer-name prefix,
// holds back reports without signal until BlueZ shows the device present,
// and merges the reports of one printer under its name.
class BluetoothDiscovery final {
public:
	BluetoothDiscovery(
		BluetoothScanner &scanner,
		BluetoothDiscoveryListener &listener,
		BluetoothDeviceState deviceState);
	~BluetoothDiscovery();

	void setPrefixes(std::vector<QString> prefixes);
	[[nodiscard]] const std::vector<QString> &prefixes() const;

	// Mode 0 auto (both methods), 1 classic, 2 Low Energy. True when a
	// scan runs afterwards.
	bool start(int mode);
	void stop();
	[[nodiscard]] bool scanning() const;

	// The scanner's signals.
	void deviceReported(const BluetoothDeviceRecord &device);
	void scanFinished();
	void scanCanceled();
	void scannerError(int code, const QString &text);

	// Every 500 ms of a scan.
	void pollPendingDevices();

	// The printers of the last scan, by name.
	[[nodiscard]] const std::map<QString, BluetoothDeviceRecord> &devices() const;

private:
	[[nodiscard]] bool matchesPrefix(const QString &name) const;
	[[nodiscard]] bool currentlyVisible(const QString &address) const;
	void record(const BluetoothDeviceRecord &device);
	void clearPending(const QString &name);
	void discardPending(const QString &tag);
	void endScan();

	BluetoothScanner &_scanner;
	BluetoothDiscoveryListener &_listener;
	BluetoothDeviceState _deviceState;
	std::vector<QString> _prefixes;
	std::unique_ptr<QTimer> _pollTimer;
	bool _scanning = false;
	std::map<QString, BluetoothDeviceRecord> _devices;
	std::map<QString, BluetoothDeviceRecord> _unnamedLeDevices;
	std::map<QString, BluetoothDeviceRecord> _pendingNoRssiDevices;
	std::map<QString, int> _pendingHits;

};

} // namespace Ui::Platform
