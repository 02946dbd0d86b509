/*
 * Carries out the USB transport's calls with libusb on its default context, turning the opaque
 * device and handle pointers back into libusb types and copying descriptors into plain structs.
 * The context is opened with the object and closed with it; whether that worked decides if devices
 * can be listed and hotplug offered. A device pointer comes from a listing and is good while that
 * list lives, so a device is opened before its list goes. Hotplug handlers are called from inside
 * event handling, so registering one has no effect until a thread keeps calling handleEvents().
 */
#include "usb_backend.h"

#include <libusb.h>

#include <map>
#include <mutex>

namespace Ui::Platform {
namespace {

class LibUsbBackend final : public UsbBackend {
public:
	LibUsbBackend() {
		// A failure is remembered, not thrown: devices() then gives an empty list and hasHotplug()
		// says false.
		_initialized = (libusb_init(nullptr) == 0);
	}
	~LibUsbBackend() {
		// libusb_exit() may only balance an init that succeeded.
		if (_initialized) {
			libusb_exit(nullptr);
		}
	}

	UsbDeviceList devices() override {
		auto result = UsbDeviceList();
		if (!_initialized) {
			return result;
		}
		libusb_device **list = nullptr;
		const auto count = libusb_get_device_list(nullptr, &list);
		// An error comes back as a negative count, with no list to free, so the result goes out
		// without an owner.
		if (count < 0) {
			return result;
		}
		for (auto i = ssize_t(0); i != count; ++i) {
			result.devices.push_back(list[i]);
		}
		// The last copy of the list frees the array and, through the argument 1, drops one
		// reference on each device. An open handle holds a reference of its own.
		result.owner = std::shared_ptr<void>(list, [](void *list) {
			libusb_free_device_list(static_cast<libusb_device**>(list), 1);
		});
		return result;
	}
	int descriptor(UsbDevice device, UsbDeviceDescriptor *result) override {
		auto descriptor = libusb_device_descriptor();
		const auto rc = libusb_get_device_descriptor(Device(device), &descriptor);
		// On failure the caller's struct keeps what it had.
		if (rc == 0) {
			result->vendorId = descriptor.idVendor;
			result->productId = descriptor.idProduct;
			result->serialNumberIndex = descriptor.iSerialNumber;
			result->configurationCount = descriptor.bNumConfigurations;
		}
		return rc;
	}
	int configuration(UsbDevice device, int index, UsbConfiguration *result) override {
		libusb_config_descriptor *config = nullptr;
		// The index is a position counted from zero, not the configuration value stored in the
		// descriptor.
		const auto rc = libusb_get_config_descriptor(Device(device), uint8_t(index), &config);
		if (rc != 0) {
			return rc;
		}
		result->interfaces.clear();
		for (auto i = 0; i != config->bNumInterfaces; ++i) {
			const auto &interface = config->interface[i];
			auto &settings = result->interfaces.emplace_back();
			for (auto a = 0; a != interface.num_altsetting; ++a) {
				const auto &alt = interface.altsetting[a];
				auto &setting = settings.emplace_back();
				setting.interfaceNumber = alt.bInterfaceNumber;
				setting.interfaceClass = alt.bInterfaceClass;
				for (auto e = 0; e != alt.bNumEndpoints; ++e) {
					setting.endpoints.push_back({
						alt.endpoint[e].bEndpointAddress,
						alt.endpoint[e].bmAttributes,
					});
				}
			}
		}
		// The fields above were copied by value, so nothing in the result points into the freed
		// descriptor.
		libusb_free_config_descriptor(config);
		return 0;
	}
	uint8_t busNumber(UsbDevice device) override {
		return libusb_get_bus_number(Device(device));
	}
	uint8_t deviceAddress(UsbDevice device) override {
		return libusb_get_device_address(Device(device));
	}
	int open(UsbDevice device, UsbHandle *handle) override {
		// Stays null when the open fails, so the caller's handle is null then too.
		libusb_device_handle *result = nullptr;
		const auto rc = libusb_open(Device(device), &result);
		*handle = result;
		return rc;
	}
	void close(UsbHandle handle) override {
		libusb_close(Handle(handle));
	}
	void setAutoDetachKernelDriver(UsbHandle handle, bool enable) override {
		libusb_set_auto_detach_kernel_driver(Handle(handle), enable ? 1 : 0);
	}
	int kernelDriverActive(UsbHandle handle, int interfaceNumber) override {
		// Gives 1 when a kernel driver holds the interface, 0 when none does, or a negative error.
		return libusb_kernel_driver_active(Handle(handle), interfaceNumber);
	}
	int detachKernelDriver(UsbHandle handle, int interfaceNumber) override {
		return libusb_detach_kernel_driver(Handle(handle), interfaceNumber);
	}
	int claimInterface(UsbHandle handle, int interfaceNumber) override {
		return libusb_claim_interface(Handle(handle), interfaceNumber);
	}
	int releaseInterface(UsbHandle handle, int interfaceNumber) override {
		return libusb_release_interface(Handle(handle), interfaceNumber);
	}
	int bulkTransfer(
			UsbHandle handle,
			uint8_t endpoint,
			uint8_t *data,
			int length,
			int *transferred,
			unsigned timeoutMs) override {
		// A timeout of 0 waits without limit. After a timeout some bytes may still have moved, so
		// transferred counts even then.
		return libusb_bulk_transfer(Handle(handle), endpoint, data, length, transferred, timeoutMs);
	}
	int stringAscii(UsbHandle handle, uint8_t index, uint8_t *data, int length) override {
		// Success is the number of bytes written, not 0.
		return libusb_get_string_descriptor_ascii(Handle(handle), index, data, length);
	}
	bool hasHotplug() override {
		return _initialized && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG);
	}
	int registerHotplug(bool arrived, HotplugHandler handler, int *id) override {
		// The handler lives on the heap so that the address libusb keeps stays the same when the
		// pointer moves into the map.
		auto slot = std::make_unique<HotplugHandler>(std::move(handler));
		auto handle = libusb_hotplug_callback_handle();
		// Without flags libusb reports changes from now on, not the devices already plugged in.
		const auto rc = libusb_hotplug_register_callback(
			nullptr,
			arrived
				? LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED
				: LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
			LIBUSB_HOTPLUG_NO_FLAGS,
			LIBUSB_HOTPLUG_MATCH_ANY,
			LIBUSB_HOTPLUG_MATCH_ANY,
			LIBUSB_HOTPLUG_MATCH_ANY,
			&LibUsbBackend::Hotplug,
			slot.get(),
			&handle);
		if (rc == LIBUSB_SUCCESS) {
			*id = handle;
			// The lock covers the map alone. Hotplug() works from the slot's address, so an event
			// that comes before this insertion still finds its handler.
			const auto lock = std::lock_guard(_mutex);
			_handlers.emplace(handle, std::move(slot));
		}
		return rc;
	}
	void deregisterHotplug(int id) override {
		// The order matters: freeing the slot first would leave libusb with a dangling pointer.
		libusb_hotplug_deregister_callback(nullptr, id);
		const auto lock = std::lock_guard(_mutex);
		_handlers.erase(id);
	}
	int handleEvents(int timeoutMs) override {
		// Splits into seconds and microseconds: 1500 ms becomes 1 s and 500 * 1000 = 500000 us.
		auto timeout = timeval{ timeoutMs / 1000, (timeoutMs % 1000) * 1000 };
		return libusb_handle_events_timeout_completed(nullptr, &timeout, nullptr);
	}
	const char *errorName(int code) override {
		return libusb_error_name(code);
	}

private:
	static libusb_device *Device(UsbDevice device) {
		return static_cast<libusb_device*>(device);
	}
	static libusb_device_handle *Handle(UsbHandle handle) {
		return static_cast<libusb_device_handle*>(handle);
	}
	static int LIBUSB_CALL Hotplug(
			libusb_context *,
			libusb_device *device,
			libusb_hotplug_event event,
			void *data) {
		(*static_cast<HotplugHandler*>(data))(
			device,
			event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
		// Returning 1 would make libusb drop the registration after one event.
		return 0;
	}

	bool _initialized = false;
	std::mutex _mutex;
	std::map<int, std::unique_ptr<HotplugHandler>> _handlers;

};

} // namespace

std::unique_ptr<UsbBackend> CreateLibUsbBackend() {
	return std::make_unique<LibUsbBackend>();
}

} // namespace Ui::Platform
