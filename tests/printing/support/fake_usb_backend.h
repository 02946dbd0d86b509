#pragma once

#include "printing/usb_backend.h"

#include <QtCore/QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace Ui::Platform::Testing {

class PrinterSimulator;

// Scripted USB devices behind the libusb calls of the transport.
class FakeUsbBackend final : public UsbBackend {
public:
	struct Device {
		uint16_t vendorId = 0x0525;
		uint16_t productId = 0xA4C1;
		uint8_t bus = 1;
		uint8_t address = 2;
		uint8_t serialIndex = 3;
		// Successive serial-number reads; the last one repeats.
		std::deque<QByteArray> serials = { "SN-1" };
		bool printerInterface = true;
		int openResult = 0;
		// Successive claim results; the last one repeats.
		std::deque<int> claims = { 0 };
		int kernelDriver = 0;
		// Bytes written short of the request.
		int shortWrite = 0;
		PrinterSimulator *printer = nullptr;
		// A reply that replaces the printer's.
		QByteArray reply;
	};

	// Returns the device's id.
	int add(Device device);
	void remove(int id);
	Device &device(int id);
	void setHotplug(bool supported);
	// Queues a hot-plug event for the watch thread.
	void plug(int id, bool arrived);

	// A device handle's close waits from holdCloses() until releaseCloses(),
	// as a slow device's does.
	void holdCloses();
	void releaseCloses();
	[[nodiscard]] int closesWaiting() const;
	// The same for opening a device, the first step of every talk to it.
	void holdOpens();
	void releaseOpens();
	[[nodiscard]] int opensWaiting() const;

	[[nodiscard]] int openHandles() const;
	[[nodiscard]] int detaches() const;
	[[nodiscard]] int claimedInterface() const;

	UsbDeviceList devices() override;
	int descriptor(UsbDevice device, UsbDeviceDescriptor *result) override;
	int configuration(UsbDevice device, int index, UsbConfiguration *result) override;
	uint8_t busNumber(UsbDevice device) override;
	uint8_t deviceAddress(UsbDevice device) override;
	int open(UsbDevice device, UsbHandle *handle) override;
	void close(UsbHandle handle) override;
	void setAutoDetachKernelDriver(UsbHandle handle, bool enable) override;
	int kernelDriverActive(UsbHandle handle, int interfaceNumber) override;
	int detachKernelDriver(UsbHandle handle, int interfaceNumber) override;
	int claimInterface(UsbHandle handle, int interfaceNumber) override;
	int releaseInterface(UsbHandle handle, int interfaceNumber) override;
	int bulkTransfer(
		UsbHandle handle,
		uint8_t endpoint,
		uint8_t *data,
		int length,
		int *transferred,
		unsigned timeoutMs) override;
	int stringAscii(UsbHandle handle, uint8_t index, uint8_t *data, int length) override;
	bool hasHotplug() override;
	int registerHotplug(bool arrived, HotplugHandler handler, int *id) override;
	void deregisterHotplug(int id) override;
	int handleEvents(int timeoutMs) override;
	const char *errorName(int code) override;

private:
	static int Id(void *pointer);

	mutable std::mutex _mutex;
	std::map<int, Device> _devices;
	int _lastId = 0;
	bool _hotplug = true;
	std::map<int, std::pair<bool, HotplugHandler>> _handlers;
	int _lastHandler = 0;
	std::deque<std::pair<int, bool>> _events;
	int _openHandles = 0;
	bool _holdCloses = false;
	int _closesWaiting = 0;
	std::condition_variable _closeReleased;
	bool _holdOpens = false;
	int _opensWaiting = 0;
	std::condition_variable _openReleased;
	int _detaches = 0;
	int _claimed = -1;
	QByteArray _request;

};

} // namespace Ui::Platform::Testing
