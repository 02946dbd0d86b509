/*
 * Times how a page image becomes printer frames, and how a whole job runs through a simulated
 * printer. The page benchmarks share one path: fit the image to the head, describe its bits in a
 * header, pass that to the printer object, read the frames block by block and close the job.
 * LabelPostRender compares that path with reference versions of the conversion and the fit.
 * HundredPages instead queues fitted images on a connection and waits for their results.
 */
#include "label_pages.h"
#include "printing/do_printing.h"
#include "printing/page_fit.h"
#include "reference_ratio.h"
#include "support/page_fit_reference.h"
#include "support/printer_simulator.h"
#include "two_level_reference.h"
#include "ui/image/image_prepare.h"

#include "bench_wait.h"

#include <benchmark/benchmark.h>

#include <QtGui/QPainter>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace Ui::Platform {
namespace {

// The gradient spans the whole page diagonally but fills only the top half, so on a 1248 x 2000
// page its lightest corner is about 64 percent of the way to white. The bottom half has bars 4
// dots wide with gaps of 5.
QImage Page(int width, int height) {
	auto result = QImage(width, height, QImage::Format_ARGB32);
	result.fill(Qt::white);
	auto p = QPainter(&result);
	auto gradient = QLinearGradient(0, 0, width, height);
	gradient.setColorAt(0, Qt::black);
	gradient.setColorAt(1, Qt::white);
	p.fillRect(0, 0, width, height / 2, gradient);
	for (auto x = 0; x < width; x += 9) {
		p.fillRect(x, height / 2, 4, height / 2, Qt::black);
	}
	return result;
}

// Fit, reduce to one bit, pack and compress one 2000-line page.
void FullPage(benchmark::State &state) {
	const auto type = int(state.range(0));
	auto printer = PDP_Printer();
	printer.set_device_parm(type, 0);
	const auto page = Page(1248, 2000);
	for (auto _ : state) {
		const auto fitted = FitPageToHead(
			page,
			printer.getPrintHeaderWidth(),
			printer.getMouldType(),
			true);
		auto header = _dvPrinterData();
		header.width = fitted.width();
		header.height = fitted.height();
		header.copies = 1;
		// The quotient is the row stride with QImage's padding to 4 bytes, which a value computed
		// from the width could miss.
		header.sourceBytesPerLine = int(fitted.sizeInBytes() / fitted.height());
		// Points into fitted, which therefore stays in scope until print_over() has run.
		header.bits = fitted.constBits();
		printer.set_print_data(header, ExchangesRasterBytes(type));
		// Starts again for each page, so the counter shows the frame bytes of one page and not a
		// sum.
		auto bytes = 0;
		for (auto block = 0; block != printer.getBlockCount(); ++block) {
			auto length = 0;
			// The printer family decides which call builds the frame; K34 is tested before BLE.
			const auto frame = IsK34Family(type)
				? printer.get_data_k34(block, 0, &length)
				: IsBleFamily(type)
				? printer.get_data_k54(block, 0, &length)
				: printer.get_data(block, &length);
			benchmark::DoNotOptimize(frame);
			bytes += length;
		}
		printer.print_over();
		state.counters["frame bytes"] = bytes;
	}
	state.counters["pages/s"] = benchmark::Counter(
		double(state.iterations()),
		benchmark::Counter::kIsRate);
}
BENCHMARK(FullPage)
	->ArgName("type")
	->Arg(3)->Arg(6)->Arg(9)->Arg(11)->Arg(14)->Arg(16)->Arg(22)
	->Unit(benchmark::kMillisecond);

// Everything a rendered page goes through before it is sent: the
// two-level conversion, the fit to the head with its one bit per dot,
// the raster packing and the compressed frames.
template <typename Convert, typename Fit>
int PostRender(const QImage &rendered, PDP_Printer &printer, int type, Convert convert, Fit fit) {
	// Conversion and fit are parameters, so the reference and the measured code share every later
	// step. Head width and mould type are read from the printer, so the caller sets its type
	// first.
	const auto fitted = fit(
		convert(rendered),
		printer.getPrintHeaderWidth(),
		printer.getMouldType(),
		true);
	auto header = _dvPrinterData();
	header.width = fitted.width();
	header.height = fitted.height();
	header.copies = 1;
	header.sourceBytesPerLine = int(fitted.sizeInBytes() / fitted.height());
	header.bits = fitted.constBits();
	printer.set_print_data(header, ExchangesRasterBytes(type));
	auto bytes = 0;
	for (auto block = 0; block != printer.getBlockCount(); ++block) {
		auto length = 0;
		benchmark::DoNotOptimize(printer.get_data(block, &length));
		bytes += length;
	}
	printer.print_over();
	return bytes;
}

// A 50 x 30 mm label page: 203 dpi on a 576-dot head, 300 dpi on a
// 640-dot head.
void LabelPostRender(benchmark::State &state) {
	const auto dpi = int(state.range(0));
	const auto type = (dpi < 300) ? int(PrinterV24) : int(PrinterRL04);
	const auto page = test::LabelPage(dpi);
	auto printer = PDP_Printer();
	printer.set_device_parm(type, 0);
	// The dpi is the key because each resolution has its own page and printer type.
	const auto reference = bench::ReferenceSeconds(std::to_string(dpi), [&] {
		PostRender(page, printer, type, test::ReferenceConvertToGrayscale, ::Testing::ReferenceFitPageToHead);
	});
	auto bytes = 0;
	bench::RunAgainstReference(state, reference, [&] {
		bytes = PostRender(page, printer, type, Images::ConvertToGrayscale, FitPageToHead);
	});
	state.counters["frame_bytes"] = bytes;
}
BENCHMARK(LabelPostRender)->ArgName("dpi")->Arg(203)->Arg(300)
	->Unit(benchmark::kMicrosecond);

// Cuts every wait to one millisecond, however long was asked for, so that the job's time shows
// work rather than pauses.
class NoWaits final : public PrinterClock {
public:
	void sleep(int) override {
	}
	std::chrono::milliseconds waitDuration(int) override {
		return std::chrono::milliseconds(1);
	}
};

// Refuses each Bluetooth write without touching the output arguments and ignores all
// notifications, as the pages go to the simulator.
class NoHost final : public PrinterHost {
public:
	int bluetoothWrite(const uchar*, int, uchar*, int*) override {
		return -1;
	}
	void closeBluetooth(bool) override {
	}
	void setConnectState(uint8_t, const PrinterBaseInfo&) override {
	}
	void labelChanged(const QString&) override {
	}
	void resetLabelRecord() override {
	}
};

// A 100-page job through the printer simulator, end to end.
void HundredPages(benchmark::State &state) {
	auto clock = NoWaits();
	auto host = NoHost();
	const auto page = Page(1248, 2000);
	for (auto _ : state) {
		auto simulator = std::make_shared<Testing::PrinterSimulator>();
		auto connection = doPrinting(simulator, &host, clock);
		auto record = PrinterBaseInfo();
		record.type = PrinterHRK37;
		CopyText(record.deviceName, "BENCH");
		connection.start(&record);
		// Atomic, so results may arrive on another thread than the one waiting below. Declared
		// before lifetime, it outlives the subscription that refers to it.
		auto done = std::atomic<int>(0);
		auto lifetime = rpl::lifetime();
		// Subscribing before the first print() keeps early results from being missed. Every event
		// counts, whatever its tuple holds, so this counts results and not successes.
		connection.printResultEvent.events() | rpl::start_with_next([&](const std::tuple<int, int, int>&) {
			++done;
		}, lifetime);
		// Fitted once per job, so 100 pages share the cost of one fit.
		const auto fitted = FitPageToHead(
			page,
			connection.printer().getPrintHeaderWidth(),
			connection.printer().getMouldType(),
			true);
		for (auto i = 0; i != 100; ++i) {
			auto job = _PrinterData();
			job.image = fitted;
			job.printNumber = job.reportNumber = i + 1;
			job.printTotal = 100;
			connection.print(std::move(job));
		}
		bench::SpinUntil(
			"the results of 100 pages",
			[&] { return done >= 100; },
			std::chrono::milliseconds(1));
		connection.stop(0);
	}
	state.counters["pages/s"] = benchmark::Counter(
		double(state.iterations()) * 100,
		benchmark::Counter::kIsRate);
}
// Wall time is used because this thread mostly waits for results, which its own CPU time would not
// show.
BENCHMARK(HundredPages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace Ui::Platform

BENCHMARK_MAIN();
