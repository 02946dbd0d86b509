#include "bluez_preparation.h"

#include "base/assertion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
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
, _clock(clock) {
}

BluezPreparation::~BluezPreparation() {
	if (_agent) {
		_bus.unregisterObject(kBluezAgentPath);
	}
}

bool BluezPreparation::waitUntil(const std::function<bool()> &predicate, int timeoutMs) {
	const auto duration = _clock.waitDuration(timeoutMs).count();
	auto timer = QElapsedTimer();
	timer.start();
	while (!predicate()) {
		if (timer.elapsed() >= duration) {
			return predicate();
		}
		auto loop = QEventLoop();
		QTimer::singleShot(80, &loop, &QEventLoop::quit);
		loop.exec();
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
	// Waits with the event loop running, and never longer than the limit:
	// a reply that does not come is a failed call.
	const auto limit = int(_clock.waitDuration(
		(timeoutMs < 0) ? kDefaultCallTimeoutMs : timeoutMs).count());
	auto pending = _bus.asyncCall(message, limit);
	auto watcher = QDBusPendingCallWatcher(pending);
	if (!pending.isFinished()) {
		auto loop = QEventLoop();
		QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
		QTimer::singleShot(limit, &loop, &QEventLoop::quit);
		loop.exec();
	}
	if (!pending.isFinished()) {
		return message.createErrorReply(QDBusError::Timeout, "No reply from BlueZ.");
	}
	return pending.reply();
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

QVariant BluezPreparation::linuxBluezDeviceProperty(const QString &path, const QString &name) {
	return property(path, kDevice, name);
}

QVariant BluezPreparation::linuxBluezAdapterProperty(const QString &path, const QString &name) {
	return property(path, kAdapter, name);
}

void BluezPreparation::linuxBluezSetDeviceProperty(
		const QString &path,
		const QString &name,
		const QVariant &value) {
	call(path, kProperties, "Set", {
		QString(kDevice),
		name,
		QVariant::fromValue(QDBusVariant(value)),
	}, 2000);
}

QString BluezPreparation::linuxBluezDevicePath(const QString &address) {
	if (address.isEmpty()) {
		return QString();
	}
	for (auto adapter = 0; adapter != 8; ++adapter) {
		const auto path = BluezDevicePath(adapter, address);
		if (linuxBluezDeviceProperty(path, "Address").isValid()) {
			return path;
		}
	}
	return QString();
}

bool BluezPreparation::linuxBluezHasGattServices(const QString &path) {
	const auto reply = call(path, "org.freedesktop.DBus.Introspectable", "Introspect");
	return reply.type() == QDBusMessage::ReplyMessage
		&& !reply.arguments().isEmpty()
		&& reply.arguments().front().toString().contains("name=\"service");
}

void BluezPreparation::linuxBluezDisconnectAndWait(const QString &path) {
	const auto connected = [&] {
		return linuxBluezDeviceProperty(path, "Connected").toBool();
	};
	if (connected()) {
		call(path, kDevice, "Disconnect");
	}
	waitUntil([&] { return !connected(); }, 3000);
}

void BluezPreparation::linuxBluezStopDiscoveryAndWait(const QString &adapterPath) {
	call(adapterPath, kAdapter, "StopDiscovery");
	waitUntil([&] {
		return !linuxBluezAdapterProperty(adapterPath, "Discovering").toBool();
	}, 2500);
}

void BluezPreparation::ensureLinuxBluezAgent() {
	if (!_agent) {
		_agent = std::make_unique<LinuxBluezPairingAgent>(nullptr, _targetDevicePath, _secrets);
		if (!_agent->exportOn(_bus)) {
			qDebug() << "注册 BlueZ Agent 对象失败";
			return;
		}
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

void BluezPreparation::prepareLinuxClassicLink(const QString &address) {
	if (address.isEmpty()) {
		return;
	}
	const auto path = linuxBluezDevicePath(address);
	if (path.isEmpty()) {
		qDebug() << QString("BlueZ 未找到设备对象，跳过经典预备: %1").arg(address);
		return;
	}
	const auto get = [&](const char *name) {
		return linuxBluezDeviceProperty(path, name);
	};
	const auto adapter = AdapterOf(path);
	qDebug() << QString("BlueZ classic prep %1 Connected=%2 Paired=%3 Trusted=%4 Bearer=%5 GATT=%6 Discovering=%7")
		.arg(path)
		.arg(get("Connected").toBool())
		.arg(get("Paired").toBool())
		.arg(get("Trusted").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(linuxBluezHasGattServices(path))
		.arg(linuxBluezAdapterProperty(adapter, "Discovering").toBool());
	linuxBluezStopDiscoveryAndWait(adapter);
	linuxBluezSetDeviceProperty(path, "PreferredBearer", QString("bredr"));
	linuxBluezSetDeviceProperty(path, "Trusted", true);
	if (get("Connected").toBool()
		|| get("PreferredBearer").toString() == "le"
		|| linuxBluezHasGattServices(path)) {
		qDebug() << "BlueZ 先断开残留 LE/GATT，再交给 Qt ConnectProfile...";
		linuxBluezDisconnectAndWait(path);
		settle(400);
	}
	if (!get("Paired").toBool()) {
		qDebug() << "设备未配对，ConnectProfile 前先 Pair";
		ensureLinuxBluezAgent();
		const auto reply = call(path, kDevice, "Pair", {}, kPairTimeoutMs);
		if (reply.type() == QDBusMessage::ErrorMessage) {
			qDebug() << QString("预备 Pair 失败: %1 %2")
				.arg(reply.errorName(), reply.errorMessage());
		}
		linuxBluezSetDeviceProperty(path, "Trusted", true);
	}
	qDebug() << QString("经典预备结束 Connected=%1 Paired=%2 Trusted=%3 Bearer=%4 GATT=%5")
		.arg(get("Connected").toBool())
		.arg(get("Paired").toBool())
		.arg(get("Trusted").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(linuxBluezHasGattServices(path));
}

void BluezPreparation::prepareLinuxBleLink(const QString &address) {
	if (address.isEmpty()) {
		return;
	}
	const auto path = linuxBluezDevicePath(address);
	if (path.isEmpty()) {
		qDebug() << QString("BlueZ 未找到设备对象，跳过 LE 预备: %1").arg(address);
		return;
	}
	const auto get = [&](const char *name) {
		return linuxBluezDeviceProperty(path, name);
	};
	qDebug() << QString("BlueZ BLE prep %1 Connected=%2 Resolved=%3 Bearer=%4 GATT=%5")
		.arg(path)
		.arg(get("Connected").toBool())
		.arg(get("ServicesResolved").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(linuxBluezHasGattServices(path));
	call(AdapterOf(path), kAdapter, "StopDiscovery");
	linuxBluezSetDeviceProperty(path, "PreferredBearer", QString("le"));

	const auto connected = get("Connected").toBool();
	const auto resolved = get("ServicesResolved").toBool();
	const auto le = (get("PreferredBearer").toString() == "le");
	if (connected && resolved && le) {
		qDebug() << "已有 LE 链路，交给 Qt 复用";
	} else if ((connected && (!resolved || !le))
		|| (!connected && !le && (resolved || linuxBluezHasGattServices(path)))) {
		qDebug() << "切换 BLE 前先断开 BlueZ 现有链路/残留 GATT...";
		linuxBluezDisconnectAndWait(path);
		settle(400);
	}
	qDebug() << QString("BLE 预备结束 Connected=%1 Resolved=%2 Bearer=%3 GATT=%4")
		.arg(get("Connected").toBool())
		.arg(get("ServicesResolved").toBool())
		.arg(get("PreferredBearer").toString())
		.arg(linuxBluezHasGattServices(path));
}

BondRepair BluezPreparation::repairLinuxClassicBond(const QString &address) {
	using Result = BondRepair::Result;
	ensureLinuxBluezAgent();
	qDebug() << QString("SPP ConnectProfile 失败，BlueZ 实测为配对密钥失效，开始重新配对 %1").arg(address);
	const auto removed = linuxBluezDevicePath(address);
	if (removed.isEmpty()) {
		return { Result::NoDevice };
	}
	const auto adapter = AdapterOf(removed);
	linuxBluezStopDiscoveryAndWait(adapter);
	linuxBluezDisconnectAndWait(removed);
	call(adapter, kAdapter, "RemoveDevice", { QVariant::fromValue(QDBusObjectPath(removed)) });
	waitUntil([&] { return linuxBluezDevicePath(address).isEmpty(); }, 3000);

	call(adapter, kAdapter, "StartDiscovery");
	waitUntil([&] { return !linuxBluezDevicePath(address).isEmpty(); }, 12000);
	linuxBluezStopDiscoveryAndWait(adapter);
	settle(400);
	const auto path = linuxBluezDevicePath(address);
	if (path.isEmpty()) {
		return { Result::DeviceNotBack };
	}

	linuxBluezSetDeviceProperty(path, "PreferredBearer", QString("bredr"));
	const auto reply = call(path, kDevice, "Pair", {}, kPairTimeoutMs);
	if (reply.type() == QDBusMessage::ErrorMessage) {
		return { Result::PairFailed, reply.errorName(), reply.errorMessage() };
	}
	linuxBluezSetDeviceProperty(path, "Trusted", true);
	linuxBluezSetDeviceProperty(path, "PreferredBearer", QString("bredr"));
	qDebug() << QString("重新配对完成 Paired=%1 Trusted=%2，再次 ConnectProfile")
		.arg(linuxBluezDeviceProperty(path, "Paired").toBool())
		.arg(linuxBluezDeviceProperty(path, "Trusted").toBool());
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
