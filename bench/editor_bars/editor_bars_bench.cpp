/*
 * Times two updates of the editor's chrome: the printer popup rebuilt from the manager's lists,
 * and the tool bar adjusted to a selection of text items. Both benchmarks install a Services
 * object through a global setter before they build the widget, and the popup also needs a printer
 * manager installed the same way. Each widget lives in an inner block, so it is destroyed before
 * those globals are reset to null.
 */
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "editor_bars/chrome_services.h"
#include "editor_bars/editor_chromes.h"
#include "editor_bars/tool_bar.h"
#include "editor_bars/device_view.h"
#include "editor_bars/printer_access.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "support/fake_usb_backend.h"
#include "support/no_bluetooth.h"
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
	Graphics::Scene *currentScene() override {
		return scene;
	}

	QWidget window;
	// Not owned. It stays null for the printer popup; the tool bar benchmark points it at its own
	// local scene.
	Graphics::Scene *scene = nullptr;
};

using Ui::Platform::Testing::NoBluetooth;

// One rebuild of the printer list from the manager's lists, with the
// given number of printers found over Bluetooth.
void BM_DeviceViewRefresh(benchmark::State &state) {
	auto link = NoBluetooth();
	const auto manager = std::make_shared<Ui::Platform::UsbPrinter>(
		std::make_shared<Ui::Platform::DVLibUsb>(
			std::make_unique<Ui::Platform::Testing::FakeUsbBackend>()),
		nullptr,
		&link);
	for (auto i = 0; i != state.range(0); ++i) {
		// The number is padded to four digits, so i = 7 gives K7-0007 and no two printers share a
		// name.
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

// The tool bar's update for a selection of n elements, every other one
// locked, on a gap label.
void BM_ToolBarSelection(benchmark::State &state) {
	auto label = Core::Label();
	label.labelId = "1";
	label.width = 50.f;
	label.height = 20.f;
	auto scene = Graphics::Scene(
		std::make_shared<Graphics::Template>("Bench", label));
	auto items = QList<QGraphicsItem*>();
	for (auto i = 0; i != state.range(0); ++i) {
		const auto text = new Graphics::Item::Text(
			QPointF(i, 0.),
			QStringLiteral("t"),
			false,
			false,
			false,
			false,
			false);
		// The scene takes ownership of the text, so items holds plain pointers that are valid only
		// while the scene lives.
		scene.addItem(text);
		// Odd indexes are locked: 50 items give 25 locked and 25 free, a mixed selection.
		text->setLocked(i % 2 == 1);
		items.push_back(text);
	}
	auto services = Services();
	services.scene = &scene;
	Chrome::SetServices(&services);
	{
		auto bar = ToolBar::ToolBar(&services.window);
		// Applied once, outside the timed loop, which then measures the selection update alone.
		bar.applyConfig(Editors::GeneralToolBarConfig());
		for (auto _ : state) {
			bar.onSelectedItemsChanged(items, false);
		}
	}
	Chrome::SetServices(nullptr);
}
BENCHMARK(BM_ToolBarSelection)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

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
	// Cleared while texts still exists, so the global never points at a dead local.
	Lang::SetInstance(nullptr);
	style::stopManager();
	return 0;
}
