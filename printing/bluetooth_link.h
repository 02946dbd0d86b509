#pragma once

#include "bluetooth_discovery.h"
#include "printer_clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <vector>

namespace Ui::Platform {

// The kinds of Bluetooth link.
enum BluetoothConnectionMode {
	ModeAuto = 0,
	ModeClassicSpp = 1,
	ModeBle = 2,
	NoConnected = 3,
};

[[nodiscard]] QString ConnectionModeName(int mode);

// The link a connection attempt takes for the recorded device.
struct LinkChoice {
	BluetoothConnectionMode mode = ModeClassicSpp;
	// A dual-mode device tried over the serial port first may fall back
	// to Low Energy once.
	bool autoBleFallback = false;
};
[[nodiscard]] LinkChoice ChooseLink(
	const BluetoothDeviceRecord &device,
	BluetoothConnectionMode requested);

// Printers whose frames carry a one-byte length.
[[nodiscard]] bool IsBleFamily(const QString &name);
// The heartbeat frame of the printer's family.
[[nodiscard]] QByteArray HeartbeatFrame(bool bleFamily);

// The prefixes from the back end's models (id -> name) when it knows more
// than 5, else the current ones.
[[nodiscard]] std::vector<QString> SyncPrinterPrefixes(
	const std::map<int, QString> &models,
	std::vector<QString> current);

// What the reconnect supervisor sees of the client; called on the GUI
// thread only.
class ReconnectClient {
public:
	enum class Attempt {
		Running,
		Connected,
		Failed,
	};

	virtual ~ReconnectClient() = default;

	[[nodiscard]] virtual int reconnectGeneration() const = 0;
	[[nodiscard]] virtual bool isConnected() const = 0;
	// Failed when nothing of the attempt is in progress any more.
	[[nodiscard]] virtual Attempt attemptState() const = 0;
	virtual void connectToDevice(const QString &name, BluetoothConnectionMode mode) = 0;
	virtual void setManualReconnecting(bool reconnecting) = 0;
};

// Runs the callback with the client on the GUI thread and waits for it;
// false when the client is gone.
using ReconnectInvoke = std::function<bool(
	const std::function<void(ReconnectClient&)> &callback)>;

// The body of the reconnect thread after disconnectFromDevice(true): up to
// 10 attempts, the first after 5 s and each next 2 s after a failure; it
// ends when the client is gone, another disconnect changed the generation,
// the link is up or the attempts are used up.
void RunReconnectSupervisor(
	const ReconnectInvoke &invoke,
	const QString &name,
	BluetoothConnectionMode mode,
	int generation,
	PrinterClock &clock);

} // namespace Ui::Platform
