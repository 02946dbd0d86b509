// Image reading: the decoder process's readers (every raster format Qt
// reads, our row readers, SVG packed with gzip or plain) run here in the
// target itself, and the recolouring of SVG icons and stickers.
#include "fuzz_support.h"
#include "support/crafted_pictures.h"

#include "ui/image/decoder/decoder_reader.h"
#include "ui/image/decoder/decoder_svg.h"
#include "ui/image/image_prepare.h"
#include "util/image_util.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>

#include <zlib.h>

namespace {

enum Mode {
	kRaster,
	kGzipSvg,
	kRecolour,
	// Read into a box: readers that can shrink while they decode do.
	kBoxed,
	kModes,
};

QByteArray Encoded(const QImage &image, const char *format) {
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, format);
	return result;
}

QByteArray Gzip(const QByteArray &data) {
	auto stream = z_stream();
	deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
	auto result = QByteArray(int(deflateBound(&stream, uLong(data.size()))) + 32, char(0));
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
	stream.avail_in = uInt(data.size());
	stream.next_out = reinterpret_cast<Bytef*>(result.data());
	stream.avail_out = uInt(result.size());
	deflate(&stream, Z_FINISH);
	result.resize(int(stream.total_out));
	deflateEnd(&stream);
	return result;
}

// An icon of one entry whose directory claims 16 x 16 around the picture.
QByteArray Icon(const QByteArray &picture) {
	auto result = QByteArray("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
	const auto little = [&](quint32 value) {
		for (auto i = 0; i != 4; ++i) {
			result.push_back(char((value >> (8 * i)) & 0xFF));
		}
	};
	little(quint32(picture.size()));
	little(22);
	return result + picture;
}

// A JPEG of the picture whose frame header claims another size.
QByteArray Claiming(const QImage &picture, QSize size, bool progressive) {
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	auto writer = QImageWriter(&buffer, "jpeg");
	writer.setProgressiveScanWrite(progressive);
	writer.write(picture);
	const auto at = result.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
	if (at >= 0) {
		result[at + 5] = char(size.height() >> 8);
		result[at + 6] = char(size.height() & 0xFF);
		result[at + 7] = char(size.width() >> 8);
		result[at + 8] = char(size.width() & 0xFF);
	}
	return result;
}

// An honest interlaced grey PNG of one level: every pass's rows.
QByteArray InterlacedPng(int width, int height) {
	const auto header = test::PngHeader(width, height, 8, 0, true);
	auto raw = QByteArray();
	for (const auto pass : test::InterlacedPasses(width, height)) {
		const auto w = pass.width();
		const auto h = pass.height();
		const auto row = QByteArray(1, char(0)) + QByteArray(w, char(0x60));
		for (auto y = 0; y != h; ++y) {
			raw += row;
		}
	}
	auto packed = QByteArray(int(compressBound(uLong(raw.size()))), char(0));
	auto length = uLongf(packed.size());
	compress2(
		reinterpret_cast<Bytef*>(packed.data()),
		&length,
		reinterpret_cast<const Bytef*>(raw.constData()),
		uLong(raw.size()),
		9);
	packed.resize(int(length));
	return test::PngOf(header, packed);
}

void WriteSeeds(const QString &folder) {
	auto picture = QImage(24, 16, QImage::Format_ARGB32);
	picture.fill(Qt::transparent);
	{
		auto p = QPainter(&picture);
		p.fillRect(2, 2, 12, 8, QColor(200, 30, 30, 180));
	}
	for (const auto format : { "PNG", "JPEG", "BMP", "ICO", "PPM", "XPM" }) {
		fuzz::Seed(folder, QString("picture.") + format, kRaster, Encoded(picture, format));
	}
	// The row readers' depths: one bit, grey and palettes.
	const auto oneBit = picture.convertToFormat(QImage::Format_Mono);
	const auto grey = picture.convertToFormat(QImage::Format_Grayscale8);
	const auto indexed = picture.convertToFormat(QImage::Format_Indexed8);
	fuzz::Seed(folder, "mono.png", kRaster, Encoded(oneBit, "PNG"));
	fuzz::Seed(folder, "mono.pbm", kBoxed, Encoded(oneBit, "PBM"));
	fuzz::Seed(folder, "grey.png", kBoxed, Encoded(grey, "PNG"));
	fuzz::Seed(folder, "grey.pgm", kRaster, Encoded(grey, "PGM"));
	fuzz::Seed(folder, "indexed.png", kRaster, Encoded(indexed, "PNG"));
	fuzz::Seed(folder, "indexed.bmp", kBoxed, Encoded(indexed, "BMP"));
	fuzz::Seed(folder, "mono.bmp", kRaster, Encoded(oneBit, "BMP"));
	fuzz::Seed(folder, "plain.pgm", kRaster, "P2 3 2 255\n0 128 255\n255 128 0\n");
	fuzz::Seed(folder, "plain.pbm", kBoxed, "P1\n# bits\n4 2\n0101\n1 0 1 0\n");

	// Qt writes no GIF: one pixel by hand.
	fuzz::Seed(folder, "picture.GIF", kRaster, QByteArray(
		"GIF89a\1\0\1\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\4\1\0\0\0\0"
		",\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 43));
	fuzz::Seed(folder, "icon_png", kRaster, Icon(Encoded(picture, "PNG")));
	// An icon whose directory understates its picture, past the limit.
	auto mono = QImage(10421, 10420, QImage::Format_Mono);
	mono.fill(0);
	fuzz::Seed(folder, "icon_too_large", kRaster, Icon(Encoded(mono, "PNG")));

	// Pictures that claim little and hold much: a bitmap from the top down
	// of 16000 x 16000 with no pixels, a GIF of a 10000 x 10000 screen, JPEGs
	// claiming 10000 x 10000.
	auto bitmap = QByteArray("BM\x76\0\0\0\0\0\0\0\x76\0\0\0(\0\0\0"
		"\x80\x3e\0\0\x80\xc1\xff\xff\1\0\x18\0", 30);
	bitmap += QByteArray(118 - 30, char(0));
	fuzz::Seed(folder, "bitmap_top_down", kRaster, bitmap);
	fuzz::Seed(folder, "gif_screen", kRaster, QByteArray(
		"GIF89a\x10\x27\x10\x27\x80\0\0\0\0\0\xff\xff\xff"
		",\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35));
	fuzz::Seed(folder, "jpeg_progressive", kRaster, Claiming(picture, { 10000, 10000 }, true));
	fuzz::Seed(folder, "jpeg_boxed", kBoxed, Claiming(picture, { 10000, 8000 }, false));
	fuzz::Seed(folder, "jpeg_progressive_boxed", kBoxed, Claiming(picture, { 1000, 800 }, true));

	// Honest shapes within the limits that estimates once refused: an
	// interlaced PNG of 12 megapixels, a GIF screen whose frame restores
	// what was below, an SVG in UTF-16.
	fuzz::Seed(folder, "png_interlaced", kRaster, InterlacedPng(4000, 3000));
	fuzz::Seed(folder, "gif_restoring", kBoxed, QByteArray(
		"GIF89a\x00\x10\x00\x0c\x80\0\0\0\0\0\xff\xff\xff"
		"\x21\xf9\x04\x0c\0\0\0\0"
		",\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 43));
	const auto utf16 = QString::fromLatin1(
		"<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
		"<rect width='8' height='8' fill='red'/></svg>");
	fuzz::Seed(folder, "svg_utf16", kBoxed, QByteArray("\xFF\xFE", 2) + QByteArray(
		reinterpret_cast<const char*>(utf16.utf16()),
		int(utf16.size() * 2)));

	const auto svg = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(width="24" height="24" viewBox="0 0 24 24" fill="red">)"
		R"(<style>.a{stroke:red;fill:blue}</style>)"
		R"(<rect class="a" x="2" y="2" width="20" height="20"/>)"
		R"(<path style='fill:red;stroke-width:3' d="M4 4h8v8H4z"/></svg>)");
	fuzz::Seed(folder, "svg.gz", kGzipSvg, Gzip(svg));
	fuzz::Seed(folder, "svg_plain", kGzipSvg, svg);
	fuzz::Seed(folder, "svg_fill", kRecolour, svg);
	fuzz::Seed(folder, "svg_stroke", kRecolour + kModes, svg);
	const auto inlinePicture = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)"
		R"(<image width="8" height="8" xlink:href="data:image/png;base64,)")
		+ Encoded(picture, "PNG").toBase64() + R"("/></svg>)";
	fuzz::Seed(folder, "svg_inline", kRecolour, inlinePicture);
	fuzz::Seed(folder, "svg_entities", kRecolour, R"(<!DOCTYPE svg [<!ENTITY a "aaaa">]>)"
		R"(<svg xmlns="http://www.w3.org/2000/svg"><text>&a;&a;</text></svg>)");
	fuzz::Seed(folder, "svg_local", kGzipSvg, R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8">)"
		R"(<image width="8" height="8" xlink:href="/dev/zero"/></svg>)");
	// A single-quoted style without a last ";" once swallowed the file.
	fuzz::Seed(folder, "svg_quoted", kRecolour, R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(width="8" height="8"><rect style='fill:red;stroke-width:3' )"
		R"(width="8" height="8"/></svg>)");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, 2 * kModes);
	switch (input.mode % kModes) {
	case kRaster:
		(void)Images::Decoding::ProbePicture(input.data);
		(void)Images::Decoding::DecodePicture(input.data);
		break;
	case kGzipSvg:
		(void)Images::Decoding::DecodePicture(input.data, QSize(64, 64));
		break;
	case kBoxed:
		(void)Images::Decoding::DecodePicture(input.data, QSize(64, 64));
		break;
	case kRecolour: {
		namespace D = Images::Decoding;
		const auto fill = (input.mode < kModes) ? D::kSvgFill : std::uint32_t(0);
		(void)D::DrawSvg(input.data, QSize(32, 32), D::kSvgRecolour | D::kSvgText | fill, 2);
		(void)D::DrawSvg(input.data, QSize(32, 32), D::kSvgRecolour | fill, 2);
	} break;
	}
	return 0;
}
