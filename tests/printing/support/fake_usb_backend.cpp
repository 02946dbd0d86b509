/*
 * Answers the transport's USB calls from a table of scripted devices. Device pointers and handles
 * are the table's ids cast to pointers, so a call looks the id up afresh and nothing is
 * dereferenced. One mutex guards the table, the counters and the event queue, because a test
 * scripts them while other threads call in. It is let go while a call is held, asks the printer or
 * runs hot-plug handlers.
 */
#include "support/fake_usb_backend.h"

#include "support/printer_simulator.h"

#include <libusb.h>

#include <cstring>
#include <thread>

namespace Ui::Platform::Testing {
namespace {

// Ids start at 1, so no device's pointer is null, the value open() gives on failure.
void *Pointer(int id) {
	return reinterpret_cast<void*>(intptr_t(id));
}

// Claims of { -6, 0 } come out as -6, 0, 0 and so on. The deque must hold at least one value, as
// front() needs one.
template <typename T>
T Next(std::deque<T> &values) {
	const auto result = values.front();
	if (values.size() > 1) {
		values.pop_front();
	}
	return result;
}

} // namespace

int FakeUsbBackend::Id(void *pointer) {
	return int(reinterpret_cast<intptr_t>(pointer));
}

int FakeUsbBackend::add(Device device) {
	const auto lock = std::lock_guard(_mutex);
	// Ids are not reused, so a pointer kept from a removed device does not reach a newer one.
	_devices.emplace(++_lastId, std::move(device));
	return _lastId;
}

void FakeUsbBackend::remove(int id) {
	const auto lock = std::lock_guard(_mutex);
	_devices.erase(id);
}

// The lock covers just the lookup. The reference stays valid while other devices come and go,
// since a map does not move its elements, and ends with remove() of this id. An unknown id throws
// std::out_of_range.
FakeUsbBackend::Device &FakeUsbBackend::device(int id) {
	const auto lock = std::lock_guard(_mutex);
	return _devices.at(id);
}

void FakeUsbBackend::setHotplug(bool supported) {
	const auto lock = std::lock_guard(_mutex);
	_hotplug = supported;
}

void FakeUsbBackend::plug(int id, bool arrived) {
	const auto lock = std::lock_guard(_mutex);
	// The device table is not touched here, so a test adds or removes the device itself.
	_events.emplace_back(id, arrived);
}

int FakeUsbBackend::openHandles() const {
	const auto lock = std::lock_guard(_mutex);
	return _openHandles;
}

int FakeUsbBackend::detaches() const {
	const auto lock = std::lock_guard(_mutex);
	return _detaches;
}

int FakeUsbBackend::claimedInterface() const {
	const auto lock = std::lock_guard(_mutex);
	return _claimed;
}

UsbDeviceList FakeUsbBackend::devices() {
	const auto lock = std::lock_guard(_mutex);
	auto result = UsbDeviceList();
	for (const auto &[id, device] : _devices) {
		result.devices.push_back(Pointer(id));
	}
	return result;
}

int FakeUsbBackend::descriptor(UsbDevice device, UsbDeviceDescriptor *result) {
	const auto lock = std::lock_guard(_mutex);
	const auto i = _devices.find(Id(device));
	if (i == end(_devices)) {
		return LIBUSB_ERROR_NO_DEVICE;
	}
	result->vendorId = i->second.vendorId;
	result->productId = i->second.productId;
	result->serialNumberIndex = i->second.serialIndex;
	result->configurationCount = 1;
	return 0;
}

int FakeUsbBackend::configuration(UsbDevice device, int, UsbConfiguration *result) {
	const auto lock = std::lock_guard(_mutex);
	const auto i = _devices.find(Id(device));
	if (i == end(_devices)) {
		return LIBUSB_ERROR_NO_DEVICE;
	}
	auto hid = UsbAltSetting{ 0, 3, { { 0x81, 3 } } };
	auto printer = UsbAltSetting{ 1, 7, { { 0x02, 2 }, { 0x83, 2 }, { 0x84, 3 } } };
	// The HID interface comes first and is alone when printerInterface is false, so a caller has
	// to search for the printer one. Of the printer's endpoints 0x02 takes writes, while 0x83 and
	// 0x84 have the 0x80 bit of reads.
	result->interfaces = { { hid } };
	if (i->second.printerInterface) {
		result->interfaces.push_back({ printer });
	}
	return 0;
}

uint8_t FakeUsbBackend::busNumber(UsbDevice device) {
	const auto lock = std::lock_guard(_mutex);
	const auto i = _devices.find(Id(device));
	return (i == end(_devices)) ? 0 : i->second.bus;
}

uint8_t FakeUsbBackend::deviceAddress(UsbDevice device) {
	const auto lock = std::lock_guard(_mutex);
	const auto i = _devices.find(Id(device));
	return (i == end(_devices)) ? 0 : i->second.address;
}

int FakeUsbBackend::open(UsbDevice device, UsbHandle *handle) {
	auto lock = std::unique_lock(_mutex);
	// The count is raised under the lock, and another thread can see it only once the wait gives
	// the lock up. A nonzero opensWaiting() therefore means that a thread is parked here.
	++_opensWaiting;
	_openReleased.wait(lock, [&] { return !_holdOpens; });
	--_opensWaiting;
	// The lookup follows the wait, so a device removed while its opening was held fails with
	// LIBUSB_ERROR_NO_DEVICE.
	const auto i = _devices.find(Id(device));
	if (i == end(_devices) || i->second.openResult) {
		*handle = nullptr;
		return (i == end(_devices)) ? LIBUSB_ERROR_NO_DEVICE : i->second.openResult;
	}
	++_openHandles;
	*handle = device;
	return 0;
}

void FakeUsbBackend::close(UsbHandle) {
	auto lock = std::unique_lock(_mutex);
	++_closesWaiting;
	_closeReleased.wait(lock, [&] { return !_holdCloses; });
	--_closesWaiting;
	// A held close still counts as an open handle until it is released.
	--_openHandles;
}

void FakeUsbBackend::holdCloses() {
	const auto lock = std::lock_guard(_mutex);
	_holdCloses = true;
}

void FakeUsbBackend::releaseCloses() {
	{
		const auto lock = std::lock_guard(_mutex);
		_holdCloses = false;
	}
	// Several closes may be parked, so all are woken, and after the unlock, so that they need not
	// wait for this thread.
	_closeReleased.notify_all();
}

int FakeUsbBackend::closesWaiting() const {
	const auto lock = std::lock_guard(_mutex);
	return _closesWaiting;
}

void FakeUsbBackend::holdOpens() {
	const auto lock = std::lock_guard(_mutex);
	_holdOpens = true;
}

void FakeUsbBackend::releaseOpens() {
	{
		const auto lock = std::lock_guard(_mutex);
		_holdOpens = false;
	}
	_openReleased.notify_all();
}

int FakeUsbBackend::opensWaiting() const {
	const auto lock = std::lock_guard(_mutex);
	return _opensWaiting;
}

void FakeUsbBackend::setAutoDetachKernelDriver(UsbHandle, bool) {
}

int FakeUsbBackend::kernelDriverActive(UsbHandle handle, int) {
	const auto lock = std::lock_guard(_mutex);
	return _devices.at(Id(handle)).kernelDriver;
}

int FakeUsbBackend::detachKernelDriver(UsbHandle handle, int) {
	const auto lock = std::lock_guard(_mutex);
	++_detaches;
	_devices.at(Id(handle)).kernelDriver = 0;
	return 0;
}

int FakeUsbBackend::claimInterface(UsbHandle handle, int interfaceNumber) {
	const auto lock = std::lock_guard(_mutex);
	const auto result = Next(_devices.at(Id(handle)).claims);
	if (!result) {
		_claimed = interfaceNumber;
	}
	return result;
}

int FakeUsbBackend::releaseInterface(UsbHandle, int) {
	const auto lock = std::lock_guard(_mutex);
	_claimed = -1;
	return 0;
}

int FakeUsbBackend::bulkTransfer(
		UsbHandle handle,
		uint8_t endpoint,
		uint8_t *data,
		int length,
		int *transferred,
		unsigned) {
	auto lock = std::unique_lock(_mutex);
	const auto i = _devices.find(Id(handle));
	if (i == end(_devices)) {
		return LIBUSB_ERROR_NO_DEVICE;
	}
	auto &device = i->second;
	// The 0x80 bit marks a read. A write keeps the full request for the next read, even when it
	// reports less: 64 bytes with a shortWrite of 4 report 60.
	if (!(endpoint & 0x80)) {
		*transferred = length - device.shortWrite;
		_request = QByteArray(reinterpret_cast<const char*>(data), length);
		return 0;
	}
	auto reply = device.reply;
	if (reply.isEmpty() && device.printer) {
		const auto printer = device.printer;
		const auto request = _request;
		// The printer may sleep for its reply time, and the other calls must not block on that.
		// The device can be removed meanwhile, so the printer pointer and the request are copied
		// first and the device is not used again.
		lock.unlock();
		uchar buffer[128];
		auto size = 0;
		printer->usbWrite(
			reinterpret_cast<const uchar*>(request.constData()),
			int(request.size()),
			buffer,
			int(sizeof(buffer)),
			&size);
		// A printer that stays silent looks like a read that timed out.
		if (size <= 0) {
			return LIBUSB_ERROR_TIMEOUT;
		}
		reply = QByteArray(reinterpret_cast<const char*>(buffer), size);
	}
	const auto size = std::min(int(reply.size()), length);
	std::memcpy(data, reply.constData(), size);
	*transferred = size;
	return 0;
}

int FakeUsbBackend::stringAscii(UsbHandle handle, uint8_t, uint8_t *data, int length) {
	const auto lock = std::lock_guard(_mutex);
	const auto serial = Next(_devices.at(Id(handle)).serials);
	const auto size = std::min(int(serial.size()), length);
	std::memcpy(data, serial.constData(), size);
	return size;
}

bool FakeUsbBackend::hasHotplug() {
	const auto lock = std::lock_guard(_mutex);
	return _hotplug;
}

int FakeUsbBackend::registerHotplug(bool arrived, HotplugHandler handler, int *id) {
	const auto lock = std::lock_guard(_mutex);
	_handlers.emplace(++_lastHandler, std::make_pair(arrived, std::move(handler)));
	*id = _lastHandler;
	return 0;
}

void FakeUsbBackend::deregisterHotplug(int id) {
	const auto lock = std::lock_guard(_mutex);
	_handlers.erase(id);
}

int FakeUsbBackend::handleEvents(int timeoutMs) {
	auto lock = std::unique_lock(_mutex);
	if (_events.empty()) {
		lock.unlock();
		// The short sleep keeps a polling loop from spinning, and the cap of 5 ms lets it notice
		// new events soon even with a long timeout.
		std::this_thread::sleep_for(std::chrono::milliseconds(std::min(timeoutMs, 5)));
		return 0;
	}
	const auto [id, arrived] = _events.front();
	_events.pop_front();
	auto handlers = std::vector<HotplugHandler>();
	for (const auto &[handlerId, handler] : _handlers) {
		if (handler.first == arrived) {
			handlers.push_back(handler.second);
		}
	}
	// Handlers run on copies and without the lock, because one that calls back into this object,
	// say devices() or deregisterHotplug(), would otherwise deadlock on the mutex.
	lock.unlock();
	for (const auto &handler : handlers) {
		handler(Pointer(id), arrived);
	}
	return 0;
}

const char *FakeUsbBackend::errorName(int code) {
	return libusb_error_name(code);
}

} // namespace Ui::Platform::Testing
