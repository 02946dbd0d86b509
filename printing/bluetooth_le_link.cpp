/*
 * Drives one Bluetooth LE link to a printer, from choosing the scanned device to writing payloads
 * in small chunks, as a chain of short delayed steps run through the host's scheduler. An attempt
 * goes through controller creation, service discovery, probing of candidate services and the write
 * that turns notifications on; send refuses data until that last step is through. Controller and
 * service reports enter as method calls that move the chain on or start a retry. Delayed steps
 * keep a copy of a counter such as _attemptSerial, _bleAttempt, _serviceSerial or _sendStep and do
 * nothing once it has moved on, so code that ends a stage must raise the matching counter.
 */
#include "bluetooth_le_link.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtCore/QDebug>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <algorithm>

namespace Ui::Platform {
namespace {

constexpr auto kScanStopDelayMs = 800;
constexpr auto kConnectDelayMs = 400;
constexpr auto kServiceDiscoveryDelayMs = 600;
constexpr auto kRediscoveryDelayMs = 400;
constexpr auto kMaxRediscoveries = 3;
constexpr auto kDetailsDelayMs = 50;
constexpr auto kServiceRetryDelayMs = 200;
constexpr auto kMaxServiceRetries = 2;
constexpr auto kDescriptorDelayMs = 80;
constexpr auto kConfirmTimeoutMs = 500;
constexpr auto kConnectedDelayMs = 80;
constexpr auto kMaxReconnects = 2;
constexpr auto kReconnectStepMs = 400;
// Stored in _bleReconnects by stopAutomaticReconnects; being above kMaxReconnects, it makes the
// retry limit look used up.
constexpr auto kNoReconnects = 99;
// Fits the default ATT MTU of 23 bytes less the 3-byte write header. A 45-byte payload goes out as
// 20, 20 and 5 bytes.
constexpr auto kChunkSize = 20;
constexpr auto kAckTimeoutMs = 2000;
constexpr auto kCreditTimeoutMs = 50;
constexpr auto kCreditResetSleepMs = 16;
// Unconfirmed writes allowed at once when the characteristic is written without response.
constexpr auto kWriteWindow = 4;
constexpr auto kWritePaceMs = 8;

// These three lie on the Bluetooth base UUID, so ShortForm turns them into 0xABF0, 0xABF1 and
// 0xABF2.
const auto kSerialService = QBluetoothUuid(QString("0000ABF0-0000-1000-8000-00805F9B34FB"));
const auto kSerialWrite = QBluetoothUuid(QString("0000ABF1-0000-1000-8000-00805F9B34FB"));
const auto kSerialNotify = QBluetoothUuid(QString("0000ABF2-0000-1000-8000-00805F9B34FB"));
const auto kNordicService = QBluetoothUuid(QString("6E400001-B5A3-F393-E0A9-E50E24DCCA9E"));
const auto kNordicWrite = QBluetoothUuid(QString("6E400002-B5A3-F393-E0A9-E50E24DCCA9E"));
const auto kNordicNotify = QBluetoothUuid(QString("6E400003-B5A3-F393-E0A9-E50E24DCCA9E"));
const auto kMicrochipService = QBluetoothUuid(QString("49535343-FE7D-4AE5-8FA9-9FAFD205E455"));
const auto kMicrochipWrite = QBluetoothUuid(QString("49535343-8841-43F4-A8D4-ECBE34729BB3"));
const auto kMicrochipNotify = QBluetoothUuid(QString("49535343-1E4D-4BD9-BA61-23C647249616"));
// The standard client characteristic configuration descriptor (CCCD), through which a client turns
// notifications or indications on.
const auto kClientConfiguration = QBluetoothUuid(quint16(0x2902));

// The 16-bit form, -1 for a UUID outside the Bluetooth base.
int ShortForm(const QBluetoothUuid &uuid) {
	auto ok = false;
	const auto value = uuid.toUInt16(&ok);
	// The result is an int so that -1 cannot collide with a real 16-bit value.
	return ok ? int(value) : -1;
}

bool IsShort(const QBluetoothUuid &uuid, int value) {
	return ShortForm(uuid) == value;
}

QString UuidText(const QBluetoothUuid &uuid) {
	return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString NameText(const QString &name) {
	return name.isEmpty() ? QString("(unnamed)") : name;
}

bool Valid(const BluetoothDeviceRecord &device) {
	// One identity is enough: a record may carry an address or a UUID.
	return !device.address.isEmpty() || !device.uuid.isEmpty();
}

// Random static and private addresses have both top bits set.
bool RandomAddress(const QString &address) {
	const auto value = QBluetoothAddress(address).toUInt64();
	// Shifting the 48-bit address by 46 leaves its top two bits. A first byte of 0xC4 (binary
	// 11000100) gives 3 and true, 0x7C (01111100) gives 1 and false.
	return ((value >> 46) & 0x03) == 0x03;
}

// Probing rank of a service, lower first. PrioritizeBleServices uses the result as an index into
// five groups, so it has to stay within 0 to 4. Unknown services get 2, ahead of the generic ones
// but behind the serial ones.
int ServiceGroup(const QBluetoothUuid &uuid) {
	const auto value = ShortForm(uuid);
	if (uuid == kSerialService
		|| uuid == kNordicService
		|| uuid == kMicrochipService
		|| value == 0xABF0
		|| value == 0xFF00
		|| value == 0xFF10
		|| value == 0xFF80
		|| value == 0xFFF0) {
		return 0;
	} else if (value == 0x180A) {
		return 1;
	} else if (value == 0x1800 || value == 0x1801 || value == 0x180F) {
		return 3;
	} else if (value == 0xFEE7) {
		return 4;
	}
	return 2;
}

// Joins the names of the set flags with a bar. A mask with none of the five flags is shown in hex
// instead, so 0 becomes "0x00".
QString PropertiesText(int properties) {
	auto result = QStringList();
	const auto add = [&](int flag, const char *name) {
		if (properties & flag) {
			result.push_back(name);
		}
	};
	add(GattRead, "Read");
	add(GattWrite, "Write");
	add(GattWriteNoResponse, "WriteNoResponse");
	add(GattNotify, "Notify");
	add(GattIndicate, "Indicate");
	return result.isEmpty()
		? QString("0x%1").arg(properties, 2, 16, QChar('0'))
		: result.join('|');
}

QString ControllerStateText(GattController::State state) {
	using State = GattController::State;
	switch (state) {
	case State::Unconnected: return "Unconnected";
	case State::Connecting: return "Connecting";
	case State::Connected: return "Connected";
	case State::Discovering: return "Discovering";
	case State::Discovered: return "Discovered";
	case State::Closing: return "Closing";
	case State::Advertising: return "Advertising";
	}
	return QString();
}

QString ServiceErrorName(GattService::Error error) {
	using Error = GattService::Error;
	switch (error) {
	case Error::NoError: return "NoError";
	case Error::OperationError: return "OperationError";
	case Error::CharacteristicWriteError: return "CharacteristicWriteError";
	case Error::DescriptorWriteError: return "DescriptorWriteError";
	case Error::UnknownError: return "UnknownError";
	case Error::CharacteristicReadError: return "CharacteristicReadError";
	case Error::DescriptorReadError: return "DescriptorReadError";
	}
	return QString::number(int(error));
}

} // namespace

bool GattCharacteristic::canWrite() const {
	// Either way of writing is enough here; send later picks the mode from the same flags.
	return properties & (GattWrite | GattWriteNoResponse);
}

bool GattCharacteristic::canNotify() const {
	return properties & (GattNotify | GattIndicate);
}

GattDescriptor GattCharacteristic::descriptor(const QBluetoothUuid &uuid) const {
	const auto i = std::find_if(begin(descriptors), end(descriptors), [&](
			const GattDescriptor &descriptor) {
		return descriptor.valid && descriptor.uuid == uuid;
	});
	// A default record stands for "not found", so callers test valid before using the result.
	return (i != end(descriptors)) ? *i : GattDescriptor();
}

// Swaps a target that is not low energy for a scanned low energy record of the same device.
// Without a match the target comes back unchanged, so the caller has to check IsLowEnergyDevice
// again, as connectToBle does.
BluetoothDeviceRecord ResolveBleDevice(
		const BluetoothDeviceRecord &target,
		const std::map<QString, BluetoothDeviceRecord> &devices) {
	if (IsLowEnergyDevice(target)) {
		return target;
	}
	const auto find = [&](auto &&matches) -> const BluetoothDeviceRecord* {
		// The map is walked in key order, so of several matching records the one with the smallest
		// key wins.
		for (const auto &[name, device] : devices) {
			if (IsLowEnergyDevice(device) && matches(device)) {
				return &device;
			}
		}
		return nullptr;
	};
	if (!target.address.isEmpty()) {
		if (const auto found = find([&](const BluetoothDeviceRecord &device) {
				return device.address == target.address;
			})) {
			return *found;
		}
	}
	// The name comes second because several devices can share one, while an address names a single
	// device.
	if (!target.name.isEmpty()) {
		if (const auto found = find([&](const BluetoothDeviceRecord &device) {
				return device.name == target.name;
			})) {
			return *found;
		}
	}
	return target;
}

std::vector<QBluetoothUuid> PrioritizeBleServices(
		const std::vector<QBluetoothUuid> &services) {
	// One group for each rank that ServiceGroup can return; order within a group follows the
	// input, apart from 0xABF0.
	auto groups = std::vector<std::vector<QBluetoothUuid>>(5);
	for (const auto &uuid : services) {
		auto &group = groups[ServiceGroup(uuid)];
		// The serial service goes to the front of its group, and so of the whole result. Input
		// 0x1800, 0xFFF0, 0xABF0, 0x180A gives 0xABF0, 0xFFF0, 0x180A, 0x1800.
		if (uuid == kSerialService || IsShort(uuid, 0xABF0)) {
			group.insert(begin(group), uuid);
		} else {
			group.push_back(uuid);
		}
	}
	auto result = std::vector<QBluetoothUuid>();
	for (const auto &group : groups) {
		result.insert(end(result), begin(group), end(group));
	}
	return result;
}

// Fills the write and notify slots in falling order of preference: known UUIDs first, then the
// 0xFF01 and 0xFF02 pair, then whatever the properties allow. After the first loop a step fills a
// slot only while it is still invalid, so the order of the calls is the order of preference.
BleCharacteristics SelectBleCharacteristics(
		const std::vector<GattCharacteristic> &characteristics) {
	auto result = BleCharacteristics();
	auto &write = result.write;
	auto &notify = result.notify;
	for (const auto &c : characteristics) {
		if (c.uuid == kSerialWrite || IsShort(c.uuid, 0xABF1)) {
			write = c;
		}
		if (c.uuid == kSerialNotify || IsShort(c.uuid, 0xABF2)) {
			notify = c;
		}
	}
	const auto byUuid = [&](
			const QBluetoothUuid &writeUuid,
			const QBluetoothUuid &notifyUuid) {
		for (const auto &c : characteristics) {
			if (!write.valid && c.uuid == writeUuid) {
				write = c;
			}
			if (!notify.valid && c.uuid == notifyUuid) {
				notify = c;
			}
		}
	};
	byUuid(kNordicWrite, kNordicNotify);
	byUuid(kMicrochipWrite, kMicrochipNotify);
	// Takes the first match in discovery order and leaves a filled slot alone.
	const auto first = [&](GattCharacteristic &slot, auto &&matches) {
		if (slot.valid) {
			return;
		}
		const auto i = std::find_if(
			begin(characteristics),
			end(characteristics),
			matches);
		if (i != end(characteristics)) {
			slot = *i;
		}
	};
	first(notify, [](const GattCharacteristic &c) {
		return IsShort(c.uuid, 0xFF01) && c.canNotify();
	});
	first(write, [](const GattCharacteristic &c) {
		return IsShort(c.uuid, 0xFF02) && c.canWrite();
	});
	// A characteristic that can write but not notify is preferred, which leaves one that can do
	// both free for the notify slot.
	first(write, [](const GattCharacteristic &c) {
		return c.canWrite() && !c.canNotify();
	});
	first(write, [](const GattCharacteristic &c) { return c.canWrite(); });
	first(notify, [](const GattCharacteristic &c) {
		return c.canNotify() && !c.canWrite();
	});
	first(notify, [](const GattCharacteristic &c) { return c.canNotify(); });
	// Both slots can land on one characteristic. With A and B both able to write and notify, each
	// slot first gets A, and write is then moved to B. If A is the sole writable one, both slots
	// keep it.
	if (write.valid && notify.valid && write.uuid == notify.uuid) {
		const auto i = std::find_if(begin(characteristics), end(characteristics), [&](
				const GattCharacteristic &c) {
			return c.canWrite() && c.uuid != notify.uuid;
		});
		if (i != end(characteristics)) {
			write = *i;
		}
	}
	return result;
}

LowEnergyLink::LowEnergyLink(LowEnergyLinkHost &host) : _host(host) {
}

LowEnergyLink::~LowEnergyLink() {
	// Cleared first, so steps still queued with the host find the link gone and do nothing; a send
	// in progress then ends without its done callback. resetBle may still schedule a step, so the
	// host has to outlive the link.
	_alive = nullptr;
	resetBle();
}

// Runs the callback through the host's scheduler unless the link is destroyed before then. That
// covers lifetime alone: callbacks also have to compare a counter or state themselves to notice
// that their stage is over.
void LowEnergyLink::later(int ms, std::function<void()> callback) {
	_host.schedule(ms, [alive = std::weak_ptr(_alive), callback = std::move(callback)] {
		if (alive.lock()) {
			callback();
		}
	});
}

bool LowEnergyLink::controllerGone() const {
	// No controller counts as "not gone", so callers that need one test _controller separately.
	if (!_controller) {
		return false;
	}
	const auto state = _controller->state();
	return (state == GattController::State::Unconnected)
		|| (state == GattController::State::Closing);
}

bool LowEnergyLink::isConnected() const {
	return _linkIsBle && _bleReady && _controller && !controllerGone();
}

bool LowEnergyLink::connectInProgress() const {
	return _connectInProgress;
}

bool LowEnergyLink::pendingConnect() const {
	return _pendingBleConnect;
}

bool LowEnergyLink::reconnectScheduled() const {
	return _bleReconnectScheduled;
}

bool LowEnergyLink::linkIsBle() const {
	return _linkIsBle;
}

GattController::State LowEnergyLink::controllerState() const {
	return _controller ? _controller->state() : GattController::State::Unconnected;
}

void LowEnergyLink::connectToBle(const BluetoothDeviceRecord &target) {
	// Delayed steps of an earlier attempt compare this number and stop.
	++_attemptSerial;
	_name = target.name;
	_connectInProgress = true;
	_bleReconnectScheduled = false;
	// The caller's record may come from a classic scan, so a low energy record of the same device
	// is looked up among the scanned ones.
	const auto device = ResolveBleDevice(target, _host.scannedDevices());
	if (!IsLowEnergyDevice(device)) {
		_connectInProgress = false;
		_host.errorOccurred(1, QString("Cannot use current scan result for BLE (missing LE/deviceUuid). Please keep advertising, rescan in BLE mode, then connect. Device: %1 [%2] (%3)").arg(
			NameText(device.name),
			DeviceIdentity(device),
			DeviceTypeText(device)));
		return;
	}
	_linkIsBle = true;
	_bleTarget = device;
	// The retry counters start afresh for an attempt that was asked for; automatic reconnects go
	// through startBleConnection instead and keep _bleReconnects.
	_bleResetting = false;
	_bleReconnects = 0;
	_gattRediscoveries = 0;
	_host.prepareAdapter();
	_pendingDevice = device;
	// Set before the scanner is looked at, because maybeStartPendingConnect does nothing without
	// it.
	_pendingBleConnect = true;
	if (!_host.scannerActive()) {
		qDebug().noquote() << "扫描已结束，稍后发起 BLE 连接...";
		maybeStartPendingConnect();
	} else {
		qDebug().noquote() << "等待 BLE 扫描完全停止后再连接（避免 BlueZ 中断 GATT）...";
		_host.stopScanner();
		later(kScanStopDelayMs, [this] { maybeStartPendingConnect(); });
	}
}

void LowEnergyLink::maybeStartPendingConnect() {
	// With the scanner still active the flag stays set, so a later call can start the connection.
	if (!_pendingBleConnect || _host.scannerActive()) {
		return;
	}
	// Taken down before the delay, so a second call meanwhile cannot start a second connection.
	_pendingBleConnect = false;
	const auto serial = _attemptSerial;
	later(kConnectDelayMs, [=, this] {
		if (serial != _attemptSerial || !_linkIsBle) {
			return;
		} else if (!Valid(_pendingDevice)) {
			controllerCreationFailed();
			return;
		}
		startBleConnection(_pendingDevice);
	});
}

// Acts while the connection still waits for its start. Once maybeStartPendingConnect has taken the
// flag this does nothing, and raising _attemptSerial through reset is what stops the delayed
// start.
void LowEnergyLink::cancelPendingConnect() {
	if (!_pendingBleConnect) {
		return;
	}
	++_attemptSerial;
	_pendingBleConnect = false;
	_connectInProgress = false;
	_linkIsBle = false;
}

void LowEnergyLink::startBleConnection(const BluetoothDeviceRecord &device) {
	// Counts connection tries, automatic reconnects included, while _attemptSerial stays the same
	// across those reconnects. Steps that belong to one controller compare this number.
	++_bleAttempt;
	_gattRediscoveries = 0;
	_bleReconnectScheduled = false;
	qDebug().noquote() << QString("BLE 连接中: %1 (%2)").arg(
		NameText(device.name),
		DeviceIdentity(device));

	// The attempt may end while BlueZ is being prepared.
	const auto serial = _attemptSerial;
	const auto attempt = _bleAttempt;
	// This callback goes to the host directly and not through later, so it carries its own
	// lifetime check. The capture copies device, because the reference may point at a member that
	// changes before the host is ready.
	_host.prepareBleLink(device.address, [=, this, alive = std::weak_ptr(_alive)] {
		if (alive.lock() && serial == _attemptSerial && attempt == _bleAttempt) {
			createBleController(device);
		}
	});
}

void LowEnergyLink::createBleController(const BluetoothDeviceRecord &device) {
	// The old controller goes together with its service and send state, so nothing of it is mixed
	// with the new one.
	if (_controller) {
		resetBle();
	}
	_controller = _host.createController(*this, device);
	if (!_controller) {
		controllerCreationFailed();
		return;
	}
	const auto random = RandomAddress(device.address);
	qDebug().noquote() << QString("BLE 地址类型: %1").arg(random ? "Random" : "Public");
	// Has to come before connectToDevice, since the address type is part of what the connection is
	// opened with.
	_controller->setRemoteAddressType(random);
	_controller->connectToDevice();
}

// The attempt ends here: no controller means nothing would report later.
void LowEnergyLink::controllerCreationFailed() {
	// The flag makes connected(false) go out once per attempt; the error below is reported either
	// way.
	if (_connectInProgress) {
		_connectInProgress = false;
		_host.connected(_name, ModeBle, false);
	}
	_host.errorOccurred(1, "无法创建 QLowEnergyController");
}

void LowEnergyLink::controllerConnected() {
	_linkIsBle = true;
	// The connecting phase ends here although the link takes no data yet. connected(true) follows
	// when notifications are set up.
	_connectInProgress = false;
	qDebug().noquote() << "BLE 已连接，开始发现服务...";
	const auto attempt = _bleAttempt;
	later(kServiceDiscoveryDelayMs, [=, this] {
		if (attempt == _bleAttempt) {
			requestBleServiceDiscovery();
		}
	});
}

void LowEnergyLink::requestBleServiceDiscovery() {
	// Discovery is started from the plain Connected state alone, so one that is running or
	// finished is not started again.
	if (_controller && _controller->state() == GattController::State::Connected) {
		_controller->discoverServices();
	}
}

void LowEnergyLink::serviceDiscovered(const QBluetoothUuid &uuid) {
	qDebug().noquote() << "BLE service:" << UuidText(uuid);
}

void LowEnergyLink::serviceScanDone() {
	if (!_controller) {
		return;
	}
	const auto services = _controller->services();
	// An empty list is treated as a failed setup: the whole connection is retried first, and the
	// error goes out when no retry can be scheduled.
	if (services.empty()) {
		if (!handleLinuxBleSetupFailure("未发现 GATT 服务，继续重试 BLE")) {
			_host.errorOccurred(2, "BLE found no services, and classic SPP fallback unavailable");
		}
		return;
	}
	_serviceCandidates = PrioritizeBleServices(services);
	qDebug().noquote() << QString("共发现 %1 个 BLE 服务，优先探测 0xABF0/串口/0x180A...").arg(
		services.size());
	tryNextBleService();
}

// tryNextBleService releases the current service, so it is run from the event loop and not inside
// that service's own report.
void LowEnergyLink::tryNextBleServiceLater() {
	const auto attempt = _bleAttempt;
	const auto serial = _serviceSerial;
	later(0, [=, this] {
		// A reset or another service probed meanwhile ends this step.
		if (attempt == _bleAttempt && serial == _serviceSerial) {
			tryNextBleService();
		}
	});
}

void LowEnergyLink::tryNextBleService() {
	// A link that is set up, or was, must not lose its service to a late probing step.
	if (_bleReady || _notificationsConfigured || _bleSessionSeen) {
		return;
	} else if (!_controller) {
		_host.errorOccurred(3, "BLE 控制器无效");
		return;
	} else if (controllerGone()) {
		qDebug().noquote() << "BLE 连接已断开，停止服务探测";
		return;
	}
	// Read before the service is dropped. A retry puts the same UUID back in front, and its retry
	// count must survive that; a different UUID starts again from 0.
	const auto previous = _service ? _service->serviceUuid() : QBluetoothUuid();
	dropService();
	clearCharacteristics();
	while (!_serviceCandidates.empty()) {
		const auto uuid = _serviceCandidates.front();
		// Removed before it is tried, so a service whose object cannot be created is passed over
		// and the loop ends.
		_serviceCandidates.erase(begin(_serviceCandidates));
		if (uuid != previous) {
			_serviceRetries = 0;
		}
		auto service = _controller->createServiceObject(uuid);
		if (!service) {
			qDebug().noquote() << "无法创建服务对象:" << UuidText(uuid);
			continue;
		}
		_service = std::move(service);
		// Marks this probe; dropService raises the number again, which cancels the delayed steps
		// below.
		const auto serial = ++_serviceSerial;
		qDebug().noquote() << QString("探测服务 %1 ...").arg(UuidText(uuid));
		later(kDetailsDelayMs, [=, this] {
			if (serial == _serviceSerial
				&& _service
				&& _service->state() == GattService::State::DiscoveryRequired) {
				_service->discoverDetails();
			}
		});
		return;
	}
	// Reached when the candidates have run out. A reconnect is tried before the error is reported.
	if (!_bleReady
		&& !handleLinuxBleSetupFailure("未找到可用 BLE 读写特征，继续重试 BLE")) {
		_host.errorOccurred(9, "未找到可用 BLE 读写特征（Windows 验证程序目标服务为 0xABF0）");
	}
}

// Moves probing on when details have arrived or the service became invalid; other states are
// ignored.
void LowEnergyLink::serviceStateChanged(GattService::State state) {
	if (!_service) {
		return;
	}
	using State = GattService::State;
	if (state == State::Discovered) {
		_serviceRetries = 0;
		const auto characteristics = _service->characteristics();
		const auto chosen = SelectBleCharacteristics(characteristics);
		_writeCharacteristic = chosen.write;
		_notifyCharacteristic = chosen.notify;
		const auto uuid = _service->serviceUuid();
		qDebug().noquote() << QString("服务 %1 发现 %2 个特征").arg(
			UuidText(uuid),
			QString::number(characteristics.size()));
		for (const auto &c : characteristics) {
			qDebug().noquote()
				<< " char" << UuidText(c.uuid)
				<< "props" << PropertiesText(c.properties);
		}
		if (_writeCharacteristic.valid && _notifyCharacteristic.valid) {
			// 0xFEE7 is turned down even when it offers both characteristics; probing goes on with
			// the remaining candidates.
			if (!IsShort(uuid, 0xFEE7)) {
				_bleReady = false;
				_notificationsConfigured = false;
				// The choice is final: if notifications fail on this service, the connection is
				// retried and the other services are not probed.
				_serviceCandidates.clear();
				qDebug().noquote() << QString("BLE chars: write=%1 notify=%2 (wait CCCD)").arg(
					UuidText(_writeCharacteristic.uuid),
					UuidText(_notifyCharacteristic.uuid));
				enableBleNotifications();
				return;
			}
			qDebug().noquote() << (_serviceCandidates.empty()
				? QString("skip discouraged BLE service %1 (0xFEE7 not accepted)")
				: QString("skip discouraged BLE service %1, prefer 0x180A/other candidates...")).arg(
					UuidText(uuid));
		} else {
			qDebug().noquote() << QString("服务 %1 缺少可写/可通知特征，继续探测...").arg(
				UuidText(uuid));
		}
		tryNextBleServiceLater();
	} else if (state == State::Invalid) {
		// During or after a session an invalid service means a lost link. _bleSessionSeen is kept,
		// so controllerDisconnected still takes this for a broken session and not for a failed
		// setup.
		if (_bleReady || _notificationsConfigured || _bleSessionSeen) {
			qDebug().noquote() << "BLE 服务失效（连接已断开）";
			_bleReady = false;
			_notificationsConfigured = false;
			_serviceCandidates.clear();
		} else if (!_controller || controllerGone()) {
			qDebug().noquote() << "BLE 连接在服务发现阶段断开";
			_serviceCandidates.clear();
		} else {
			qDebug().noquote() << "BLE 服务变为无效，尝试下一个服务...";
			tryNextBleServiceLater();
		}
	}
}

void LowEnergyLink::enableBleNotifications() {
	if (!_service || !_notifyCharacteristic.valid) {
		return;
	}
	const auto serial = _serviceSerial;
	later(kDescriptorDelayMs, [=, this] {
		writeNotificationDescriptor(serial);
	});
}

// Runs after a delay, so the service, the connection and the discovery state are all checked
// again. The number passed in ties the step to the service it was asked for.
void LowEnergyLink::writeNotificationDescriptor(int serviceSerial) {
	if (serviceSerial != _serviceSerial
		|| !_service
		|| controllerGone()
		|| _service->state() != GattService::State::Discovered) {
		return;
	}
	auto descriptor = _notifyCharacteristic.descriptor(kClientConfiguration);
	if (!descriptor.valid) {
		// The stored copy may lack the descriptor, so the service is asked once more before giving
		// up.
		descriptor = _service->characteristic(
			_notifyCharacteristic.uuid).descriptor(kClientConfiguration);
	}
	if (!descriptor.valid) {
		_host.bleNotifications(false);
		qDebug().noquote() << "BLE 通知描述符不可用，可发送但可能收不到通知";
		// Without replies the printer cannot be driven: the setup failed.
		notificationsFailed(
			"BLE 通知描述符不可用，继续重试 BLE",
			"BLE notifications unavailable (no notification descriptor)");
		return;
	}
	// The value is 16-bit little-endian: 0x0001 turns notifications on, 0x0002 indications.
	// Notifications win when both are offered.
	const auto value = (_notifyCharacteristic.properties & GattNotify)
		? QByteArray::fromHex("0100")
		: QByteArray::fromHex("0200");
	_notificationsConfigured = false;
	// Set before the write, so a report that comes during the call already finds it. serviceError
	// uses it to tell a refused descriptor from other errors.
	_cccdPending = true;
	_service->writeDescriptor(descriptor, value);
	qDebug().noquote() << QString("requested BLE notify CCCD: %1").arg(
		UuidText(_notifyCharacteristic.uuid));
	later(kConfirmTimeoutMs, [=, this] {
		confirmationTimedOut(serviceSerial);
	});
}

// Silence is taken for consent: after 500 ms without a confirmation or a refusal the link counts
// as ready. A confirmation that comes later finds both flags set and is ignored, so
// connected(true) is not reported twice.
void LowEnergyLink::confirmationTimedOut(int serviceSerial) {
	if (serviceSerial != _serviceSerial
		|| !_cccdPending
		|| _notificationsConfigured
		|| controllerGone()) {
		return;
	}
	qDebug().noquote() << "BLE CCCD confirm timeout, continue anyway";
	_cccdPending = false;
	_notificationsConfigured = true;
	_bleReady = true;
	_bleSessionSeen = true;
	_host.bleNotifications(true);
	_host.connected(_name, ModeBle, true);
}

void LowEnergyLink::notificationsFailed(const QString &reason, const QString &text) {
	_cccdPending = false;
	if (handleLinuxBleSetupFailure(reason)) {
		return;
	}
	// The link is cleared before the error is reported, so the host finds no half-open controller
	// when it reacts.
	resetBle();
	_host.errorOccurred(9, text);
}

void LowEnergyLink::descriptorWritten(
		const GattDescriptor &descriptor,
		const QByteArray &value) {
	qDebug().noquote() << QString("BLE CCCD written %1 value=%2").arg(
		UuidText(descriptor.uuid),
		QString::fromLatin1(value.toHex()));
	if (!_service
		|| descriptor.uuid != kClientConfiguration
		|| (value != QByteArray::fromHex("0100")
			&& value != QByteArray::fromHex("0200"))
		|| (_notificationsConfigured && _bleReady)) {
		return;
	}
	_cccdPending = false;
	// send accepts data from this point, slightly before the delayed connected(true) below.
	_bleReady = true;
	_notificationsConfigured = true;
	_bleSessionSeen = true;
	_host.bleNotifications(true);
	const auto serial = _serviceSerial;
	later(kConnectedDelayMs, [=, this] {
		// A link asked to close meanwhile is not reported as usable.
		if (serial == _serviceSerial
			&& _bleReady
			&& _notificationsConfigured
			&& !controllerGone()) {
			_host.connected(_name, ModeBle, true);
		}
	});
}

void LowEnergyLink::characteristicChanged(
		const GattCharacteristic &characteristic,
		const QByteArray &value) {
	Q_UNUSED(characteristic);
	if (!_service) {
		return;
	}
	// Incoming data is taken as a sign that the printer has consumed what was sent, so the write
	// window is emptied.
	_pendingWrites = 0;
	_bleReconnects = 0;
	_bleSessionSeen = true;
	// wakeSend only queues a step, so the host gets the data before that step runs.
	wakeSend();
	_host.dataReceived(value);
}

void LowEnergyLink::characteristicWritten(
		const GattCharacteristic &characteristic,
		const QByteArray &value) {
	Q_UNUSED(characteristic);
	Q_UNUSED(value);
	// Serves both write modes: the flag answers a write with response, the count below belongs to
	// writes without one.
	_writeAcked = true;
	// A notification or the credit timeout may have set the count to 0 while confirmations were
	// still on their way, so it must not go below that.
	if (_pendingWrites > 0) {
		--_pendingWrites;
	}
	wakeSend();
}

void LowEnergyLink::serviceError(GattService::Error error) {
	using Error = GattService::Error;
	qDebug().noquote() << "QLowEnergyService::ServiceError:" << ServiceErrorName(error);
	if (!_service) {
		return;
	}
	if (error == Error::CharacteristicWriteError) {
		_writeFailed = true;
		// The wait for an answer ends on failure too; continueSend looks at _writeFailed first, so
		// this is not mistaken for success.
		_writeAcked = true;
		wakeSend();
	}
	if (error == Error::DescriptorWriteError && _cccdPending) {
		// A refused notification descriptor leaves the printer silent.
		qDebug().noquote() << "BLE CCCD write rejected";
		notificationsFailed(
			"BLE CCCD 写入被拒绝，继续重试 BLE",
			"BLE notifications could not be enabled (descriptor write rejected)");
		return;
	}
	// The rest of the method picks another service, which makes sense during setup alone. Later
	// errors are logged and left to the send and disconnect paths.
	const auto setup = !_bleReady && !_notificationsConfigured && !_bleSessionSeen;
	const auto usable = _controller && !controllerGone();
	const auto state = _service->state();
	if (!setup || !usable || state == GattService::State::Discovered) {
		qDebug().noquote() << QString("BLE service error ignored during session/teardown: %1").arg(
			ServiceErrorName(error));
		return;
	}
	// These errors may pass, so the same service gets two more tries: the first two errors bring
	// the count to 1 and 2, the third moves on to the next candidate.
	if ((error == Error::OperationError || error == Error::UnknownError)
		&& _serviceRetries < kMaxServiceRetries
		&& state != GattService::State::Invalid) {
		++_serviceRetries;
		qDebug().noquote() << QString("BLE 服务发现临时失败(error=%1)，重试 %2/2 ...").arg(
			QString::number(int(error)),
			QString::number(_serviceRetries));
		const auto serial = _serviceSerial;
		later(kServiceRetryDelayMs, [=, this] {
			if (serial != _serviceSerial
				|| !_service
				|| _service->state() == GattService::State::Discovered) {
				return;
			} else if (_service->state() == GattService::State::Invalid) {
				qDebug().noquote() << "BLE 服务错误，尝试下一个服务...";
			} else {
				// Back to the front, so tryNextBleService makes a new object for the same UUID and
				// keeps its retry count.
				_serviceCandidates.insert(
					begin(_serviceCandidates),
					_service->serviceUuid());
			}
			tryNextBleService();
		});
		return;
	}
	qDebug().noquote() << QString("BLE 服务错误(error=%1)，尝试下一个服务...").arg(
		int(error));
	tryNextBleServiceLater();
}

// Replaces the stored copies with what the service holds now. A characteristic the service no
// longer returns as valid keeps its old copy.
void LowEnergyLink::refreshBleCharacteristics() {
	if (!_service) {
		return;
	}
	const auto refresh = [&](GattCharacteristic &characteristic) {
		if (!characteristic.valid) {
			return;
		}
		auto current = _service->characteristic(characteristic.uuid);
		if (current.valid) {
			characteristic = std::move(current);
		}
	};
	refresh(_writeCharacteristic);
	refresh(_notifyCharacteristic);
}

bool LowEnergyLink::writable() const {
	return _bleReady
		&& _notificationsConfigured
		&& _service
		&& _writeCharacteristic.valid
		&& !controllerGone();
}

// Starts writing a payload and returns at once. False means nothing was started and done will not
// be called; after true, done gets the outcome unless the link is destroyed first. One payload is
// written at a time.
bool LowEnergyLink::send(const QByteArray &data, std::function<void(bool)> done) {
	// A payload asked for while another one is written would mix the two
	// payloads' chunks.
	if (data.isEmpty() || _writing || !writable()) {
		return false;
	}
	refreshBleCharacteristics();
	const auto properties = _writeCharacteristic.properties;
	// Writing with response is chosen when both modes are offered, as it confirms chunks one by
	// one.
	const auto withResponse = (properties & GattWrite) != 0;
	if (!withResponse && !(properties & GattWriteNoResponse)) {
		return false;
	}
	_writeMode = withResponse
		? GattService::WriteMode::WithResponse
		: GattService::WriteMode::WithoutResponse;
	_writeFailed = false;
	qDebug().noquote() << QString("BLE TX start len=%1 mode=%2 chunk=%3 pace=%4ms window=%5").arg(
		QString::number(data.size()),
		withResponse ? "WriteAck" : "WriteNR",
		QString::number(kChunkSize),
		QString::number(withResponse ? 0 : kWritePaceMs),
		QString::number(withResponse ? 0 : kWriteWindow));
	_writing = true;
	_payload = data;
	_payloadOffset = 0;
	_sendDone = std::move(done);
	// A cancel raises _writeSession, so this send stays interrupted even if the link is ready
	// again by the time it looks.
	_sendSession = _writeSession;
	_sendWait = SendWait::None;
	writeNextChunk();
	return true;
}

void LowEnergyLink::finishSend(bool success) {
	if (!_writing) {
		return;
	}
	// Everything is cleared before the callbacks run, so done may start the next send.
	_writing = false;
	_sendWait = SendWait::None;
	_payload = QByteArray();
	auto done = std::exchange(_sendDone, nullptr);
	// The error handler may destroy the link, so this is checked before done is called.
	const auto alive = std::weak_ptr(_alive);
	if (!success) {
		_host.errorOccurred(9, "BLE write flow-control failed");
	}
	if (done && alive.lock()) {
		done(success);
	}
}

bool LowEnergyLink::sendInterrupted() const {
	// A changed session counts as an interruption even when the link itself is fine.
	return _sendSession != _writeSession
		|| !_bleReady
		|| !_service
		|| !_controller
		|| controllerGone();
}

void LowEnergyLink::wakeSend() {
	if (!_writing || _sendWait == SendWait::None) {
		return;
	}
	// Goes on from the event loop, outside the report that woke it.
	const auto step = _sendStep;
	later(0, [=, this] {
		if (step == _sendStep) {
			continueSend();
		}
	});
}

void LowEnergyLink::continueSend() {
	if (!_writing) {
		return;
	}
	switch (_sendWait) {
	case SendWait::None:
		return;
	case SendWait::Ack:
		// Checked before _writeAcked, because a failed or cancelled write sets that flag as well.
		if (_writeFailed || sendInterrupted()) {
			finishSend(false);
		} else if (_writeAcked) {
			_sendWait = SendWait::None;
			writeNextChunk();
		}
		return;
	case SendWait::Credit:
		if (sendInterrupted()) {
			finishSend(false);
		} else if (_pendingWrites < kWriteWindow) {
			_sendWait = SendWait::None;
			writeNextChunk();
		}
		return;
	// A wake can end the send here but not speed it up: the next chunk is left to the pace timer,
	// which keeps the 8 ms gap.
	case SendWait::Pace:
		if (sendInterrupted()) {
			finishSend(false);
		}
		return;
	}
}

// Writes one chunk and sets up what ends the wait for it: an answer or a timeout with response, a
// timer without. It is called again for the following chunk until the offset reaches the payload
// size.
void LowEnergyLink::writeNextChunk() {
	if (_payloadOffset >= _payload.size()) {
		finishSend(!_writeFailed);
		return;
	} else if (_writeFailed || !writable() || sendInterrupted()) {
		finishSend(false);
		return;
	}
	// mid stops at the end of the data, so the last chunk may be shorter.
	const auto chunk = _payload.mid(_payloadOffset, kChunkSize);
	const auto step = ++_sendStep;
	if (_writeMode == GattService::WriteMode::WithResponse) {
		// The flags, offset and wait state are set before the write, so a report that comes during
		// the call is not overwritten.
		_writeAcked = false;
		_writeFailed = false;
		_payloadOffset += int(chunk.size());
		_sendWait = SendWait::Ack;
		_service->writeCharacteristic(_writeCharacteristic, chunk, _writeMode);
		later(kAckTimeoutMs, [=, this] {
			// The step number keeps this timer from ending the wait of a later chunk.
			if (!_writing || _sendWait != SendWait::Ack || step != _sendStep) {
				return;
			}
			qWarning().noquote() << QString("BLE WriteWithResponse ack timeout, chunk=%1").arg(
				chunk.size());
			_writeAcked = true;
			finishSend(false);
		});
		return;
	}
	// After four unconfirmed writes the fifth waits here. With no sign from the printer it goes on
	// after 50 ms plus the 16 ms below.
	if (_pendingWrites >= kWriteWindow) {
		// The window is full: a confirmation or a notification frees it;
		// without either it is taken for empty after a while.
		_sendWait = SendWait::Credit;
		later(kCreditTimeoutMs, [=, this] {
			if (!_writing || _sendWait != SendWait::Credit || step != _sendStep) {
				return;
			}
			_pendingWrites = 0;
			// Raising the step drops wakes queued earlier. The wait stays Credit, so a report
			// during the pause can still continue the send sooner.
			const auto reset = ++_sendStep;
			later(kCreditResetSleepMs, [=, this] {
				if (reset == _sendStep) {
					continueSend();
				}
			});
		});
		return;
	}
	_writeFailed = false;
	_payloadOffset += int(chunk.size());
	++_pendingWrites;
	_sendWait = SendWait::Pace;
	_service->writeCharacteristic(_writeCharacteristic, chunk, _writeMode);
	later(kWritePaceMs, [=, this] {
		if (!_writing || _sendWait != SendWait::Pace || step != _sendStep) {
			return;
		}
		// Cleared before going on, so a wake that comes in while the next step is decided is
		// ignored.
		_sendWait = SendWait::None;
		if (_writeFailed || sendInterrupted()) {
			finishSend(false);
		} else {
			writeNextChunk();
		}
	});
}

// Makes a running send fail at its next step by giving it an outdated session. The send is not
// finished here: the wake queues the step that ends it and calls done.
void LowEnergyLink::cancelBleWriteWait() {
	++_writeSession;
	_pendingWrites = 0;
	_writeAcked = true;
	_writeFailed = false;
	wakeSend();
}

void LowEnergyLink::controllerError(int error) {
	const auto errorText = _controller ? _controller->errorString() : QString();
	const auto text = QString("BLE 错误: %1 (code=%2)").arg(
		errorText.isEmpty() ? QString("未知错误") : errorText,
		QString::number(error));
	if (!_bleReady) {
		qDebug().noquote() << text;
		// The session had already been up, so setup is not repeated and the error goes straight to
		// the host.
		if (_bleSessionSeen) {
			_host.errorOccurred(1, text);
			return;
		} else if (_controller
			&& _controller->state() == GattController::State::Connected
			&& _gattRediscoveries < kMaxRediscoveries) {
			++_gattRediscoveries;
			qDebug().noquote() << QString("GATT 未就绪，延迟后重新发现服务 %1/3 ...").arg(
				_gattRediscoveries);
			const auto attempt = _bleAttempt;
			later(kRediscoveryDelayMs, [=, this] {
				if (attempt == _bleAttempt) {
					requestBleServiceDiscovery();
				}
			});
			return;
		} else if (handleLinuxBleSetupFailure("BLE GATT 流程失败，准备重连 BLE")) {
			return;
		}
	}
	// Still set when the controller did not get as far as connecting; controllerConnected clears
	// it.
	if (_connectInProgress) {
		_connectInProgress = false;
		_host.connected(_name, ModeBle, false);
	}
	_host.errorOccurred(1, text);
}

// True means the caller has nothing to report, because the link is ready or a reconnect is
// scheduled. False leaves the error to the caller.
bool LowEnergyLink::handleLinuxBleSetupFailure(const QString &reason) {
	if (_bleReady) {
		return true;
	} else if (scheduleLinuxBleReconnect(reason)) {
		return true;
	}
	qDebug().noquote() << QString("BLE 独立连接失败，不再改走 SPP: %1").arg(reason);
	return false;
}

bool LowEnergyLink::scheduleLinuxBleReconnect(const QString &reason) {
	if (_bleReady
		|| _bleReconnectScheduled
		|| _bleReconnects >= kMaxReconnects
		|| !Valid(_bleTarget)) {
		return false;
	}
	++_bleReconnects;
	_bleReconnectScheduled = true;
	qDebug().noquote() << QString("%1（BLE 重试 %2/%3）").arg(
		reason,
		QString::number(_bleReconnects),
		QString::number(kMaxReconnects));
	const auto serial = _attemptSerial;
	// The count was raised above, so the first retry waits 2 * 400 = 800 ms and the second 1200
	// ms; a third is refused.
	later((_bleReconnects + 1) * kReconnectStepMs, [=, this] {
		// A disconnect or a new attempt ended this one meanwhile.
		if (serial != _attemptSerial) {
			return;
		}
		_bleReconnectScheduled = false;
		if (_bleReady) {
			return;
		}
		// A drop during setup cleared the link kind; the attempt goes on.
		_linkIsBle = true;
		// Held while the old controller is destroyed, so a disconnect report caused by that is not
		// taken for a new failure.
		_bleResetting = true;
		resetBle();
		_bleResetting = false;
		startBleConnection(_bleTarget);
	});
	return true;
}

void LowEnergyLink::controllerDisconnected() {
	// Read before the flags are cleared, as it decides between a lost session and a failed setup.
	const auto established = _bleSessionSeen || _bleReady || _notificationsConfigured;
	_bleReady = false;
	_notificationsConfigured = false;
	_cccdPending = false;
	_linkIsBle = false;
	_serviceCandidates.clear();
	clearCharacteristics();
	dropService();
	// The drop belongs to a restart that is under way or planned, so the host is not told.
	if (_bleResetting || _bleReconnectScheduled) {
		return;
	} else if (established) {
		qDebug().noquote() << "BLE 会话中断，不再当 GATT 失败去拆链路重连";
		_bleSessionSeen = false;
		_host.disconnected(_name);
		return;
	} else if (handleLinuxBleSetupFailure("BLE dropped during setup/reconnect")) {
		return;
	}
	_bleSessionSeen = false;
	_connectInProgress = false;
	_host.disconnected(_name);
}

// Stops a waiting connection or reconnect through the serial and blocks new ones through the
// count, which connectToBle sets back to 0. An open controller is left as it is.
void LowEnergyLink::stopAutomaticReconnects() {
	++_attemptSerial;
	_pendingBleConnect = false;
	_bleReconnectScheduled = false;
	_bleReconnects = kNoReconnects;
}

// Asks the controller to close and returns true; false tells the caller that there was nothing to
// close.
bool LowEnergyLink::disconnectController() {
	if (!_controller
		|| _controller->state() == GattController::State::Unconnected) {
		return false;
	}
	qDebug().noquote() << "BLE disconnect, controller state"
		<< ControllerStateText(_controller->state());
	_controller->disconnectFromDevice();
	return true;
}

void LowEnergyLink::dropService() {
	// Delayed probing and descriptor steps for the old service compare this number and stop.
	++_serviceSerial;
	_service = nullptr;
	// Lets a waiting send notice that its service is gone and finish with failure.
	wakeSend();
}

void LowEnergyLink::clearCharacteristics() {
	_writeCharacteristic = GattCharacteristic();
	_notifyCharacteristic = GattCharacteristic();
}

// Drops the controller, the service and the session state but keeps _attemptSerial, _bleTarget and
// _bleReconnects, which a scheduled reconnect still needs. The service was made by the controller,
// so it is released first.
void LowEnergyLink::resetBle() {
	_serviceCandidates.clear();
	_bleReady = false;
	_pendingWrites = 0;
	cancelBleWriteWait();
	_notificationsConfigured = false;
	_bleSessionSeen = false;
	_cccdPending = false;
	_serviceRetries = 0;
	dropService();
	clearCharacteristics();
	_controller = nullptr;
}

void LowEnergyLink::reset() {
	// Unlike resetBle this ends the attempt as well: delayed connects and reconnects see the new
	// serial and stop.
	++_attemptSerial;
	resetBle();
	_linkIsBle = false;
	_connectInProgress = false;
	_pendingBleConnect = false;
	_bleReconnectScheduled = false;
}

} // namespace Ui::Platform
