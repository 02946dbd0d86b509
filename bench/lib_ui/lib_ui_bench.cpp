/*
 * Times image and icon work on generated pictures: colouring a mask, converting to two levels,
 * blurring and the first painting of an icon. Colouring has a plain counterpart here that runs on
 * the same mask and colour, while the conversion is set against a reference measured once for each
 * key and reported as a ratio. The style manager runs around all the benchmarks, since the icon
 * one uses the palette and the scale.
 */
#include "label_pages.h"
#include "reference_ratio.h"
#include "two_level_reference.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_icon.h"
#include "ui/style/style_palette.h"

#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace {

[[nodiscard]] QImage Mask(int side) {
	auto result = QImage(side, side, QImage::Format_Grayscale8);
	for (auto y = 0; y != side; ++y) {
		auto line = result.scanLine(y);
		for (auto x = 0; x != side; ++x) {
			line[x] = uchar((x * 7 + y * 13) & 0xFF);
		}
	}
	return result;
}

[[nodiscard]] QImage Photo(int width, int height) {
	auto result = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
	for (auto y = 0; y != height; ++y) {
		auto line = reinterpret_cast<std::uint32_t*>(result.scanLine(y));
		for (auto x = 0; x != width; ++x) {
			// The pixel is opaque, so its premultiplied form equals the plain one. At x = 10, y =
			// 20, v is 30 + 100 + 14 = 144, which gives 0xFF90F06F.
			const auto v = std::uint32_t((x * 3 + y * 5 + (x * y) % 31) & 0xFF);
			line[x] = 0xFF000000U | (v << 16) | (((v * 7) & 0xFF) << 8) | (255 - v);
		}
	}
	return result;
}

// The plain form the 64-bit lanes replace: one multiplication per channel.
void ColorizePerChannel(const QImage &mask, const QColor &color, QImage &result) {
	// Adding 1 lets a shift by 8 stand for a division by 255: alpha 255 becomes 256 and leaves a
	// channel unchanged. With alpha 0xC0 the factor is 193, and red 0x1F becomes 31 * 193 >> 8 =
	// 23.
	const auto a = color.alpha() + 1;
	// Blue first, as ARGB32 pixels lie in memory on a little-endian machine.
	const int channels[4] = {
		(color.blue() * a) >> 8,
		(color.green() * a) >> 8,
		(color.red() * a) >> 8,
		(255 * a) >> 8,
	};
	for (auto y = 0; y != mask.height(); ++y) {
		const auto from = mask.constScanLine(y);
		auto to = result.scanLine(y);
		for (auto x = 0; x != mask.width(); ++x) {
			// A mask of 255 keeps the channel and 0 clears it, since a channel of at most 255
			// times 1 shifts to 0.
			const auto m = int(from[x]) + 1;
			for (auto k = 0; k != 4; ++k) {
				to[4 * x + k] = uchar((channels[k] * m) >> 8);
			}
		}
	}
}

void BM_ColorizeLanes(benchmark::State &state) {
	const auto mask = Mask(int(state.range(0)));
	auto result = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
	const auto color = QColor(0x1F, 0xAB, 0xA5, 0xC0);
	for (auto _ : state) {
		style::colorizeImage(mask, color, &result);
		benchmark::DoNotOptimize(result.constBits());
	}
	state.SetItemsProcessed(state.iterations() * mask.width() * mask.height());
}
BENCHMARK(BM_ColorizeLanes)->Arg(64)->Arg(512);

void BM_ColorizePerChannel(benchmark::State &state) {
	const auto mask = Mask(int(state.range(0)));
	auto result = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
	const auto color = QColor(0x1F, 0xAB, 0xA5, 0xC0);
	for (auto _ : state) {
		ColorizePerChannel(mask, color, result);
		benchmark::DoNotOptimize(result.constBits());
	}
	state.SetItemsProcessed(state.iterations() * mask.width() * mask.height());
}
BENCHMARK(BM_ColorizePerChannel)->Arg(64)->Arg(512);

// The two-level conversion of a label page and of a photo, against the
// plain pixel-by-pixel form.
void TwoLevel(benchmark::State &state, const std::string &key, const QImage &image) {
	const auto reference = bench::ReferenceSeconds(key, [&] {
		benchmark::DoNotOptimize(test::ReferenceConvertToGrayscale(image));
	});
	bench::RunAgainstReference(state, reference, [&] {
		benchmark::DoNotOptimize(Images::ConvertToGrayscale(image));
	});
	state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}

void BM_TwoLevelLabel(benchmark::State &state) {
	const auto dpi = int(state.range(0));
	// The library may call a benchmark function several times to settle its iteration count; the
	// page is made once for each dpi and kept.
	static auto pages = std::map<int, QImage>();
	auto &page = pages[dpi];
	if (page.isNull()) {
		page = test::LabelPage(dpi);
	}
	TwoLevel(state, "label " + std::to_string(dpi), page);
}
BENCHMARK(BM_TwoLevelLabel)->ArgName("dpi")->Arg(203)->Arg(300)
	->Unit(benchmark::kMicrosecond);

void BM_TwoLevelPhoto(benchmark::State &state) {
	static const auto photo = test::PhotoPage(2000, 3000);
	TwoLevel(state, "photo", photo);
}
BENCHMARK(BM_TwoLevelPhoto)->Unit(benchmark::kMillisecond);

// The cost per pixel should be the same at both sizes.
void BM_Blur(benchmark::State &state) {
	const auto image = Photo(int(state.range(0)), int(state.range(0)));
	for (auto _ : state) {
		// copy makes a separate image, so the blur works on fresh pixels each time; the copying is
		// part of the measured time.
		benchmark::DoNotOptimize(Images::Blur(QImage(image).copy(), true));
	}
	state.SetItemsProcessed(state.iterations() * image.width() * image.height());
}
BENCHMARK(BM_Blur)->Arg(128)->Arg(1024)->Unit(benchmark::kMicrosecond);

[[nodiscard]] QByteArray Sprite(int width, int height) {
	// One sheet holds the shape at one, two and three times the size: for 24 by 24 it is 72 by
	// 120, with circles of 24, 48 and 72 at (0, 0), (24, 0) and (0, 48).
	auto image = QImage(3 * width, 5 * height, QImage::Format_Grayscale8);
	image.fill(Qt::black);
	auto p = QPainter(&image);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	p.drawEllipse(0, 0, width, height);
	p.drawEllipse(width, 0, 2 * width, 2 * height);
	p.drawEllipse(0, 2 * height, 3 * width, 3 * height);
	p.end();
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

// Decoding, colouring and drawing an icon the first time it is painted.
void BM_IconFirstPaint(benchmark::State &state) {
	static const auto bytes = Sprite(24, 24);
	// Icons are given pointers to these masks. A deque leaves existing elements in place when it
	// grows at the end, and a new mask for each iteration keeps work done for an earlier one from
	// being reused.
	static auto masks = std::deque<style::internal::IconMask>();
	style::SetScale(int(state.range(0)));
	auto canvas = QImage(96, 96, QImage::Format_ARGB32_Premultiplied);
	auto p = QPainter(&canvas);
	for (auto _ : state) {
		state.PauseTiming();
		style::internal::destroyIcons();
		masks.push_back({
			reinterpret_cast<const uchar*>(bytes.constData()),
			int(bytes.size()),
		});
		const auto icon = style::internal::Icon(
			std::in_place,
			style::internal::MonoIcon(&masks.back(), st::themeColor, QPoint()));
		state.ResumeTiming();
		icon.paint(p, QPoint(), 96);
	}
	p.end();
	// The scale is global, so it is put back for whatever runs next.
	style::SetScale(100);
}
BENCHMARK(BM_IconFirstPaint)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QGuiApplication app(argc, argv);
	style::startManager(style::Scale());
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	style::stopManager();
	return 0;
}
