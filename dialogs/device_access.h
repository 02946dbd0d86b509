#pragma once

#include <functional>
#include <memory>

class QObject;

namespace Ui::Platform {
class UsbPrinter;
} // namespace Ui::Platform

namespace Dialog {

// The printer manager the device dialogs read and drive: the process-wide
// one unless another was installed.
[[nodiscard]] std::shared_ptr<Ui::Platform::UsbPrinter> PrinterManager();

// Null restores the process-wide manager.
void SetPrinterManager(std::shared_ptr<Ui::Platform::UsbPrinter> manager);

// Every fixed wait of the device dialogs and the progress box goes through
// this, so that tests can shorten the waits and see which were asked for.
class DeviceClock {
public:
	virtual ~DeviceClock() = default;

	// Calls back on the context's thread after ms, unless the context is
	// gone by then.
	virtual void callAfter(
		int ms,
		QObject *context,
		std::function<void()> callback) = 0;
};

// Null restores the Qt timers.
void SetDeviceClock(std::shared_ptr<DeviceClock> clock);
void CallAfter(int ms, QObject *context, std::function<void()> callback);

} // namespace Dialog
