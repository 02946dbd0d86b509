#pragma once

#include "bluez_pairing_agent.h"
#include "printer_clock.h"
#include "serial_worker.h"

#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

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

// Steers BlueZ over D-Bus before and beside Qt's Bluetooth classes. Its
// D-Bus exchanges block, so they run on a thread of their own, one after
// another in the order asked; each public call returns at once and its
// continuation runs later on the thread that made the preparation (the
// GUI thread), never after the preparation is gone. The pairing agent
// lives on that thread too and answers BlueZ from its event loop while a
// pairing blocks the preparation's thread.
class BluezPreparation {
public:
	BluezPreparation(
		QDBusConnection bus,
		std::function<QString()> targetDevicePath,
		std::function<PairingSecrets()> secrets,
		PrinterClock &clock = PrinterClock::Default());
	~BluezPreparation();

	void ensureLinuxBluezAgent(std::function<void()> done = nullptr);
	void prepareLinuxClassicLink(const QString &address, std::function<void()> done);
	void prepareLinuxBleLink(const QString &address, std::function<void()> done);
	// Removes the device from BlueZ, finds it again and pairs it anew.
	void repairLinuxClassicBond(
		const QString &address,
		std::function<void(BondRepair)> done);
	// For adapters 0 to 7, the first device path of the address that
	// BlueZ knows; empty when none.
	void linuxBluezDevicePath(
		const QString &address,
		std::function<void(QString)> done);
	// The device's "Connected" and "RSSI", those that BlueZ has.
	void linuxBluezDeviceState(
		const QString &address,
		std::function<void(QVariantMap)> done);

	// The device path last found for the address, without asking BlueZ;
	// any thread.
	[[nodiscard]] QString knownDevicePath(const QString &address) const;

private:
	// The preparation's thread only: each blocks without running events.
	QString devicePath(const QString &address);
	QVariant deviceProperty(const QString &path, const QString &name);
	QVariant adapterProperty(const QString &path, const QString &name);
	void setDeviceProperty(const QString &path, const QString &name, const QVariant &value);
	bool hasGattServices(const QString &path);
	void disconnectAndWait(const QString &path);
	void stopDiscoveryAndWait(const QString &adapterPath);
	void registerAgent();
	void prepareClassic(const QString &address);
	void prepareBle(const QString &address);
	BondRepair repairClassic(const QString &address);
	// True once the predicate holds, sleeping 80 ms between checks; after
	// the time-out (or when the preparation ends) the predicate's last
	// answer.
	bool waitUntil(const std::function<bool()> &predicate, int timeoutMs);
	void settle(int ms);
	QVariant property(const QString &path, const QString &interface, const QString &name);
	QDBusMessage call(
		const QString &path,
		const QString &interface,
		const QString &method,
		const QVariantList &arguments = {},
		int timeoutMs = -1);

	// Runs the job on the preparation's thread and its result's
	// continuation back here.
	template <typename Result>
	void run(std::function<Result()> job, std::function<void(Result)> done);
	void run(std::function<void()> job, std::function<void()> done);

	QDBusConnection _bus;
	std::function<QString()> _targetDevicePath;
	std::function<PairingSecrets()> _secrets;
	PrinterClock &_clock;
	std::unique_ptr<LinuxBluezPairingAgent> _agent;
	bool _agentExported = false;
	mutable std::mutex _pathsMutex;
	std::map<QString, QString> _knownPaths;
	// Continuations are queued to it; they die with it.
	std::unique_ptr<QObject> _context;
	// Last: its thread ends before the rest goes.
	std::unique_ptr<SerialWorker> _worker;

};

} // namespace Ui::Platform
