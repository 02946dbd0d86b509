/*
 * Times text splitting and image dithering on generated input. The helpers build text, font
 * descriptions and a picture before the timed loops start, so only the library calls are measured.
 * main() sets up an offscreen Qt application before it runs the benchmarks.
 */
#include "util/dither_helper.h"
#include "util/text_util.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

namespace {

// The third benchmark argument is cast to this type, so the order must match the values 0, 1 and 2
// passed there.
enum class Style {
	Plain,
	Italic,
	Vertical,
};

// Label-like text: words, Han characters and, when asked, emoji sequences.
QString SampleText(int bytes, bool emoji) {
	const auto words = QString::fromUtf16(u"Label 标签 price 12.50 ");
	const auto faces = QString::fromUtf16(
		u"\U0001F469\u200D\U0001F4BB \U0001F44D\U0001F3FD 1\uFE0F\u20E3 ");
	auto result = QString();
	// Text grows by whole rounds and may end a little past the size asked for: without emoji, 1024
	// bytes take 41 rounds of 25 bytes and one line break, 1026 in all.
	while (result.toUtf8().size() < bytes) {
		result += words;
		if (emoji) {
			result += faces;
		}
		// Counts UTF-16 units. A round with emoji adds 36, so the first break comes after seven
		// rounds, at 252 units.
		if (result.size() % 7 == 0) {
			result += '\n';
		}
	}
	return result;
}

Util::FontDescription Description(Style style) {
	auto result = Util::FontDescription();
	result.value = QFont("DejaVu Sans");
	result.value.setPixelSize(24);
	result.value.setItalic(style == Style::Italic);
	result.isItalic = (style == Style::Italic);
	result.textDirection = (style == Style::Vertical) ? 1 : 0;
	result.skewX = 0.2;
	result.lineFactor = 1.2;
	result.wrap = 1;
	return result;
}

void AutoSplitText(benchmark::State &state) {
	const auto text = SampleText(int(state.range(0)), state.range(1) != 0);
	const auto font = Description(Style(state.range(2)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(Util::TextUtil::autoSplitText(text, 400., font));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AutoSplitText)
	->ArgNames({ "bytes", "emoji", "style" })
	->ArgsProduct({ { 1024, 10240 }, { 0, 1 }, { 0, 1, 2 } })
	->Unit(benchmark::kMillisecond);

void SplitToCharacters(benchmark::State &state) {
	// 30000 bytes give about 20000 UTF-16 units, enough for left() to return exactly 10000. The
	// item rate below counts these units, not visible characters.
	auto text = SampleText(30000, true).left(10000);
	for (auto _ : state) {
		auto hasEmoji = false;
		benchmark::DoNotOptimize(Util::TextUtil::splitToCharacters(text, hasEmoji));
	}
	state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(SplitToCharacters)->Unit(benchmark::kMicrosecond);

// A 2-megapixel picture with a gradient and transparent parts.
QImage Picture() {
	// A border of 100 pixels stays transparent, and inside it the alpha falls from 255 towards
	// 160.
	auto result = QImage(1732, 1155, QImage::Format_ARGB32);
	result.fill(Qt::transparent);
	auto p = QPainter(&result);
	auto gradient = QLinearGradient(0, 0, result.width(), result.height());
	gradient.setColorAt(0., Qt::red);
	gradient.setColorAt(1., QColor(20, 80, 200, 160));
	p.fillRect(100, 100, result.width() - 200, result.height() - 200, gradient);
	p.end();
	return result;
}

void GrayscaleWithContrast(benchmark::State &state) {
	const auto picture = Picture();
	for (auto _ : state) {
		benchmark::DoNotOptimize(Util::DitherHelper::grayscaleWithContrast(picture, 100));
	}
	state.SetItemsProcessed(state.iterations() * picture.width() * picture.height());
}
BENCHMARK(GrayscaleWithContrast)->Unit(benchmark::kMillisecond);

void PrintThresholdImage(benchmark::State &state) {
	const auto picture = Picture();
	for (auto _ : state) {
		benchmark::DoNotOptimize(Util::DitherHelper::printThresholdImage(picture, 100, true));
	}
	state.SetItemsProcessed(state.iterations() * picture.width() * picture.height());
}
BENCHMARK(PrintThresholdImage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	// Runs first to take the benchmark flags out of argv.
	benchmark::Initialize(&argc, argv);
	// Must be set before the application object is built, which picks the platform then; a value
	// from the environment wins.
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	// Qt sees only the program name. It keeps a reference to this count, so the variable must
	// outlive app.
	auto arguments = 1;
	auto app = QGuiApplication(arguments, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
