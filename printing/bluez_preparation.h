#pragma once

#include "bluez_pairing_agent.h"
#include "printer_clock.h"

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
//
// Destruction does not wait for a call under way: the thread gives the
// call up at its next check (a few milliseconds), drops what it had and
// ends by itself; its late results reach nobody.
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

	// The threads of preparations already gone that have not ended yet.
	[[nodiscard]] static int EndingThreads();
	// Waits up to ms for them, at the program's end; true when none is
	// left.
	static bool WaitForEndingThreads(int ms);

	struct State;

private:
	// The agent on the bus, from this thread; false when it cannot be.
	bool exportAgent();
	void post(std::function<void()> job);

	QDBusConnection _bus;
	std::function<QString()> _targetDevicePath;
	std::function<PairingSecrets()> _secrets;
	std::unique_ptr<LinuxBluezPairingAgent> _agent;
	bool _agentExported = false;
	// Continuations are queued to it; they die with it.
	std::unique_ptr<QObject> _context;
	// Shared with the preparation's thread, which may outlive this.
	std::shared_ptr<State> _state;

};

} // namespace Ui::Platform
