/*
 * Imitates BlueZ's D-Bus objects, which note the calls they get and keep simple state. FakeBluez
 * registers the agent manager, one adapter and the devices by path. RemoveDevice takes a device
 * off the bus and StartDiscovery may bring it back, both through hooks that FakeBluez sets and on
 * a later turn of the event loop. Pair calls back into the client's agent, so that agent must be
 * registered at the given service first.
 */
#include "support/fake_bluez.h"

#include "printing/bluez_pairing_agent.h"

#include <QtCore/QTimer>
#include <QtDBus/QDBusMessage>

namespace Ui::Platform::Testing {
namespace {

constexpr auto kExport = QDBusConnection::ExportAllSlots
	| QDBusConnection::ExportAllProperties;

} // namespace

void FakeAgentManager::RegisterAgent(const QDBusObjectPath &path, const QString &capability) {
	calls.push_back("RegisterAgent " + path.path() + " " + capability);
}

void FakeAgentManager::RequestDefaultAgent(const QDBusObjectPath &path) {
	calls.push_back("RequestDefaultAgent " + path.path());
}

void FakeAdapter::StopDiscovery() {
	calls.push_back("StopDiscovery");
	_discovering = false;
}

void FakeAdapter::StartDiscovery() {
	calls.push_back("StartDiscovery");
	_discovering = true;
	if (discoveryStarted) {
		discoveryStarted();
	}
}

void FakeAdapter::RemoveDevice(const QDBusObjectPath &path) {
	calls.push_back("RemoveDevice " + path.path());
	if (removeDevice) {
		removeDevice(path.path());
	}
}

FakeDevice::FakeDevice(QDBusConnection bus, QString address, QString agentService)
: _bus(std::move(bus))
, _address(std::move(address))
, _agentService(std::move(agentService)) {
}

void FakeDevice::Pair() {
	calls.push_back("Pair");
	// The delayed reply keeps the caller waiting until someone answers heldPair. A direct C++ call
	// has no message to hold and goes on to the agent.
	if (_holdPair && calledFromDBus()) {
		setDelayedReply(true);
		heldPair = message();
		return;
	}
	auto message = QDBusMessage::createMethodCall(
		_agentService,
		kBluezAgentPath,
		"org.bluez.Agent1",
		"RequestPinCode");
	message.setArguments({
		QVariant::fromValue(QDBusObjectPath(BluezDevicePath(0, _address))),
	});
	// BlockWithGui keeps the event loop running during the wait, so an agent living in this same
	// thread can answer; after 5 seconds without a reply the call ends as an error.
	const auto reply = _bus.call(message, QDBus::BlockWithGui, 5000);
	pinAnswer = (reply.type() == QDBusMessage::ReplyMessage)
		? reply.arguments().value(0).toString()
		: reply.errorName();
	// Any normal reply pairs the device, whatever PIN it holds; an error or a timeout does not.
	_paired = (reply.type() == QDBusMessage::ReplyMessage);
	if (!_paired && calledFromDBus()) {
		sendErrorReply("org.bluez.Error.AuthenticationFailed", "Authentication Failed");
	}
}

void FakeDevice::Disconnect() {
	calls.push_back("Disconnect");
	_connected = false;
	_resolved = false;
}

FakeBluez::FakeBluez(QDBusConnection bus, QString agentService)
: _bus(std::move(bus))
, _agentService(std::move(agentService)) {
	_bus.registerObject("/org/bluez", &agentManager, QDBusConnection::ExportAllSlots);
	_bus.registerObject("/org/bluez/hci0", &adapter, kExport);
	_paths = QStringList{ "/org/bluez", "/org/bluez/hci0" };
	// The object tree changes after the call that asked for it is done.
	adapter.removeDevice = [this](const QString &path) {
		QTimer::singleShot(0, &adapter, [=, this] { removed(path); });
	};
	adapter.discoveryStarted = [this] {
		QTimer::singleShot(0, &adapter, [this] { discoveryStarted(); });
	};
}

void FakeBluez::removed(const QString &path) {
	const auto object = qobject_cast<FakeDevice*>(_bus.objectRegisteredAt(path));
	if (!object) {
		return;
	}
	// Takes a GATT service below the device away too. The device object itself lives on in
	// _devices, which is why a raw pointer to it can wait in _forgotten.
	_bus.unregisterObject(path, QDBusConnection::UnregisterTree);
	object->_paired = false;
	object->_trusted = false;
	object->_connected = false;
	_forgotten.emplace_back(path, object);
}

void FakeBluez::discoveryStarted() {
	for (auto i = _forgotten.begin(); i != _forgotten.end();) {
		if (i->second->_reappears) {
			_bus.registerObject(i->first, i->second, kExport);
			i = _forgotten.erase(i);
		} else {
			++i;
		}
	}
}

FakeBluez::~FakeBluez() {
	// Runs while the registered members are still alive, so no path is left on the bus when they
	// are destroyed.
	for (const auto &path : _paths) {
		_bus.unregisterObject(path);
	}
}

FakeDevice &FakeBluez::addDevice(int adapterIndex, const QString &address, bool gattServices) {
	const auto path = BluezDevicePath(adapterIndex, address);
	// Held by pointer, so the returned reference stays valid while the vector grows.
	auto &device = *_devices.emplace_back(
		std::make_unique<FakeDevice>(_bus, address, _agentService));
	_bus.registerObject(path, &device, kExport);
	_paths.push_back(path);
	if (gattServices) {
		const auto service = path + "/service0001";
		// A plain QObject with no BlueZ interface: it only gives the path a node below the device.
		_bus.registerObject(service, _services.emplace_back(std::make_unique<QObject>()).get());
		_paths.push_back(service);
	}
	return device;
}

} // namespace Ui::Platform::Testing
