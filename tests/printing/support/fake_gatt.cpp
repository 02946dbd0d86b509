/*
 * Plays the printer's end of a Low Energy connection for tests. A call from the link is logged in
 * the shared FakeGatt, and its outcome is passed to FakeGatt::schedule, so that signals reach the
 * link later, on the test's clock. Written bytes are gathered into frames and handed to the
 * simulator, whose replies return as notifications. FakeGatt::schedule has to be set before the
 * first delayed step, as calling an empty std::function throws.
 */
#include "support/fake_gatt.h"

#include "printing/pdp_printer.h"
#include "support/printer_simulator.h"

#include <algorithm>

namespace Ui::Platform::Testing {
namespace {

const auto kCccd = QBluetoothUuid(quint16(0x2902));

// Keeps log entries short: 0x2902 becomes "2902", and a UUID without a 16-bit form becomes its
// first eight hex digits.
QString Short(const QBluetoothUuid &uuid) {
	auto ok = false;
	const auto value = uuid.toUInt16(&ok);
	return ok
		? QString::number(value, 16)
		: uuid.toString(QUuid::WithoutBraces).left(8).toLower();
}

// The length of the Low Energy family frame at the start: data frames
// carry a two-byte length after their 66 AB, the others one byte.
int FrameLength(const QByteArray &bytes) {
	if (bytes.size() < 2) {
		return 0;
	} else if (uchar(bytes[1]) == 0xAB) {
		// The low byte comes first and the count covers the whole frame, header included: 66 AB 2C
		// 01 starts a frame of 300 bytes.
		return (bytes.size() < 4)
			? 0
			: (uchar(bytes[2]) | (uchar(bytes[3]) << 8));
	}
	return uchar(bytes[1]);
}

} // namespace

GattCharacteristic FakeCharacteristic(
		QBluetoothUuid uuid,
		int properties,
		int handle,
		bool configurable) {
	auto result = GattCharacteristic();
	result.uuid = uuid;
	result.properties = properties;
	result.handle = handle;
	result.valid = true;
	// The descriptor's handle is the characteristic's plus 100, so 11 gives 111, clear of the
	// handles used below.
	if (configurable && result.canNotify()) {
		result.descriptors.push_back({ kCccd, handle + 100, QByteArray(), true });
	}
	return result;
}

GattPeripheral SerialGattPrinter() {
	const auto uuid = [](quint16 value) { return QBluetoothUuid(value); };
	auto result = GattPeripheral();
	result.services = {
		{ uuid(0x1800), { FakeCharacteristic(uuid(0x2A00), GattRead, 1) } },
		{ uuid(0xFEE7), {
			FakeCharacteristic(uuid(0xFEC7), GattWrite, 2),
			FakeCharacteristic(uuid(0xFEC8), GattIndicate, 3),
		} },
		{ uuid(0x180A), { FakeCharacteristic(uuid(0x2A29), GattRead, 4) } },
		{ uuid(0xABF0), {
			FakeCharacteristic(uuid(0xABF1), GattWrite | GattWriteNoResponse, 10),
			FakeCharacteristic(uuid(0xABF2), GattNotify, 11),
		} },
	};
	return result;
}

std::unique_ptr<GattController> FakeGatt::createController(
		LowEnergyLink &link,
		const BluetoothDeviceRecord &device) {
	log.push_back("controller " + device.address);
	if (failCreate) {
		return nullptr;
	}
	return std::make_unique<FakeGattController>(*this, link);
}

FakeGattService::FakeGattService(
	FakeGatt &gatt,
	LowEnergyLink &link,
	QBluetoothUuid uuid,
	FakeCharacteristics list)
: _gatt(gatt)
, _link(link)
, _uuid(uuid)
, _list(std::move(list)) {
	_gatt.service = this;
	_gatt.log.push_back("service " + Short(uuid));
}

FakeGattService::~FakeGattService() {
	// A replacement may be built before the old service goes; the pointer then names the new one
	// and must stay.
	if (_gatt.service == this) {
		_gatt.service = nullptr;
	}
}

// The scheduled step holds a weak pointer to _alive, which dies with the service, so a callback
// that captured this is dropped instead of running on a destroyed object.
void FakeGattService::later(int ms, std::function<void()> callback) {
	_gatt.schedule(ms, [weak = std::weak_ptr(_alive), callback = std::move(callback)] {
		if (weak.lock()) {
			callback();
		}
	});
}

GattService::State FakeGattService::state() const {
	return current;
}

QBluetoothUuid FakeGattService::serviceUuid() const {
	return _uuid;
}

std::vector<GattCharacteristic> FakeGattService::characteristics() const {
	return _list;
}

GattCharacteristic FakeGattService::characteristic(const QBluetoothUuid &uuid) const {
	const auto i = std::find_if(begin(_list), end(_list), [&](const auto &c) {
		return c.uuid == uuid;
	});
	return (i != end(_list)) ? *i : GattCharacteristic();
}

void FakeGattService::discoverDetails() {
	_gatt.log.push_back("details " + Short(_uuid));
	current = State::Discovering;
	later(10, [this] {
		// The count lives in the peripheral and so carries over to a new service object: with 2,
		// the first two attempts fail and the third succeeds. After a failure the state stays
		// Discovering.
		if (_gatt.peripheral.detailErrors > 0) {
			--_gatt.peripheral.detailErrors;
			_link.serviceError(Error::OperationError);
			return;
		}
		current = State::Discovered;
		_link.serviceStateChanged(current);
	});
}

void FakeGattService::writeCharacteristic(
		const GattCharacteristic &characteristic,
		const QByteArray &data,
		WriteMode mode) {
	_gatt.written += data;
	_gatt.chunks.push_back(int(data.size()));
	_gatt.writeTimes.push_back(_gatt.now ? _gatt.now() : 0);
	_gatt.modes.push_back(mode);
	// The write being made is counted too. With a negative ackDelay nothing lowers the count, so
	// it grows with each write.
	_gatt.maxOutstanding = std::max(_gatt.maxOutstanding, ++_gatt.outstanding);
	if (_gatt.peripheral.ackDelay >= 0) {
		// The capture copies the characteristic and the data, since the caller's references may be
		// gone when the confirmation runs.
		later(_gatt.peripheral.ackDelay, [=, this] {
			--_gatt.outstanding;
			_link.characteristicWritten(characteristic, data);
		});
	}
	if (_gatt.printer) {
		_gatt.pending += data;
		answerFrames();
	}
}

void FakeGattService::answerFrames() {
	// One write may carry several frames and one frame may span several writes, so this runs until
	// the rest is not a whole frame, which stays pending.
	while (true) {
		const auto start = _gatt.pending.indexOf(char(0x66));
		if (start < 0) {
			_gatt.pending.clear();
			return;
		}
		_gatt.pending.remove(0, start);
		const auto length = FrameLength(_gatt.pending);
		if (!length || _gatt.pending.size() < length) {
			return;
		}
		const auto frame = _gatt.pending.left(length);
		_gatt.pending.remove(0, length);
		uchar reply[kReplyCapacity];
		auto size = 0;
		if (_gatt.printer->bluetoothWrite(
				reinterpret_cast<const uchar*>(frame.constData()),
				int(frame.size()),
				reply,
				&size)) {
			// A frame that gets no answer yields no notification, but the frames behind it are
			// still handled.
			continue;
		}
		const auto bytes = QByteArray(reinterpret_cast<const char*>(reply), size);
		// A five-byte reply arrives as three bytes and then two. Both pieces have the same delay,
		// so their order relies on the schedule running equal delays in the order they were given.
		for (const auto &piece : { bytes.left(3), bytes.mid(3) }) {
			later(1, [=, this] { notify(piece); });
		}
	}
}

void FakeGattService::notify(const QByteArray &value) {
	const auto i = std::find_if(begin(_list), end(_list), [](const auto &c) {
		return c.canNotify();
	});
	_link.characteristicChanged(
		(i != end(_list)) ? *i : GattCharacteristic(),
		value);
}

void FakeGattService::writeDescriptor(const GattDescriptor &descriptor, const QByteArray &value) {
	_gatt.log.push_back("cccd " + Short(descriptor.uuid) + " " + value.toHex());
	switch (_gatt.peripheral.cccd) {
	case GattPeripheral::Cccd::Confirm:
		later(5, [=, this] {
			_link.descriptorWritten(descriptor, value);
		});
		break;
	case GattPeripheral::Cccd::Reject:
		later(5, [this] {
			_link.serviceError(Error::DescriptorWriteError);
		});
		break;
	case GattPeripheral::Cccd::Silent:
		break;
	}
}

FakeGattController::FakeGattController(FakeGatt &gatt, LowEnergyLink &link)
: _gatt(gatt)
, _link(link) {
	_gatt.controller = this;
}

FakeGattController::~FakeGattController() {
	if (_gatt.controller == this) {
		_gatt.controller = nullptr;
	}
	// The state at destruction tells whether the link had already dropped or the controller was
	// let go while still in use.
	_gatt.log.push_back((current == State::Unconnected)
		? "release"
		: "release and disconnect");
}

void FakeGattController::later(int ms, std::function<void()> callback) {
	_gatt.schedule(ms, [weak = std::weak_ptr(_alive), callback = std::move(callback)] {
		if (weak.lock()) {
			callback();
		}
	});
}

GattController::State FakeGattController::state() const {
	return current;
}

void FakeGattController::setRemoteAddressType(bool random) {
	_gatt.log.push_back(random ? "random address" : "public address");
}

void FakeGattController::connectToDevice() {
	_gatt.log.push_back("connect");
	current = State::Connecting;
	// Without connects the state stays Connecting and no signal follows.
	if (_gatt.peripheral.connects) {
		later(50, [this] {
			current = State::Connected;
			_link.controllerConnected();
		});
	}
}

void FakeGattController::discoverServices() {
	_gatt.log.push_back("discover");
	if (!_gatt.peripheral.discovers) {
		return;
	}
	current = State::Discovering;
	later(20, [this] {
		// Services are announced while the state is still Discovering; it becomes Discovered just
		// before the signal that ends the scan.
		for (const auto &[uuid, list] : _gatt.peripheral.services) {
			_link.serviceDiscovered(uuid);
		}
		current = State::Discovered;
		_link.serviceScanDone();
	});
}

std::vector<QBluetoothUuid> FakeGattController::services() const {
	auto result = std::vector<QBluetoothUuid>();
	for (const auto &[uuid, list] : _gatt.peripheral.services) {
		result.push_back(uuid);
	}
	return result;
}

std::unique_ptr<GattService> FakeGattController::createServiceObject(
		const QBluetoothUuid &uuid) {
	for (const auto &[known, list] : _gatt.peripheral.services) {
		if (known == uuid) {
			return std::make_unique<FakeGattService>(_gatt, _link, uuid, list);
		}
	}
	return nullptr;
}

void FakeGattController::disconnectFromDevice() {
	_gatt.log.push_back("disconnect");
	current = State::Closing;
	// If the controller is destroyed within these 10 ms, later() discards the drop and the link
	// hears of no disconnection.
	later(10, [this] { drop(); });
}

QString FakeGattController::errorString() const {
	return _gatt.peripheral.error;
}

void FakeGattController::drop() {
	current = State::Unconnected;
	_link.controllerDisconnected();
}

} // namespace Ui::Platform::Testing
