/*
 * Finds label printers on the USB bus, opens one of them and exchanges frames with it, and reports
 * printers that come and go. Opening matches a device by ids, bus and address, picks its bulk
 * endpoints and claims the interface; usbWrite then uses the handle and endpoints stored by that.
 * One mutex guards the handle, so closing waits for a running exchange. Listing and serial lookups
 * open short-lived handles of their own and leave the stored one alone. Hot-plug events are pumped
 * by a separate thread, which must be joined before the backend goes away.
 */
#include "dv_lib_usb.h"

#include "base/logs.h"
#include "printer_models.h"

#include <cstdio>
#include <cstring>

namespace Ui::Platform {
namespace {

// Longest serial text taken from a device; with its terminator it needs the 33 bytes that
// get_serial_number asks of its caller.
constexpr auto kSerialBytes = 32;

// Fills what the model table and the bus position tell. The device name stays at its default,
// since only an opened device can give its serial. The copy takes the size of the destination, so
// the name array of the row must be at least as large.
PrinterBaseInfo RecordFromRow(const UsbModelRow &row, uint8_t bus, uint8_t address) {
	auto result = PrinterBaseInfo();
	result.type = row.type;
	result.vendorId = row.vendorId;
	result.productId = row.productId;
	std::memcpy(result.modelName, row.modelName, sizeof(result.modelName));
	result.busNumber = bus;
	result.deviceAddress = address;
	return result;
}

} // namespace

// Shared by all instances: the callback of the latest init_hotplug call receives the events.
// Atomic because it may be replaced while the watch thread reads it.
std::atomic<HotplugCallback> callback_fn = nullptr;

DVLibUsb::DVLibUsb(std::unique_ptr<UsbBackend> backend, PrinterClock &clock)
: _backend(std::move(backend))
, _clock(clock) {
}

// The watch thread uses _backend, so it has to be finished before the members are destroyed.
DVLibUsb::~DVLibUsb() {
	end_watch();
	close();
}

// Deregisters first, then lets the loop run out and waits for its current round. _ending is never
// reset, so hot-plug can't be started again afterwards. A second call finds nothing to join. Not
// to be called on the watch thread, as a thread can't join itself.
void DVLibUsb::end_watch() {
	stop_hotplug();
	_ending = true;
	if (_watch.joinable()) {
		_watch.join();
	}
}

// Gives an empty array on an error or an empty string, so callers need to test only for emptiness.
QByteArray DVLibUsb::readSerial(UsbHandle handle, uint8_t index) {
	uint8_t buffer[kSerialBytes + 1] = {};
	const auto rc = _backend->stringAscii(handle, index, buffer, kSerialBytes);
	if (rc <= 0) {
		return QByteArray();
	}
	return QByteArray(reinterpret_cast<const char*>(buffer), std::min(rc, kSerialBytes));
}

int DVLibUsb::open(PrinterBaseInfo *printer) {
	// At most one handle is held, so the previous printer is released even when no new one is
	// found.
	close();
	const auto list = _backend->devices();
	if (list.devices.empty()) {
		return 1;
	}
	for (const auto device : list.devices) {
		auto descriptor = UsbDeviceDescriptor();
		if (_backend->descriptor(device, &descriptor) != 0
			|| descriptor.vendorId != printer->vendorId
			|| descriptor.productId != printer->productId
			|| _backend->busNumber(device) != printer->busNumber
			|| _backend->deviceAddress(device) != printer->deviceAddress) {
			continue;
		}
		auto handle = UsbHandle();
		if (_backend->open(device, &handle) != 0 || !handle) {
			continue;
		}
		_backend->setAutoDetachKernelDriver(handle, true);
		// A device without a serial-number string is passed over, and the search goes on with the
		// next one.
		if (!descriptor.serialNumberIndex) {
			_backend->close(handle);
			continue;
		}
		auto serial = readSerial(handle, descriptor.serialNumberIndex);
		// Has to succeed before the handle is stored: it sets the interface number and both
		// endpoints that claiming and usbWrite depend on.
		if (get_device_endpoint(device, descriptor) != 0) {
			_backend->close(handle);
			continue;
		}
		{
			const auto lock = std::lock_guard(_exchangeLock);
			_handle = handle;
		}
		_vendorId = descriptor.vendorId;
		_productId = descriptor.productId;
		// Runs only when the first read gave nothing: up to five more tries, each after a pause.
		// If all stay empty, the name known to the caller stands in for the serial.
		for (auto attempt = 0; serial.isEmpty() && attempt != 5; ++attempt) {
			_clock.sleep(300);
			serial = readSerial(handle, descriptor.serialNumberIndex);
		}
		if (!serial.isEmpty()) {
			CopyText(_serialNumber, serial);
		} else if (printer->deviceName[0]) {
			CopyText(_serialNumber, printer->deviceName);
		}
		// The usual way out. Only when this claim fails is the kernel driver detached by hand and
		// the claim tried once more.
		if (_backend->claimInterface(handle, _interfaceNumber) == 0) {
			return 0;
		}
		if (_backend->kernelDriverActive(handle, 0) == 1) {
			std::printf("USB Kernel Driver Active ");
			if (_backend->kernelDriverActive(handle, 0) != 1) {
				std::printf("Kernel Driver Detached ");
			}
			std::fflush(stdout);
		}
		const auto detached = _backend->detachKernelDriver(handle, _interfaceNumber);
		const auto claimed = _backend->claimInterface(handle, _interfaceNumber);
		// Claimed after the detach: the printer is ready for use.
		return (detached == 0 && claimed == 0) ? 0 : -1;
	}
	return 2;
}

int DVLibUsb::close() {
	// Never under an exchange of another thread.
	const auto lock = std::lock_guard(_exchangeLock);
	if (_handle) {
		// The interface is released while its handle is still open; clearing the handle makes a
		// repeated close do nothing and usbWrite return false.
		_backend->releaseInterface(_handle, _interfaceNumber);
		_backend->close(_handle);
		_handle = nullptr;
	}
	return 0;
}

// Needs both directions in one setting. The low two attribute bits hold the transfer type, and the
// top address bit marks input: 0x81 is stored as the input endpoint, 0x02 as the output one. With
// several of a direction the last one wins.
bool DVLibUsb::match_with_endpoint(const UsbAltSetting &setting) {
	auto in = false;
	auto out = false;
	for (const auto &endpoint : setting.endpoints) {
		if ((endpoint.attributes & 0x03) != _transferType) {
			continue;
		}
		if (endpoint.address & 0x80) {
			_endpointIn = endpoint.address;
			in = true;
		} else {
			_endpointOut = endpoint.address;
			out = true;
		}
	}
	return in && out;
}

// Takes the first setting of the wanted class that has both endpoints and stores its interface
// number. Gives -1 when a configuration can't be read and -2 when none fits.
int DVLibUsb::get_device_endpoint(UsbDevice device, const UsbDeviceDescriptor &descriptor) {
	for (auto index = 0; index != descriptor.configurationCount; ++index) {
		auto configuration = UsbConfiguration();
		if (_backend->configuration(device, index, &configuration) != 0) {
			return -1;
		}
		for (const auto &interface : configuration.interfaces) {
			for (const auto &setting : interface) {
				if (setting.interfaceClass == _interfaceClass
					&& match_with_endpoint(setting)) {
					_interfaceNumber = setting.interfaceNumber;
					return 0;
				}
			}
		}
	}
	return -2;
}

bool DVLibUsb::usbWrite(
		const uchar *data,
		int length,
		uchar *reply,
		int replyCapacity,
		int *replyLength) {
	// Held over both the write and the read, so a reply can't be taken by another thread's
	// request.
	const auto lock = std::lock_guard(_exchangeLock);
	if (!_handle) {
		return false;
	}
	*replyLength = -1;
	auto written = 0;
	auto request = QByteArray(reinterpret_cast<const char*>(data), length);
	const auto w = _backend->bulkTransfer(
		_handle,
		_endpointOut,
		reinterpret_cast<uint8_t*>(request.data()),
		length,
		&written,
		unsigned(_timeout));
	auto r = 0;
	// A short write counts as a failure too: no reply is awaited then, and r stays 0 in the log
	// line.
	if (w == 0 && written == length) {
		auto read = 0;
		r = _backend->bulkTransfer(
			_handle,
			_endpointIn,
			reply,
			replyCapacity,
			&read,
			unsigned(_timeout));
		if (r == 0) {
			*replyLength = read;
			// An exchange succeeds only if the reply starts with 0x66, the byte that also opens
			// the frames sent.
			if (read >= 1 && reply[0] == 0x66) {
				return true;
			}
		}
	}
	DEBUG_LOG(("DVLibUsb::usbWrite error: w %1 %2  r %3 %4").arg(
		QString::number(w),
		QString::fromUtf8(_backend->errorName(w)),
		QString::number(r),
		QString::fromUtf8(_backend->errorName(r))));
	return false;
}

bool DVLibUsb::get_serial_number(
		uint8_t bus,
		uint8_t address,
		int vendorId,
		int productId,
		char *buffer) {
	const auto list = _backend->devices();
	for (const auto device : list.devices) {
		auto descriptor = UsbDeviceDescriptor();
		if (_backend->descriptor(device, &descriptor) != 0) {
			return false;
		}
		if (descriptor.vendorId != vendorId
			|| descriptor.productId != productId
			|| _backend->busNumber(device) != bus
			|| _backend->deviceAddress(device) != address) {
			continue;
		}
		auto handle = UsbHandle();
		if (_backend->open(device, &handle) != 0 || !handle) {
			continue;
		}
		const auto serial = descriptor.serialNumberIndex
			? readSerial(handle, descriptor.serialNumberIndex)
			: QByteArray();
		_backend->close(handle);
		if (!serial.isEmpty()) {
			std::memcpy(buffer, serial.constData(), serial.size());
			buffer[serial.size()] = 0;
			return true;
		}
	}
	return false;
}

std::list<PrinterBaseInfo> DVLibUsb::get_online_printers() {
	auto result = std::list<PrinterBaseInfo>();
	const auto list = _backend->devices();
	for (const auto device : list.devices) {
		auto descriptor = UsbDeviceDescriptor();
		if (_backend->descriptor(device, &descriptor) != 0) {
			break;
		}
		// The device is opened only after its ids match a row; rows with a zero vendor id are
		// skipped.
		for (const auto &row : UsbModelTable()) {
			if (!row.vendorId
				|| row.vendorId != descriptor.vendorId
				|| row.productId != descriptor.productId) {
				continue;
			}
			auto handle = UsbHandle();
			if (_backend->open(device, &handle) != 0 || !handle) {
				continue;
			}
			if (!descriptor.serialNumberIndex) {
				_backend->close(handle);
				continue;
			}
			_clock.sleep(200);
			const auto serial = readSerial(handle, descriptor.serialNumberIndex);
			if (!serial.isEmpty()) {
				DEBUG_LOG(("  Serial Number:            %1").arg(QString::fromLatin1(serial)));
				auto record = RecordFromRow(
					row,
					_backend->busNumber(device),
					_backend->deviceAddress(device));
				CopyText(record.deviceName, serial);
				record.presentOnUsb = true;
				// Compares the names as stored in the records, after CopyText, so a printer met
				// twice is listed once.
				const auto known = std::any_of(begin(result), end(result), [&](const PrinterBaseInfo &info) {
					return !std::strcmp(info.deviceName, record.deviceName);
				});
				if (!known) {
					result.push_back(record);
				}
			}
			_backend->close(handle);
		}
	}
	return result;
}

int DVLibUsb::init_hotplug(HotplugCallback callback) {
	callback_fn = callback;
	if (_hotplugStarted) {
		return 4;
	} else if (_ending) {
		return 1;
	}
	// Must be cleared before the thread starts, or its loop would only idle without handling
	// events.
	_hotplugStopped = false;
	if (!_backend->hasHotplug()) {
		return 1;
	}
	const auto handler = [this](UsbDevice device, bool arrived) {
		hotplug_callback(device, arrived);
	};
	if (_backend->registerHotplug(true, handler, &_arrivedHandle) != 0) {
		_arrivedHandle = -1;
		return 2;
	}
	if (_backend->registerHotplug(false, handler, &_leftHandle) != 0) {
		_leftHandle = -1;
		return 3;
	}
	_hotplugStarted = true;
	_watch = std::thread([this] { hotplug_thread(); });
	return 0;
}

void DVLibUsb::stop_hotplug() {
	_hotplugStopped = true;
	// The exchange leaves -1 behind, so each registration is removed once however often this is
	// called. The thread itself keeps idling until _ending is set.
	if (_arrivedHandle >= 0) {
		_backend->deregisterHotplug(std::exchange(_arrivedHandle, -1));
	}
	if (_leftHandle >= 0) {
		_backend->deregisterHotplug(std::exchange(_leftHandle, -1));
	}
}

void DVLibUsb::hotplug_thread() {
	// Joined by the destructor, so libusb is never ended under it.
	while (!_ending) {
		if (_hotplugStopped) {
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
			continue;
		}
		_backend->handleEvents(100);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

void DVLibUsb::hotplug_callback(UsbDevice device, bool arrived) {
	auto descriptor = UsbDeviceDescriptor();
	if (_backend->descriptor(device, &descriptor) != 0) {
		return;
	}
	const auto row = FindModelByIds(descriptor.vendorId, descriptor.productId);
	// Loaded once, so the pointer tested is the one called even if init_hotplug replaces it
	// meanwhile.
	const auto callback = callback_fn.load();
	if (!row || !callback) {
		return;
	}
	auto record = RecordFromRow(
		*row,
		_backend->busNumber(device),
		_backend->deviceAddress(device));
	// The record lives on this stack frame; a receiver that needs it later must copy it.
	callback(arrived ? 1 : 0, &record);
}

QByteArray DVLibUsb::serialNumber() const {
	return QByteArray(_serialNumber);
}

} // namespace Ui::Platform
