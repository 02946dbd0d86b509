// The headline print run: a 50 x 30 mm label with a text, a Code 128 and
// a QR Code, one label per sheet row, through the print loop, the printer
// manager and its print thread to the printer simulator, every fixed wait
// at 0. Each run happens in a child process of its own, so that its peak
// memory is its own.
#include "code_pages.h"

#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene.h"
#include "core/core_settings.h"
#include "dialogs/device_access.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "dialogs/print_loop.h"
#include "dialogs/print_offset.h"
#include "dialogs/print_rules.h"
#include "dialogs/window_layers.h"
#include "printing/usb_printer.h"
#include "support/fake_manager_services.h"
#include "support/fake_usb_backend.h"
#include "support/printer_simulator.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "window/dialog_host.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSimpleTextItem>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace Graphics::Item;

constexpr auto kDpi = 203;

[[nodiscard]] QString RowText(int row, bool qr) {
	return qr
		? QString("https://korvid.example/item?sku=%1").arg(100000 + row)
		: QString("KV%1").arg(100000 + row);
}

[[nodiscard]] nlohmann::json CodeRecord(bool qr, double x, double y) {
	auto result = nlohmann::json{
		{ "type", qr ? 5 : 9 },
		{ "x", x },
		{ "y", y },
		{ "width", qr ? 120. : 200. },
		{ "height", qr ? 120. : 80. },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 1 },
		{ "data", RowText(0, qr).toStdString() },
	};
	if (qr) {
		result["codes"] = 0;
		result["errorCorrectionLevel"] = 0;
	} else {
		result["codes"] = "code128";
		result["layout"] = "0";
		result["textAttribution"] = { { "fontSize", 22 } };
	}
	return result;
}

// The printer link's waits at nothing.
class NoWaits final : public Ui::Platform::PrinterClock {
public:
	void sleep(int) override {
		std::this_thread::yield();
	}
	std::chrono::milliseconds waitDuration(int) override {
		return std::chrono::milliseconds(1);
	}
};

class ImmediateCalls final : public Dialog::DeviceClock {
public:
	void callAfter(int, QObject *context, std::function<void()> callback) override {
		QTimer::singleShot(0, context, std::move(callback));
	}
};

class NoBluetooth final : public Ui::Platform::BluetoothLink {
public:
	bool isLinkConnected() const override { return false; }
	bool isManualReconnecting() const override { return false; }
	bool connectToDevice(const QString &) override { return false; }
	void disconnectDevice(bool) override {}
	bool sendData(const QByteArray &) override { return false; }
	bool startDiscovery(int) override { return false; }
	QString deviceAddress(const QString &) const override { return QString(); }
};

struct RunResult {
	double seconds = 0.;
	long peakKb = 0;
	int pages = 0;
};

// One print run of rows labels; the rows' texts are set on the print
// scene's elements page by page, as the spreadsheet binding does.
RunResult RunInProcess(int rows) {
	auto lang = Lang::Instance();
	Lang::SetInstance(&lang);
	auto settings = Core::Settings();
	Dialog::SetSettingsSource([&]() -> Core::Settings& { return settings; });
	auto window = QWidget();
	window.resize(800, 600);
	window.show();
	Window::SetDialogWindow(&window);
	Dialog::SetDeviceClock(std::make_shared<ImmediateCalls>());
	auto clock = NoWaits();
	auto services = Ui::Platform::Testing::FakeManagerServices();
	auto bluetooth = NoBluetooth();
	auto printer = Ui::Platform::Testing::PrinterSimulator();
	printer.setModelName("V24");
	printer.setKeepPages(false);
	auto owned = std::make_unique<Ui::Platform::Testing::FakeUsbBackend>();
	const auto backend = owned.get();
	const auto usb = std::make_shared<Ui::Platform::DVLibUsb>(std::move(owned), clock);
	const auto manager = std::make_shared<Ui::Platform::UsbPrinter>(
		usb,
		&services,
		&bluetooth,
		clock);
	Dialog::SetPrinterManager(manager);
	auto device = Ui::Platform::Testing::FakeUsbBackend::Device();
	device.serials = { "V24-0001" };
	device.productId = 0xA4C1;
	device.printer = &printer;
	backend->add(device);
	manager->init_hotplug();
	while (!manager->connection().isConnected()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}

	auto page = test::graphics::PrintPage(kDpi, 50., 30.);
	const auto code = static_cast<Excel*>(page.add(CodeRecord(false, 12., 10.)));
	const auto qr = static_cast<Excel*>(page.add(CodeRecord(true, 250., 60.)));
	const auto text = new QGraphicsSimpleTextItem();
	text->setFont(QFont("DejaVu Sans", int(20 * page.ratio())));
	text->setPos(12. * page.ratio(), 150. * page.ratio());
	page.scene()->addItem(text);
	const auto dotsPerMm = Dialog::CurrentPrinterDots(QString());

	auto loop = Dialog::PrintLoop([&](int number, int, int) {
		const auto row = number - 1;
		text->setText(QString("Item %1").arg(row));
		code->setText(RowText(row, false));
		qr->setText(RowText(row, true));
		const auto image = Images::ConvertToGrayscale(page.render());
		auto canvas = QImage(
			Dialog::PrinterCanvasSize("V24-0001", 50.f, 30.f, dotsPerMm),
			QImage::Format_ARGB32);
		canvas.fill(Qt::white);
		{
			auto p = QPainter(&canvas);
			p.drawImage(QPoint(), image);
		}
		auto job = Dialog::PrintJob();
		job.page = Dialog::ShiftPageImage(canvas, 0, 0);
		job.labelSize = QSize(50, 30);
		return Dialog::PrintJobOutcome(std::move(job));
	}, nullptr);

	auto timer = QElapsedTimer();
	timer.start();
	auto setup = Dialog::PrintLoop::Setup();
	setup.firstPage = 1;
	setup.lastPage = rows;
	loop.preparePrint(setup);
	while (loop.running()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	const auto seconds = timer.nsecsElapsed() / 1e9;

	auto usage = rusage();
	getrusage(RUSAGE_SELF, &usage);
	auto result = RunResult{ seconds, usage.ru_maxrss, printer.pageCount() };
	Dialog::SetPrinterManager(nullptr);
	Dialog::SetDeviceClock(nullptr);
	Window::SetDialogWindow(nullptr);
	Dialog::SetSettingsSource(nullptr);
	Lang::SetInstance(nullptr);
	return result;
}

// Runs one size in a child process of this program.
RunResult RunInChild(int rows) {
	auto child = QProcess();
	child.start(
		QCoreApplication::applicationFilePath(),
		{ QString("--child=%1").arg(rows) });
	child.waitForFinished(-1);
	auto result = RunResult();
	const auto line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
	const auto parts = line.split(' ');
	if (parts.size() == 3) {
		result.seconds = parts[0].toDouble();
		result.peakKb = parts[1].toLong();
		result.pages = parts[2].toInt();
	}
	return result;
}

void BM_PrintRun(benchmark::State &state) {
	const auto rows = int(state.range(0));
	auto result = RunResult();
	for (auto _ : state) {
		result = RunInChild(rows);
		state.SetIterationTime(result.seconds);
	}
	if (result.pages != rows) {
		state.SkipWithError("the printer did not get every page");
		return;
	}
	state.counters["labels_per_s"] = rows / result.seconds;
	state.counters["peak_MB"] = result.peakKb / 1024.;
}
BENCHMARK(BM_PrintRun)
	->Arg(1000)
	->Arg(10000)
	->Iterations(1)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	const auto child = QString(argc > 1 ? argv[1] : "");
	if (child.startsWith("--child=")) {
		const auto result = RunInProcess(child.mid(8).toInt());
		std::printf("%f %ld %d\n", result.seconds, result.peakKb, result.pages);
		std::fflush(stdout);
		style::stopManager();
		return 0;
	}
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	style::stopManager();
	return 0;
}
