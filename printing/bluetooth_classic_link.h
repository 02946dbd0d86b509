#pragma once

#include "bluetooth_discovery.h"
#include "bluetooth_link.h"
#include "bluez_preparation.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Ui::Platform {

class ClassicSerialLink;

// The RFCOMM socket (QBluetoothSocket in the program). Its signals go to
// the link's socket*() methods.
class SerialSocket {
public:
	enum class State {
		Unconnected,
		ServiceLookup,
		Connecting,
		Connected,
		Closing,
	};

	virtual ~SerialSocket() = default;

	[[nodiscard]] virtual State state() const = 0;
	virtual void connectToService(const QString &address, const QString &uuid) = 0;
	virtual void abort() = 0;
	[[nodiscard]] virtual QString errorString() const = 0;
	[[nodiscard]] virtual int localPort() const = 0;
	[[nodiscard]] virtual int peerPort() const = 0;
	[[nodiscard]] virtual QByteArray readAll() = 0;
	// Writes every byte and lets them drain for up to 50 ms.
	virtual bool write(const QByteArray &data) = 0;
};

// What the classic link needs of the client; everything on the GUI thread.
class ClassicLinkHost {
public:
	virtual ~ClassicLinkHost() = default;

	[[nodiscard]] virtual std::unique_ptr<SerialSocket> createSocket(
		ClassicSerialLink &link) = 0;
	// Runs the callback after ms on the GUI thread's event loop.
	virtual void schedule(int ms, std::function<void()> callback) = 0;
	virtual void prepareAdapter() = 0;
	// Both return at once; done runs later from the event loop.
	virtual void prepareClassicLink(
		const QString &address,
		std::function<void()> done) = 0;
	virtual void repairClassicBond(
		const QString &address,
		std::function<void(BondRepair)> done) = 0;
	virtual void connectToBle() = 0;

	virtual void connected(const QString &name, BluetoothConnectionMode mode, bool isConnected) = 0;
	virtual void disconnected(const QString &name) = 0;
	virtual void dataReceived(const QByteArray &data) = 0;
	virtual void errorOccurred(int number, const QString &text) = 0;
};

inline constexpr auto kSerialPortUuid = "00001101-0000-1000-8000-00805F9B34FB";

// The serial-port link to a printer: the socket, a warm-up of up to eight
// heartbeats until the printer answers, one re-pairing when BlueZ refuses
// a stale bond, and the fall-back to Low Energy for dual-mode printers.
class ClassicSerialLink final {
public:
	explicit ClassicSerialLink(ClassicLinkHost &host);
	~ClassicSerialLink();

	// A new attempt for the target; autoBleFallback when a dual-mode
	// printer may go over Low Energy after a failure.
	void connectToSpp(const BluetoothDeviceRecord &target, bool autoBleFallback);
	void openSocketByAddress(const QString &address, const QString &uuid);
	void resetClassic();
	// Aborts a live socket (its disconnection is reported); false when
	// there was none.
	bool abortSocket();

	// sendData over the socket.
	bool send(const QByteArray &data);
	void heartCheck();

	[[nodiscard]] bool isConnected() const;
	[[nodiscard]] bool connectInProgress() const;
	[[nodiscard]] bool classicActive() const;
	[[nodiscard]] bool classicLinkReady() const;
	[[nodiscard]] SerialSocket::State socketState() const;

	void socketConnected();
	void socketDisconnected();
	void socketReadyRead();
	void socketError();

private:
	void startWarmup();
	void warmupTick(int session);
	void stopWarmup();
	void repair(const QString &address);
	void repaired(const QString &address, const BondRepair &result);
	[[nodiscard]] QString errorText() const;

	ClassicLinkHost &_host;
	std::unique_ptr<SerialSocket> _socket;
	BluetoothDeviceRecord _target;
	bool _bleFamily = false;
	bool _repairAttempted = false;
	bool _repairInProgress = false;
	bool _classicActive = false;
	bool _classicLinkReady = false;
	bool _classicConnectedReported = false;
	bool _connectInProgress = false;
	bool _autoBleFallback = false;
	bool _suppressClassicDisconnect = false;
	int _warmupTicks = 0;
	// Changes when the warm-up stops, ending its scheduled ticks.
	int _warmupSession = 0;
	// Changes with every attempt and preparation, ending the continuation
	// of one that an attempt since replaced.
	int _prepareSerial = 0;
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

};

} // namespace Ui::Platform
