#pragma once

#include <QtCore/QObject>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusObjectPath>

#include <functional>

namespace Ui::Platform {

inline constexpr auto kBluezAgentPath = "/org/revizezo/agent";

// The pairing secrets: settings, with these defaults.
struct PairingSecrets {
	QString pin = QStringLiteral("7391");
	uint passkey = 7391;
};

// BlueZ's device object path of an address on adapter hciN.
[[nodiscard]] QString BluezDevicePath(int adapter, const QString &address);

// The org.bluez.Agent1 object the Bluetooth client exports. It answers
// only BlueZ itself, and only for the device the user is connecting.
class LinuxBluezPairingAgent final : public QObject, protected QDBusContext {
	Q_OBJECT
	Q_CLASSINFO("D-Bus Interface", "org.bluez.Agent1")

public:
	LinuxBluezPairingAgent(
		QObject *parent,
		std::function<QString()> targetDevicePath,
		std::function<PairingSecrets()> secrets);

	// Registers the object on the bus at the agent path.
	bool exportOn(QDBusConnection connection);

public Q_SLOTS:
	void Release();
	void RequestConfirmation(const QDBusObjectPath &device, uint passkey);
	QString RequestPinCode(const QDBusObjectPath &device);
	uint RequestPasskey(const QDBusObjectPath &device);
	void DisplayPasskey(const QDBusObjectPath &device, uint passkey, ushort entered);
	void DisplayPinCode(const QDBusObjectPath &device, const QString &pin);
	void RequestAuthorization(const QDBusObjectPath &device);
	void AuthorizeService(const QDBusObjectPath &device, const QString &uuid);
	Q_NOREPLY void Cancel();

private:
	// False, with the Rejected error sent, for any other caller or device.
	bool accept(const QDBusObjectPath &device);

	std::function<QString()> _targetDevicePath;
	std::function<PairingSecrets()> _secrets;

};

} // namespace Ui::Platform
