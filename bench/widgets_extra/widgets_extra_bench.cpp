// Decoding and converting one frame of a 640 x 480 clip, against the
// clip's frame period: the work one tick of the video player does.
#include "widgets_extra/video_decoder.h"

#include <QtCore/QFile>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void DecodeAndConvertFrame(benchmark::State &state) {
	auto file = QFile(KORVID_BENCH_CLIP);
	if (!file.open(QIODevice::ReadOnly)) {
		state.SkipWithError("no clip");
		return;
	}
	auto decoder = Ui::VideoDecoder();
	if (!decoder.open(file.readAll(), KORVID_BENCH_CLIP)) {
		state.SkipWithError("the clip does not open");
		return;
	}
	using Clock = std::chrono::steady_clock;
	const auto start = Clock::now();
	for (auto _ : state) {
		if (decoder.next() == Ui::VideoDecoder::Result::End) {
			decoder.rewind();
			decoder.next();
		}
		benchmark::DoNotOptimize(decoder.image().constBits());
	}
	const auto elapsed = std::chrono::duration<double>(Clock::now() - start);
	if (state.iterations() > 0 && elapsed.count() > 0.) {
		const auto frame = elapsed.count() / double(state.iterations());
		const auto period = 1. / decoder.frameRate();
		// How many times one frame's work fits in the frame period.
		state.counters["x_frame_period"] = period / frame;
		state.counters["ms_frame"] = frame * 1000.;
	}
}
BENCHMARK(DecodeAndConvertFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
