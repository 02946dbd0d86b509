#include "editor_bars/chrome_services.h"
#include "editor_bars/device_view.h"
#include "editor_bars/printer_access.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "support/fake_usb_backend.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

class Services final : public Chrome::Services {
public:
	QWidget *mainWindow() override {
		return &window;
	}
	void setDeviceSearchShown(bool shown) override {
		Q_UNUSED(shown);
	}

	QWidget window;
};

// A Bluetooth link that finds nothing and connects nothing.
class QuietLink final : public Ui::Platform::BluetoothLink {
public:
	bool isLinkConnected() const override {
		return false;
	}
	bool isManualReconnecting() const override {
		return false;
	}
	bool connectToDevice(const QString &) override {
		return false;
	}
	void disconnectDevice(bool) override {
	}
	bool sendData(const QByteArray &) override {
		return false;
	}
	bool startDiscovery(int) override {
		return false;
	}
	QString deviceAddress(const QString &) const override {
		return QString();
	}
};

// One rebuild of the printer list from the manager's lists, with the
// given number of printers found over Bluetooth.
void BM_DeviceViewRefresh(benchmark::State &state) {
	auto link = QuietLink();
	const auto manager = std::make_shared<Ui::Platform::UsbPrinter>(
		std::make_shared<Ui::Platform::DVLibUsb>(
			std::make_unique<Ui::Platform::Testing::FakeUsbBackend>()),
		nullptr,
		&link);
	for (auto i = 0; i != state.range(0); ++i) {
		manager->deviceDiscovered(QString("K7-%1").arg(i, 4, 10, QChar('0')));
	}
	ToolBar::SetPrinterManager(manager);
	auto services = Services();
	Chrome::SetServices(&services);
	{
		auto popup = ToolBar::DeviceView(false, &services.window);
		for (auto _ : state) {
			popup.refresh(0);
		}
		state.counters["entries"] = double(popup.entries().size());
	}
	Chrome::SetServices(nullptr);
	ToolBar::SetPrinterManager(nullptr);
}
BENCHMARK(BM_DeviceViewRefresh)->Arg(3)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto texts = Lang::Instance();
	Lang::SetInstance(&texts);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	Lang::SetInstance(nullptr);
	style::stopManager();
	return 0;
}
