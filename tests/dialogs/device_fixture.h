#pragma once

#include "dialog_fixture.h"
#include "dialogs/device_access.h"
#include "printing/usb_printer.h"
#include "support/fake_manager_services.h"
#include "support/fake_usb_backend.h"
#include "support/no_bluetooth.h"
#include "support/printer_simulator.h"

#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace test::dialogs {

// Runs the event loop until the condition holds. Printer threads, TLS and
// large transfers take long on a loaded machine: a sleep between passes
// leaves them the processor.
inline bool WaitLong(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QThread::msleep(1);
	}
	return true;
}

using Ui::Platform::Testing::NoBluetooth;

// The printer link's waits at a hundredth of their time, except that a
// firmware update waiting for its printer to come back waits until the
// printer manager has connected it again: on a loaded machine a
// reconnection may take longer than the shortened window.
class DeviceTestClock final : public Ui::Platform::PrinterClock {
public:
	void sleep(int ms) override {
		const auto waitForPrinter = (ms == 1000)
			&& Ui::Platform::doPrinting::isRunUpdateTask
			&& connection.load();
		if (waitForPrinter) {
			while (!connection.load()->isConnected()) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		std::this_thread::sleep_for(std::chrono::microseconds(ms * 10));
	}
	std::chrono::milliseconds waitDuration(int ms) override {
		if (ms == kPrintThreadIdleMs) {
			auto lock = std::unique_lock(_idleMutex);
			if (_holdIdle) {
				++_idleHeld;
				_idleWake.wait(lock, [&] {
					return !_holdIdle;
				});
				--_idleHeld;
			}
		}
		return std::chrono::milliseconds(std::max(ms / 100, 1));
	}

	// The print thread's next idle wait does not begin until released,
	// so it cannot see a flag set meanwhile before the code under test
	// has looked at it.
	void holdIdleWaits() {
		const auto lock = std::lock_guard(_idleMutex);
		_holdIdle = true;
	}
	[[nodiscard]] bool idleWaitHeld() {
		const auto lock = std::lock_guard(_idleMutex);
		return _idleHeld > 0;
	}
	void releaseIdleWaits() {
		{
			const auto lock = std::lock_guard(_idleMutex);
			_holdIdle = false;
		}
		_idleWake.notify_all();
	}

	std::atomic<Ui::Platform::doPrinting*> connection = nullptr;

private:
	// Only the print thread waits this long between its checks.
	static constexpr auto kPrintThreadIdleMs = 1000;

	std::mutex _idleMutex;
	std::condition_variable _idleWake;
	bool _holdIdle = false;
	int _idleHeld = 0;
};

// The dialogs' fixed waits at a hundredth of their time; every wait asked
// for is kept.
class ShortWaits final : public Dialog::DeviceClock {
public:
	void callAfter(
			int ms,
			QObject *context,
			std::function<void()> callback) override {
		{
			const auto lock = std::lock_guard(mutex);
			asked.push_back(ms);
			if (holdAfter >= 0 && int(asked.size()) > holdAfter) {
				held.push_back({ QPointer<QObject>(context), std::move(callback) });
				return;
			}
		}
		QTimer::singleShot(ms / 100, context, std::move(callback));
	}

	[[nodiscard]] std::vector<int> waits() {
		const auto lock = std::lock_guard(mutex);
		return asked;
	}
	[[nodiscard]] int count(int ms) {
		const auto lock = std::lock_guard(mutex);
		return int(std::count(begin(asked), end(asked), ms));
	}

	std::mutex mutex;
	std::vector<int> asked;
	// Waits after the first holdAfter (when not negative) are kept here
	// and never end.
	int holdAfter = -1;
	std::vector<std::pair<QPointer<QObject>, std::function<void()>>> held;
};

// The dialog window with the landed printer manager over the fake USB
// backend and the printer simulator, installed for the device dialogs.
class DeviceTest : public DialogsTest {
public:
	using Simulator = Ui::Platform::Testing::PrinterSimulator;

	void SetUp() override {
		DialogsTest::SetUp();
		waits = std::make_shared<ShortWaits>();
		Dialog::SetDeviceClock(waits);
		auto owned = std::make_unique<Ui::Platform::Testing::FakeUsbBackend>();
		backend = owned.get();
		usb = std::make_shared<Ui::Platform::DVLibUsb>(std::move(owned), clock);
		manager = std::make_shared<Ui::Platform::UsbPrinter>(
			usb,
			&services,
			&bluetooth,
			clock);
		Dialog::SetPrinterManager(manager);
		clock.connection = &manager->connection();
	}
	void TearDown() override {
		clock.releaseIdleWaits();
		DialogsTest::TearDown();
		Dialog::SetPrinterManager(nullptr);
		Dialog::SetDeviceClock(nullptr);
		// Firmware updates on the thread pool hold the manager.
		QThreadPool::globalInstance()->waitForDone();
		Flush();
		clock.connection = nullptr;
		manager = nullptr;
		Ui::Platform::doPrinting::isRunUpdateTask = false;
	}

	// Printers outlive the manager that talks to them.
	Simulator &simulator() {
		return simulators.emplace_back();
	}

	// Plugs a printer of that serial number in and connects it.
	bool connect(const char *serial, Simulator &printer, uint16_t productId = 0xA4C1) {
		auto device = Ui::Platform::Testing::FakeUsbBackend::Device();
		device.serials = { serial };
		device.productId = productId;
		device.printer = &printer;
		backend->add(device);
		manager->init_hotplug();
		return WaitLong([&] { return manager->connection().isConnected(); });
	}

	// The printer is unplugged: the manager reports it.
	void unplug() {
		auto left = manager->connection().connectedPrinter();
		manager->usb_events_notice(0, &left);
	}

	Ui::Platform::doPrinting &connection() {
		return manager->connection();
	}

	DeviceTestClock clock;
	Ui::Platform::Testing::FakeManagerServices services;
	NoBluetooth bluetooth;
	std::list<Simulator> simulators;
	Ui::Platform::Testing::FakeUsbBackend *backend = nullptr;
	std::shared_ptr<Ui::Platform::DVLibUsb> usb;
	std::shared_ptr<Ui::Platform::UsbPrinter> manager;
	std::shared_ptr<ShortWaits> waits;

};

} // namespace test::dialogs
