// Code elements rendered to the one-bit page the printer gets, against
// libzint drawing its own raster into a one-bit page of the same size.
#include "code_pages.h"
#include "reference_ratio.h"

#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/widgets/graphics_scene.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSimpleTextItem>

#include <zint.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace Graphics::Item;
using test::graphics::PrintPage;

constexpr auto kRows = 1000;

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

// libzint encodes and rasters the code itself (one pixel a module, as
// large as the element), and the raster is drawn into a page that goes
// the same way to one bit.
[[nodiscard]] QImage ZintPage(bool qr, const QString &text, QSize page, QRect area) {
	const auto symbol = ZBarcode_Create();
	symbol->symbology = qr ? BARCODE_QRCODE : BARCODE_CODE128;
	symbol->show_hrt = qr ? 0 : 1;
	symbol->output_options = BARCODE_NO_QUIET_ZONES;
	symbol->scale = 0.5f;
	symbol->height = float(area.height());
	const auto bytes = text.toUtf8();
	ZBarcode_Encode_and_Buffer(
		symbol,
		reinterpret_cast<const unsigned char*>(bytes.constData()),
		int(bytes.size()),
		0);
	// The page's memory is used again, as the element pages' is.
	static auto result = QImage();
	if (result.size() != page) {
		result = QImage(page, QImage::Format_ARGB32_Premultiplied);
	}
	result.fill(Qt::white);
	if (symbol->bitmap) {
		const auto raster = QImage(
			symbol->bitmap,
			symbol->bitmap_width,
			symbol->bitmap_height,
			symbol->bitmap_width * 3,
			QImage::Format_RGB888);
		auto painter = QPainter(&result);
		painter.drawImage(area, raster);
	}
	ZBarcode_Delete(symbol);
	return test::graphics::PageForPrinter(result);
}

struct Fixture {
	Fixture(bool qr, int dpi) : page(dpi, 50., 30.) {
		element = page.add(CodeRecord(qr, 20., 20.));
		area = element->sceneBoundingRect().toRect();
		size = page.scene()->sceneRect().size().toSize();
	}

	PrintPage page;
	Base *element = nullptr;
	QRect area;
	QSize size;
};

// One label per row: the bound code takes the row's text and the page is
// rendered, made pure black and white and reduced to one bit, as the print
// loop hands pages to the printer link.
void BM_CodePage(benchmark::State &state) {
	const auto qr = (state.range(0) == 1);
	const auto dpi = int(state.range(1));
	auto fixture = Fixture(qr, dpi);
	const auto reference = bench::ReferenceSeconds(
		"zint-page-" + std::to_string(state.range(0)) + "-" + std::to_string(dpi),
		[&, row = 0]() mutable {
			benchmark::DoNotOptimize(ZintPage(
				qr,
				RowText(++row % kRows, qr),
				fixture.size,
				fixture.area));
		});
	auto row = 0;
	const auto bindable = static_cast<Excel*>(fixture.element);
	bench::RunAgainstReference(state, reference, [&] {
		bindable->setText(RowText(++row % kRows, qr));
		benchmark::DoNotOptimize(fixture.page.renderForPrinter());
	});
	state.SetLabel(qr ? "QR Code" : "Code 128");
}
BENCHMARK(BM_CodePage)
	->Args({ 0, 203 })->Args({ 0, 300 })->Args({ 1, 203 })->Args({ 1, 300 })
	->Unit(benchmark::kMicrosecond);

// The element's own share of a row: the new text encoded and the symbol
// painted at the element's size.
void BM_BoundCodeRow(benchmark::State &state) {
	const auto qr = (state.range(0) == 1);
	auto fixture = Fixture(qr, int(state.range(1)));
	const auto bindable = static_cast<Excel*>(fixture.element);
	auto row = 0;
	for (auto _ : state) {
		bindable->setText(RowText(++row % kRows, qr));
	}
	state.SetLabel(qr ? "QR Code" : "Code 128");
}
BENCHMARK(BM_BoundCodeRow)
	->Args({ 0, 203 })->Args({ 0, 300 })->Args({ 1, 203 })->Args({ 1, 300 })
	->Unit(benchmark::kMicrosecond);

// A resize step of a bar code: the kept encoding painted at the new width.
void BM_BarCodeResizeStep(benchmark::State &state) {
	auto fixture = Fixture(false, 203);
	const auto code = static_cast<BarCode*>(fixture.element);
	const auto reference = bench::ReferenceSeconds("zint-resize", [&] {
		benchmark::DoNotOptimize(ZintPage(
			false,
			code->text(),
			fixture.size,
			fixture.area));
	});
	auto step = 0;
	const auto rect = code->rect();
	bench::RunAgainstReference(state, reference, [&] {
		step = (step + 1) % 40;
		code->setRect(rect.adjusted(0., 0., step, 0.), true);
	});
}
BENCHMARK(BM_BarCodeResizeStep)->Unit(benchmark::kMicrosecond);

// The headline label: 50 x 30 mm with a line of text, a Code 128 and a
// QR Code bound to a sheet, one label per row.
void BM_HeadlineLabel(benchmark::State &state) {
	const auto dpi = int(state.range(0));
	auto page = PrintPage(dpi, 50., 30.);
	const auto code = static_cast<Excel*>(page.add(CodeRecord(false, 12., 10.)));
	const auto qr = static_cast<Excel*>(page.add(CodeRecord(true, 250., 60.)));
	const auto text = new QGraphicsSimpleTextItem();
	text->setFont(QFont("DejaVu Sans", int(20 * page.ratio())));
	text->setPos(12. * page.ratio(), 150. * page.ratio());
	page.scene()->addItem(text);
	auto row = 0;
	for (auto _ : state) {
		++row;
		text->setText(QString("Item %1").arg(row));
		code->setText(RowText(row % kRows, false));
		qr->setText(RowText(row % kRows, true));
		benchmark::DoNotOptimize(page.renderForPrinter());
	}
	state.counters["labels_per_s"] = benchmark::Counter(
		double(state.iterations()),
		benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlineLabel)->Arg(203)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	style::stopManager();
	return 0;
}
