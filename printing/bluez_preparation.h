#pragma once

#include "bluez_pairing_agent.h"
#include "printer_clock.h"

#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <memory>

namespace Ui::Platform {

// The end of a new pairing after the stored key was refused.
struct BondRepair {
	enum class Result {
		Repaired,
		NoDevice,
		DeviceNotBack,
		PairFailed,
	};
	Result result = Result::Repaired;
	QString errorName;
	QString errorMessage;

	// The text of the client's error report; empty when repaired.
	[[nodiscard]] QString errorText() const;
};

// Steers BlueZ over D-Bus before and beside Qt's Bluetooth classes. Every
// call blocks with the event loop running.
class BluezPreparation {
public:
	BluezPreparation(
		QDBusConnection bus,
		std::function<QString()> targetDevicePath,
		std::function<PairingSecrets()> secrets,
		PrinterClock &clock = PrinterClock::Default());
	~BluezPreparation();

	void ensureLinuxBluezAgent();
	void prepareLinuxClassicLink(const QString &address);
	void prepareLinuxBleLink(const QString &address);
	// Removes the device from BlueZ, finds it again and pairs it anew.
	[[nodiscard]] BondRepair repairLinuxClassicBond(const QString &address);

	// For adapters 0 to 7, the first device path of the address that
	// BlueZ knows; empty when none.
	[[nodiscard]] QString linuxBluezDevicePath(const QString &address);
	[[nodiscard]] QVariant linuxBluezDeviceProperty(const QString &path, const QString &name);
	[[nodiscard]] QVariant linuxBluezAdapterProperty(const QString &path, const QString &name);
	void linuxBluezSetDeviceProperty(const QString &path, const QString &name, const QVariant &value);
	[[nodiscard]] bool linuxBluezHasGattServices(const QString &path);
	void linuxBluezDisconnectAndWait(const QString &path);
	void linuxBluezStopDiscoveryAndWait(const QString &adapterPath);

	// True once the predicate holds, running the event loop 80 ms between
	// checks; after the time-out the predicate's last answer.
	bool waitUntil(const std::function<bool()> &predicate, int timeoutMs);
	// Runs the event loop for that long.
	void settle(int ms);

private:
	QVariant property(const QString &path, const QString &interface, const QString &name);
	QDBusMessage call(
		const QString &path,
		const QString &interface,
		const QString &method,
		const QVariantList &arguments = {},
		int timeoutMs = -1);

	QDBusConnection _bus;
	std::function<QString()> _targetDevicePath;
	std::function<PairingSecrets()> _secrets;
	PrinterClock &_clock;
	std::unique_ptr<LinuxBluezPairingAgent> _agent;

};

} // namespace Ui::Platform
