#include "editor_bars/printer_access.h"

#include "printing/usb_printer.h"

#include <atomic>

namespace ToolBar {
namespace {

struct SearchState {
	std::weak_ptr<Ui::Platform::UsbPrinter> manager;
	std::atomic<bool> running = false;
	rpl::lifetime lifetime;
};

std::shared_ptr<Ui::Platform::UsbPrinter> &Installed() {
	static auto result = std::shared_ptr<Ui::Platform::UsbPrinter>();
	return result;
}

SearchState &Search() {
	static auto result = SearchState();
	return result;
}

} // namespace

std::shared_ptr<Ui::Platform::UsbPrinter> PrinterManager() {
	const auto &installed = Installed();
	return installed ? installed : Ui::Platform::UsbPrinter::getInstance();
}

void SetPrinterManager(std::shared_ptr<Ui::Platform::UsbPrinter> manager) {
	Installed() = std::move(manager);
	auto &search = Search();
	search.lifetime.destroy();
	search.manager.reset();
	search.running = false;
}

void StartPrinterSearch(int mode, bool connectAfterScan) {
	const auto manager = PrinterManager();
	auto &search = Search();
	if (search.manager.lock() != manager) {
		search.lifetime.destroy();
		search.manager = manager;
		manager->bluetoothScaningEvent(
		) | rpl::start_with_next([](const std::tuple<int, QString, int> &event) {
			if (std::get<0>(event) == 2) {
				Search().running = false;
			}
		}, search.lifetime);
	}
	search.running = true;
	if (!manager->scanBluetooth(mode, connectAfterScan)) {
		search.running = false;
	}
}

bool PrinterSearchRunning() {
	const auto &search = Search();
	return search.running && (search.manager.lock() == PrinterManager());
}

} // namespace ToolBar
