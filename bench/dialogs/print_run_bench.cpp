// The headline print run: a 50 x 30 mm label with a text, a Code 128 and
// a 15 x 15 mm QR Code, all three bound to a spreadsheet held in memory,
// one label per sheet row, through the print preview, its print check,
// its print loop, the printer manager and its print thread to the printer
// simulator, every fixed wait at 0. The label is laid out as the reference
// tool's label of the same rows, so that the print check names nothing; a
// check that names a code fails the run. Each run happens in a child
// process of its own, so that its peak memory is its own.
//
// The growing book: a 60 x 40 mm label of a Code 128, a QR Code and a
// Data Matrix whose contents grow with the row, the Code 128 and the QR
// Code turned 90 and 270 degrees, printed in the four directions between
// the two resolutions; its figure is the print check's share of the
// print, beside the share of a check that settles every row.
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "dialogs/device_access.h"
#include "dialogs/dialog_content.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/print_preview.h"
#include "dialogs/window_layers.h"
#include "lang/lang_instance.h"
#include "printing/usb_printer.h"
#include "support/fake_manager_services.h"
#include "support/fake_usb_backend.h"
#include "support/no_bluetooth.h"
#include "support/printer_simulator.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "window/dialog_host.h"

#include "bench_wait.h"
#include "support/memory_book.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

using Type = Core::GraphicsType;

// A sheet of a header and one row per label: a name, a Code 128 value
// and a link for the QR code.
[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> Book(int rows) {
	auto data = std::vector<std::vector<QString>>();
	data.reserve(rows + 1);
	data.push_back({ "Item", "Code", "Link" });
	for (auto row = 0; row != rows; ++row) {
		const auto number = 100000 + row;
		data.push_back({
			QString("Item %1").arg(row + 1),
			QString("KV%1").arg(number),
			QString("https://korvid.example/item?sku=%1").arg(number),
		});
	}
	return test::MemoryBook(data);
}

// A sheet whose contents grow with the row: a Code 128 value, a link for
// the QR Code and a lot for the Data Matrix, each longer every few
// hundred rows, digits and letters by turns.
[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> GrowingBook(int rows) {
	const auto tail = [&](int row, int most) {
		const auto alphabet = QString("ABCDEFGHJKLMNPQRSTUVWXYZ");
		auto result = QString();
		const auto length = row * most / std::max(rows, 1);
		for (auto i = 0; i != length; ++i) {
			result += (i % 3 == 2)
				? QChar('0' + (row + i) % 10)
				: alphabet[(row + i) % alphabet.size()];
		}
		return result;
	};
	auto data = std::vector<std::vector<QString>>();
	data.reserve(rows + 1);
	data.push_back({ "Code", "Link", "Lot" });
	for (auto row = 0; row != rows; ++row) {
		data.push_back({
			QString("KV%1%2").arg(row + 1).arg(tail(row, 8)),
			QString("https://korvid.example/p/%1?lot=%2").arg(row + 1).arg(tail(row, 40)),
			QString("LOT%1-%2").arg(row + 1).arg(tail(row, 24)),
		});
	}
	return test::MemoryBook(data);
}

[[nodiscard]] QMap<Type, int> Kind(Type type, int code = 0) {
	auto result = QMap<Type, int>();
	result.insert(type, code);
	return result;
}

// Every row below the header; column 0 a text, 1 a Code 128, 2 a QR code.
[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> Binding(int rows) {
	auto result = std::make_shared<Data::DataExcelSelected>();
	result->firstRowAsHeader = true;
	result->selectedSheet = 0;
	auto selected = std::set<int>();
	for (auto row = 1; row <= rows; ++row) {
		selected.insert(row);
	}
	result->setRowSelected(selected);
	result->setColSelected(std::vector<int>{ 0, 1, 2 });
	result->columnTypes = {
		{ Kind(Type::Text) },
		{ Kind(Type::BarCode) },
		{ Kind(Type::QrCode) },
	};
	return result;
}

// Every row of the growing book: a Code 128, a QR Code, a Data Matrix.
[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> GrowingBinding(int rows) {
	auto result = Binding(rows);
	result->columnTypes = {
		{ Kind(Type::BarCode, Graphics::Item::barCodeFileNumber(
			Graphics::Item::BarCodeType::code128)) },
		{ Kind(Type::QrCode, 0) },
		{ Kind(Type::QrCode, 2) },
	};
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

using Ui::Platform::Testing::NoBluetooth;

struct RunResult {
	double seconds = 0.;
	// CPU time of the GUI thread over the run.
	double guiSeconds = 0.;
	// From the press of Print to the start of the print loop: the print
	// check of every row.
	double checkSeconds = 0.;
	long peakKb = 0;
	int pages = 0;
	// Rows the check settled; the others it took from memory.
	int settledRows = 0;
};

// Scene units a millimetre.
constexpr auto kUnitsPerMm = 8.;

// The reference tool's label: a 10 pt text of 46 mm at the top, the
// Code 128 of 30 x 20 mm under it at the left, the QR Code of 15 x 15 mm
// at 33 mm, 9 mm; all of them inside the label.
void LayOut(Graphics::Scene &scene) {
	using Graphics::Item::BarCode;
	using Graphics::Item::QrCode;
	using Graphics::Item::Text;
	// The element's drawn rectangle at the place, in millimetres.
	const auto place = [](Graphics::Item::Base *element, double x, double y) {
		element->setPos(
			QPointF(x * kUnitsPerMm, y * kUnitsPerMm)
			- element->paintRect().topLeft());
	};
	const auto frame = [](double width, double height) {
		return QSizeF(width * kUnitsPerMm, height * kUnitsPerMm);
	};
	for (const auto element : scene.excelTextItems()) {
		if (const auto text = dynamic_cast<Text*>(element)) {
			// 10 pt is 3.53 mm.
			text->setPixelSize(int(std::lround(3.53 * kUnitsPerMm)));
			text->setIsFixedWidth(true);
			text->setTextWidth(46. * kUnitsPerMm);
			place(text, 2., 1.5);
		} else if (const auto bar = dynamic_cast<BarCode*>(element)) {
			bar->updateCode(QRectF(bar->paintRect().topLeft(), frame(30., 20.)));
			place(bar, 1.5, 8.);
		} else if (const auto code = dynamic_cast<QrCode*>(element)) {
			code->updateCode(QRectF(code->paintRect().topLeft(), frame(15., 15.)));
			place(code, 33., 9.);
		}
	}
}

// The growing book's label: the Code 128 of 34 x 12 mm turned 90 degrees
// at the left, the QR Code of 21 x 21 mm turned 270 degrees beside it and
// the Data Matrix of 14 x 14 mm upright at the right; each frame holds
// the longest content at either resolution.
void LayOutGrowing(Graphics::Scene &scene) {
	using Graphics::Item::BarCode;
	using Graphics::Item::QrCode;
	const auto place = [](Graphics::Item::Base *element, double x, double y) {
		element->setPos(
			QPointF(x * kUnitsPerMm, y * kUnitsPerMm)
			- element->paintRect().topLeft());
	};
	const auto frame = [](double width, double height) {
		return QSizeF(width * kUnitsPerMm, height * kUnitsPerMm);
	};
	for (const auto element : scene.excelTextItems()) {
		if (const auto bar = dynamic_cast<BarCode*>(element)) {
			bar->updateCode(QRectF(bar->paintRect().topLeft(), frame(34., 12.)));
			place(bar, 2., 14.);
			bar->rotate(true);
		} else if (const auto code = dynamic_cast<QrCode*>(element)) {
			const auto matrix = (code->codeFormat() == 2);
			const auto side = matrix ? 14. : 21.;
			code->updateCode(QRectF(code->paintRect().topLeft(), frame(side, side)));
			if (matrix) {
				place(code, 44., 3.);
			} else {
				place(code, 17., 3.);
				code->rotate(false);
			}
		}
	}
}

[[nodiscard]] double ThreadCpuSeconds() {
	auto now = timespec();
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + now.tv_nsec / 1e9;
}

// One print run of rows labels, laid out by an editor of `layout` dpi and
// printed on a printer of `dpi`: the bound label's preview prints all its
// pages; the preview closes when the last job is done.
RunResult RunInProcess(
		int rows,
		int layout,
		int dpi,
		bool growing,
		bool remembers) {
	auto home = QTemporaryDir();
	gWorkingDir = home.path() + '/';
	// As the program does at its start: the database lies in the working
	// folder, not where the benchmark was started.
	QDir::setCurrent(home.path());
	auto lang = Lang::Instance();
	Lang::SetInstance(&lang);
	auto settings = Core::Settings();
	Dialog::SetSettingsSource([&]() -> Core::Settings& { return settings; });
	Core::SetSettingsWriter([] {});
	auto window = QWidget();
	window.resize(1200, 800);
	window.show();
	Window::SetDialogWindow(&window);
	Dialog::SetDeviceClock(std::make_shared<ImmediateCalls>());
	auto clock = NoWaits();
	auto services = Ui::Platform::Testing::FakeManagerServices();
	auto bluetooth = NoBluetooth();
	auto printer = Ui::Platform::Testing::PrinterSimulator();
	printer.setModelName("V24");
	printer.setHeadByte((dpi == 300) ? 1 : 0);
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
	bench::ProcessEventsUntil("the printer simulator's connection", [&] {
		return manager->connection().isConnected();
	});

	// The editor lays the label out for its resolution, whatever the
	// printer's.
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [layout] { return layout; };
	Graphics::SetEditorHooks(std::move(hooks));
	Graphics::NotifyLabelPrinterDpiChanged();

	// The program has its database open long before the first print.
	(void)Database::Database::instance();

	auto stock = Core::Label();
	stock.labelId = "1";
	stock.labelName = growing ? "60x40" : "50x30";
	stock.width = growing ? 60.f : 50.f;
	stock.height = growing ? 40.f : 30.f;
	const auto header = std::make_shared<Graphics::Template>("label", stock);
	auto result = RunResult();
	{
		auto view = Graphics::View(nullptr, header);
		const auto scene = view.Scene();
		scene->setCurrentLabel(stock);
		if (growing) {
			scene->bindExcelText(GrowingBook(rows), GrowingBinding(rows));
			LayOutGrowing(*scene);
		} else {
			scene->bindExcelText(Book(rows), Binding(rows));
			LayOut(*scene);
		}

		const auto body = new Dialog::PrintPreview(scene);
		const auto preview = QPointer<Dialog::PrintPreview>(body);
		body->setCheckRemembers(remembers);
		Dialog::show(
			object_ptr<Dialog::Content>(body),
			Dialog::LayerOption::KeepShown);
		QCoreApplication::processEvents();
		if (!preview || preview->pageCount() != rows) {
			bench::Fail(QString("the print preview shows %1 pages of %2 rows")
				.arg(preview ? preview->pageCount() : 0)
				.arg(rows)
				.toStdString());
		}
		auto timer = QElapsedTimer();
		timer.start();
		const auto gui = ThreadCpuSeconds();
		preview->printClicked();
		// The print check goes over every row before the print loop
		// starts; a code it names would wait at its question.
		const auto deadline = bench::Deadline(
			QString("the print of %1 rows").arg(rows).toStdString(),
			bench::kWaitLimit + std::chrono::milliseconds(30 * rows));
		auto checked = false;
		// The window's thread sleeps between events, as the program's
		// event loop does, and wakes at least this often for the checks.
		auto tick = QTimer();
		tick.start(5);
		while (preview) {
			deadline.check();
			if (!checked && !preview->checkingCodes()) {
				if (preview->loop()->running()) {
					checked = true;
					result.checkSeconds = timer.nsecsElapsed() / 1e9;
					result.settledRows = preview->checkSettledRows();
				} else if (const auto names = preview->outgrownCodes();
						!names.isEmpty()) {
					bench::Fail(QString("the print check names %1 code(s) "
						"that outgrow their frame or the label: %2").arg(
							QString::number(names.size()),
							names.join("; ")).toStdString());
				}
			}
			QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		}
		result.guiSeconds = ThreadCpuSeconds() - gui;
		result.seconds = timer.nsecsElapsed() / 1e9;
		delete preview.data();
	}

	auto usage = rusage();
	getrusage(RUSAGE_SELF, &usage);
	result.peakKb = usage.ru_maxrss;
	result.pages = printer.pageCount();
	Graphics::SetEditorHooks({});
	Dialog::SetPrinterManager(nullptr);
	Dialog::SetDeviceClock(nullptr);
	Window::SetDialogWindow(nullptr);
	Core::SetSettingsWriter(nullptr);
	Dialog::SetSettingsSource(nullptr);
	Lang::SetInstance(nullptr);
	gWorkingDir = QString();
	return result;
}

// Runs one size in a child process of this program; a child that fails
// or does not end fails the benchmark with what it said.
RunResult RunInChild(
		int rows,
		int layout,
		int dpi,
		bool growing = false,
		bool remembers = true) {
	auto child = QProcess();
	child.start(
		QCoreApplication::applicationFilePath(),
		{ QString("--child=%1,%2,%3,%4,%5").arg(rows).arg(layout).arg(dpi).arg(
			growing ? 1 : 0).arg(remembers ? 1 : 0) });
	// The child's own limits end it first.
	const auto limit = 2 * bench::kWaitLimit + std::chrono::milliseconds(30 * rows);
	const auto what = QString("the print run of %1 rows").arg(rows).toStdString();
	if (!child.waitForStarted()) {
		bench::Fail(what + " did not start");
	}
	if (!child.waitForFinished(int(limit.count() * bench::WaitScale()))) {
		child.kill();
		child.waitForFinished();
		bench::WaitFailed(what, limit);
	}
	if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
		// The program logs every page; what the child said last tells
		// why it failed.
		const auto said = QString::fromUtf8(child.readAllStandardError())
			.split('\n', Qt::SkipEmptyParts);
		for (const auto &line : said.mid(std::max(int(said.size()) - 20, 0))) {
			std::fprintf(stderr, "%s\n", line.toUtf8().constData());
		}
		bench::Fail(QString("%1 ended with exit code %2").arg(
			QString::fromStdString(what),
			QString::number(child.exitCode())).toStdString());
	}
	auto result = RunResult();
	const auto line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
	const auto parts = line.split(' ');
	if (parts.size() != 6) {
		bench::Fail(what + " gave no figures");
	}
	result.seconds = parts[0].toDouble();
	result.guiSeconds = parts[1].toDouble();
	result.checkSeconds = parts[2].toDouble();
	result.peakKb = parts[3].toLong();
	result.pages = parts[4].toInt();
	result.settledRows = parts[5].toInt();
	return result;
}

void BM_PrintRun(benchmark::State &state) {
	const auto rows = int(state.range(0));
	const auto layout = int(state.range(1));
	const auto dpi = int(state.range(2));
	auto result = RunResult();
	for (auto _ : state) {
		result = RunInChild(rows, layout, dpi);
		state.SetIterationTime(result.seconds);
	}
	if (result.pages != rows) {
		bench::Fail(QString("the printer got %1 pages of %2").arg(
			result.pages).arg(rows).toStdString());
	}
	state.counters["labels_per_s"] = rows / result.seconds;
	state.counters["gui_ms_per_label"] = 1000. * result.guiSeconds / rows;
	state.counters["check_share"] = result.checkSeconds / result.seconds;
	state.counters["peak_MB"] = result.peakKb / 1024.;
}
// Rows, the editor's resolution, the printer's: the same, and each
// other for 10,000 rows.
BENCHMARK(BM_PrintRun)
	->Args({ 100, 203, 203 })
	->Args({ 1000, 203, 203 })
	->Args({ 10000, 203, 203 })
	->Args({ 10000, 203, 300 })
	->Args({ 10000, 300, 203 })
	->Args({ 10000, 300, 300 })
	->Iterations(1)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);

// The growing book in the four directions: the check's share of the
// print, and the check's own time a row; beside them the same print with
// a check that settles every row.
void BM_GrowingBookPrint(benchmark::State &state) {
	const auto rows = int(state.range(0));
	const auto layout = int(state.range(1));
	const auto dpi = int(state.range(2));
	auto result = RunResult();
	auto everyRow = RunResult();
	for (auto _ : state) {
		everyRow = RunInChild(rows, layout, dpi, true, false);
		result = RunInChild(rows, layout, dpi, true);
		state.SetIterationTime(result.seconds);
	}
	if (result.pages != rows || everyRow.pages != rows) {
		bench::Fail(QString("the printer got %1 pages of %2").arg(
			std::min(result.pages, everyRow.pages)).arg(rows).toStdString());
	}
	state.counters["every_row_check_share"] = everyRow.checkSeconds / everyRow.seconds;
	state.counters["labels_per_s"] = rows / result.seconds;
	state.counters["check_share"] = result.checkSeconds / result.seconds;
	state.counters["check_us_per_row"] = 1e6 * result.checkSeconds / rows;
	state.counters["check_settled_rows"] = result.settledRows;
}
BENCHMARK(BM_GrowingBookPrint)
	->Args({ 10000, 203, 203 })
	->Args({ 10000, 300, 300 })
	->Args({ 10000, 203, 300 })
	->Args({ 10000, 300, 203 })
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
		const auto figures = child.mid(8).split(',');
		const auto result = RunInProcess(
			figures.value(0).toInt(),
			figures.value(1, "203").toInt(),
			figures.value(2, "203").toInt(),
			figures.value(3, "0").toInt() != 0,
			figures.value(4, "1").toInt() != 0);
		std::printf(
			"%f %f %f %ld %d %d\n",
			result.seconds,
			result.guiSeconds,
			result.checkSeconds,
			result.peakKb,
			result.pages,
			result.settledRows);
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
