/*
 * Runs one printer connection at a time, over classic serial or Low Energy, and turns the reports
 * of the scan and the links into Qt signals. Adapter classes join the parts: the radio supplies
 * the Qt and BlueZ backends, the listener and the link host bring reports back. A disconnect that
 * asks for a reconnect starts a supervisor thread, which reaches the client only through calls
 * queued to the client's thread. Both sides share a Supervision object, whose mutex guards the
 * client pointer and the generation that ends older supervisors. Several flags keep nested
 * disconnects from being reported twice.
 */
#include "bluetooth_client.h"

#include "bluetooth_le_qt.h"
#include "bluetooth_qt.h"
#include "bluez_preparation.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Ui::Platform {
namespace {

// How long the reconnect thread waits for the GUI thread to take up a
// call before it takes the client for gone.
constexpr auto kHandOverTimeoutMs = 10000;

// The reconnect goes only to the device that was connected: another one
// advertising the same name is not it.
bool SameDevice(const BluetoothDeviceRecord &found, const BluetoothDeviceRecord &wanted) {
	// The address decides when it is known, and the uuid only without one. A wanted record with
	// neither matches nothing, so reconnectTo() then refuses a scanned device of that name.
	if (!wanted.address.isEmpty()) {
		return !found.address.compare(wanted.address, Qt::CaseInsensitive);
	} else if (!wanted.uuid.isEmpty()) {
		return !found.uuid.compare(wanted.uuid, Qt::CaseInsensitive);
	}
	return false;
}

// The function given to _bluez for the device path reads _targetAddress and _bluez itself, so it
// may run only once both members are constructed.
class SystemRadio final : public BluetoothRadio {
public:
	SystemRadio(
		std::function<QString()> targetAddress,
		std::function<PairingSecrets()> secrets,
		PrinterClock &clock)
	: _targetAddress(std::move(targetAddress))
	, _bluez(
		QDBusConnection::systemBus(),
		[this] { return targetDevicePath(); },
		std::move(secrets),
		clock) {
	}

	std::unique_ptr<BluetoothScanner> createScanner(QObject *parent) override {
		return std::make_unique<QtBluetoothScanner>(parent);
	}
	void attachScanner(
			BluetoothScanner &scanner,
			BluetoothDiscovery *discovery) override {
		// The cast holds because the scanner comes from this radio's own createScanner(); a
		// scanner of another kind must not be passed in.
		static_cast<QtBluetoothScanner&>(scanner).attach(discovery);
	}
	std::unique_ptr<SerialSocket> createSocket(
			QObject *parent,
			ClassicSerialLink &link) override {
		return std::make_unique<QtSerialSocket>(parent, link);
	}
	bool hasBluetoothDevice() const override {
		return HasBluetoothDevice();
	}
	bool isBluetoothAvailable() const override {
		return IsBluetoothAvailable();
	}
	void prepareAdapter() override {
		PrepareLinuxAdapter(_bluez);
	}
	void prepareClassicLink(
			const QString &address,
			std::function<void()> done) override {
		_bluez.prepareLinuxClassicLink(address, std::move(done));
	}
	void repairClassicBond(
			const QString &address,
			std::function<void(BondRepair)> done) override {
		_bluez.repairLinuxClassicBond(address, std::move(done));
	}
	std::unique_ptr<GattController> createController(
			QObject *parent,
			LowEnergyLink &link,
			const BluetoothDeviceRecord &device) override {
		return QtGattController::Create(parent, link, device);
	}
	void prepareBleLink(
			const QString &address,
			std::function<void()> done) override {
		_bluez.prepareLinuxBleLink(address, std::move(done));
	}
	BluetoothDeviceState deviceState() override {
		return BluezDeviceState(_bluez);
	}

private:
	// The BlueZ object of the device being connected, for the agent: the
	// path the preparation found (each preparation looks it up first).
	QString targetDevicePath() {
		const auto address = _targetAddress ? _targetAddress() : QString();
		// pairingAddress() gives no address while nothing is connecting or connected, and the path
		// is then empty too.
		return address.isEmpty() ? QString() : _bluez.knownDevicePath(address);
	}

	std::function<QString()> _targetAddress;
	BluezPreparation _bluez;

};

} // namespace

std::unique_ptr<BluetoothRadio> CreateSystemBluetoothRadio(
		std::function<QString()> targetAddress,
		std::function<PairingSecrets()> secrets,
		PrinterClock &clock) {
	return std::make_unique<SystemRadio>(
		std::move(targetAddress),
		std::move(secrets),
		clock);
}

class BluetoothClient::Listener final : public BluetoothDiscoveryListener {
public:
	explicit Listener(BluetoothClient &client) : _client(client) {
	}

	void deviceDiscovered(const QString &name) override {
		Q_EMIT _client.deviceDiscovered(name);
	}
	void discoveryFinished() override {
		Q_EMIT _client.discoveryFinished();
	}
	void errorOccurred(int number, const QString &text) override {
		Q_EMIT _client.errorOccurred(number, text);
	}
	void scanEnded() override {
		// A Low Energy connection waiting for the scan to stop goes on.
		if (_client._lowEnergy) {
			// The constructor creates the discovery before the Low Energy link, hence the test for
			// null.
			_client._lowEnergy->maybeStartPendingConnect();
		}
	}

private:
	BluetoothClient &_client;

};

// Both links' host: their reports and delays are the same.
class BluetoothClient::LinkHost final
	: public ClassicLinkHost
	, public LowEnergyLinkHost {
public:
	explicit LinkHost(BluetoothClient &client) : _client(client) {
	}

	std::unique_ptr<SerialSocket> createSocket(ClassicSerialLink &link) override {
		return _client._radio->createSocket(&_client, link);
	}
	std::unique_ptr<GattController> createController(
			LowEnergyLink &link,
			const BluetoothDeviceRecord &device) override {
		return _client._radio->createController(&_client, link, device);
	}
	const std::map<QString, BluetoothDeviceRecord> &scannedDevices() const override {
		return _client.devices();
	}
	bool scannerActive() const override {
		return _client._scanner->isActive();
	}
	void stopScanner() override {
		_client.stopDiscovery();
	}
	void prepareBleLink(
			const QString &address,
			std::function<void()> done) override {
		_client._radio->prepareBleLink(address, std::move(done));
	}
	void bleNotifications(bool enabled) override {
		Q_EMIT _client.bleNotifications(enabled);
	}
	void schedule(int ms, std::function<void()> callback) override {
		// No delay: from the event loop at once, whatever the clock.
		const auto delay = ms ? int(_client._clock.waitDuration(ms).count()) : 0;
		// With the client as context, the callback runs on the client's thread and is dropped if
		// the client is destroyed first.
		QTimer::singleShot(delay, &_client, std::move(callback));
	}
	void prepareAdapter() override {
		_client._radio->prepareAdapter();
	}
	void prepareClassicLink(
			const QString &address,
			std::function<void()> done) override {
		_client._radio->prepareClassicLink(address, std::move(done));
	}
	void repairClassicBond(
			const QString &address,
			std::function<void(BondRepair)> done) override {
		_client._radio->repairClassicBond(address, std::move(done));
	}
	void connectToBle() override {
		// The same record the classic attempt was made with: connectToDevice() stored it before it
		// chose a link.
		_client.startLowEnergy(_client._target);
	}
	void connected(
			const QString &name,
			BluetoothConnectionMode mode,
			bool isConnected) override {
		_client.linkConnected(name, mode, isConnected);
	}
	void disconnected(const QString &name) override {
		_client.linkDisconnected(name);
	}
	void dataReceived(const QByteArray &data) override {
		Q_EMIT _client.dataReceived(data);
	}
	void errorOccurred(int number, const QString &text) override {
		Q_EMIT _client.errorOccurred(number, text);
	}

private:
	BluetoothClient &_client;

};

// What a supervisor may ask of the client. Its calls arrive through Supervision::invoke(), so
// these methods run on the client's thread and need no lock of their own.
class BluetoothClient::Reconnector final : public ReconnectClient {
public:
	explicit Reconnector(BluetoothClient &client) : _client(client) {
	}

	int reconnectGeneration() const override {
		return _client.reconnectGeneration();
	}
	bool isConnected() const override {
		return _client.isConnected();
	}
	Attempt attemptState() const override {
		return _client.attemptState();
	}
	void connectToDevice(const QString &name, BluetoothConnectionMode mode) override {
		// Goes through reconnectTo() rather than connectToDevice(), to have the identity of the
		// scanned device checked first.
		_client.reconnectTo(name, mode);
	}
	void setManualReconnecting(bool reconnecting) override {
		_client.setManualReconnecting(reconnecting);
	}

private:
	BluetoothClient &_client;

};

// What the reconnect threads share with the client. The client is reached
// only through calls queued to the GUI thread, and only while it lives.
struct BluetoothClient::Supervision final
	: std::enable_shared_from_this<Supervision> {
	// The waits of one supervisor, cut short when its generation is over
	// or the client goes.
	class Clock final : public PrinterClock {
	public:
		Clock(std::shared_ptr<Supervision> state, int generation)
		: _state(std::move(state))
		, _generation(generation) {
		}

		void sleep(int ms) override {
			auto lock = std::unique_lock(_state->mutex);
			if (over()) {
				return;
			}
			const auto duration = _state->clock->waitDuration(ms);
			// The wait releases the mutex, so disconnectFromDevice() or endSupervisors() can
			// change the state and wake it early. The condition also sends it back to waiting
			// after wake-ups meant for invoke(), which share the same variable.
			_state->wake.wait_for(lock, duration, [&] { return over(); });
		}
		std::chrono::milliseconds waitDuration(int ms) override {
			const auto lock = std::lock_guard(_state->mutex);
			// Zero once the generation is over, so that a wait built on this duration does not
			// hold up the thread's end.
			return over()
				? std::chrono::milliseconds(0)
				: _state->clock->waitDuration(ms);
		}

	private:
		// Reads shared state: the caller must hold the mutex.
		[[nodiscard]] bool over() const {
			return !_state->client || _state->generation != _generation;
		}

		const std::shared_ptr<Supervision> _state;
		const int _generation = 0;

	};

	// Runs the callback on the GUI thread and waits until it ran; false,
	// with the callback never run, when the client is gone or the GUI
	// thread did not take the call up in time.
	bool invoke(const std::function<void(ReconnectClient&)> &callback) {
		// Shared by the waiting thread and the queued call, since either may outlast the other.
		// The flags change under the mutex, so either the call starts or the caller abandons it,
		// never both.
		struct Call {
			bool started = false;
			bool done = false;
			bool abandoned = false;
		};
		const auto call = std::make_shared<Call>();
		auto lock = std::unique_lock(mutex);
		if (!client) {
			return false;
		}
		// Posted with the mutex held, so endSupervisors() cannot clear the client between the test
		// and the post. The queued connection does not run the call here, where it would lock the
		// same mutex.
		QMetaObject::invokeMethod(client, [
				self = shared_from_this(),
				call,
				callback = &callback] {
			BluetoothClient *target = nullptr;
			{
				const auto lock = std::lock_guard(self->mutex);
				if (call->abandoned || !self->client) {
					return;
				}
				call->started = true;
				// Copied out so that the callback runs without the mutex: a signal handler it sets
				// off may call disconnectFromDevice(), which locks it.
				target = self->client;
			}
			// The caller waits for the end, so the callback is alive.
			(*callback)(*target->_reconnector);
			{
				const auto lock = std::lock_guard(self->mutex);
				call->done = true;
			}
			self->wake.notify_all();
		}, Qt::QueuedConnection);
		// The test of the client prevents a deadlock on destruction: the client's thread is then
		// joining this one and cannot take up the call, so the cleared pointer has to end the
		// wait.
		wake.wait_for(lock, clock->waitDuration(kHandOverTimeoutMs), [&] {
			return call->started || !client;
		});
		if (!call->started) {
			// Set before the callback goes out of scope; a call that comes late sees it and
			// returns without touching the pointer.
			call->abandoned = true;
			return false;
		}
		// The GUI thread runs it now; its own waits are bounded.
		wake.wait(lock, [&] { return call->done; });
		return true;
	}

	// After a supervisor of the generation ended, however it ended, no
	// reconnect is running for it. Does not wait.
	void ended(int ofGeneration) {
		const auto lock = std::lock_guard(mutex);
		if (!client) {
			return;
		}
		QMetaObject::invokeMethod(client, [
				self = shared_from_this(),
				ofGeneration] {
			const auto lock = std::lock_guard(self->mutex);
			// A newer disconnect may have started another reconnect before this call runs. With
			// supervisor 3 ending while the client is at 4, the flag belongs to 4 and stays.
			if (self->client
				&& self->client->_reconnectGeneration == ofGeneration) {
				self->client->_manualReconnecting = false;
			}
		}, Qt::QueuedConnection);
	}

	// Guards the client pointer, the generation and the flags of each handed-over call.
	std::mutex mutex;
	std::condition_variable wake;
	BluetoothClient *client = nullptr;
	int generation = 0;
	PrinterClock *clock = nullptr;
};

struct BluetoothClient::SupervisorThread {
	std::thread thread;
	// Set as the thread's last step, so startSupervisor() can join a finished thread with hardly
	// any wait.
	std::atomic<bool> finished = false;
};

BluetoothClient::BluetoothClient(QObject *parent)
: BluetoothClient(parent, Dependencies()) {
}

BluetoothClient::BluetoothClient(QObject *parent, Dependencies dependencies)
: QObject(parent)
, _clock(dependencies.clock ? *dependencies.clock : PrinterClock::Default())
, _backendModels(std::move(dependencies.backendModels))
, _listener(std::make_unique<Listener>(*this))
, _linkHost(std::make_unique<LinkHost>(*this))
, _reconnector(std::make_unique<Reconnector>(*this))
, _radio(std::move(dependencies.radio))
, _supervision(std::make_shared<Supervision>()) {
	qRegisterMetaType<Ui::Platform::BluetoothConnectionMode>();
	if (!_radio) {
		// pairingAddress() reads both links, which are created further down, so the radio must not
		// call this function while it is being constructed.
		_radio = CreateSystemBluetoothRadio(
			[this] { return pairingAddress(); },
			dependencies.secrets
				? std::move(dependencies.secrets)
				: [] { return PairingSecrets(); },
			_clock);
	}
	_supervision->client = this;
	_supervision->clock = &_clock;
	// The order matters: the discovery needs the scanner, and the scanner can be attached only
	// once the discovery exists.
	_scanner = _radio->createScanner(this);
	_discovery = std::make_unique<BluetoothDiscovery>(
		*_scanner,
		*_listener,
		_radio->deviceState());
	_radio->attachScanner(*_scanner, _discovery.get());
	_classic = std::make_unique<ClassicSerialLink>(*_linkHost);
	_lowEnergy = std::make_unique<LowEnergyLink>(*_linkHost);
}

BluetoothClient::~BluetoothClient() {
	// The threads go first, while the client is still whole; after that no supervisor can start
	// another connection during the teardown.
	endSupervisors();
	stopDiscovery();
	resetAllConnections();
	// The scanner must not keep pointing at a discovery that is about to be destroyed.
	_radio->attachScanner(*_scanner, nullptr);
}

const std::map<QString, BluetoothDeviceRecord> &BluetoothClient::devices() const {
	return _discovery->devices();
}

const std::vector<QString> &BluetoothClient::prefixes() const {
	return _discovery->prefixes();
}

int BluetoothClient::reconnectGeneration() const {
	return _reconnectGeneration;
}

QString BluetoothClient::pairingAddress() const {
	// The address is given out only while an attempt, a planned reconnect or a connection exists.
	// An idle client still remembers its last target but names none for pairing.
	const auto live = connectInProgress()
		|| _lowEnergy->pendingConnect()
		|| _lowEnergy->reconnectScheduled()
		|| isConnected()
		|| (!linkIsBle() && _classic->classicActive());
	return live ? _target.address : QString();
}

bool BluetoothClient::isManualReconnecting() const {
	return _manualReconnecting;
}

void BluetoothClient::setManualReconnecting(bool reconnecting) {
	_manualReconnecting = reconnecting;
}

bool BluetoothClient::hasBluetoothDevice() const {
	return _radio->hasBluetoothDevice();
}

bool BluetoothClient::isBluetoothAvailable() const {
	return _radio->isBluetoothAvailable();
}

void BluetoothClient::syncPrintPreFix() {
	if (!_backendModels) {
		return;
	}
	_discovery->setPrefixes(
		SyncPrinterPrefixes(_backendModels(), _discovery->prefixes()));
}

bool BluetoothClient::startDiscovery(ConnectionMode mode) {
	syncPrintPreFix();
	// A connection waiting for the previous scan to stop would otherwise go ahead when this new
	// scan ends.
	_lowEnergy->cancelPendingConnect();
	if (!hasBluetoothDevice() || !isBluetoothAvailable()) {
		// Emitted even though no scan ran, so that whoever waits for the end of the search gets
		// it.
		Q_EMIT discoveryFinished();
		return false;
	}
	_radio->prepareAdapter();
	return _discovery->start(int(mode));
}

bool BluetoothClient::startDiscovery(int mode) {
	return startDiscovery((mode == ModeClassicSpp || mode == ModeBle)
		? ConnectionMode(mode)
		: ModeAuto);
}

void BluetoothClient::stopDiscovery() {
	_discovery->stop();
}

bool BluetoothClient::connectToDevice(const QString &name) {
	return connectToDevice(name, ModeAuto);
}

bool BluetoothClient::connectToDevice(const QString &name, ConnectionMode mode) {
	const auto i = devices().find(name);
	if (i == end(devices())) {
		qDebug().noquote() << "BluetoothClient::connectToDevice: not in the last scan:" << name;
		return false;
	}
	// A copy, as the table belongs to the discovery and may change with the next scan while the
	// record is still needed for fall-back, reconnect and pairing.
	_target = i->second;
	stopDiscovery();
	// The old link goes without a disconnected() signal, since the reset is quiet.
	resetAllConnections();
	const auto choice = ChooseLink(_target, mode);
	_bleFamily = IsBleFamily(_target.name);
	qDebug().noquote() << QString("BluetoothClient::connectToDevice: %1 %2").arg(
		_target.name,
		ConnectionModeName(choice.mode));
	if (choice.mode == ModeBle) {
		startLowEnergy(_target);
	} else {
		_classic->connectToSpp(_target, choice.autoBleFallback);
	}
	// True means only that an attempt was started; its outcome arrives through the signals.
	return true;
}

void BluetoothClient::reconnectTo(const QString &name, ConnectionMode mode) {
	const auto i = devices().find(name);
	// A name absent from the last scan passes this test and is turned down by connectToDevice()
	// instead.
	if (i != end(devices()) && !SameDevice(i->second, _reconnectTarget)) {
		qDebug().noquote() << QString(
			"disconnectFromDevice: %1 is now another device (%2), not reconnecting").arg(
				name,
				DeviceIdentity(i->second));
		return;
	}
	connectToDevice(name, mode);
}

void BluetoothClient::disconnectFromDevice(bool reconnect) {
	if (_disconnecting) {
		// The manager answers our own disconnection report with a
		// disconnect of its own: the link is closing already.
		return;
	} else if (_lowEnergyClosing
		&& linkIsBle()
		&& _lowEnergy->controllerState() != GattController::State::Unconnected) {
		// The GATT link reports its end later; the manager's connection
		// gives up meanwhile and asks again.
		qDebug().noquote() << "disconnectFromDevice: BLE link closing already";
		return;
	} else if (!reconnect && _closedForReconnect && _manualReconnecting) {
		// The manager's connection ran on the link that a close asking
		// for a reconnect ended; when it stops, it asks to close that link
		// too, before or after the link's end is reported.
		qDebug().noquote() << "disconnectFromDevice: link closed for a reconnect already";
		return;
	}
	// Name, link kind and connected state are read now because the steps below change them.
	const auto name = _target.name;
	const auto mode = linkIsBle()
		? ModeBle
		: (_classic->classicActive() || _classic->classicLinkReady())
		? ModeClassicSpp
		: ModeAuto;
	const auto wasConnected = isConnected();
	// Raised with or without a reconnect, as either way the earlier supervisor is outdated: one
	// started for 3 finds 4 and stops. The client keeps its own copy for its thread, while the
	// supervisors read the one under the mutex.
	const auto generation = ++_reconnectGeneration;
	{
		const auto lock = std::lock_guard(_supervision->mutex);
		_supervision->generation = generation;
	}
	_supervision->wake.notify_all();
	if (!reconnect) {
		_manualReconnecting = false;
	}
	// No automatic Low Energy reconnect follows, whatever the link.
	_lowEnergy->stopAutomaticReconnects();
	_linkUp = false;
	stopDiscovery();
	_closedForReconnect = false;
	if (reconnect && !name.isEmpty()) {
		_manualReconnecting = true;
		// Remembers that a working link was closed, so the manager's follow-up request to close it
		// does not cancel the reconnect just started.
		_closedForReconnect = wasConnected;
		_reconnectTarget = _target;
		qDebug().noquote() << QString(
			"disconnectFromDevice: reconnect %1 after 5s, retry 2s after each failure, max 10").arg(name);
		// The supervisor may start running now, but its calls are queued, so they reach the client
		// only when control is back in the event loop.
		startSupervisor(name, mode, generation);
	}

	// Covers the whole teardown, in which signals can lead the manager straight back into this
	// method.
	_disconnecting = true;
	if (!linkIsBle()) {
		// A live socket reports its own end through linkDisconnected(). Without one the reset is
		// silent and the signal is sent here, unless this call came out of a disconnected()
		// handler, whose signal already counts.
		if (!_classic->abortSocket()) {
			_quietReset = true;
			_classic->resetClassic();
			_quietReset = false;
			if (!_reportingDisconnect) {
				Q_EMIT disconnected(name);
			}
		}
	} else if (disconnectLowEnergy()) {
		// The controller closes later; linkDisconnected() uses this mark to tell a requested end
		// from a lost link.
		_lowEnergyClosing = true;
	} else {
		_quietReset = true;
		resetLowEnergy();
		_quietReset = false;
		if (!_reportingDisconnect) {
			Q_EMIT disconnected(name);
		}
	}
	_disconnecting = false;
}

void BluetoothClient::resetAllConnections() {
	// The former value is put back afterwards, so a reset inside a quiet section does not end that
	// section early.
	const auto quiet = std::exchange(_quietReset, true);
	_classic->resetClassic();
	resetLowEnergy();
	_quietReset = quiet;
	_lowEnergyClosing = false;
	_linkUp = false;
}

bool BluetoothClient::sendData(const QByteArray &data) {
	if (data.isEmpty()) {
		return false;
	} else if (linkIsBle()) {
		return sendLowEnergy(data);
	}
	return _classic->send(data);
}

void BluetoothClient::sendDataThen(
		const QByteArray &data,
		std::function<void(bool)> done) {
	if (!data.isEmpty() && linkIsBle()) {
		// The link gets a copy of the callback, so it can still be called here with false when the
		// data is refused.
		if (!sendLowEnergy(data, done)) {
			done(false);
		}
		return;
	}
	// The classic link and empty data have their result at once, so the callback runs before this
	// method returns.
	done(sendData(data));
}

void BluetoothClient::heartCheck() {
	sendData(HeartbeatFrame(_bleFamily));
}

bool BluetoothClient::isConnected() const {
	return linkIsBle() ? lowEnergyConnected() : _classic->isConnected();
}

bool BluetoothClient::isLinkConnected() const {
	// The links may be used only on the client's own thread. Other threads get the last recorded
	// state, which can lag behind the real one.
	return (QThread::currentThread() == thread())
		? isConnected()
		: _linkUp.load();
}

void BluetoothClient::disconnectDevice(bool reconnect) {
	disconnectFromDevice(reconnect);
}

QString BluetoothClient::deviceAddress(const QString &name) const {
	const auto i = devices().find(name);
	return (i != end(devices())) ? i->second.address : QString();
}

// A classic attempt torn down before its socket connected is over, though
// the link still marks it as started; so is one that fell back to Low
// Energy, whose attempt goes on there.
bool BluetoothClient::connectInProgress() const {
	return _lowEnergy->connectInProgress()
		|| (_classic->connectInProgress() && _classic->classicActive());
}

// The supervisor reads this to see how its attempt is doing. Failed is what remains when nothing
// is connected or under way, so an idle client gives it too.
ReconnectClient::Attempt BluetoothClient::attemptState() const {
	using Attempt = ReconnectClient::Attempt;
	if (isConnected()) {
		return Attempt::Connected;
	} else if (connectInProgress()
		|| _lowEnergy->pendingConnect()
		|| lowEnergyInProgress()) {
		return Attempt::Running;
	} else if (!linkIsBle() && _classic->classicActive()) {
		// With no attempt marked as running, the socket's own state decides: a lookup or connect
		// still counts, a closing or closed socket does not.
		const auto state = _classic->socketState();
		if (state == SerialSocket::State::ServiceLookup
			|| state == SerialSocket::State::Connecting) {
			return Attempt::Running;
		}
	}
	return Attempt::Failed;
}

void BluetoothClient::linkConnected(
		const QString &name,
		ConnectionMode mode,
		bool isConnected) {
	// A positive report is checked against the link itself, and the result is stored before the
	// signal, so that handlers on other threads read the new state.
	_linkUp = isConnected && this->isConnected();
	if (isConnected) {
		_closedForReconnect = false;
	}
	Q_EMIT connected(name, mode, isConnected);
}

void BluetoothClient::linkDisconnected(const QString &name) {
	_linkUp = false;
	if (_quietReset) {
		return;
	} else if (std::exchange(_lowEnergyClosing, false)) {
		// The end of a close that was asked for: a handler calling disconnectFromDevice() now is
		// turned away at its first test, so the reconnect already planned is left alone.
		const auto disconnecting = std::exchange(_disconnecting, true);
		Q_EMIT disconnected(name);
		_disconnecting = disconnecting;
		return;
	}
	// An unexpected loss: here a handler may call disconnectFromDevice() and start a reconnect,
	// but that call must not emit disconnected() a second time.
	const auto reporting = std::exchange(_reportingDisconnect, true);
	Q_EMIT disconnected(name);
	_reportingDisconnect = reporting;
}

void BluetoothClient::startLowEnergy(const BluetoothDeviceRecord &device) {
	_lowEnergy->connectToBle(device);
}

bool BluetoothClient::sendLowEnergy(
		const QByteArray &data,
		std::function<void(bool)> done) {
	return _lowEnergy->send(data, std::move(done));
}

bool BluetoothClient::lowEnergyConnected() const {
	return _lowEnergy->isConnected();
}

bool BluetoothClient::lowEnergyInProgress() const {
	using State = GattController::State;
	// Between two automatic attempts the controller is unconnected, yet the attempt as a whole is
	// still going on.
	if (_lowEnergy->reconnectScheduled()) {
		return true;
	} else if (!linkIsBle()) {
		return false;
	}
	// A connected controller still counts as under way, because attemptState() has already tested
	// for a usable connection before it asks here.
	const auto state = _lowEnergy->controllerState();
	return (state == State::Connecting)
		|| (state == State::Connected)
		|| (state == State::Discovering);
}

bool BluetoothClient::disconnectLowEnergy() {
	return _lowEnergy->disconnectController();
}

// Also ends the attempt: nothing of it reports later.
void BluetoothClient::resetLowEnergy() {
	_lowEnergy->reset();
}

bool BluetoothClient::linkIsBle() const {
	return _lowEnergy->linkIsBle();
}

void BluetoothClient::startSupervisor(
		const QString &name,
		ConnectionMode mode,
		int generation) {
	// Threads that are done are joined before their entries go, since destroying a joinable
	// std::thread terminates the program. Those still running stay, as joining them would block
	// the client's thread.
	for (auto i = begin(_supervisors); i != end(_supervisors);) {
		if ((*i)->finished) {
			(*i)->thread.join();
			i = _supervisors.erase(i);
		} else {
			++i;
		}
	}
	auto entry = std::make_unique<SupervisorThread>();
	// The entry moves into the list below but stays at the same address, and it is erased only
	// after a join, so the thread can use this pointer to its end.
	const auto raw = entry.get();
	entry->thread = std::thread([=, state = _supervision] {
		auto clock = Supervision::Clock(state, generation);
		RunReconnectSupervisor(
			[&](const std::function<void(ReconnectClient&)> &callback) {
				return state->invoke(callback);
			},
			name,
			mode,
			generation,
			clock);
		state->ended(generation);
		raw->finished = true;
	});
	_supervisors.push_back(std::move(entry));
}

// The threads see the client gone at their next step and end at once.
void BluetoothClient::endSupervisors() {
	{
		const auto lock = std::lock_guard(_supervision->mutex);
		// Has to come before the joins: a supervisor waiting for the client's thread would
		// otherwise keep this one waiting in turn.
		_supervision->client = nullptr;
	}
	_supervision->wake.notify_all();
	for (const auto &entry : _supervisors) {
		entry->thread.join();
	}
	_supervisors.clear();
}

// The first four signals are connected directly, so the manager has reacted before the emit
// returns; the nesting flags in disconnectFromDevice() and linkDisconnected() rely on that for
// disconnected(). The last two use the default connection, which queues when the manager lives in
// another thread. The manager is the context of each, so its destruction ends them.
void ConnectToManager(BluetoothClient *client, UsbPrinter *manager) {
	QObject::connect(client, &BluetoothClient::deviceDiscovered, manager, [=](
			const QString &name) {
		manager->deviceDiscovered(name);
	}, Qt::DirectConnection);
	QObject::connect(client, &BluetoothClient::discoveryFinished, manager, [=] {
		manager->discoveryFinished();
	}, Qt::DirectConnection);
	QObject::connect(client, &BluetoothClient::disconnected, manager, [=](
			const QString &name) {
		manager->bluetoothDisconnected(name);
	}, Qt::DirectConnection);
	QObject::connect(client, &BluetoothClient::errorOccurred, manager, [=](
			int number,
			const QString &text) {
		manager->bluetoothError(number, text);
	}, Qt::DirectConnection);
	QObject::connect(client, &BluetoothClient::connected, manager, [=](
			const QString &name,
			BluetoothConnectionMode mode,
			bool isConnected) {
		manager->bluetoothConnected(name, int(mode), isConnected);
	});
	QObject::connect(client, &BluetoothClient::dataReceived, manager, [=](
			const QByteArray &data) {
		manager->dataReceived(data);
	});
}

} // namespace Ui::Platform
