#pragma once

#include "printing/bluetooth_client.h"
#include "support/fake_gatt.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

namespace Ui::Platform::Testing {

class PrinterSimulator;
class FakeBluetoothScanner;
class FakeSerialSocket;

// What the fake radio does and what it saw; owned by the test, outliving
// the client.
struct FakeBluetooth {
	// Reports a device to the running scan.
	void report(const BluetoothDeviceRecord &device);
	// The scan ends by itself.
	void finishScan();
	// A stop asked for while deferCancel was set takes effect.
	void cancelScan();
	// The printer drops the link.
	void dropLink();
	// A disconnection held by holdDisconnects is reported now.
	void reportDisconnect();

	bool adapter = true;
	// A stopped scan stays active until cancelScan(), as a radio may.
	bool deferCancel = false;
	// An aborted socket stays closing and reports its disconnection only
	// at reportDisconnect(), as BlueZ may do after the abort returned.
	bool holdDisconnects = false;
	// Socket connections that fail before one succeeds; -1 all fail.
	int failingConnects = 0;
	QString connectError = "Host is down";
	// Answers the frames written to the socket, in two pieces each.
	PrinterSimulator *printer = nullptr;
	// The printers' GATT side; its steps run on the event loop, a tenth
	// of their time.
	FakeGatt gatt;

	QStringList log;
	// The addresses of every socket connection asked for.
	QStringList connects;
	std::vector<QByteArray> written;
	FakeBluetoothScanner *scanner = nullptr;
	FakeSerialSocket *socket = nullptr;
};

class FakeBluetoothScanner final : public BluetoothScanner {
public:
	explicit FakeBluetoothScanner(FakeBluetooth &fake);
	~FakeBluetoothScanner();

	int supportedMethods() const override;
	bool isActive() const override;
	void start(int methods, int lowEnergyTimeoutMs) override;
	void stop() override;

	BluetoothDiscovery *discovery = nullptr;
	bool active = false;
	bool stopping = false;

private:
	FakeBluetooth &_fake;

};

// Connects, answers and drops as scripted; like Qt's socket, an abort of a
// connected socket reports the disconnection at once, unless held.
class FakeSerialSocket final : public SerialSocket {
public:
	FakeSerialSocket(FakeBluetooth &fake, ClassicSerialLink &link);
	~FakeSerialSocket();

	State state() const override;
	void connectToService(const QString &address, const QString &uuid) override;
	void abort() override;
	QString errorString() const override;
	int localPort() const override;
	int peerPort() const override;
	QByteArray readAll() override;
	bool write(const QByteArray &data) override;

	void drop();
	void reportHeld();

private:
	FakeBluetooth &_fake;
	ClassicSerialLink &_link;
	// Queued steps die with the socket.
	QObject _context;
	State _state = State::Unconnected;
	QString _error;
	QByteArray _incoming;

};

[[nodiscard]] std::unique_ptr<BluetoothRadio> CreateFakeBluetoothRadio(
	FakeBluetooth &fake);

} // namespace Ui::Platform::Testing
