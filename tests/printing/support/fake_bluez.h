/*
 * Declares QObjects that pose as BlueZ's agent manager, adapter and devices, and the class that
 * owns them and puts them on a bus. Class info gives each its D-Bus interface name, and the
 * exported slots and properties answer the client. Tests can read the calls lists and set the
 * public fields to script the behaviour. What the adapter is asked to do to devices goes through
 * hooks to FakeBluez, which knows both.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusObjectPath>

#include <functional>
#include <memory>
#include <vector>

namespace Ui::Platform::Testing {

class FakeAgentManager final : public QObject {
	Q_OBJECT
	Q_CLASSINFO("D-Bus Interface", "org.bluez.AgentManager1")

public:
	QStringList calls;

public Q_SLOTS:
	void RegisterAgent(const QDBusObjectPath &path, const QString &capability);
	void RequestDefaultAgent(const QDBusObjectPath &path);
};

class FakeAdapter final : public QObject {
	Q_OBJECT
	Q_CLASSINFO("D-Bus Interface", "org.bluez.Adapter1")
	Q_PROPERTY(bool Discovering READ discovering)
	Q_PROPERTY(bool Pairable READ pairable WRITE setPairable)

public:
	bool discovering() const { return _discovering; }
	bool pairable() const { return _pairable; }
	void setPairable(bool value) { _pairable = value; }

	QStringList calls;
	// Starts as if a scan were already running: a client reading Discovering sees true until
	// StopDiscovery.
	bool _discovering = true;
	bool _pairable = false;
	// Both hooks may be empty; FakeBluez fills them in its constructor with functions that hold
	// its own pointer.
	std::function<void(const QString &path)> removeDevice;
	std::function<void()> discoveryStarted;

public Q_SLOTS:
	void StopDiscovery();
	void StartDiscovery();
	void RemoveDevice(const QDBusObjectPath &path);
};

// QDBusContext lets Pair see the call it is serving, which it needs to delay the answer or to send
// an error.
class FakeDevice final : public QObject, protected QDBusContext {
	Q_OBJECT
	Q_CLASSINFO("D-Bus Interface", "org.bluez.Device1")
	Q_PROPERTY(QString Address READ address)
	Q_PROPERTY(bool Connected READ connected)
	Q_PROPERTY(bool Paired READ paired)
	Q_PROPERTY(bool Trusted READ trusted WRITE setTrusted)
	Q_PROPERTY(QString PreferredBearer READ bearer WRITE setBearer)
	Q_PROPERTY(bool ServicesResolved READ resolved)

public:
	FakeDevice(QDBusConnection bus, QString address, QString agentService);

	QString address() const { return _address; }
	bool connected() const { return _connected; }
	bool paired() const { return _paired; }
	bool trusted() const { return _trusted; }
	void setTrusted(bool value) { _trusted = value; }
	// Without bearer support this reads as an empty string, though setBearer still stores the
	// value.
	QString bearer() const { return _bearerSupported ? _bearer : QString(); }
	void setBearer(const QString &value) { _bearer = value; }
	bool resolved() const { return _resolved; }

	QStringList calls;
	// The PIN the agent gave when last asked, or the name of the D-Bus error when it gave none.
	QString pinAnswer;
	bool _connected = false;
	bool _paired = false;
	bool _trusted = false;
	bool _bearerSupported = true;
	QString _bearer = "bredr";
	bool _resolved = false;
	// Found again by a scan after BlueZ forgot it.
	bool _reappears = true;
	// Pair is not answered: the call stays in heldPair.
	bool _holdPair = false;
	QDBusMessage heldPair;

public Q_SLOTS:
	// Pairs as BlueZ does: asks the registered agent for the PIN, and fails
	// when the agent refuses.
	void Pair();
	void Disconnect();

private:
	QDBusConnection _bus;
	QString _address;
	QString _agentService;
};

// BlueZ's objects on a bus that owns the name "org.bluez".
class FakeBluez {
public:
	FakeBluez(QDBusConnection bus, QString agentService);
	~FakeBluez();

	FakeDevice &addDevice(int adapter, const QString &address, bool gattServices);

	FakeAgentManager agentManager;
	FakeAdapter adapter;

private:
	void removed(const QString &path);
	void discoveryStarted();

	QDBusConnection _bus;
	QString _agentService;
	std::vector<std::unique_ptr<FakeDevice>> _devices;
	// Devices taken off the bus, with the path each had, waiting for a scan to find them. The
	// pointers do not own: _devices does.
	std::vector<std::pair<QString, FakeDevice*>> _forgotten;
	std::vector<std::unique_ptr<QObject>> _services;
	QStringList _paths;
};

} // namespace Ui::Platform::Testing
