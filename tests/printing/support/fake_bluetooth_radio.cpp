/*
 * Plays a Bluetooth adapter, its scanner and its serial socket in memory, steered and watched
 * through one FakeBluetooth. The scanner and the socket put their own pointers there, and its
 * methods pass the test's events through them to the client. Connection results and printer
 * replies are queued, so the event loop has to run for them to arrive; scan reports and drops
 * reach the client inside the call that causes them.
 */
#include "support/fake_bluetooth_radio.h"

#include "support/printer_simulator.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

namespace Ui::Platform::Testing {
namespace {

class FakeRadio final : public BluetoothRadio {
public:
	explicit FakeRadio(FakeBluetooth &fake) : _fake(fake) {
		if (!_fake.gatt.schedule) {
			_fake.gatt.schedule = [](int ms, std::function<void()> callback) {
				// Runs after a tenth of the time, in whole milliseconds: 250 becomes 25 and 5
				// becomes 0. There is no context object here, so the end of the radio does not
				// cancel these callbacks.
				QTimer::singleShot(ms / 10, std::move(callback));
			};
		}
		if (!_fake.gatt.now) {
			// Copies of this function share one timer, which starts at the first call. It counts
			// real milliseconds, not the shortened ones of the scheduler.
			_fake.gatt.now = [timer = std::make_shared<QElapsedTimer>()] {
				if (!timer->isValid()) {
					timer->start();
				}
				return timer->elapsed();
			};
		}
	}

	std::unique_ptr<BluetoothScanner> createScanner(QObject *) override {
		return std::make_unique<FakeBluetoothScanner>(_fake);
	}
	void attachScanner(
			BluetoothScanner &scanner,
			BluetoothDiscovery *discovery) override {
		static_cast<FakeBluetoothScanner&>(scanner).discovery = discovery;
	}
	std::unique_ptr<SerialSocket> createSocket(
			QObject *,
			ClassicSerialLink &link) override {
		return std::make_unique<FakeSerialSocket>(_fake, link);
	}
	bool hasBluetoothDevice() const override {
		return _fake.adapter;
	}
	bool isBluetoothAvailable() const override {
		return _fake.adapter;
	}
	void prepareAdapter() override {
		_fake.log.push_back("prepare adapter");
	}
	void prepareClassicLink(
			const QString &address,
			std::function<void()> done) override {
		_fake.log.push_back("prepare " + address);
		QTimer::singleShot(0, &_context, std::move(done));
	}
	void repairClassicBond(
			const QString &address,
			std::function<void(BondRepair)> done) override {
		_fake.log.push_back("repair " + address);
		// No bond is repaired here: the answer is NoDevice for every address, given only after
		// this call has returned.
		QTimer::singleShot(0, &_context, [=] {
			done({ BondRepair::Result::NoDevice });
		});
	}
	std::unique_ptr<GattController> createController(
			QObject *,
			LowEnergyLink &link,
			const BluetoothDeviceRecord &device) override {
		return _fake.gatt.createController(link, device);
	}
	void prepareBleLink(
			const QString &address,
			std::function<void()> done) override {
		_fake.log.push_back("prepare ble " + address);
		QTimer::singleShot(0, &_context, std::move(done));
	}
	BluetoothDeviceState deviceState() override {
		return [](const QString &) { return QVariantMap(); };
	}

private:
	FakeBluetooth &_fake;
	// Continuations die with the radio.
	QObject _context;

};

} // namespace

void FakeBluetooth::report(const BluetoothDeviceRecord &device) {
	if (scanner && scanner->discovery) {
		scanner->discovery->deviceReported(device);
	}
}

void FakeBluetooth::finishScan() {
	if (scanner && scanner->discovery && scanner->active) {
		// Cleared before the callback, so a receiver that starts a new scan from there does not
		// have it switched off again.
		scanner->active = false;
		scanner->discovery->scanFinished();
	}
}

void FakeBluetooth::cancelScan() {
	if (scanner && scanner->stopping) {
		scanner->stopping = false;
		scanner->active = false;
		if (scanner->discovery) {
			scanner->discovery->scanCanceled();
		}
	}
}

void FakeBluetooth::dropLink() {
	if (socket) {
		socket->drop();
	}
}

void FakeBluetooth::reportDisconnect() {
	if (socket) {
		socket->reportHeld();
	}
}

FakeBluetoothScanner::FakeBluetoothScanner(FakeBluetooth &fake) : _fake(fake) {
	_fake.scanner = this;
}

FakeBluetoothScanner::~FakeBluetoothScanner() {
	// A newer scanner may have taken the place already; then its pointer must stay.
	if (_fake.scanner == this) {
		_fake.scanner = nullptr;
	}
}

int FakeBluetoothScanner::supportedMethods() const {
	return ScanClassic | ScanLowEnergy;
}

bool FakeBluetoothScanner::isActive() const {
	return active;
}

void FakeBluetoothScanner::start(int methods, int) {
	_fake.log.push_back(QString("scan %1").arg(methods));
	active = true;
	stopping = false;
}

void FakeBluetoothScanner::stop() {
	// An inactive scanner reports nothing. An active one is cancelled at once, or only marked when
	// deferCancel holds the report back for cancelScan().
	if (active && _fake.deferCancel) {
		stopping = true;
	} else if (active) {
		active = false;
		if (discovery) {
			discovery->scanCanceled();
		}
	}
}

FakeSerialSocket::FakeSerialSocket(FakeBluetooth &fake, ClassicSerialLink &link)
: _fake(fake)
, _link(link) {
	_fake.socket = this;
}

FakeSerialSocket::~FakeSerialSocket() {
	if (_fake.socket == this) {
		_fake.socket = nullptr;
	}
}

SerialSocket::State FakeSerialSocket::state() const {
	return _state;
}

void FakeSerialSocket::connectToService(const QString &address, const QString &uuid) {
	_fake.connects.push_back(address);
	_fake.log.push_back("socket " + address + " " + uuid);
	_state = State::Connecting;
	QTimer::singleShot(0, &_context, [this] {
		// An abort() before this step leaves the socket unconnected, and the attempt ends without
		// a report.
		if (_state != State::Connecting) {
			return;
		}
		// With 2 the first two attempts fail and count down to 0, and the third connects; a
		// negative value is not counted down, so every attempt fails.
		if (_fake.failingConnects != 0) {
			if (_fake.failingConnects > 0) {
				--_fake.failingConnects;
			}
			_state = State::Unconnected;
			_error = _fake.connectError;
			_link.socketError();
			return;
		}
		_state = State::Connected;
		_link.socketConnected();
	});
}

void FakeSerialSocket::abort() {
	_fake.log.push_back("abort");
	if (_state == State::Closing) {
		return;
	} else if (_state == State::Connected && _fake.holdDisconnects) {
		_state = State::Closing;
		return;
	}
	// The state changes before the callback, so an abort() from within it finds no connection and
	// does not report twice. An attempt still connecting is given up silently.
	const auto was = std::exchange(_state, State::Unconnected);
	if (was == State::Connected) {
		_link.socketDisconnected();
	}
}

void FakeSerialSocket::reportHeld() {
	if (_state == State::Closing) {
		_state = State::Unconnected;
		_link.socketDisconnected();
	}
}

QString FakeSerialSocket::errorString() const {
	return _error;
}

int FakeSerialSocket::localPort() const {
	return 1;
}

int FakeSerialSocket::peerPort() const {
	return 1;
}

QByteArray FakeSerialSocket::readAll() {
	return std::exchange(_incoming, {});
}

bool FakeSerialSocket::write(const QByteArray &data) {
	if (_state != State::Connected) {
		return false;
	}
	_fake.written.push_back(data);
	if (!_fake.printer) {
		return true;
	}
	uchar reply[kReplyCapacity];
	auto length = 0;
	// A nonzero result is taken as no reply; the write itself still counts as done.
	if (_fake.printer->bluetoothWrite(
			reinterpret_cast<const uchar*>(data.constData()),
			int(data.size()),
			reply,
			&length)) {
		return true;
	}
	const auto bytes = QByteArray(reinterpret_cast<const char*>(reply), length);
	// A 10-byte reply arrives as 3 and 7 bytes, so the reader has to join them. One of 3 bytes or
	// less still brings a second ready-read call, with nothing added.
	for (const auto &piece : { bytes.left(3), bytes.mid(3) }) {
		QTimer::singleShot(0, &_context, [=, this] {
			if (_state == State::Connected) {
				_incoming += piece;
				_link.socketReadyRead();
			}
		});
	}
	return true;
}

void FakeSerialSocket::drop() {
	// holdDisconnects does not matter here: a drop is reported at once, and only for a connected
	// socket.
	if (_state == State::Connected) {
		_state = State::Unconnected;
		_link.socketDisconnected();
	}
}

std::unique_ptr<BluetoothRadio> CreateFakeBluetoothRadio(FakeBluetooth &fake) {
	return std::make_unique<FakeRadio>(fake);
}

} // namespace Ui::Platform::Testing
