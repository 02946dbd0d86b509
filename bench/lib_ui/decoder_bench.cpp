// What reading a picture in the decoder process costs beside reading it
// with the same readers in this process: a fresh decoder's first answer,
// an ordinary PNG and a large photo.
#include "ui/image/decoder/decoder_reader.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/image/image_process.h"

#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Red grows to the right, green downwards and blue changes from pixel to pixel, so the picture is
// not flat for the encoder: at x = 320 of 640 red is 320 * 255 / 640 = 127.
[[nodiscard]] QByteArray Encoded(QSize size, const char *format) {
	auto image = QImage(size, QImage::Format_RGB32);
	for (auto y = 0; y != size.height(); ++y) {
		auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (auto x = 0; x != size.width(); ++x) {
			line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), (x ^ y) & 0xFF);
		}
	}
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, format, 90);
	return result;
}

[[nodiscard]] const QByteArray &Png640() {
	static const auto result = Encoded({ 640, 480 }, "PNG");
	return result;
}

[[nodiscard]] const QByteArray &Jpeg6000() {
	static const auto result = Encoded({ 6000, 4000 }, "JPEG");
	return result;
}

void Check(bool done, benchmark::State &state) {
	// An error also ends the benchmark's loop, so a failed reading does not pass for a quick one.
	if (!done) {
		state.SkipWithError("not read");
	}
}

void BM_FreshDecoderFirstAnswer(benchmark::State &state) {
	const auto tiny = Encoded({ 4, 4 }, "PNG");
	for (auto _ : state) {
		state.PauseTiming();
		// With the running decoders ended, the next Read has to start one, and that start is what
		// gets timed; the 4 by 4 picture adds hardly any decoding.
		Images::Outside::EndAll();
		state.ResumeTiming();
		Check(!Images::Read({ .content = tiny }).image.isNull(), state);
	}
}
BENCHMARK(BM_FreshDecoderFirstAnswer)->Unit(benchmark::kMillisecond);

void BM_Png640InDecoder(benchmark::State &state) {
	for (auto _ : state) {
		Check(!Images::Read({ .content = Png640() }).image.isNull(), state);
	}
}
BENCHMARK(BM_Png640InDecoder)->Unit(benchmark::kMillisecond);

void BM_Png640InProgram(benchmark::State &state) {
	for (auto _ : state) {
		// Calls the reader directly, without the other process, so the gap to BM_Png640InDecoder
		// is the price of crossing over.
		Check(!Images::Decoding::DecodePicture(Png640()).image.isNull(), state);
	}
}
BENCHMARK(BM_Png640InProgram)->Unit(benchmark::kMillisecond);

void BM_Jpeg6000InDecoder(benchmark::State &state) {
	for (auto _ : state) {
		Check(!Images::Read({ .content = Jpeg6000() }).image.isNull(), state);
	}
}
BENCHMARK(BM_Jpeg6000InDecoder)->Unit(benchmark::kMillisecond);

void BM_Jpeg6000InProgram(benchmark::State &state) {
	for (auto _ : state) {
		Check(!Images::Decoding::DecodePicture(Jpeg6000()).image.isNull(), state);
	}
}
BENCHMARK(BM_Jpeg6000InProgram)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	// Takes Qt's own options out of argc and argv before the benchmark library reads the rest.
	QGuiApplication app(argc, argv);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// Decoders started by the last benchmarks are ended here, so that none is left when the
	// program returns.
	Images::Outside::EndAll();
	return 0;
}
