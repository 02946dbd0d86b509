/*
 * Feeds crafted pictures to Images::Read and Images::UnpackGzip and checks the size, pixels,
 * format, animation flag and refusal that come back. The helpers build the input in memory, as
 * PNG, JPEG, icon, GIF, SVG or gzip bytes, and most tests pass it on through ReadBytes; the file
 * size and empty-file cases go through real files in a temporary directory. Limits are mostly
 * tested in pairs, with one input at the limit that must read and one just past it that must not.
 * SVG failures are also checked through the integration's log, which tests share, so a test clears
 * it before the reads whose lines it compares.
 */
#include "test_pictures.h"
#include "support/crafted_pictures.h"
#include "support/test_integration.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// Packs everything in one deflate call, so the output buffer has to be large enough from the
// start: deflateBound gives the worst case for this stream, and Z_STREAM_END confirms that nothing
// was left over. Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of its
// own. The buffer is then cut to total_out, the bytes really written.
[[nodiscard]] QByteArray Gzip(const QByteArray &data) {
	z_stream stream = {};
	EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
	auto result = QByteArray(int(deflateBound(&stream, uLong(data.size()))) + 32, char(0));
	stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
	stream.avail_in = uInt(data.size());
	stream.next_out = reinterpret_cast<Bytef*>(result.data());
	stream.avail_out = uInt(result.size());
	EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
	result.resize(int(stream.total_out));
	deflateEnd(&stream);
	return result;
}

// A 20 x 10 SVG padded with a comment to exactly `size` bytes.
[[nodiscard]] QByteArray Svg(int size = 0, QByteArray dimensions = "width=\"20\" height=\"10\"") {
	const auto head = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + dimensions
		+ "><rect width=\"20\" height=\"10\" fill=\"#ff0000\"/><!--";
	const auto tail = QByteArray("--></svg>");
	// Clamped at zero, so the default size of 0 gives the bare document; a size below head plus
	// tail gives a result longer than asked.
	const auto padding = std::max(0, size - int(head.size() + tail.size()));
	return head + QByteArray(padding, 'x') + tail;
}

// QBuffer writes straight into the array, so the bytes are complete without a flush or close.
[[nodiscard]] QByteArray Encoded(const QImage &image, const char *format) {
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, format);
	return result;
}

[[nodiscard]] Images::ReadResult ReadBytes(QByteArray bytes, bool gzipSvg = false) {
	return Images::Read({ .content = std::move(bytes), .gzipSvg = gzipSvg });
}

// Keeps just the SVG error lines, so other lines in the main log can't upset a comparison with an
// exact list.
[[nodiscard]] QStringList SvgLog() {
	return test::InstallIntegration().mainLines().filter(QStringLiteral("Svg Error"));
}

TEST(ImageRead, PixelLimit) {
	// One-bit pictures, read in their own depth: 10,420 x 10,420 is read
	// at its size, one pixel more is refused.
	auto mono = QImage(10421, 10420, QImage::Format_Mono);
	mono.fill(0);
	const auto large = ReadBytes(Encoded(mono, "PNG"));
	EXPECT_TRUE(large.image.isNull());
	EXPECT_EQ(large.refusal, Images::PictureRefusal::TooLarge);

	mono = QImage(10420, 10420, QImage::Format_Mono);
	mono.fill(0);
	// The last pixel differs from the first, so the checks below show that the far corner was
	// decoded and not left at the fill value.
	mono.setPixel(10419, 10419, 1);
	const auto read = ReadBytes(Encoded(mono, "PNG"));
	ASSERT_EQ(read.image.size(), QSize(10420, 10420));
	EXPECT_EQ(read.image.format(), QImage::Format_Mono);
	EXPECT_EQ(read.image.pixel(0, 0), mono.pixel(0, 0));
	EXPECT_EQ(read.image.pixel(10419, 10419), mono.pixel(10419, 10419));
	EXPECT_NE(read.image.pixel(0, 0), read.image.pixel(10419, 10419));
	EXPECT_EQ(read.format, "png");
	EXPECT_FALSE(read.animated);
	EXPECT_EQ(read.refusal, Images::PictureRefusal::None);
}

// An icon of one entry whose directory claims 16 x 16 around the given
// picture data.
[[nodiscard]] QByteArray Icon(const QByteArray &picture) {
	auto result = QByteArray();
	const auto little = [&](std::uint32_t value, int bytes) {
		for (auto i = 0; i != bytes; ++i) {
			result.push_back(char((value >> (8 * i)) & 0xFF));
		}
	};
	little(0, 2); // reserved
	little(1, 2); // icon
	little(1, 2); // one entry
	little(16, 1); // width
	little(16, 1); // height
	little(0, 2); // colours, reserved
	little(1, 2); // planes
	little(32, 2); // bits
	little(std::uint32_t(picture.size()), 4);
	// The data starts right after the 6-byte header and the single 16-byte entry: 6 + 16 = 22.
	little(22, 4); // offset
	return result + picture;
}

// The limit holds for the picture an icon holds, not the size its
// directory states.
TEST(ImageRead, IconPixelLimit) {
	auto small = QImage(16, 16, QImage::Format_ARGB32);
	small.fill(Qt::red);
	const auto read = ReadBytes(Icon(Encoded(small, "PNG")));
	EXPECT_EQ(read.image.size(), QSize(16, 16));

	auto mono = QImage(10421, 10420, QImage::Format_Mono);
	mono.fill(0);
	EXPECT_TRUE(ReadBytes(Icon(Encoded(mono, "PNG"))).image.isNull());

	// A bitmap entry whose own header is too large (its height counts the
	// mask as well), and a directory pointing past the data.
	auto bitmap = QByteArray(40, char(0));
	// A bitmap header starts with its own length, 40 bytes; width sits at offset 4 and height at
	// 8. The height of 40000 covers picture and mask, so the picture claims 20000 x 20000.
	bitmap[0] = 40;
	const auto set = [&](int at, std::uint32_t value) {
		for (auto i = 0; i != 4; ++i) {
			bitmap[at + i] = char((value >> (8 * i)) & 0xFF);
		}
	};
	set(4, 20000);
	set(8, 40000);
	EXPECT_TRUE(ReadBytes(Icon(bitmap)).image.isNull());
	auto broken = Icon(Encoded(small, "PNG"));
	// Byte 18 is the low byte of the entry's data offset, which goes from 22 to 255. The stated
	// length is unchanged, so offset plus length now ends 233 bytes past the data.
	broken[18] = char(0xFF);
	EXPECT_TRUE(ReadBytes(broken).image.isNull());

	// A stated length past the data, which Qt's reader would allocate at
	// once: 2 GB for 326 bytes.
	auto stated = Icon(Encoded(small, "PNG"));
	// Bytes 14 to 17 hold the entry's length, lowest byte first, so this states 0x7FFFFFFF, or
	// 2,147,483,647 bytes.
	stated[14] = stated[15] = stated[16] = char(0xFF);
	stated[17] = char(0x7F);
	auto overstated = Images::ReadResult();
	test::ExpectBounded(test::Measure([&] {
		overstated = ReadBytes(stated);
	}), "icon stating 2 GB of picture");
	EXPECT_TRUE(overstated.image.isNull());
	EXPECT_EQ(overstated.refusal, Images::PictureRefusal::Damaged);
}

TEST(ImageRead, JpegComesBackUpright) {
	// 32 x 16: red left, blue right; orientation 6 turns it clockwise.
	auto image = QImage(32, 16, QImage::Format_RGB32);
	image.fill(Qt::blue);
	// The temporary painter ends with this statement, before the picture is encoded.
	QPainter(&image).fillRect(0, 0, 16, 16, Qt::red);
	auto jpeg = Encoded(image, "JPEG");
	const auto exif = QByteArray::fromHex(
		"ffe10022" "457869660000"
		"4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
	// The Exif segment goes right after the two-byte marker that opens a JPEG.
	jpeg.insert(2, exif);

	const auto read = ReadBytes(jpeg);
	ASSERT_EQ(read.image.size(), QSize(16, 32));
	EXPECT_EQ(read.format, "jpeg");
	// Turned clockwise, the left half becomes the top, so red is expected at y = 4 and blue at y =
	// 28. Both points lie far from the seam at y = 16, and the loose bound of 200 allows for JPEG
	// loss.
	EXPECT_GT(qRed(read.image.pixel(8, 4)), 200);
	EXPECT_GT(qBlue(read.image.pixel(8, 28)), 200);

	// Every orientation comes as Qt's reader turns it: four quarters of
	// their own colours.
	auto quarters = QImage(48, 32, QImage::Format_RGB32);
	{
		auto p = QPainter(&quarters);
		p.fillRect(0, 0, 24, 16, Qt::red);
		p.fillRect(24, 0, 24, 16, Qt::green);
		p.fillRect(0, 16, 24, 16, Qt::blue);
		p.fillRect(24, 16, 24, 16, Qt::white);
	}
	const auto plain = Encoded(quarters, "JPEG");
	for (auto orientation = 1; orientation <= 8; ++orientation) {
		SCOPED_TRACE(orientation);
		auto tag = QByteArray::fromHex(
			"ffe10022" "457869660000"
			"4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
		// Skips marker and length (4), the Exif identifier (6), the TIFF header (8) and the entry
		// count (2), then 9 bytes into the entry, to the low byte of the big-endian orientation
		// value: index 29.
		tag[4 + 6 + 8 + 2 + 9] = char(orientation);
		const auto oriented = plain.left(2) + tag + plain.mid(2);
		auto copy = oriented;
		auto buffer = QBuffer(&copy);
		buffer.open(QIODevice::ReadOnly);
		auto reader = QImageReader(&buffer, "jpeg");
		// Off by default in QImageReader; without it the expected picture would come back
		// unturned.
		reader.setAutoTransform(true);
		const auto expected = reader.read();
		const auto got = ReadBytes(oriented).image;
		ASSERT_EQ(got.size(), expected.size());
		// Samples start at 4 and step by 8, so they stay at least 4 pixels from the colour seams
		// at 24 and 16, where JPEG blurs most. The tolerance of 24 covers small decoding
		// differences.
		for (auto y = 4; y < got.height(); y += 8) {
			for (auto x = 4; x < got.width(); x += 8) {
				EXPECT_NEAR(qRed(got.pixel(x, y)), qRed(expected.pixel(x, y)), 24);
				EXPECT_NEAR(qGreen(got.pixel(x, y)), qGreen(expected.pixel(x, y)), 24);
				EXPECT_NEAR(qBlue(got.pixel(x, y)), qBlue(expected.pixel(x, y)), 24);
			}
		}
	}
}

// Every pass appends the same frame, so the animated flag checked below can depend on the frame
// count alone.
[[nodiscard]] QByteArray Gif(int frames) {
	auto result = QByteArray::fromHex("474946383961" "01000100" "800000" "000000ffffff");
	for (auto i = 0; i != frames; ++i) {
		result += QByteArray::fromHex(
			"21f904000a000000"
			"2c0000000001000100" "00"
			"0202440100");
	}
	return result + QByteArray::fromHex("3b");
}

TEST(ImageRead, GifFrames) {
	const auto two = ReadBytes(Gif(2));
	EXPECT_EQ(two.image.size(), QSize(1, 1));
	EXPECT_EQ(two.format, "gif");
	EXPECT_TRUE(two.animated);

	const auto one = ReadBytes(Gif(1));
	EXPECT_FALSE(one.image.isNull());
	EXPECT_FALSE(one.animated);
}

TEST(ImageRead, GzipSvgLimit) {
	auto &log = test::InstallIntegration();

	const auto small = ReadBytes(Gzip(Svg()), true);
	EXPECT_EQ(small.image.size(), QSize(20, 10));
	EXPECT_EQ(small.format, "svg");
	EXPECT_EQ(qRed(small.image.pixel(10, 5)), 255);

	// The gzipSvg flag permits packing but doesn't require it: an unpacked SVG reads the same way.
	const auto plain = ReadBytes(Svg(), true);
	EXPECT_EQ(plain.image.size(), QSize(20, 10));
	const auto limited = Images::Read({
		.content = Svg(),
		.maxSize = { 10, 10 },
		.gzipSvg = true,
	});
	// 20 x 10 fitted into 10 x 10 is halved to keep its proportions.
	EXPECT_EQ(limited.image.size(), QSize(10, 5));

	log.clear();
	EXPECT_EQ(ReadBytes(Gzip(Svg(5 * 1024 * 1024)), true).image.size(), QSize(20, 10));
	EXPECT_TRUE(SvgLog().isEmpty());

	// One byte more stays packed and is refused before the SVG renderer,
	// which would inflate it without any limit.
	EXPECT_TRUE(ReadBytes(Gzip(Svg(5 * 1024 * 1024 + 1)), true).image.isNull());
	EXPECT_EQ(SvgLog(), QStringList(QStringLiteral("Svg Error: Invalid data.")));
}

TEST(ImageRead, SvgErrors) {
	auto &log = test::InstallIntegration();
	log.clear();
	EXPECT_TRUE(ReadBytes("<svg", true).image.isNull());
	EXPECT_EQ(SvgLog(), QStringList(QStringLiteral("Svg Error: Invalid data.")));

	log.clear();
	// With no width or height given, the size has to come from the viewBox, and 0.4 rounds to a
	// width of 0 pixels. The document parses but has no area to draw, so it counts as Damaged.
	const auto thin = ReadBytes(Svg(0, "viewBox=\"0 0 0.4 10\""), true);
	EXPECT_TRUE(thin.image.isNull()) << thin.image.width() << "x" << thin.image.height();
	EXPECT_EQ(thin.refusal, Images::PictureRefusal::Damaged);
	EXPECT_EQ(SvgLog(), QStringList(QStringLiteral("Svg Error: Invalid data.")));

	// A default size beyond the pixel limit is drawn shrunk within it.
	const auto large = ReadBytes(Svg(0, "width=\"20000\" height=\"20000\""), true);
	ASSERT_FALSE(large.image.isNull());
	// Multiplied in 64 bits, since an oversized result such as 50000 x 50000 would overflow int
	// and could slip under the limit.
	EXPECT_LE(std::int64_t(large.image.width()) * large.image.height(), Images::kPictureMaxPixels);
	EXPECT_EQ(large.image.width(), large.image.height());

	const auto dir = QTemporaryDir();
	const auto empty = dir.filePath(QStringLiteral("empty.svgz"));
	// The temporary QFile creates the file and closes it at once, leaving zero bytes. Reading it
	// logs the unpacking error, not the invalid data one.
	QFile(empty).open(QIODevice::WriteOnly);
	log.clear();
	EXPECT_TRUE(Images::Read({ .path = empty, .gzipSvg = true }).image.isNull());
	EXPECT_EQ(SvgLog(), QStringList(QStringLiteral("Svg Error: Couldn't unpack gzip-ed content.")));
}

TEST(ImageRead, FileSizeLimit) {
	const auto dir = QTemporaryDir();
	const auto png = test::Picture(3, 2, Qt::green);
	// Writes a valid PNG and stretches the file to the given size. Both files hold the same
	// picture, so only their length can decide whether they are read.
	const auto write = [&](const QString &name, qint64 size) {
		const auto path = dir.filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(png);
		EXPECT_TRUE(file.resize(size));
		return path;
	};
	const auto exact = write(QStringLiteral("exact.png"), Images::kReadMaxFileSize);
	const auto over = write(QStringLiteral("over.png"), Images::kReadMaxFileSize + 1);
	EXPECT_EQ(Images::Read({ .path = exact }).image.size(), QSize(3, 2));
	EXPECT_TRUE(Images::Read({ .path = over }).image.isNull());
	EXPECT_TRUE(Images::Read({ .path = dir.filePath(QStringLiteral("missing.png")) }).image.isNull());
	EXPECT_TRUE(Images::Read({}).image.isNull());

	// Content wins over the path.
	const auto read = Images::Read({
		.path = over,
		.content = png,
		.returnContent = true,
	});
	EXPECT_EQ(read.image.size(), QSize(3, 2));
	// The path alone would be refused for its size, so getting the picture proves that the content
	// was used. The bytes are handed back only on request, as the next check shows.
	EXPECT_EQ(read.content, png);
	EXPECT_TRUE(ReadBytes(png).content.isEmpty());
}

TEST(ImageRead, MaximumSizeAndOpaque) {
	const auto wide = test::Picture(400, 200, Qt::red);
	EXPECT_EQ(
		Images::Read({ .content = wide, .maxSize = { 100, 100 } }).image.size(),
		QSize(100, 50));
	// A maximum with a zero side counts as no limit, so the picture keeps its full size.
	EXPECT_EQ(
		Images::Read({ .content = wide, .maxSize = { 100, 0 } }).image.size(),
		QSize(400, 200));

	const auto clear = test::Picture(2, 2, QColor(0, 0, 0, 0));
	EXPECT_EQ(qAlpha(ReadBytes(clear).image.pixel(0, 0)), 0);
	const auto opaque = Images::Read({ .content = clear, .forceOpaque = true });
	// Fully transparent pixels come out as opaque white.
	EXPECT_EQ(opaque.image.pixel(0, 0), 0xFFFFFFFFu);

	EXPECT_TRUE(ReadBytes("not an image").image.isNull());
	EXPECT_EQ(ReadBytes("not an image").format, QByteArray());
}

TEST(ImageRead, UnpackGzip) {
	const auto data = QByteArray("plain bytes");
	// Input that isn't gzip comes back unchanged, and so does gzip that would unpack past the
	// limit. A caller therefore gets no error value and may still be holding packed bytes.
	EXPECT_EQ(Images::UnpackGzip(data), data);
	EXPECT_EQ(Images::UnpackGzip(Gzip(data)), data);
	const auto big = Gzip(QByteArray(Images::kUnpackedGzipLimit + 1, 'a'));
	EXPECT_EQ(Images::UnpackGzip(big), big);
	EXPECT_EQ(
		Images::UnpackGzip(Gzip(QByteArray(Images::kUnpackedGzipLimit, 'a'))).size(),
		Images::kUnpackedGzipLimit);
}

} // namespace
