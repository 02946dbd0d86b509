// Text layout on the hot paths: fitting a bound text into its slot
// (estimate, then exact wraps) against a linear scan with the exact test
// only; laying out and painting 2,000 characters against
// QPainter::drawText of the same text; one spreadsheet row of a bound
// text on a print scene.
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_text_fit.h"
#include "util/text_util.h"

#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <benchmark/benchmark.h>

namespace {

using namespace Graphics::Item;

constexpr auto kFamily = "DejaVu Sans";
constexpr auto kSlotWidth = 384.;
constexpr auto kSlotHeight = 104.;

QString Sample(int length) {
	const auto words = QStringLiteral(
		"Batch 2024-01-05 lot A17 carton 48 pieces net 12.5 kg keep dry "
		"store below 25 C handle with care fragile this side up ");
	auto result = QString();
	while (result.size() < length) {
		result += words;
	}
	result.truncate(length);
	return result;
}

Font SlotFont() {
	auto result = Font();
	result.setFamily(kFamily);
	result.setPixelSize(34);
	return result;
}

void BM_FitBoundText_EstimateThenExact(benchmark::State &state) {
	const auto text = Sample(200);
	const auto font = SlotFont();
	auto size = 0;
	auto wraps = 0;
	for (auto _ : state) {
		auto fit = PixelSizeFit(text, font, kSlotWidth, kSlotHeight);
		size = fit.run(34).pixelSize;
		wraps = fit.exactRuns();
		benchmark::DoNotOptimize(size);
	}
	state.counters["pixel_size"] = size;
	state.counters["exact_wraps"] = wraps;
}
BENCHMARK(BM_FitBoundText_EstimateThenExact)->Unit(benchmark::kMicrosecond);

void BM_FitBoundText_LinearExact(benchmark::State &state) {
	const auto text = Sample(200);
	const auto font = SlotFont();
	auto size = 0;
	auto wraps = 0;
	for (auto _ : state) {
		auto fit = PixelSizeFit(text, font, kSlotWidth, kSlotHeight);
		size = kFitMinPixelSize;
		for (auto p = kFitMaxPixelSize; p >= kFitMinPixelSize; --p) {
			if (fit.exact(p)) {
				size = p;
				break;
			}
		}
		wraps = fit.exactRuns();
		benchmark::DoNotOptimize(size);
	}
	state.counters["pixel_size"] = size;
	state.counters["exact_wraps"] = wraps;
}
BENCHMARK(BM_FitBoundText_LinearExact)->Unit(benchmark::kMicrosecond);

// Two texts of the same length, so each round lays out again.
std::pair<QString, QString> LongTexts() {
	auto a = Sample(2000);
	auto b = a;
	b[1000] = QChar('#');
	return { a, b };
}

void BM_Text2000_ElementLayoutAndPaint(benchmark::State &state) {
	const auto [a, b] = LongTexts();
	auto text = Text(QPointF(), a, false, false, false, false, true);
	text.setFamily(kFamily);
	text.setPixelSize(14);
	text.setIsFixedWidth(true);
	text.setTextWidth(800.);
	text.setSelected(false);
	auto image = QImage(816, 1200, QImage::Format_ARGB32_Premultiplied);
	auto option = QStyleOptionGraphicsItem();
	auto flip = false;
	for (auto _ : state) {
		text.setText((flip = !flip) ? b : a);
		image.fill(Qt::white);
		auto painter = QPainter(&image);
		text.paint(&painter, &option, nullptr);
	}
	state.counters["lines"] = text.textList().size();
}
BENCHMARK(BM_Text2000_ElementLayoutAndPaint)->Unit(benchmark::kMicrosecond);

void BM_Text2000_QPainterDrawText(benchmark::State &state) {
	const auto [a, b] = LongTexts();
	auto font = QFont(kFamily);
	font.setPixelSize(14);
	font.setStyleStrategy(QFont::NoAntialias);
	auto image = QImage(816, 1200, QImage::Format_ARGB32_Premultiplied);
	auto flip = false;
	for (auto _ : state) {
		image.fill(Qt::white);
		auto painter = QPainter(&image);
		painter.setFont(font);
		painter.drawText(
			QRectF(8., 0., 800., 1200.),
			Qt::AlignCenter | Qt::TextWrapAnywhere,
			(flip = !flip) ? b : a);
	}
}
BENCHMARK(BM_Text2000_QPainterDrawText)->Unit(benchmark::kMicrosecond);

// One row of a 1,000-row sheet on the 50 x 30 mm label: the bound text
// of a print scene takes the row's cell and paints.
void BM_BoundTextRowOnPrintScene(benchmark::State &state) {
	auto cells = std::vector<QString>();
	for (auto i = 0; i != 1000; ++i) {
		cells.push_back(QString("Item %1 - Lot A%2").arg(i).arg(i * 7 % 1000, 3, 10, QChar('0')));
	}
	auto text = Text(QPointF(), cells[0], true, false, false, false, true);
	text.setFamily(kFamily);
	text.setPixelSize(28);
	text.setSelected(false);
	auto image = QImage(400, 240, QImage::Format_ARGB32_Premultiplied);
	auto option = QStyleOptionGraphicsItem();
	auto row = 0;
	for (auto _ : state) {
		text.setText(cells[row]);
		row = (row + 1) % int(cells.size());
		auto painter = QPainter(&image);
		text.paint(&painter, &option, nullptr);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoundTextRowOnPrintScene)->Unit(benchmark::kMicrosecond);

// The same text built from its record for a print scene: what a scene
// rebuilt from the document per page pays for it.
void BM_BoundTextFromRecordForPrint(benchmark::State &state) {
	auto source = Text(QPointF(), "Item 17 - Lot A119", true, false, false, false, false);
	source.setFamily(kFamily);
	source.setPixelSize(28);
	const auto record = source.serialization();
	const auto ratio = 300. / 203.;
	for (auto _ : state) {
		auto text = Text(record, ratio, true, false, false, true, true);
		benchmark::DoNotOptimize(text.textList().size());
	}
}
BENCHMARK(BM_BoundTextFromRecordForPrint)->Unit(benchmark::kMicrosecond);

} // namespace
