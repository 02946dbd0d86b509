// Images per second and the share of pictures whose code is found, for the
// recognition (preparation, three binarizer passes, inverted reads) and for
// the reading library alone with its default settings on the same grey
// pictures (its defaults without downscaling, which aborts on a large 1-D
// code of the set). Both rates are counters of each benchmark.
#include "dialogs/identify/decoder_thread.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTransform>

#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstring>
#include <vector>

namespace {

// Builds one fixed set of pictures on first use and runs two recognisers over it, the
// application's on the colour images and the reading library on grey copies kept in the same
// order. Five symbologies in three scales and four variants give 60 pictures with a code, if each
// encodes, and three noise pictures follow. A picture counts as right when "something was read"
// agrees with hasCode; the text itself is not compared. Both benchmarks finish in Report, and a
// third one times the grey preparation alone.
struct Picture {
	QImage image;
	// Code-less pictures count as found when nothing is read.
	bool hasCode = true;
};

// Returns a null image when the text cannot be encoded; Pictures() skips such a code, while other
// callers get no warning.
QImage Encode(int symbology, const char *text, int scale) {
	const auto symbol = ZBarcode_Create();
	symbol->symbology = symbology;
	symbol->show_hrt = 0;
	symbol->whitespace_width = 10;
	symbol->whitespace_height = 10;
	// Scales 2, 4 and 8 become zint's 1, 2 and 4.
	symbol->scale = float(scale) / 2.f;
	const auto error = ZBarcode_Encode_and_Buffer(
		symbol,
		reinterpret_cast<const unsigned char*>(text),
		int(std::strlen(text)),
		0);
	auto result = QImage();
	// Zint's codes below 5 are warnings that still leave a usable symbol; from 5 on they are
	// errors.
	if (error < 5 && symbol->bitmap) {
		result = QImage(
			symbol->bitmap_width,
			symbol->bitmap_height,
			QImage::Format_RGB32);
		const auto bytes = symbol->bitmap;
		for (auto y = 0; y != symbol->bitmap_height; ++y) {
			auto line = reinterpret_cast<QRgb*>(result.scanLine(y));
			for (auto x = 0; x != symbol->bitmap_width; ++x) {
				// The bitmap is packed RGB, three bytes a pixel with no row padding: in a symbol
				// 100 pixels wide, x = 5, y = 2 starts at byte 615. QImage rows have their own
				// stride, hence scanLine.
				const auto p = bytes + 3 * (y * symbol->bitmap_width + x);
				line[x] = qRgb(p[0], p[1], p[2]);
			}
		}
	}
	// Also frees the bitmap, so the pixels must be copied before this.
	ZBarcode_Delete(symbol);
	return result;
}

// The code in the middle of a larger photo-like grey page.
QImage OnPage(const QImage &code, int side) {
	auto page = QImage(side, side, QImage::Format_RGB32);
	page.fill(qRgb(235, 235, 230));
	auto p = QPainter(&page);
	// Pictures() passes a side 400 above the longer edge of the code, which leaves at least 200
	// pixels of page around it.
	p.drawImage(
		(side - code.width()) / 2,
		(side - code.height()) / 2,
		code);
	return page;
}

QImage Rotated(const QImage &image, double degrees) {
	auto result = image.transformed(
		QTransform().rotate(degrees),
		Qt::SmoothTransformation);
	// transformed() enlarges the image to the rotated bounds, and at oblique angles the uncovered
	// corners are transparent. Drawing over white gives them a defined colour.
	auto page = QImage(result.size(), QImage::Format_RGB32);
	page.fill(Qt::white);
	auto p = QPainter(&page);
	p.drawImage(0, 0, result);
	return page;
}

QImage LowContrast(QImage image) {
	image = image.convertToFormat(QImage::Format_RGB32);
	for (auto y = 0; y != image.height(); ++y) {
		auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (auto x = 0; x != image.width(); ++x) {
			// Squeezes grey 0 to 255 into 110 to 145, so black and white end up 35 levels apart.
			const auto v = 110 + qGray(line[x]) * 35 / 255;
			line[x] = qRgb(v, v, v);
		}
	}
	return image;
}

QImage Noise(int side) {
	auto image = QImage(side, side, QImage::Format_RGB32);
	auto seed = 12345u;
	for (auto y = 0; y != side; ++y) {
		auto line = reinterpret_cast<QRgb*>(image.scanLine(y));
		for (auto x = 0; x != side; ++x) {
			seed = seed * 1103515245u + 12345u;
			// The random part gives 96 to 159, and alternate 40-pixel squares are 40 brighter, at
			// most 199, so the value needs no clamping. The fixed seed repeats the same picture in
			// each run.
			const auto v = int(128 + ((seed >> 16) % 64) - 32
				+ ((x / 40 + y / 40) % 2) * 40);
			line[x] = qRgb(v, v, v);
		}
	}
	return image;
}

const std::vector<Picture> &Pictures() {
	static const auto result = [] {
		auto list = std::vector<Picture>();
		struct Kind {
			int symbology;
			const char *text;
		};
		const Kind kinds[] = {
			{ BARCODE_QRCODE, "https://example.com/item/12345" },
			{ BARCODE_CODE128, "KORVID-0042" },
			{ BARCODE_EANX, "590123412345" },
			{ BARCODE_DATAMATRIX, "LOT 2024-17 A" },
			{ BARCODE_PDF417, "Stacked code on a label" },
		};
		for (const auto &kind : kinds) {
			for (const auto scale : { 2, 4, 8 }) {
				const auto code = Encode(kind.symbology, kind.text, scale);
				if (code.isNull()) {
					continue;
				}
				const auto page = OnPage(code, std::max(code.width(), code.height()) + 400);
				list.push_back({ page });
				list.push_back({ Rotated(page, 90.) });
				// A copy: inverting detaches it, and the page stays as it was for the low-contrast
				// variant.
				auto inverted = page;
				inverted.invertPixels();
				list.push_back({ inverted });
				list.push_back({ LowContrast(page) });
			}
		}
		for (const auto side : { 640, 1280, 2400 }) {
			list.push_back({ Noise(side), false });
		}
		return list;
	}();
	return result;
}

// Keeps the order and length of Pictures(), since LibraryDefaults looks up hasCode by the same
// index.
const std::vector<QImage> &GreyPictures() {
	static const auto result = [] {
		auto list = std::vector<QImage>();
		for (const auto &picture : Pictures()) {
			list.push_back(picture.image.convertToFormat(QImage::Format_Grayscale8));
		}
		return list;
	}();
	return result;
}

void Report(benchmark::State &state, int images, int right) {
	// A rate counter is divided by the measured time when reported, so the plain count is passed.
	state.counters["images/s"] = benchmark::Counter(
		double(images),
		benchmark::Counter::kIsRate);
	state.counters["found"] = images ? double(right) / images : 0.;
}

void Recognition(benchmark::State &state) {
	const auto &pictures = Pictures();
	auto images = 0;
	auto right = 0;
	for (auto _ : state) {
		for (const auto &picture : pictures) {
			const auto results = Dialog::DecoderThread::decodeMultipleCodes(
				"bench.png",
				picture.image);
			// Anything read from a noise picture is a false find and lowers the share.
			right += ((!results.empty()) == picture.hasCode) ? 1 : 0;
			++images;
		}
	}
	Report(state, images, right);
}
BENCHMARK(Recognition)->Unit(benchmark::kMillisecond)->MinTime(3.);

void LibraryDefaults(benchmark::State &state) {
	const auto &pictures = Pictures();
	// Converted before the loop, so this benchmark does not time the grey conversion.
	const auto &greys = GreyPictures();
	auto images = 0;
	auto right = 0;
	for (auto _ : state) {
		for (auto i = std::size_t(0); i != greys.size(); ++i) {
			const auto &grey = greys[i];
			// The view borrows the pixels of the grey image. The row stride is passed because
			// QImage pads rows to four bytes: a width of 641 takes 644.
			const auto view = ZXing::ImageView(
				grey.constBits(),
				grey.width(),
				grey.height(),
				ZXing::ImageFormat::Lum,
				int(grey.bytesPerLine()),
				1);
			// The defaults, but without the downscaled copies: with them
			// the library aborts on the large Code 128 of the set.
			const auto results = ZXing::ReadBarcodes(
				view,
				ZXing::DecodeHints().setTryDownscale(false));
			right += ((!results.empty()) == pictures[i].hasCode) ? 1 : 0;
			++images;
		}
	}
	Report(state, images, right);
}
BENCHMARK(LibraryDefaults)->Unit(benchmark::kMillisecond)->MinTime(3.);

void PreparationOf2000Square(benchmark::State &state) {
	// Made once outside the loop, so encoding and page drawing are not timed.
	const auto image = OnPage(Encode(BARCODE_QRCODE, "prep", 8), 2000);
	for (auto _ : state) {
		benchmark::DoNotOptimize(Dialog::DecoderThread::prepareGrey(image));
	}
}
BENCHMARK(PreparationOf2000Square)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	qputenv("QT_QPA_PLATFORM", "offscreen");
	auto app = QGuiApplication(argc, argv);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
