/*
 * Gets a BlueZ device ready for a classic or low energy connection, and renews a broken classic
 * bond. Each public request becomes a job for one worker thread, where Steps makes the blocking
 * D-Bus calls; the result is queued back to the thread of the preparation. Both sides share a
 * State held by shared pointer, so the worker can finish after the preparation is gone.
 * Destruction marks the State as ended, which cuts waits short and drops unsent answers. The
 * pairing agent stays outside the worker, so that it can answer BlueZ while a Pair call is waiting
 * there.
 */
#include "bluez_preparation.h"

#include "base/assertion.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>

namespace Ui::Platform {
namespace {

constexpr auto kService = "org.bluez";
constexpr auto kDevice = "org.bluez.Device1";
constexpr auto kAdapter = "org.bluez.Adapter1";
constexpr auto kProperties = "org.freedesktop.DBus.Properties";
constexpr auto kPairTimeoutMs = 25000;
constexpr auto kDefaultCallTimeoutMs = 25000;
// How often a call under way looks whether its preparation is gone.
constexpr auto kCallCheckMs = 5;

// /org/bluez/hci0/dev_X gives /org/bluez/hci0.
QString AdapterOf(const QString &devicePath) {
	return devicePath.left(devicePath.lastIndexOf('/'));
}

// The threads of preparations that are gone, until each ends. Never
// destroyed: a thread may end after the program's static objects.
struct Leftovers {
	std::mutex mutex;
	std::condition_variable ended;
	int count = 0;
};

Leftovers &EndingThreadsState() {
	static const auto result = new Leftovers();
	return *result;
}

} // namespace

// The preparation and its thread each hold a reference, and whichever ends last frees it.
struct BluezPreparation::State {
	State(QDBusConnection bus, PrinterClock &clock, QObject *context)
	: bus(std::move(bus))
	, clock(&clock)
	, context(context) {
	}

	// Never changes, so the worker uses it without taking the mutex.
	const QDBusConnection bus;
	// Under the mutex. The clock and the context are null once the
	// preparation is gone; ended is set then too.
	mutable std::mutex mutex;
	// Wakes the worker from both of its waits: for a job in Run and for the end in pause.
	std::condition_variable wake;
	PrinterClock *clock = nullptr;
	QObject *context = nullptr;
	// Atomic, so that a call can test it without the lock. It is still written under the mutex, or
	// a wait could miss the change.
	std::atomic<bool> ended = false;
	// Set when the preparation went with the thread still running.
	bool detached = false;
	std::deque<std::function<void()>> jobs;
	// Upper-case address to the path last found for it. A later lookup that fails leaves the entry
	// in place.
	std::map<QString, QString> knownPaths;

	// The real length of a wait of ms; zero once ended.
	[[nodiscard]] std::chrono::milliseconds duration(int ms) const {
		// The clock is used with the mutex held, so the destructor cannot finish and let the clock
		// go in the middle of this.
		const auto lock = std::lock_guard(mutex);
		return clock ? clock->waitDuration(ms) : std::chrono::milliseconds(0);
	}
	// Waits up to that length; false when the preparation went meanwhile.
	bool pause(std::chrono::milliseconds length) {
		// A new job notifies the same condition; the predicate ignores that, and the pause goes on
		// for its full length.
		auto lock = std::unique_lock(mutex);
		return !wake.wait_for(lock, length, [&] { return ended.load(); });
	}
	// Queues the continuation to the preparation's thread while it is
	// there; dropped otherwise.
	void answer(std::function<void()> continuation) {
		// Held while posting: the destructor clears the context under this mutex before deleting
		// it, so the pointer stays valid here. Answers still in the event queue are dropped by Qt
		// together with the context.
		const auto lock = std::lock_guard(mutex);
		if (context) {
			QMetaObject::invokeMethod(
				context,
				std::move(continuation),
				Qt::QueuedConnection);
		}
	}

	// The thread's loop: runs jobs one at a time, in the order they were posted, until the
	// preparation ends.
	static void Run(std::shared_ptr<State> state) {
		auto lock = std::unique_lock(state->mutex);
		while (true) {
			state->wake.wait(lock, [&] {
				return state->ended || !state->jobs.empty();
			});
			if (state->ended) {
				break;
			}
			auto job = std::move(state->jobs.front());
			state->jobs.pop_front();
			// Jobs take this mutex themselves in duration, pause and answer, so running one with
			// it held would deadlock.
			lock.unlock();
			job();
			// Frees what the job captured while the mutex is still released, since destructors of
			// captured objects run here.
			job = nullptr;
			lock.lock();
		}
		state->jobs.clear();
		const auto detached = state->detached;
		// The mutex lives inside the state, so it has to be released before the reference is
		// dropped below.
		lock.unlock();
		if (!detached) {
			return;
		}
		// Whatever the thread held goes before it counts as ended.
		state = nullptr;
		auto &leftovers = EndingThreadsState();
		{
			const auto counted = std::lock_guard(leftovers.mutex);
			--leftovers.count;
		}
		leftovers.ended.notify_all();
	}
};

namespace {

// The blocking steps, on the preparation's thread; they reach nothing but
// the shared state, and give up when the preparation goes.
class Steps final {
public:
	Steps(std::shared_ptr<BluezPreparation::State> state, bool agentReady)
	: _state(std::move(state))
	, _agentReady(agentReady) {
	}

	QString devicePath(const QString &address);
	QVariant deviceProperty(const QString &path, const QString &name);
	QVariant adapterProperty(const QString &path, const QString &name);
	void setDeviceProperty(const QString &path, const QString &name, const QVariant &value);
	bool hasGattServices(const QString &path);
	void disconnectAndWait(const QString &path);
	void stopDiscoveryAndWait(const QString &adapterPath);
	void registerAgent();
	void prepareClassic(const QString &address);
	void prepareBle(const QString &address);
	BondRepair repairClassic(const QString &address);

private:
	// True once the predicate holds, pausing 80 ms between checks; after
	// the time-out (or when the preparation ends) the predicate's last
	// answer.
	bool waitUntil(const std::function<bool()> &predicate, int timeoutMs);
	void settle(int ms);
	QVariant property(const QString &path, const QString &interface, const QString &name);
	QDBusMessage call(
		const QString &path,
		const QString &interface,
		const QString &method,
		const QVariantList &arguments = {},
		int timeoutMs = -1);

	const std::shared_ptr<BluezPreparation::State> _state;
	// Whether the agent object is on the bus; when false, registerAgent does nothing.
	const bool _agentReady = false;

};

} // namespace

// Members are built in the order of their declaration, so _context must be declared before _state,
// which takes its pointer, and _bus before the state that the bus is moved into.
BluezPreparation::BluezPreparation(
	QDBusConnection bus,
	std::function<QString()> targetDevicePath,
	std::function<PairingSecrets()> secrets,
	PrinterClock &clock)
: _bus(bus)
, _targetDevicePath(std::move(targetDevicePath))
, _secrets(std::move(secrets))
, _context(std::make_unique<QObject>())
, _state(std::make_shared<State>(std::move(bus), clock, _context.get())) {
	// Detached, so that destruction need not wait for a D-Bus call to end. The thread owns a
	// reference to the state and none to the preparation.
	std::thread([state = _state]() mutable {
		State::Run(std::move(state));
	}).detach();
}

BluezPreparation::~BluezPreparation() {
	{
		auto &leftovers = EndingThreadsState();
		// The count is raised in the same locked section that sets ended, so the thread cannot
		// lower it first. The worker never holds both mutexes, so this order cannot deadlock with
		// it.
		const auto counted = std::lock_guard(leftovers.mutex);
		const auto lock = std::lock_guard(_state->mutex);
		_state->ended = true;
		_state->clock = nullptr;
		_state->context = nullptr;
		_state->jobs.clear();
		_state->detached = true;
		++leftovers.count;
	}
	_state->wake.notify_all();
	_context = nullptr;
	if (_agentExported) {
		_bus.unregisterObject(kBluezAgentPath);
	}
	// The wait is at most 5 * 100 = 500 ms, while a call under way looks for the end every 5 ms.
	if (!QCoreApplication::instance()) {
		// No event loop is left to outlast: what remains of the thread
		// ends before the program's own objects go.
		WaitForEndingThreads(kCallCheckMs * 100);
	}
}

int BluezPreparation::EndingThreads() {
	auto &leftovers = EndingThreadsState();
	const auto lock = std::lock_guard(leftovers.mutex);
	return leftovers.count;
}

// Waits for the threads of all destroyed preparations, not just one; false if some are still
// running after ms.
bool BluezPreparation::WaitForEndingThreads(int ms) {
	auto &leftovers = EndingThreadsState();
	auto lock = std::unique_lock(leftovers.mutex);
	return leftovers.ended.wait_for(lock, std::chrono::milliseconds(ms), [&] {
		return !leftovers.count;
	});
}

void BluezPreparation::post(std::function<void()> job) {
	{
		const auto lock = std::lock_guard(_state->mutex);
		_state->jobs.push_back(std::move(job));
	}
	_state->wake.notify_all();
}

// Export is tried again on each request until it succeeds once. A failure does not stop the
// request: the job runs with the agent marked as not ready.
bool BluezPreparation::exportAgent() {
	if (!_agent) {
		// Made here, so that it answers from this thread's event loop.
		_agent = std::make_unique<LinuxBluezPairingAgent>(nullptr, _targetDevicePath, _secrets);
	}
	if (!_agentExported) {
		_agentExported = _agent->exportOn(_bus);
		if (!_agentExported) {
			qDebug() << "注册 BlueZ Agent 对象失败";
		}
	}
	return _agentExported;
}

void BluezPreparation::ensureLinuxBluezAgent(std::function<void()> done) {
	const auto ready = exportAgent();
	// The job may run after the preparation is gone, so it works on copies only. Using a member in
	// here would capture this; the same holds for the other jobs below.
	post([=, state = _state] {
		Steps(state, ready).registerAgent();
		if (done) {
			state->answer(done);
		}
	});
}

void BluezPreparation::prepareLinuxClassicLink(
		const QString &address,
		std::function<void()> done) {
	const auto ready = exportAgent();
	post([=, state = _state] {
		Steps(state, ready).prepareClassic(address);
		if (done) {
			state->answer(done);
		}
	});
}

void BluezPreparation::prepareLinuxBleLink(
		const QString &address,
		std::function<void()> done) {
	// Low energy preparation never registers the agent, hence false and no export.
	post([=, state = _state] {
		Steps(state, false).prepareBle(address);
		if (done) {
			state->answer(done);
		}
	});
}

void BluezPreparation::repairLinuxClassicBond(
		const QString &address,
		std::function<void(BondRepair)> done) {
	const auto ready = exportAgent();
	post([=, state = _state] {
		// The repair result is copied into the answer, as this job has ended by the time the
		// callback runs.
		const auto result = Steps(state, ready).repairClassic(address);
		if (done) {
			state->answer([=] { done(result); });
		}
	});
}

void BluezPreparation::linuxBluezDevicePath(
		const QString &address,
		std::function<void(QString)> done) {
	post([=, state = _state] {
		const auto result = Steps(state, false).devicePath(address);
		if (done) {
			state->answer([=] { done(result); });
		}
	});
}

void BluezPreparation::linuxBluezDeviceState(
		const QString &address,
		std::function<void(QVariantMap)> done) {
	post([=, state = _state] {
		auto steps = Steps(state, false);
		auto result = QVariantMap();
		const auto path = steps.devicePath(address);
		if (!path.isEmpty()) {
			for (const auto name : { "Connected", "RSSI" }) {
				// A property that cannot be read is left out, so the callback can tell an unknown
				// state from a false one. Without a device path the map is empty.
				const auto value = steps.deviceProperty(path, name);
				if (value.isValid()) {
					result.insert(name, value);
				}
			}
		}
		if (done) {
			state->answer([=] { done(result); });
		}
	});
}

// Answers at once from earlier lookups, without asking BlueZ; empty until a lookup has found the
// address.
QString BluezPreparation::knownDevicePath(const QString &address) const {
	const auto lock = std::lock_guard(_state->mutex);
	const auto i = _state->knownPaths.find(address.toUpper());
	return (i != end(_state->knownPaths)) ? i->second : QString();
}

// With 3000 ms the predicate is checked at once, then after each 80 ms pause until 3000 ms have
// passed. The last check after the time-out catches a change made during the final pause.
bool Steps::waitUntil(const std::function<bool()> &predicate, int timeoutMs) {
	const auto duration = _state->duration(timeoutMs).count();
	auto timer = QElapsedTimer();
	timer.start();
	while (!predicate()) {
		if (timer.elapsed() >= duration
			|| !_state->pause(_state->duration(80))) {
			return predicate();
		}
	}
	return true;
}

// The predicate never holds, so this waits the full time, yet still returns early when the
// preparation ends.
void Steps::settle(int ms) {
	waitUntil([] { return false; }, ms);
}

// Always returns a message and reports failure as an error reply, so callers need only look at its
// type.
QDBusMessage Steps::call(
		const QString &path,
		const QString &interface,
		const QString &method,
		const QVariantList &arguments,
		int timeoutMs) {
	auto message = QDBusMessage::createMethodCall(kService, path, interface, method);
	message.setArguments(arguments);
	const auto failed = [&] {
		return message.createErrorReply(QDBusError::Timeout, "No reply from BlueZ.");
	};
	// Once the preparation has ended, the steps still to come run through quickly without sending
	// anything.
	if (_state->ended) {
		return failed();
	}
	// Blocks this thread only, never longer than the limit: a reply that
	// does not come is a failed call. A preparation that goes meanwhile
	// leaves the reply to nobody.
	const auto limit = std::max(int(_state->duration(
		(timeoutMs < 0) ? kDefaultCallTimeoutMs : timeoutMs).count()), 1);
	// The limit is at least 1 ms even if the state ended just now and gave a zero duration.
	auto pending = _state->bus.asyncCall(message, limit);
	auto timer = QElapsedTimer();
	timer.start();
	while (!pending.isFinished()) {
		if (timer.elapsed() > limit
			|| !_state->pause(std::chrono::milliseconds(kCallCheckMs))) {
			return failed();
		}
	}
	const auto reply = pending.reply();
	// The bus library's own time-outs are turned into the same error as the one made here, so
	// callers see one kind.
	if (reply.type() == QDBusMessage::ErrorMessage
		&& (reply.errorName() == QDBusError::errorString(QDBusError::Timeout)
			|| reply.errorName() == QDBusError::errorString(QDBusError::NoReply))) {
		return failed();
	}
	return reply;
}

// A failed read gives an invalid QVariant, which callers turn into false or an empty string: an
// unreadable Connected counts as not connected.
QVariant Steps::property(
		const QString &path,
		const QString &interface,
		const QString &name) {
	const auto reply = call(path, kProperties, "Get", { interface, name });
	if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
		return QVariant();
	}
	return reply.arguments().front().value<QDBusVariant>().variant();
}

QVariant Steps::deviceProperty(const QString &path, const QString &name) {
	return property(path, kDevice, name);
}

QVariant Steps::adapterProperty(const QString &path, const QString &name) {
	return property(path, kAdapter, name);
}

// The reply is not looked at, so a property that BlueZ refuses or does not have does not stop the
// preparation. Set takes a D-Bus variant, hence the wrapping.
void Steps::setDeviceProperty(
		const QString &path,
		const QString &name,
		const QVariant &value) {
	call(path, kProperties, "Set", {
		QString(kDevice),
		name,
		QVariant::fromValue(QDBusVariant(value)),
	}, 2000);
}

QString Steps::devicePath(const QString &address) {
	if (address.isEmpty()) {
		return QString();
	}
	// Tries hci0 to hci7 and takes the first adapter that has the device. Only an existing device
	// object answers for its Address.
	for (auto adapter = 0; adapter != 8; ++adapter) {
		const auto path = BluezDevicePath(adapter, address);
		if (deviceProperty(path, "Address").isValid()) {
			// Locked only after the call has returned, since the call takes the same mutex while
			// it waits.
			const auto lock = std::lock_guard(_state->mutex);
			_state->knownPaths[address.toUpper()] = path;
			return path;
		}
	}
	return QString();
}

// BlueZ puts GATT services below the device as child nodes such as service000a, so their names
// show up in the introspection text.
bool Steps::hasGattServices(const QString &path) {
	const auto reply = call(path, "org.freedesktop.DBus.Introspectable", "Introspect");
	return reply.type() == QDBusMessage::ReplyMessage
		&& !reply.arguments().isEmpty()
		&& reply.arguments().front().toString().contains("name=\"service");
}

// A device that is not connected gets no call and no wait. Otherwise it has up to 3000 ms to drop
// the link, and the steps go on either way.
void Steps::disconnectAndWait(const QString &path) {
	const auto connected = [&] {
		return deviceProperty(path, "Connected").toBool();
	};
	if (connected()) {
		call(path, kDevice, "Disconnect");
	}
	waitUntil([&] { return !connected(); }, 3000);
}

// BlueZ counts discovery per client, so StopDiscovery may fail, or another program may keep the
// scan going. That is why the adapter's property is watched, for 2500 ms at most.
void Steps::stopDiscoveryAndWait(const QString &adapterPath) {
	call(adapterPath, kAdapter, "StopDiscovery");
	waitUntil([&] {
		return !adapterProperty(adapterPath, "Discovering").toBool();
	}, 2500);
}

void Steps::registerAgent() {
	if (!_agentReady) {
		return;
	}
	const auto agentPath = QVariant::fromValue(QDBusObjectPath(kBluezAgentPath));
	// BlueZ refuses a second registration of the same agent, and this runs many times, so the
	// reply is ignored. KeyboardDisplay lets BlueZ ask for a PIN or passkey as well as for a
	// confirmation.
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

// Does what it can and reports failures only to the log; the callback follows in every case.
void Steps::prepareClassic(const QString &address) {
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
	// Each of these hints at a leftover low energy link. The bearer is read back because the write
	// above may not have taken effect; where the property does not exist it reads as empty, which
	// is not "le".
	if (get("Connected").toBool()
		|| get("PreferredBearer").toString() == "le"
		|| hasGattServices(path)) {
		qDebug() << "BlueZ 先断开残留 LE/GATT，再交给 Qt ConnectProfile...";
		disconnectAndWait(path);
		settle(400);
	}
	// The agent comes before Pair, as BlueZ may put its questions to it while the Pair call is
	// still waiting.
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

void Steps::prepareBle(const QString &address) {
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

	// Read after the bearer was written, so the choice below rests on what BlueZ now reports.
	const auto connected = get("Connected").toBool();
	const auto resolved = get("ServicesResolved").toBool();
	const auto le = (get("PreferredBearer").toString() == "le");
	// Connected, resolved and "le" keeps the link. Connected but unresolved, or on another bearer,
	// disconnects. Not connected disconnects only if the bearer is not "le" and resolved services
	// or GATT nodes remain. Not connected with "le" needs nothing.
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

// Removes the device from BlueZ together with its old keys, finds it again by a scan and pairs
// anew. Removal also deletes the device object, so Pair is impossible until discovery brings it
// back.
BondRepair Steps::repairClassic(const QString &address) {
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
	// Without this wait the next one could find the old object and end the scan at once.
	waitUntil([&] { return devicePath(address).isEmpty(); }, 3000);

	call(adapter, kAdapter, "StartDiscovery");
	// The device has 12000 ms to show up, and the wait ends as soon as it does.
	waitUntil([&] { return !devicePath(address).isEmpty(); }, 12000);
	stopDiscoveryAndWait(adapter);
	settle(400);
	// Looked up again because the wait may have timed out, or the object may have gone once the
	// scan stopped.
	const auto path = devicePath(address);
	if (path.isEmpty()) {
		return { Result::DeviceNotBack };
	}

	setDeviceProperty(path, "PreferredBearer", QString("bredr"));
	// Of the calls in this method, only a failed Pair is returned as an error, with BlueZ's own
	// name and message.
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

// An empty text means the repair worked. The error name and message are used for PairFailed alone.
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
