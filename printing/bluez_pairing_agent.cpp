/*
 * Answers BlueZ's pairing questions over D-Bus for the one device being connected. BlueZ calls the
 * exported slots, and those that can grant something first go through accept(), which checks the
 * caller and the device. The target path and the secrets come from functions called on each
 * request, so a change counts from the next request on.
 */
#include "bluez_pairing_agent.h"

#include <QtCore/QDebug>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>

namespace Ui::Platform {
namespace {

constexpr auto kRejected = "org.bluez.Error.Rejected";

} // namespace

// Adapter 1 and an address starting with 0A:1B give a path starting with
// /org/bluez/hci1/dev_0A_1B. The letter case is kept, and paths are compared exactly.
QString BluezDevicePath(int adapter, const QString &address) {
	return QString("/org/bluez/hci%1/dev_%2")
		.arg(adapter)
		.arg(QString(address).replace(':', '_'));
}

LinuxBluezPairingAgent::LinuxBluezPairingAgent(
	QObject *parent,
	std::function<QString()> targetDevicePath,
	std::function<PairingSecrets()> secrets)
: QObject(parent)
, _targetDevicePath(std::move(targetDevicePath))
, _secrets(std::move(secrets)) {
}

bool LinuxBluezPairingAgent::exportOn(QDBusConnection connection) {
	return connection.registerObject(
		kBluezAgentPath,
		this,
		QDBusConnection::ExportAllSlots);
}

// The caller and message are known only during a D-Bus call, so a direct call is refused before
// they are read.
bool LinuxBluezPairingAgent::accept(const QDBusObjectPath &device) {
	if (!calledFromDBus()) {
		return false;
	}
	const auto owner = connection().interface()
		? connection().interface()->serviceOwner("org.bluez").value()
		: QString();
	// Incoming messages carry the sender's unique bus name, so it is compared with the current
	// owner of org.bluez. An empty owner or target refuses the request.
	const auto fromBluez = !owner.isEmpty() && message().service() == owner;
	const auto target = _targetDevicePath ? _targetDevicePath() : QString();
	if (fromBluez && !target.isEmpty() && device.path() == target) {
		return true;
	}
	qDebug() << "LinuxBluezPairingAgent: request refused for" << device.path();
	// Once this is sent, QtDBus drops the slot's return value, so the empty PIN or zero passkey
	// returned after a refusal never reaches BlueZ.
	sendErrorReply(kRejected, "Not the device being paired");
	return false;
}

void LinuxBluezPairingAgent::Release() {
}

void LinuxBluezPairingAgent::RequestConfirmation(const QDBusObjectPath &device, uint passkey) {
	Q_UNUSED(passkey);
	if (accept(device)) {
		qDebug() << "LinuxBluezPairingAgent::RequestConfirmation accepted automatically";
	}
}

QString LinuxBluezPairingAgent::RequestPinCode(const QDBusObjectPath &device) {
	if (!accept(device)) {
		return QString();
	}
	qDebug() << "LinuxBluezPairingAgent::RequestPinCode answered";
	return _secrets ? _secrets().pin : PairingSecrets().pin;
}

uint LinuxBluezPairingAgent::RequestPasskey(const QDBusObjectPath &device) {
	if (!accept(device)) {
		return 0;
	}
	qDebug() << "LinuxBluezPairingAgent::RequestPasskey answered";
	return _secrets ? _secrets().passkey : PairingSecrets().passkey;
}

void LinuxBluezPairingAgent::DisplayPasskey(const QDBusObjectPath &, uint, ushort) {
}

void LinuxBluezPairingAgent::DisplayPinCode(const QDBusObjectPath &, const QString &) {
}

// Returning without an error is the approval; accept() has already sent the refusal otherwise.
void LinuxBluezPairingAgent::RequestAuthorization(const QDBusObjectPath &device) {
	accept(device);
}

void LinuxBluezPairingAgent::AuthorizeService(const QDBusObjectPath &device, const QString &) {
	accept(device);
}

void LinuxBluezPairingAgent::Cancel() {
}

} // namespace Ui::Platform
