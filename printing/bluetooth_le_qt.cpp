#include "bluetooth_le_qt.h"

#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtBluetooth/QBluetoothServiceInfo>
#include <QtBluetooth/QLowEnergyCharacteristic>
#include <QtBluetooth/QLowEnergyController>
#include <QtBluetooth/QLowEnergyDescriptor>
#include <QtBluetooth/QLowEnergyService>
#include <QtCore/QMetaType>

namespace Ui::Platform {
namespace {

GattDescriptor FromQt(const QLowEnergyDescriptor &descriptor) {
	auto result = GattDescriptor();
	result.uuid = descriptor.uuid();
	result.handle = descriptor.handle();
	result.value = descriptor.value();
	result.valid = descriptor.isValid();
	return result;
}

GattCharacteristic FromQt(const QLowEnergyCharacteristic &characteristic) {
	auto result = GattCharacteristic();
	result.uuid = characteristic.uuid();
	result.handle = characteristic.handle();
	result.properties = int(characteristic.properties());
	result.value = characteristic.value();
	for (const auto &descriptor : characteristic.descriptors()) {
		result.descriptors.push_back(FromQt(descriptor));
	}
	result.valid = characteristic.isValid();
	return result;
}

GattService::Error FromQt(QLowEnergyService::ServiceError error) {
	using Error = GattService::Error;
	switch (error) {
	case QLowEnergyService::NoError: return Error::NoError;
	case QLowEnergyService::OperationError: return Error::OperationError;
	case QLowEnergyService::CharacteristicWriteError: return Error::CharacteristicWriteError;
	case QLowEnergyService::DescriptorWriteError: return Error::DescriptorWriteError;
	case QLowEnergyService::UnknownError: return Error::UnknownError;
	case QLowEnergyService::CharacteristicReadError: return Error::CharacteristicReadError;
	case QLowEnergyService::DescriptorReadError: return Error::DescriptorReadError;
	}
	return Error::UnknownError;
}

GattService::State FromQt(QLowEnergyService::ServiceState state) {
	using State = GattService::State;
	switch (state) {
	case QLowEnergyService::InvalidService: return State::Invalid;
	case QLowEnergyService::DiscoveryRequired: return State::DiscoveryRequired;
	case QLowEnergyService::DiscoveringServices: return State::Discovering;
	case QLowEnergyService::ServiceDiscovered: return State::Discovered;
	case QLowEnergyService::LocalService: return State::Local;
	}
	return State::Invalid;
}

} // namespace

void RegisterBluetoothMetaTypes() {
	[[maybe_unused]] static const auto registered = [] {
		qRegisterMetaType<QBluetoothDeviceInfo>();
		qRegisterMetaType<QBluetoothServiceInfo>();
		qRegisterMetaType<QBluetoothUuid>();
		qRegisterMetaType<QLowEnergyController::Error>();
		qRegisterMetaType<QLowEnergyService::ServiceState>();
		qRegisterMetaType<QLowEnergyService::ServiceError>();
		qRegisterMetaType<QLowEnergyCharacteristic>();
		qRegisterMetaType<QLowEnergyDescriptor>();
		return true;
	}();
}

QBluetoothDeviceInfo DeviceInfoFromRecord(const BluetoothDeviceRecord &device) {
	auto result = device.address.isEmpty()
		? QBluetoothDeviceInfo(QBluetoothUuid(device.uuid), device.name, 0)
		: QBluetoothDeviceInfo(QBluetoothAddress(device.address), device.name, 0);
	auto configurations = QBluetoothDeviceInfo::CoreConfigurations(
		QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
	if (device.classic) {
		configurations |= QBluetoothDeviceInfo::BaseRateCoreConfiguration;
	}
	result.setCoreConfigurations(configurations);
	if (!device.uuid.isEmpty()) {
		result.setDeviceUuid(QBluetoothUuid(device.uuid));
	}
	result.setRssi(qint16(device.rssi));
	result.setCached(device.cached);
	return result;
}

std::unique_ptr<GattController> QtGattController::Create(
		QObject *parent,
		LowEnergyLink &link,
		const BluetoothDeviceRecord &device) {
	RegisterBluetoothMetaTypes();
	const auto controller = QLowEnergyController::createCentral(
		DeviceInfoFromRecord(device),
		parent);
	if (!controller) {
		return nullptr;
	}
	return std::make_unique<QtGattController>(controller, link);
}

QtGattController::QtGattController(
	QLowEnergyController *controller,
	LowEnergyLink &link)
: _controller(controller)
, _link(link) {
	RegisterBluetoothMetaTypes();
	using Controller = QLowEnergyController;
	const auto guarded = [alive = std::weak_ptr(_alive)](auto &&callback) {
		return [=](auto &&...args) {
			if (alive.lock()) {
				callback(args...);
			}
		};
	};
	_connections.push_back(QObject::connect(
		controller,
		&Controller::connected,
		controller,
		guarded([&link] { link.controllerConnected(); })));
	_connections.push_back(QObject::connect(
		controller,
		&Controller::disconnected,
		controller,
		guarded([&link] { link.controllerDisconnected(); })));
	_connections.push_back(QObject::connect(
		controller,
		QOverload<Controller::Error>::of(&Controller::error),
		controller,
		guarded([&link](Controller::Error error) {
			link.controllerError(int(error));
		})));
	_connections.push_back(QObject::connect(
		controller,
		&Controller::serviceDiscovered,
		controller,
		guarded([&link](const QBluetoothUuid &uuid) {
			link.serviceDiscovered(uuid);
		})));
	_connections.push_back(QObject::connect(
		controller,
		&Controller::discoveryFinished,
		controller,
		guarded([&link] { link.serviceScanDone(); }),
		Qt::QueuedConnection));
}

// May run inside one of the controller's own signals: it goes later.
QtGattController::~QtGattController() {
	_alive = nullptr;
	for (const auto &connection : _connections) {
		QObject::disconnect(connection);
	}
	if (_controller) {
		if (_controller->state() != QLowEnergyController::UnconnectedState) {
			_controller->disconnectFromDevice();
		}
		_controller->deleteLater();
	}
}

GattController::State QtGattController::state() const {
	if (!_controller) {
		return State::Unconnected;
	}
	switch (_controller->state()) {
	case QLowEnergyController::UnconnectedState: return State::Unconnected;
	case QLowEnergyController::ConnectingState: return State::Connecting;
	case QLowEnergyController::ConnectedState: return State::Connected;
	case QLowEnergyController::DiscoveringState: return State::Discovering;
	case QLowEnergyController::DiscoveredState: return State::Discovered;
	case QLowEnergyController::ClosingState: return State::Closing;
	case QLowEnergyController::AdvertisingState: return State::Advertising;
	}
	return State::Unconnected;
}

void QtGattController::setRemoteAddressType(bool random) {
	if (_controller) {
		_controller->setRemoteAddressType(random
			? QLowEnergyController::RandomAddress
			: QLowEnergyController::PublicAddress);
	}
}

void QtGattController::connectToDevice() {
	if (_controller) {
		_controller->connectToDevice();
	}
}

void QtGattController::discoverServices() {
	if (_controller) {
		_controller->discoverServices();
	}
}

std::vector<QBluetoothUuid> QtGattController::services() const {
	if (!_controller) {
		return {};
	}
	const auto list = _controller->services();
	return { list.begin(), list.end() };
}

std::unique_ptr<GattService> QtGattController::createServiceObject(
		const QBluetoothUuid &uuid) {
	const auto service = _controller
		? _controller->createServiceObject(uuid, nullptr)
		: nullptr;
	if (!service) {
		return nullptr;
	}
	return std::make_unique<QtGattService>(service, _link);
}

void QtGattController::disconnectFromDevice() {
	if (_controller) {
		_controller->disconnectFromDevice();
	}
}

QString QtGattController::errorString() const {
	return _controller ? _controller->errorString() : QString();
}

QtGattService::QtGattService(QLowEnergyService *service, LowEnergyLink &link)
: _service(service) {
	RegisterBluetoothMetaTypes();
	using Service = QLowEnergyService;
	const auto guarded = [alive = std::weak_ptr(_alive)](auto &&callback) {
		return [=](auto &&...args) {
			if (alive.lock()) {
				callback(args...);
			}
		};
	};
	_connections.push_back(QObject::connect(
		service,
		&Service::stateChanged,
		service,
		guarded([&link](Service::ServiceState state) {
			link.serviceStateChanged(FromQt(state));
		})));
	_connections.push_back(QObject::connect(
		service,
		&Service::characteristicChanged,
		service,
		guarded([&link](const QLowEnergyCharacteristic &c, const QByteArray &value) {
			link.characteristicChanged(FromQt(c), value);
		})));
	_connections.push_back(QObject::connect(
		service,
		&Service::characteristicWritten,
		service,
		guarded([&link](const QLowEnergyCharacteristic &c, const QByteArray &value) {
			link.characteristicWritten(FromQt(c), value);
		})));
	_connections.push_back(QObject::connect(
		service,
		&Service::descriptorWritten,
		service,
		guarded([&link](const QLowEnergyDescriptor &d, const QByteArray &value) {
			link.descriptorWritten(FromQt(d), value);
		})));
	_connections.push_back(QObject::connect(
		service,
		QOverload<Service::ServiceError>::of(&Service::error),
		service,
		guarded([&link](Service::ServiceError error) {
			link.serviceError(FromQt(error));
		})));
}

// May run inside one of the service's own signals: it goes later.
QtGattService::~QtGattService() {
	_alive = nullptr;
	for (const auto &connection : _connections) {
		QObject::disconnect(connection);
	}
	if (_service) {
		_service->deleteLater();
	}
}

GattService::State QtGattService::state() const {
	return _service ? FromQt(_service->state()) : State::Invalid;
}

QBluetoothUuid QtGattService::serviceUuid() const {
	return _service ? _service->serviceUuid() : QBluetoothUuid();
}

void QtGattService::discoverDetails() {
	if (_service) {
		_service->discoverDetails();
	}
}

std::vector<GattCharacteristic> QtGattService::characteristics() const {
	auto result = std::vector<GattCharacteristic>();
	if (_service) {
		for (const auto &characteristic : _service->characteristics()) {
			result.push_back(FromQt(characteristic));
		}
	}
	return result;
}

GattCharacteristic QtGattService::characteristic(const QBluetoothUuid &uuid) const {
	return _service ? FromQt(_service->characteristic(uuid)) : GattCharacteristic();
}

void QtGattService::writeCharacteristic(
		const GattCharacteristic &characteristic,
		const QByteArray &data,
		WriteMode mode) {
	if (!_service) {
		return;
	}
	auto target = QLowEnergyCharacteristic();
	for (const auto &c : _service->characteristics()) {
		if (c.handle() == characteristic.handle && c.uuid() == characteristic.uuid) {
			target = c;
			break;
		}
	}
	if (!target.isValid()) {
		target = _service->characteristic(characteristic.uuid);
	}
	_service->writeCharacteristic(target, data, (mode == WriteMode::WithResponse)
		? QLowEnergyService::WriteWithResponse
		: QLowEnergyService::WriteWithoutResponse);
}

void QtGattService::writeDescriptor(
		const GattDescriptor &descriptor,
		const QByteArray &value) {
	if (!_service) {
		return;
	}
	for (const auto &c : _service->characteristics()) {
		for (const auto &d : c.descriptors()) {
			if (d.handle() == descriptor.handle && d.uuid() == descriptor.uuid) {
				_service->writeDescriptor(d, value);
				return;
			}
		}
	}
}

} // namespace Ui::Platform
