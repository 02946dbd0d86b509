#pragma once

#include <memory>

namespace Ui::Platform {
class UsbPrinter;
} // namespace Ui::Platform

namespace ToolBar {

// The printer manager the chrome works with: the process-wide one unless
// another was installed.
[[nodiscard]] std::shared_ptr<Ui::Platform::UsbPrinter> PrinterManager();

// Null restores the process-wide manager.
void SetPrinterManager(std::shared_ptr<Ui::Platform::UsbPrinter> manager);

// Starts a Bluetooth discovery (mode 0 automatic, 1 classic, 2 low energy)
// and remembers that one runs until the manager reports its end. Callers
// that want the printer list to show a running search start it here.
void StartPrinterSearch(int mode, bool connectAfterScan);

// Whether a discovery started above is still running.
[[nodiscard]] bool PrinterSearchRunning();

} // namespace ToolBar
