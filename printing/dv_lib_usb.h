#pragma once

#include "printer_clock.h"
#include "printer_transport.h"
#include "usb_backend.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace Ui::Platform {

// Receiver of hot-plug events: (1 arrived or 0 left, the printer).
using HotplugCallback = void (*)(int arrived, PrinterBaseInfo *printer);
extern std::atomic<HotplugCallback> callback_fn;

// Label printers on USB: listing, opening, exchanges and hot-plug.
class DVLibUsb final : public PrinterTransport {
public:
	explicit DVLibUsb(
		std::unique_ptr<UsbBackend> backend = CreateLibUsbBackend(),
		PrinterClock &clock = PrinterClock::Default());
	~DVLibUsb();

	// 0 success, 1 no device, 2 no match, -1 detaching or claiming failed.
	int open(PrinterBaseInfo *printer) override;
	int close() override;
	bool usbWrite(
		const uchar *data,
		int length,
		uchar *reply,
		int replyCapacity,
		int *replyLength) override;

	// The serial-number string into buffer (33 bytes at least).
	bool get_serial_number(
		uint8_t bus,
		uint8_t address,
		int vendorId,
		int productId,
		char *buffer);
	[[nodiscard]] std::list<PrinterBaseInfo> get_online_printers();

	// 0 success, 1 no hot-plug support, 2 and 3 a registration failed,
	// 4 already started.
	int init_hotplug(HotplugCallback callback);
	void stop_hotplug();
	// Ends hot-plug for good and joins the watch thread.
	void end_watch();

	[[nodiscard]] QByteArray serialNumber() const;

private:
	int get_device_endpoint(UsbDevice device, const UsbDeviceDescriptor &descriptor);
	bool match_with_endpoint(const UsbAltSetting &setting);
	QByteArray readSerial(UsbHandle handle, uint8_t index);
	void hotplug_thread();
	void hotplug_callback(UsbDevice device, bool arrived);

	std::mutex _exchangeLock;
	std::unique_ptr<UsbBackend> _backend;
	PrinterClock &_clock;
	uint16_t _vendorId = 0;
	uint16_t _productId = 0;
	const uint8_t _interfaceClass = 7;
	const uint8_t _transferType = 2;
	uint8_t _interfaceNumber = 0;
	uint8_t _endpointIn = 0;
	uint8_t _endpointOut = 0;
	char _serialNumber[18] = {};
	const int _timeout = 5000;
	UsbHandle _handle = nullptr;
	std::atomic<bool> _hotplugStopped = true;
	std::atomic<bool> _ending = false;
	bool _hotplugStarted = false;
	int _arrivedHandle = -1;
	int _leftHandle = -1;
	std::thread _watch;

};

} // namespace Ui::Platform
