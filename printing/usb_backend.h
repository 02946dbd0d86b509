#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Ui::Platform {

struct UsbDeviceDescriptor {
	uint16_t vendorId = 0;
	uint16_t productId = 0;
	uint8_t serialNumberIndex = 0;
	uint8_t configurationCount = 0;
};

struct UsbEndpoint {
	uint8_t address = 0;
	uint8_t attributes = 0;
};

struct UsbAltSetting {
	uint8_t interfaceNumber = 0;
	uint8_t interfaceClass = 0;
	std::vector<UsbEndpoint> endpoints;
};

// Interfaces of one configuration, each a list of alternate settings.
struct UsbConfiguration {
	std::vector<std::vector<UsbAltSetting>> interfaces;
};

using UsbDevice = void*;
using UsbHandle = void*;

// The devices of one listing, valid while the list lives.
struct UsbDeviceList {
	std::vector<UsbDevice> devices;
	std::shared_ptr<void> owner;
};

// The libusb calls the USB transport makes. Results are libusb's: 0 or
// a positive count on success, a negative error code on failure.
class UsbBackend {
public:
	virtual ~UsbBackend() = default;

	[[nodiscard]] virtual UsbDeviceList devices() = 0;
	virtual int descriptor(UsbDevice device, UsbDeviceDescriptor *result) = 0;
	virtual int configuration(UsbDevice device, int index, UsbConfiguration *result) = 0;
	[[nodiscard]] virtual uint8_t busNumber(UsbDevice device) = 0;
	[[nodiscard]] virtual uint8_t deviceAddress(UsbDevice device) = 0;

	virtual int open(UsbDevice device, UsbHandle *handle) = 0;
	virtual void close(UsbHandle handle) = 0;
	virtual void setAutoDetachKernelDriver(UsbHandle handle, bool enable) = 0;
	virtual int kernelDriverActive(UsbHandle handle, int interfaceNumber) = 0;
	virtual int detachKernelDriver(UsbHandle handle, int interfaceNumber) = 0;
	virtual int claimInterface(UsbHandle handle, int interfaceNumber) = 0;
	virtual int releaseInterface(UsbHandle handle, int interfaceNumber) = 0;
	virtual int bulkTransfer(
		UsbHandle handle,
		uint8_t endpoint,
		uint8_t *data,
		int length,
		int *transferred,
		unsigned timeoutMs) = 0;
	virtual int stringAscii(UsbHandle handle, uint8_t index, uint8_t *data, int length) = 0;

	using HotplugHandler = std::function<void(UsbDevice device, bool arrived)>;
	[[nodiscard]] virtual bool hasHotplug() = 0;
	// Returns 0 and a registration id, or an error code.
	virtual int registerHotplug(bool arrived, HotplugHandler handler, int *id) = 0;
	virtual void deregisterHotplug(int id) = 0;
	// Handles pending events, waiting at most timeoutMs for one.
	virtual int handleEvents(int timeoutMs) = 0;

	[[nodiscard]] virtual const char *errorName(int code) = 0;
};

// The backend on libusb-1.0's default context.
[[nodiscard]] std::unique_ptr<UsbBackend> CreateLibUsbBackend();

} // namespace Ui::Platform
