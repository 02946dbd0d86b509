#pragma once

#include "bluez_pairing_agent.h"

#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <memory>

namespace Ui::Platform {

// Steers BlueZ over D-Bus before and beside Qt's Bluetooth classes. Every
// call blocks with the event loop running.
class BluezPreparation {
public:
	BluezPreparation(
		QDBusConnection bus,
		std::function<QString()> targetDevicePath,
		std::function<PairingSecrets()> secrets);
	~BluezPreparation();

	void ensureLinuxBluezAgent();
	void prepareLinuxClassicLink(const QString &address);
	void prepareLinuxBleLink(const QString &address);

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
	static bool waitUntil(const std::function<bool()> &predicate, int timeoutMs);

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
	std::unique_ptr<LinuxBluezPairingAgent> _agent;

};

} // namespace Ui::Platform
