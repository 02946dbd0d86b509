#include "style_generated.h"
#include "styles/style_RightBar.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

namespace {

// The modules start once per process, so this is a single measurement of
// the whole start: palette, basic and every generated module.
void BM_StartManager(benchmark::State &state) {
	for (auto _ : state) {
		style::startManager(100);
	}
	benchmark::DoNotOptimize(st::rightBarWidth);
}
BENCHMARK(BM_StartManager)->Iterations(1);

// Decoding every embedded picture, as the first paint of each does.
void BM_DecodeAllPictures(benchmark::State &state) {
	const auto modules = style::internal::GeneratedPictures();
	for (auto _ : state) {
		for (const auto &module : modules) {
			for (const auto &mask : *module.masks) {
				auto image = QImage::fromData(mask.data, mask.size, "PNG");
				benchmark::DoNotOptimize(image);
			}
		}
	}
}
BENCHMARK(BM_DecodeAllPictures);

} // namespace

int main(int argc, char *argv[]) {
	qputenv("QT_QPA_PLATFORM", "offscreen");
	QGuiApplication app(argc, argv);
	style::internal::StartFonts();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
