#include "bluetooth_discovery.h"

#include "bluez_preparation.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <map>
#include <memory>
#include <set>

namespace Ui::Platform {
namespace {

constexpr auto kPollIntervalMs = 500;
constexpr auto kLowEnergyTimeoutMs = 6000;

QString Describe(const BluetoothDeviceRecord &device) {
	return QString("%1 %2 uuid=%3 rssi=%4 cached=%5").arg(
		device.name,
		device.address,
		device.uuid,
		QString::number(device.rssi),
		device.cached ? "true" : "false");
}

} // namespace

QString DeviceIdentity(const BluetoothDeviceRecord &device) {
	if (!device.uuid.isEmpty()) {
		return device.uuid;
	} else if (!device.address.isEmpty()) {
		return device.address;
	}
	return QString("%1|%2").arg(device.name).arg(device.rssi);
}

QString DeviceTypeText(const BluetoothDeviceRecord &device) {
	if (device.classic && device.lowEnergy) {
		return "Classic+BLE";
	} else if (device.classic) {
		return "Classic";
	} else if (device.lowEnergy) {
		return "BLE";
	}
	return "Unknown";
}

bool IsLowEnergyDevice(const BluetoothDeviceRecord &device) {
	return device.lowEnergy || !device.uuid.isEmpty();
}

BluetoothDeviceRecord MergeDeviceReports(
		const BluetoothDeviceRecord &stored,
		const BluetoothDeviceRecord &report) {
	auto result = (!report.address.isEmpty() && stored.address.isEmpty())
		? report
		: stored;
	if (result.uuid.isEmpty()) {
		result.uuid = !report.uuid.isEmpty() ? report.uuid : stored.uuid;
	}
	result.classic = stored.classic || report.classic;
	result.lowEnergy = stored.lowEnergy || report.lowEnergy;
	if (report.rssi != 0) {
		result.rssi = report.rssi;
	}
	return result;
}

std::vector<QString> DefaultPrinterPrefixes() {
	return {
		"K57", "V24", "FK28", "RK04", "Z57", "K37", "K34", "K28", "K27B77",
		"K27U", "K27", "K24", "K56", "K51", "K53", "K50", "K52", "K58",
		"K59", "K574", "K54", "K94", "K7", "YBN", "FK25T", "FK259",
		"FK274", "VT04", "VT24T", "VG", "V24", "WT", "N7", "WK24",
	};
}

BluetoothDeviceState BluezDeviceState(BluezPreparation &bluez) {
	struct Readings {
		std::map<QString, QVariantMap> last;
		std::set<QString> asked;
	};
	const auto readings = std::make_shared<Readings>();
	return [&bluez, readings](const QString &address) {
		const auto key = address.toUpper();
		if (readings->asked.emplace(key).second) {
			bluez.linuxBluezDeviceState(address, [=](QVariantMap state) {
				readings->asked.erase(key);
				readings->last[key] = std::move(state);
			});
		}
		const auto i = readings->last.find(key);
		return (i != end(readings->last)) ? i->second : QVariantMap();
	};
}

BluetoothDiscovery::BluetoothDiscovery(
	BluetoothScanner &scanner,
	BluetoothDiscoveryListener &listener,
	BluetoothDeviceState deviceState)
: _scanner(scanner)
, _listener(listener)
, _deviceState(std::move(deviceState))
, _prefixes(DefaultPrinterPrefixes()) {
}

BluetoothDiscovery::~BluetoothDiscovery() = default;

void BluetoothDiscovery::setPrefixes(std::vector<QString> prefixes) {
	_prefixes = std::move(prefixes);
}

const std::vector<QString> &BluetoothDiscovery::prefixes() const {
	return _prefixes;
}

bool BluetoothDiscovery::scanning() const {
	return _scanning;
}

const std::map<QString, BluetoothDeviceRecord> &BluetoothDiscovery::devices() const {
	return _devices;
}

bool BluetoothDiscovery::start(int mode) {
	if (_scanning) {
		qDebug().noquote() << "扫描进行中，忽略重复启动";
		return true;
	}
	_scanning = true;
	_devices.clear();
	_unnamedLeDevices.clear();
	_pendingNoRssiDevices.clear();
	_pendingHits.clear();
	if (!_pollTimer) {
		_pollTimer = std::make_unique<QTimer>();
		QObject::connect(_pollTimer.get(), &QTimer::timeout, [this] {
			pollPendingDevices();
		});
	}
	_pollTimer->start(kPollIntervalMs);

	const auto wanted = (mode == 2)
		? int(ScanLowEnergy)
		: (mode == 1)
		? int(ScanClassic)
		: int(ScanClassic | ScanLowEnergy);
	const auto supported = _scanner.supportedMethods();
	const auto methods = wanted & supported;
	if (!methods) {
		_pollTimer->stop();
		_listener.errorOccurred(2, "当前平台不支持请求的蓝牙搜索方式");
		_scanning = false;
		_listener.discoveryFinished();
		return false;
	}
	qDebug().noquote() << QString(
		"discovery mode=%1 methods supported=%2 final=%3 timeout=%4").arg(
			QString::number(mode),
			QString::number(supported),
			QString::number(methods),
			QString::number(kLowEnergyTimeoutMs));
	if (_scanner.isActive()) {
		_scanner.stop();
	}
	_scanner.start(methods, kLowEnergyTimeoutMs);
	return true;
}

void BluetoothDiscovery::stop() {
	if (_pollTimer) {
		_pollTimer->stop();
	}
	if (_scanner.isActive()) {
		_scanner.stop();
	}
}

bool BluetoothDiscovery::matchesPrefix(const QString &name) const {
	for (const auto &prefix : _prefixes) {
		if (name.startsWith(prefix, Qt::CaseSensitive)) {
			return true;
		}
	}
	return false;
}

bool BluetoothDiscovery::currentlyVisible(const QString &address) const {
	if (address.isEmpty() || !_deviceState) {
		return false;
	}
	const auto state = _deviceState(address);
	if (state.isEmpty()) {
		return false;
	}
	const auto rssi = state.value("RSSI");
	return state.value("Connected").toBool()
		|| (rssi.isValid() && rssi.toInt() != 0);
}

void BluetoothDiscovery::deviceReported(const BluetoothDeviceRecord &device) {
	const auto identity = DeviceIdentity(device);
	if (device.name.trimmed().isEmpty()) {
		if (IsLowEnergyDevice(device)) {
			const auto i = _unnamedLeDevices.find(identity);
			_unnamedLeDevices[identity] = (i != end(_unnamedLeDevices))
				? MergeDeviceReports(i->second, device)
				: device;
			qDebug().noquote()
				<< "暂无名 BLE 设备，等待广播名字:"
				<< identity
				<< "rssi=" << device.rssi;
		}
		return;
	}
	_unnamedLeDevices.erase(identity);
	if (!matchesPrefix(device.name)
		|| (!device.classic && !IsLowEnergyDevice(device))) {
		return;
	}
	if (device.rssi != 0) {
		clearPending(device.name);
		record(device);
		return;
	}
	const auto i = _pendingNoRssiDevices.find(device.name);
	const auto held = (i != end(_pendingNoRssiDevices))
		? MergeDeviceReports(i->second, device)
		: device;
	_pendingNoRssiDevices[device.name] = held;
	const auto hits = ++_pendingHits[device.name];
	if (currentlyVisible(held.address)) {
		clearPending(device.name);
		record(held);
	} else {
		qDebug().noquote()
			<< "暂无信号/疑似未开机配对设备，等待扫描确认"
			<< Describe(held)
			<< "hits=" << hits;
	}
}

void BluetoothDiscovery::record(const BluetoothDeviceRecord &device) {
	const auto i = _devices.find(device.name);
	if (i == end(_devices)) {
		qDebug().noquote()
			<< "发现设备:" << device.name
			<< (IsLowEnergyDevice(device) ? "(Ble)" : "(Not Ble)")
			<< DeviceTypeText(device)
			<< "addr=" << device.address
			<< "rssi=" << device.rssi
			<< "cached=" << device.cached;
		_devices.emplace(device.name, device);
		_listener.deviceDiscovered(device.name);
		return;
	}
	const auto merged = MergeDeviceReports(i->second, device);
	const auto changed = (DeviceTypeText(i->second) != DeviceTypeText(merged))
		|| (DeviceIdentity(i->second) != DeviceIdentity(merged))
		|| (i->second.rssi == 0 && merged.rssi != 0);
	i->second = merged;
	if (changed) {
		qDebug().noquote()
			<< "更新设备:" << merged.name
			<< DeviceTypeText(merged)
			<< "addr=" << merged.address
			<< "rssi=" << merged.rssi;
		_listener.deviceDiscovered(merged.name);
	}
}

void BluetoothDiscovery::clearPending(const QString &name) {
	_pendingNoRssiDevices.erase(name);
	_pendingHits.erase(name);
}

void BluetoothDiscovery::pollPendingDevices() {
	auto visible = std::vector<QString>();
	for (const auto &[name, device] : _pendingNoRssiDevices) {
		if (currentlyVisible(device.address)) {
			visible.push_back(name);
		}
	}
	for (const auto &name : visible) {
		const auto device = _pendingNoRssiDevices[name];
		clearPending(name);
		qDebug().noquote()
			<< "扫描确认设备在线:" << name
			<< device.address
			<< "rssi?" << _deviceState(device.address).value("RSSI").toString();
		record(device);
	}
}

void BluetoothDiscovery::discardPending(const QString &tag) {
	for (const auto &[name, device] : _pendingNoRssiDevices) {
		qDebug().noquote() << tag << Describe(device);
	}
	_pendingNoRssiDevices.clear();
	_pendingHits.clear();
}

void BluetoothDiscovery::scanFinished() {
	if (_pollTimer) {
		_pollTimer->stop();
	}
	pollPendingDevices();
	endScan();
	qDebug().noquote() << QString("搜索完成，共发现 %1 个设备").arg(_devices.size());
	_listener.discoveryFinished();
	_listener.scanEnded();
}

// A stopped scan ends only with this signal; it must not keep later scans
// from starting.
void BluetoothDiscovery::scanCanceled() {
	if (_pollTimer) {
		_pollTimer->stop();
	}
	endScan();
	_listener.scanEnded();
}

void BluetoothDiscovery::endScan() {
	discardPending("扫描结束仍无信号，忽略");
	if (!_unnamedLeDevices.empty()) {
		qDebug().noquote() << QString("搜索结束仍有 %1 个无名 BLE 设备未匹配前缀").arg(
			_unnamedLeDevices.size());
		for (const auto &[identity, device] : _unnamedLeDevices) {
			qDebug().noquote() << "  unnamed:" << identity << "rssi=" << device.rssi;
		}
		_unnamedLeDevices.clear();
	}
	_scanning = false;
}

void BluetoothDiscovery::scannerError(int code, const QString &text) {
	_listener.errorOccurred(2, QString("搜索错误(%1): %2").arg(code).arg(text));
}

} // namespace Ui::Platform
