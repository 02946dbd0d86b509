#include "bluez_preparation.h"

#include "base/assertion.h"

#include <algorithm>

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace Ui::Platform {
namespace {

constexpr auto kService = "org.bluez";
constexpr auto kDevice = "org.bluez.Device1";
constexpr auto kAdapter = "org.bluez.Adapter1";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
constexpr auto kPairTimeoutMs = 25000;
constexpr auto kDefaultCallTimeoutMs = 25000;

QString AdapterOf(const QString &devicePath) {
	return devicePath.left(devicePath.lastIndexOf('/'));
}

} // namespace

BluezPreparation::BluezPreparation(
	QDBusConnection bus,
	std::function<QString()> targetDevicePath,
	std::function<PairingSecrets()> secrets,
	PrinterClock &clock)
: _bus(std::move(bus))
, _targetDevicePath(std::move(targetDevicePath))
, _secrets(std::move(secrets))
, _clock(clock)
, _context(std::make_unique<QObject>())
, _worker(std::make_unique<SerialWorker>()) {
}

BluezPreparation::~BluezPreparation() {
	_worker = nullptr;
	if (_agentExported) {
		_bus.unregisterObject(kBluezAgentPath);
	}
}

void BluezPreparation::run(std::function<void()> job, std::function<void()> done) {
	const auto context = QPointer<QObject>(_context.get());
	_worker->post([=] {
		job();
		if (done) {
			PostTo(context, done);
		}
	});
}

template <typename Result>
void BluezPreparation::run(
		std::function<Result()> job,
		std::function<void(Result)> done) {
	const auto context = QPointer<QObject>(_context.get());
	_worker->post([=] {
		auto result = job();
		if (done) {
			PostTo(context, [=] { done(result); });
		}
	});
}

void BluezPreparation::ensureLinuxBluezAgent(std::function<void()> done) {
	if (!_agent) {
		// Made here, so that it answers from this thread's event loop.
		_agent = std::make_unique<LinuxBluezPairingAgent>(nullptr, _targetDevicePath, _secrets);
	}
	run([=, this] { registerAgent(); }, std::move(done));
}

void BluezPreparation::prepareLinuxClassicLink(
		const QString &address,
		std::function<void()> done) {
	if (!_agent) {
		_agent = std::make_unique<LinuxBluezPairingAgent>(nullptr, _targetDevicePath, _secrets);
	}
	run([=, this] { prepareClassic(address); }, std::move(done));
}

void BluezPreparation::prepareLinuxBleLink(
		const QString &address,
		std::function<void()> done) {
	run([=, this] { prepareBle(address); }, std::move(done));
}

void BluezPreparation::repairLinuxClassicBond(
		const QString &address,
		std::function<void(BondRepair)> done) {
	if (!_agent) {
		_agent = std::make_unique<LinuxBluezPairingAgent>(nullptr, _targetDevicePath, _secrets);
	}
	run<BondRepair>([=, this] { return repairClassic(address); }, std::move(done));
}

void BluezPreparation::linuxBluezDevicePath(
		const QString &address,
		std::function<void(QString)> done) {
	run<QString>([=, this] { return devicePath(address); }, std::move(done));
}

void BluezPreparation::linuxBluezDeviceState(
		const QString &address,
		std::function<void(QVariantMap)> done) {
	run<QVariantMap>([=, this] {
		auto result = QVariantMap();
		const auto path = devicePath(address);
		if (path.isEmpty()) {
			return result;
		}
		for (const auto name : { "Connected", "RSSI" }) {
			const auto value = deviceProperty(path, name);
			if (value.isValid()) {
				result.insert(name, value);
			}
		}
		return result;
	}, std::move(done));
}

QString BluezPreparation::knownDevicePath(const QString &address) const {
	const auto lock = std::lock_guard(_pathsMutex);
	const auto i = _knownPaths.find(address.toUpper());
	return (i != end(_knownPaths)) ? i->second : QString();
}

bool BluezPreparation::waitUntil(const std::function<bool()> &predicate, int timeoutMs) {
	const auto duration = _clock.waitDuration(timeoutMs).count();
	auto timer = QElapsedTimer();
	timer.start();
	while (!predicate()) {
		if (timer.elapsed() >= duration || _worker->stopping()) {
			return predicate();
		}
		_clock.sleep(80);
	}
	return true;
}

void BluezPreparation::settle(int ms) {
	waitUntil([] { return false; }, ms);
}

QDBusMessage BluezPreparation::call(
		const QString &path,
		const QString &interface,
		const QString &method,
		const QVariantList &arguments,
		int timeoutMs) {
	auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
	message.setArguments(arguments);
	// Blocks this thread only, never longer than the limit: a reply that
	// does not come is a failed call.
	const auto limit = int(_clock.waitDuration(
		(timeoutMs < 0) ? kDefaultCallTimeoutMs : timeoutMs).count());
	const auto reply = _bus.call(message, QDBus::Block, std::max(limit, 1));
	if (reply.type() == QDBusMessage::ErrorMessage
		&& (reply.errorName() == QDBusError::errorString(QDBusError::Timeout)
			|| reply.errorName() == QDBusError::errorString(QDBusError::NoReply))) {
		return message.createErrorReply(QDBusError::Timeout, "No reply from BlueZ.");
	}
	return reply;
}

QVariant BluezPreparation::property(
		const QString &path,
		const QString &interface,
		const QString &name) {
	const auto reply = call(path, kProperties, "Get", { interface, name });
	if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
		return QVariant();
	}
	return reply.arguments().front().value<QDBusVariant>().variant();
}

QVariant BluezPreparation::deviceProperty(const QString &path, const QString &name) {
	return property(path, kDevice, name);
}

QVariant BluezPreparation::adapterProperty(const QString &path, const QString &name) {
	return property(path, kAdapter, name);
}

void BluezPreparation::setDeviceProperty(
		const QString &path,
		const QString &name,
		const QVariant &value) {
	call(path, kProperties, "Set", {
		QString(kDevice),
		name,
		QVariant::fromValue(QDBusVariant(value)),
	}, 2000);
}

QString BluezPreparation::devicePath(const QString &address) {
	if (address.isEmpty()) {
		return QString();
	}
	for (auto adapter = 0; adapter != 8; ++adapter) {
		const auto path = BluezDevicePath(adapter, address);
		if (deviceProperty(path, "Address").isValid()) {
			const auto lock = std::lock_guard(_pathsMutex);
			_knownPaths[address.toUpper()] = path;
			return path;
		}
	}
	return QString();
}

bool BluezPreparation::hasGattServices(const QString &path) {
	const auto reply = call(path, "org.freedesktop.DBus.Introspectable", "Introspect");
	return reply.type() == QDBusMessage::ReplyMessage
		&& !reply.arguments().isEmpty()
		&& reply.arguments().front().toString().contains("name=\"service");
}

void BluezPreparation::disconnectAndWait(const QString &path) {
	const auto connected = [&] {
		return deviceProperty(path, "Connected").toBool();
	};
	if (connected()) {
		call(path, kDevice, "Disconnect");
	}
	waitUntil([&] { return !connected(); }, 3000);
}

void BluezPreparation::stopDiscoveryAndWait(const QString &adapterPath) {
	call(adapterPath, kAdapter, "StopDiscovery");
	waitUntil([&] {
		return !adapterProperty(adapterPath, "Discovering").toBool();
	}, 2500);
}

void BluezPreparation::registerAgent() {
	if (!_agent) {
		return;
	} else if (!_agentExported) {
		if (!_agent->exportOn(_bus)) {
			qDebug() << "注册 BlueZ Agent 对象失败";
			return;
		}
		_agentExported = true;
	}
	const auto agentPath = QVariant::fromValue(QDBusObjectPath(kBluezAgentPath));
	call("/org/bluez", "org.bluez.AgentManager1", "RegisterAgent", {
		agentPath,
		QString("KeyboardDisplay"),
	});
	const auto reply = call("/org/bluez", "org.bluez.AgentManager1", "RequestDefaultAgent", {
		agentPath,
	});
	if (reply.type() == QDBusMessage::ErrorMessage) {
		qDebug() << QString("RequestDefaultAgent 失败: %1 %2")
			.arg(reply.errorName(), reply.errorMessage());
	} else {
		qDebug() << "BlueZ pairing agent ready";
	}
	call("/org/bluez/hci0", kProperties, "Set", {
		QString(kAdapter),
		QString("Pairable"),
		QVariant::fromValue(QDBusVariant(true)),
	});
}

void BluezPreparation::prepareClassic(const QString &address) {
	if (address.isEmpty()) {
		return;
	}
	const auto path = devicePath(address);
	if (path.isEmpty()) {
		qDebug() << QString("BlueZ 未找到设备对象，跳过经典预备: %1").arg(address);
		return;
	}
	const auto get = [&](const char *name) {
		return deviceProperty(path, name);
	};
	const auto adapter = AdapterOf(path);
	qDebug() << QString("BlueZ classic prep %1 Connected=%2 Paired=%3 Trusted=%4 Bearer=%5 GATT=%6 Discovering=%7")
		.arg(path)
		.arg(get("Connected").toBool())
		.arg(get("Paired").toBool())
		.arg(get("Trusted").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(hasGattServices(path))
		.arg(adapterProperty(adapter, "Discovering").toBool());
	stopDiscoveryAndWait(adapter);
	setDeviceProperty(path, "PreferredBearer", QString("bredr"));
	setDeviceProperty(path, "Trusted", true);
	if (get("Connected").toBool()
		|| get("PreferredBearer").toString() == "le"
		|| hasGattServices(path)) {
		qDebug() << "BlueZ 先断开残留 LE/GATT，再交给 Qt ConnectProfile...";
		disconnectAndWait(path);
		settle(400);
	}
	if (!get("Paired").toBool()) {
		qDebug() << "设备未配对，ConnectProfile 前先 Pair";
		registerAgent();
		const auto reply = call(path, kDevice, "Pair", {}, kPairTimeoutMs);
		if (reply.type() == QDBusMessage::ErrorMessage) {
			qDebug() << QString("预备 Pair 失败: %1 %2")
				.arg(reply.errorName(), reply.errorMessage());
		}
		setDeviceProperty(path, "Trusted", true);
	}
	qDebug() << QString("经典预备结束 Connected=%1 Paired=%2 Trusted=%3 Bearer=%4 GATT=%5")
		.arg(get("Connected").toBool())
		.arg(get("Paired").toBool())
		.arg(get("Trusted").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(hasGattServices(path));
}

void BluezPreparation::prepareBle(const QString &address) {
	if (address.isEmpty()) {
		return;
	}
	const auto path = devicePath(address);
	if (path.isEmpty()) {
		qDebug() << QString("BlueZ 未找到设备对象，跳过 LE 预备: %1").arg(address);
		return;
	}
	const auto get = [&](const char *name) {
		return deviceProperty(path, name);
	};
	qDebug() << QString("BlueZ BLE prep %1 Connected=%2 Resolved=%3 Bearer=%4 GATT=%5")
		.arg(path)
		.arg(get("Connected").toBool())
		.arg(get("ServicesResolved").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(hasGattServices(path));
	call(AdapterOf(path), kAdapter, "StopDiscovery");
	setDeviceProperty(path, "PreferredBearer", QString("le"));

	const auto connected = get("Connected").toBool();
	const auto resolved = get("ServicesResolved").toBool();
	const auto le = (get("PreferredBearer").toString() == "le");
	if (connected && resolved && le) {
		qDebug() << "已有 LE 链路，交给 Qt 复用";
	} else if ((connected && (!resolved || !le))
		|| (!connected && !le && (resolved || hasGattServices(path)))) {
		qDebug() << "切换 BLE 前先断开 BlueZ 现有链路/残留 GATT...";
		disconnectAndWait(path);
		settle(400);
	}
	qDebug() << QString("BLE 预备结束 Connected=%1 Resolved=%2 Bearer=%3 GATT=%4")
		.arg(get("Connected").toBool())
		.arg(get("ServicesResolved").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(hasGattServices(path));
}

BondRepair BluezPreparation::repairClassic(const QString &address) {
	using Result = BondRepair::Result;
	registerAgent();
	qDebug() << QString("SPP ConnectProfile 失败，BlueZ 实测为配对密钥失效，开始重新配对 %1").arg(address);
	const auto removed = devicePath(address);
	if (removed.isEmpty()) {
		return { Result::NoDevice };
	}
	const auto adapter = AdapterOf(removed);
	stopDiscoveryAndWait(adapter);
	disconnectAndWait(removed);
	call(adapter, kAdapter, "RemoveDevice", { QVariant::fromValue(QDBusObjectPath(removed)) });
	waitUntil([&] { return devicePath(address).isEmpty(); }, 3000);

	call(adapter, kAdapter, "StartDiscovery");
	waitUntil([&] { return !devicePath(address).isEmpty(); }, 12000);
	stopDiscoveryAndWait(adapter);
	settle(400);
	const auto path = devicePath(address);
	if (path.isEmpty()) {
		return { Result::DeviceNotBack };
	}

	setDeviceProperty(path, "PreferredBearer", QString("bredr"));
	const auto reply = call(path, kDevice, "Pair", {}, kPairTimeoutMs);
	if (reply.type() == QDBusMessage::ErrorMessage) {
		return { Result::PairFailed, reply.errorName(), reply.errorMessage() };
	}
	setDeviceProperty(path, "Trusted", true);
	setDeviceProperty(path, "PreferredBearer", QString("bredr"));
	qDebug() << QString("重新配对完成 Paired=%1 Trusted=%2，再次 ConnectProfile")
		.arg(deviceProperty(path, "Paired").toBool())
		.arg(deviceProperty(path, "Trusted").toBool());
	return { Result::Repaired };
}

QString BondRepair::errorText() const {
	switch (result) {
	case Result::Repaired: return QString();
	case Result::NoDevice: return "经典蓝牙错误: 重新配对失败（无 Device1）";
	case Result::DeviceNotBack:
		return "经典蓝牙错误: 重新配对失败（设备未再出现，确认开机且可被发现）";
	case Result::PairFailed:
		return QString("经典蓝牙错误: 重新配对失败: %1 %2").arg(errorName, errorMessage);
	}
	Unexpected("Result in BondRepair::errorText.");
}

} // namespace Ui::Platform
