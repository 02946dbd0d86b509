/*
 * Connects Qt Bluetooth to the program's own scanner and serial socket interfaces. Scan results
 * travel from the signals of Qt's discovery agent through RecordFromDeviceInfo to the attached
 * discovery; socket signals go straight to the link. Nothing here waits for a result: start, stop
 * and connectToService return at once, and the outcome arrives later as a callback. The adapter
 * helpers read the default local adapter afresh on each call.
 */
#include "bluetooth_qt.h"

#include "bluez_preparation.h"

#include <QtBluetooth/QBluetoothDeviceDiscoveryAgent>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtBluetooth/QBluetoothSocket>
#include <QtBluetooth/QBluetoothUuid>

namespace Ui::Platform {

// The default adapter is only tried when the list of adapters comes back empty.
bool HasBluetoothDevice() {
	return !QBluetoothLocalDevice::allDevices().isEmpty()
		|| QBluetoothLocalDevice().isValid();
}

// Every host mode but HostPoweredOff counts as available, so an adapter that is on but not
// discoverable passes.
bool IsBluetoothAvailable() {
	const auto device = QBluetoothLocalDevice();
	return device.isValid()
		&& device.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

// The agent is set up by a job queued on the preparation's own thread. The null callback means
// nobody is told when it is done, but jobs queued later still run after it.
void PrepareLinuxAdapter(BluezPreparation &bluez) {
	auto device = QBluetoothLocalDevice();
	if (device.isValid()) {
		device.powerOn();
		bluez.ensureLinuxBluezAgent(nullptr);
	}
}

// Address and uuid stay at their defaults when Qt has none; on Apple platforms, for one, devices
// are known by uuid and not by address.
BluetoothDeviceRecord RecordFromDeviceInfo(const QBluetoothDeviceInfo &info) {
	auto result = BluetoothDeviceRecord();
	result.name = info.name();
	if (!info.address().isNull()) {
		result.address = info.address().toString();
	}
	if (!info.deviceUuid().isNull()) {
		result.uuid = info.deviceUuid().toString();
	}
	result.rssi = info.rssi();
	const auto configurations = info.coreConfigurations();
	// The two flags are independent: a dual-mode device sets both.
	result.classic = configurations.testFlag(
		QBluetoothDeviceInfo::BaseRateCoreConfiguration);
	result.lowEnergy = configurations.testFlag(
		QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
	result.cached = info.isCached();
	return result;
}

QtBluetoothScanner::QtBluetoothScanner(QObject *parent) : _parent(parent) {
}

// The agent is also a child of _parent, so the scanner has to go before that parent. Without a
// start there is no agent, and deleting null does nothing.
QtBluetoothScanner::~QtBluetoothScanner() {
	delete _agent;
}

// The discovery is not owned. The handlers look at the pointer on each signal, so it may be set,
// replaced or cleared after the agent was made.
void QtBluetoothScanner::attach(BluetoothDiscovery *discovery) {
	_discovery = discovery;
}

int QtBluetoothScanner::supportedMethods() const {
	const auto methods = QBluetoothDeviceDiscoveryAgent::supportedDiscoveryMethods();
	auto result = 0;
	if (methods & QBluetoothDeviceDiscoveryAgent::ClassicMethod) {
		result |= ScanClassic;
	}
	if (methods & QBluetoothDeviceDiscoveryAgent::LowEnergyMethod) {
		result |= ScanLowEnergy;
	}
	return result;
}

bool QtBluetoothScanner::isActive() const {
	return _agent && _agent->isActive();
}

// Makes the agent on first use and connects it once; a second set of connections would report each
// device twice. The agent is the context of the handlers, so they end with it.
void QtBluetoothScanner::ensureAgent() {
	if (_agent) {
		return;
	}
	using Agent = QBluetoothDeviceDiscoveryAgent;
	_agent = new Agent(_parent);
	_agent->setInquiryType(Agent::GeneralUnlimitedInquiry);
	QObject::connect(_agent, &Agent::deviceDiscovered, _agent, [this](
			const QBluetoothDeviceInfo &info) {
		if (_discovery) {
			_discovery->deviceReported(RecordFromDeviceInfo(info));
		}
	});
	// An update is reported as a complete new record, so the discovery can get the same device
	// many times in one scan.
	QObject::connect(_agent, &Agent::deviceUpdated, _agent, [this](
			const QBluetoothDeviceInfo &info,
			QBluetoothDeviceInfo::Fields) {
		if (_discovery) {
			_discovery->deviceReported(RecordFromDeviceInfo(info));
		}
	});
	QObject::connect(_agent, &Agent::finished, _agent, [this] {
		if (_discovery) {
			_discovery->scanFinished();
		}
	});
	QObject::connect(_agent, &Agent::canceled, _agent, [this] {
		if (_discovery) {
			_discovery->scanCanceled();
		}
	});
	QObject::connect(
		_agent,
		QOverload<Agent::Error>::of(&Agent::error),
		_agent,
		[this](Agent::Error error) {
			if (_discovery) {
				_discovery->scannerError(int(error), _agent->errorString());
			}
		});
}

// The timeout is set before the scan starts, and again each time, as the agent is reused.
void QtBluetoothScanner::start(int methods, int lowEnergyTimeoutMs) {
	ensureAgent();
	_agent->setLowEnergyDiscoveryTimeout(lowEnergyTimeoutMs);
	auto qtMethods = QBluetoothDeviceDiscoveryAgent::DiscoveryMethods();
	if (methods & ScanClassic) {
		qtMethods |= QBluetoothDeviceDiscoveryAgent::ClassicMethod;
	}
	if (methods & ScanLowEnergy) {
		qtMethods |= QBluetoothDeviceDiscoveryAgent::LowEnergyMethod;
	}
	_agent->start(qtMethods);
}

// Qt answers a stop with canceled, so the discovery hears scanCanceled and not scanFinished.
void QtBluetoothScanner::stop() {
	if (_agent) {
		_agent->stop();
	}
}

// The handlers hold the link by reference, so it must outlive this object.
QtSerialSocket::QtSerialSocket(QObject *parent, ClassicSerialLink &link)
: _socket(new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, parent)) {
	using Socket = QBluetoothSocket;
	QObject::connect(_socket, &Socket::connected, _socket, [&link] {
		link.socketConnected();
	});
	QObject::connect(_socket, &Socket::disconnected, _socket, [&link] {
		link.socketDisconnected();
	});
	QObject::connect(_socket, &Socket::readyRead, _socket, [&link] {
		link.socketReadyRead();
	});
	QObject::connect(
		_socket,
		QOverload<Socket::SocketError>::of(&Socket::error),
		_socket,
		[&link](Socket::SocketError) { link.socketError(); });
}

// May run inside one of the socket's own signals: the socket goes later.
QtSerialSocket::~QtSerialSocket() {
	// Cut first, because the socket lives on until the event loop deletes it and could still
	// signal a link that is gone.
	QObject::disconnect(_socket, nullptr, nullptr, nullptr);
	_socket->deleteLater();
}

SerialSocket::State QtSerialSocket::state() const {
	switch (_socket->state()) {
	case QBluetoothSocket::UnconnectedState: return State::Unconnected;
	case QBluetoothSocket::ServiceLookupState: return State::ServiceLookup;
	case QBluetoothSocket::ConnectingState: return State::Connecting;
	case QBluetoothSocket::ConnectedState: return State::Connected;
	case QBluetoothSocket::ClosingState: return State::Closing;
	// Qt's listening and bound states belong to servers and count as unconnected here.
	default: return State::Unconnected;
	}
}

void QtSerialSocket::connectToService(const QString &address, const QString &uuid) {
	_socket->connectToService(
		QBluetoothAddress(address),
		QBluetoothUuid(uuid),
		QIODevice::ReadWrite);
}

void QtSerialSocket::abort() {
	_socket->abort();
}

QString QtSerialSocket::errorString() const {
	return _socket->errorString();
}

int QtSerialSocket::localPort() const {
	return _socket->localPort();
}

int QtSerialSocket::peerPort() const {
	return _socket->peerPort();
}

QByteArray QtSerialSocket::readAll() {
	return _socket->readAll();
}

// The socket keeps what it could not write at once and sends it from the
// event loop.
bool QtSerialSocket::write(const QByteArray &data) {
	// True means the data was taken, not that it was sent; Qt returns -1 on failure.
	return _socket->write(data) >= 0;
}

} // namespace Ui::Platform
