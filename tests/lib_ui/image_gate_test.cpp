#include "support/crafted_pictures.h"
#include "ui/image/image_decoder.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <functional>
#include <limits>

namespace {

struct Crafted {
	const char *name = "";
	// The file name it comes with.
	const char *file = "";
	std::function<QByteArray()> make;
	// Within the limits of a picture: read in the decoder process, and
	// handed back shrunk.
	bool read = false;
};

// The pictures of the report, each claiming less than it holds.
[[nodiscard]] std::vector<Crafted> CraftedPictures() {
	return {
		{ "icon of 16 x 16 holding a 16000 x 16000 PNG", "icon.png", [] {
			return test::IconAround(test::LargePng(16000, 16000));
		} },
		{ "118-byte bitmap of 16000 x 16000 from the top down", "down.bmp", [] {
			return test::TopDownBmp(16000, 16000);
		} },
		{ "35-byte GIF of a 10000 x 10000 screen", "screen.gif", [] {
			return test::ScreenGif(10000, 10000);
		}, true },
		{ "progressive JPEG of 10000 x 10000", "photo.jpg", [] {
			return test::ClaimingJpeg({ 10000, 10000 }, true);
		}, true },
	};
}

void WriteFile(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	ASSERT_EQ(file.write(bytes), bytes.size());
}

// The label-list previews, the readers of dropped, added and downloaded
// pictures all go through the decoder process: what passes the limits of
// a picture is refused, what is within them is read there, and the
// program holds no more than the picture it asked for.
TEST(PictureGate, CraftedPicturesAreReadOrRefusedWithinTheBudget) {
	const auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	for (const auto &crafted : CraftedPictures()) {
		SCOPED_TRACE(crafted.name);
		const auto bytes = crafted.make();
		const auto path = folder.filePath(crafted.file);
		WriteFile(path, bytes);

		auto preview = Images::Decoded();
		test::ExpectBounded(test::Measure([&] {
			preview = Images::Decode({
				.path = path,
				.limits = false,
				.readSize = { 200, 150 },
			});
		}), (std::string(crafted.name) + ", preview").c_str());
		EXPECT_EQ(preview.image.isNull(), !crafted.read);
		if (crafted.read) {
			EXPECT_EQ(preview.image.size(), QSize(200, 150));
		}

		auto read = Images::ReadResult();
		test::ExpectBounded(test::Measure([&] {
			read = Images::Read({ .path = path });
		}), (std::string(crafted.name) + ", read").c_str());
		EXPECT_EQ(read.image.isNull(), !crafted.read);
		EXPECT_EQ(read.refusal, crafted.read
			? Images::PictureRefusal::None
			: Images::PictureRefusal::TooLarge);
		EXPECT_LE(
			std::int64_t(read.image.width()) * read.image.height(),
			Images::kPictureMaxPixels);
	}
}

// What the budget admits is read, shrunk while it is decoded where the
// reader can.
TEST(PictureGate, LargePicturesAreReadShrunk) {
	// A JPEG of one scan: 10000 x 8000 comes at an eighth, a quarter, ...
	const auto large = test::ClaimingJpeg({ 10000, 8000 }, false);
	auto read = Images::ReadResult();
	test::ExpectBounded(test::Measure([&] {
		read = Images::Read({ .content = large });
	}), "baseline JPEG of 10000 x 8000");
	ASSERT_FALSE(read.image.isNull());
	EXPECT_EQ(read.image.size(), QSize(2500, 2000));

	auto preview = Images::Decoded();
	test::ExpectBounded(test::Measure([&] {
		preview = Images::Decode({
			.content = large,
			.limits = false,
			.readSize = { 200, 150 },
		});
	}), "baseline JPEG of 10000 x 8000, preview");
	EXPECT_EQ(preview.image.size(), QSize(200, 150));
	EXPECT_EQ(preview.original, QSize(10000, 8000));

	// A progressive JPEG whose coefficients are within the budget.
	const auto progressive = Images::Read({
		.content = test::ClaimingJpeg({ 1600, 1200 }, true),
	});
	EXPECT_EQ(progressive.image.size(), QSize(1600, 1200));

	// A bitmap from the top down comes upright at its real size.
	auto bitmap = QImage(30, 20, QImage::Format_RGB32);
	bitmap.fill(Qt::white);
	bitmap.setPixel(0, 0, qRgb(255, 0, 0));
	auto bytes = QByteArray();
	{
		auto buffer = QBuffer(&bytes);
		buffer.open(QIODevice::WriteOnly);
		bitmap.save(&buffer, "BMP");
	}
	// Turned to top-down: negate the height and reverse the rows.
	const auto offset = int(uchar(bytes[10]));
	const auto row = 30 * 3 + 2;
	auto flipped = bytes.left(offset);
	for (auto y = 19; y >= 0; --y) {
		flipped += bytes.mid(offset + y * row, row);
	}
	const auto height = quint32(-20);
	for (auto i = 0; i != 4; ++i) {
		flipped[22 + i] = char((height >> (8 * i)) & 0xFF);
	}
	const auto down = Images::Read({ .content = flipped });
	ASSERT_EQ(down.image.size(), QSize(30, 20));
	EXPECT_EQ(down.image.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(PictureGate, ProbeReadsTheRealFrame) {
	const auto icon = Images::ProbePicture(test::IconAround(test::LargePng(300, 200)));
	EXPECT_EQ(icon.kind, Images::PictureKind::Icon);
	EXPECT_EQ(icon.size, QSize(300, 200));

	const auto bitmap = Images::ProbePicture(test::TopDownBmp(16000, 16000));
	EXPECT_EQ(bitmap.size, QSize(16000, 16000));
	EXPECT_FALSE(Images::PictureFits(bitmap));

	// Within the limits of a picture, whatever a reader may hold.
	const auto gif = Images::ProbePicture(test::ScreenGif(10000, 10000));
	EXPECT_EQ(gif.size, QSize(10000, 10000));
	EXPECT_EQ(gif.frames, 1);
	EXPECT_TRUE(Images::PictureFits(gif));
	const auto progressive = Images::ProbePicture(
		test::ClaimingJpeg({ 7000, 7000 }, true));
	EXPECT_EQ(progressive.size, QSize(7000, 7000));
	EXPECT_TRUE(progressive.scalable);
	EXPECT_TRUE(Images::PictureFits(progressive));
	const auto baseline = Images::ProbePicture(
		test::ClaimingJpeg({ 4500, 4500 }, false));
	EXPECT_TRUE(Images::PictureFits(baseline));

	// Damaged headers are nothing.
	auto cut = test::IconAround(test::LargePng(30, 20));
	cut.truncate(30);
	EXPECT_EQ(Images::ProbePicture(cut).kind, Images::PictureKind::None);
	EXPECT_EQ(Images::ProbePicture("not a picture").kind, Images::PictureKind::None);
}

// Whatever a path names, only a regular file is read, and never waited on.
TEST(PictureGate, OnlyRegularFilesAreRead) {
	const auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	const auto fifo = folder.filePath("pipe.png");
	ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
	EXPECT_TRUE(Images::Read({ .path = fifo }).image.isNull());
	EXPECT_TRUE(Images::Decode({ .path = fifo, .limits = false }).image.isNull());
	EXPECT_TRUE(Images::Read({ .path = folder.path() }).image.isNull());
	EXPECT_TRUE(Images::ReadPictureFile("/dev/zero", 1024).isEmpty());
}

} // namespace

namespace {

using test::Big32;
using test::PngChunk;

// A PNG of one pixel carrying packed text chunks of zeros, each unpacking
// to about 8 MB.
[[nodiscard]] QByteArray TextPng(int chunks) {
	const auto zeros = QByteArray(8 * 1000 * 1000, char(0));
	auto packed = QByteArray(int(compressBound(uLong(zeros.size()))), char(0));
	auto length = uLongf(packed.size());
	EXPECT_EQ(compress2(
		reinterpret_cast<Bytef*>(packed.data()),
		&length,
		reinterpret_cast<const Bytef*>(zeros.constData()),
		uLong(zeros.size()),
		9), Z_OK);
	packed.resize(int(length));
	auto pixel = QImage(1, 1, QImage::Format_RGB32);
	pixel.fill(Qt::red);
	auto png = QByteArray();
	{
		auto buffer = QBuffer(&png);
		buffer.open(QIODevice::WriteOnly);
		pixel.save(&buffer, "PNG");
	}
	// After the header: 8 bytes of signature and 25 of IHDR.
	auto text = QByteArray();
	for (auto i = 0; i != chunks; ++i) {
		PngChunk(text, "zTXt", QByteArray("Comment\0\0", 9) + packed);
	}
	return png.left(33) + text + png.mid(33);
}

// A baseline JPEG of three components whose one scan holds only the first.
[[nodiscard]] QByteArray OneComponentScanJpeg(QSize size) {
	auto result = test::ClaimingJpeg(size, false);
	const auto at = result.indexOf(QByteArray("\xFF\xDA", 2));
	if (at < 0 || result[at + 4] != char(3)) {
		ADD_FAILURE() << "no scan of three components";
		return result;
	}
	// FF DA, length 12, three components: now length 8, the first one.
	result[at + 3] = char(8);
	result[at + 4] = char(1);
	result.remove(at + 7, 4);
	return result;
}

[[nodiscard]] QByteArray Xpm(int colours) {
	auto result = QByteArray("/* XPM */\nstatic char *x[] = {\n\"1 1 ")
		+ QByteArray::number(colours) + " 4\",\n";
	for (auto i = 0; i != colours; ++i) {
		auto name = QByteArray(4, 'a');
		auto rest = i;
		for (auto j = 0; j != 4; ++j) {
			name[j] = char(' ' + 1 + (rest % 90));
			rest /= 90;
		}
		name.replace('"', '!');
		name.replace('\\', '#');
		result += '"' + name + " c #000000\",\n";
	}
	return result + "\"" + QByteArray(4, char(' ' + 1)) + "\"};\n";
}

// Shapes whose cost lies beyond their headers are read in the decoder
// process, which holds what they cost; the program gets the picture.
TEST(PictureGate, CostlyShapesAreReadInTheDecoder) {
	// A sequential scan of one component of three: libjpeg keeps the
	// coefficients of all of them for the scans to come.
	const auto apart = OneComponentScanJpeg({ 8000, 8000 });
	EXPECT_EQ(Images::ProbePicture(apart).size, QSize(8000, 8000));
	auto read = Images::ReadResult();
	test::ExpectBounded(test::Measure([&] {
		read = Images::Read({ .content = apart, .maxSize = { 800, 800 } });
	}), "JPEG of 8000 x 8000 scanning one component of three");
	EXPECT_EQ(read.image.size(), QSize(800, 800));

	// Packed text is never unpacked by our own reader, and refused in an
	// icon, whose picture Qt's reader reads.
	const auto text = TextPng(40);
	test::ExpectBounded(test::Measure([&] {
		read = Images::Read({ .content = text });
	}), "PNG of one pixel and 40 packed text chunks");
	ASSERT_EQ(read.image.size(), QSize(1, 1));
	EXPECT_EQ(read.image.pixel(0, 0), qRgb(255, 0, 0));
	test::ExpectBounded(test::Measure([&] {
		read = Images::Read({ .content = test::IconAround(text) });
	}), "icon of that PNG");
	EXPECT_EQ(read.image.size(), QSize(1, 1));

	// An XPM of many colours is read.
	const auto xpm = Xpm(100'000);
	test::ExpectBounded(test::Measure([&] {
		read = Images::Read({ .content = xpm });
	}), "XPM of one pixel and 100,000 colours");
	EXPECT_EQ(read.image.size(), QSize(1, 1));
	EXPECT_EQ(Images::Read({ .content = Xpm(16) }).image.size(), QSize(1, 1));

	// A photo turned by its orientation is turned band by band, not into
	// a second copy of the whole.
	auto photo = QImage(4000, 3000, QImage::Format_RGB32);
	for (auto y = 0; y != photo.height(); ++y) {
		auto line = reinterpret_cast<QRgb*>(photo.scanLine(y));
		for (auto x = 0; x != photo.width(); ++x) {
			line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, (x < 100 && y < 100) ? 255 : 0);
		}
	}
	auto plain = QByteArray();
	{
		auto buffer = QBuffer(&plain);
		buffer.open(QIODevice::WriteOnly);
		photo.save(&buffer, "JPEG", 90);
	}
	photo = QImage();
	const auto exif = QByteArray::fromHex(
		"ffe10022" "457869660000"
		"4d4d002a00000008" "0001" "011200030000000100060000" "00000000");
	const auto turned = plain.left(2) + exif + plain.mid(2);
	const auto plainCost = test::Measure([&] {
		read = Images::Read({ .content = plain });
	});
	test::ExpectBounded(plainCost, "4000 x 3000 JPEG");
	ASSERT_EQ(read.image.size(), QSize(4000, 3000));
	const auto turnedCost = test::Measure([&] {
		read = Images::Read({ .content = turned });
	});
	test::ExpectBounded(turnedCost, "4000 x 3000 JPEG turned by its orientation");
	ASSERT_EQ(read.image.size(), QSize(3000, 4000));
	// The blue corner was top left; turned clockwise it is top right.
	EXPECT_GT(qBlue(read.image.pixel(2950, 50)), 200);
	EXPECT_LT(qBlue(read.image.pixel(50, 50)), 60);
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(turnedCost.peak, plainCost.peak + 24 * 1024 * 1024);
	}
	read = Images::ReadResult();

	// Sides near 2^31: the sizes saturate and the picture is too large.
	auto header = QByteArray("\x89PNG\r\n\x1a\n", 8);
	auto ihdr = QByteArray();
	Big32(ihdr, 0x7FFFFFFF);
	Big32(ihdr, 0x7FFFFFFF);
	ihdr += QByteArray("\x10\x06\0\0\0", 5);
	PngChunk(header, "IHDR", ihdr);
	const auto huge = Images::ProbePicture(header);
	EXPECT_EQ(huge.size, QSize(0x7FFFFFFF, 0x7FFFFFFF));
	EXPECT_EQ(Images::PictureRefused(header), Images::PictureRefusal::TooLarge);
}

} // namespace

namespace {

[[nodiscard]] QByteArray PngOfSide(int side, QRgb colour) {
	auto image = QImage(side, side, QImage::Format_ARGB32);
	image.fill(colour);
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

// An icon of PNG entries of the sides given, each of its own colour.
[[nodiscard]] QByteArray IconOf(const std::vector<std::pair<int, QRgb>> &entries) {
	const auto little = [](QByteArray &to, quint32 value, int bytes) {
		for (auto i = 0; i != bytes; ++i) {
			to += char((value >> (8 * i)) & 0xFF);
		}
	};
	auto header = QByteArray();
	little(header, 0, 2);
	little(header, 1, 2);
	little(header, quint32(entries.size()), 2);
	auto pictures = QByteArray();
	const auto start = 6 + 16 * int(entries.size());
	for (const auto &[side, colour] : entries) {
		const auto png = PngOfSide(side, colour);
		header += char(side >= 256 ? 0 : side);
		header += char(side >= 256 ? 0 : side);
		header += char(0);
		header += char(0);
		little(header, 1, 2);
		little(header, 32, 2);
		little(header, quint32(png.size()), 4);
		little(header, quint32(start + pictures.size()), 4);
		pictures += png;
	}
	return header + pictures;
}

// An icon gives its largest entry within the box asked (the largest of
// all without one), not its first.
TEST(PictureGate, AnIconGivesItsLargestEntryWithinTheBox) {
	const auto icon = IconOf({
		{ 16, qRgb(255, 0, 0) },
		{ 32, qRgb(0, 255, 0) },
		{ 48, qRgb(0, 0, 255) },
		{ 256, qRgb(255, 255, 0) },
	});
	const auto boxed = Images::Read({ .content = icon, .maxSize = { 40, 40 } });
	ASSERT_EQ(boxed.image.size(), QSize(32, 32));
	EXPECT_EQ(boxed.image.pixel(5, 5), qRgb(0, 255, 0));
	const auto whole = Images::Read({ .content = icon });
	ASSERT_EQ(whole.image.size(), QSize(256, 256));
	EXPECT_EQ(whole.image.pixel(5, 5), qRgb(255, 255, 0));
	// Smaller than every entry: the smallest, shrunk.
	const auto small = Images::Read({ .content = icon, .maxSize = { 8, 8 } });
	ASSERT_EQ(small.image.size(), QSize(8, 8));
	EXPECT_EQ(small.image.pixel(4, 4), qRgb(255, 0, 0));
}

// An SVG past the counts of elements is too costly, not damaged; broken
// markup is damaged.
TEST(PictureGate, SvgRefusalsNameTheirReason) {
	auto many = QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>");
	for (auto i = 0; i != 40'000; ++i) {
		many += "<g/>";
	}
	many += "</svg>";
	EXPECT_EQ(Images::Read({ .content = many }).refusal, Images::PictureRefusal::TooCostly);
	EXPECT_EQ(Images::PictureRefused(many), Images::PictureRefusal::TooCostly);
	EXPECT_FALSE(Images::SvgAllowed(many));
	const auto broken = QByteArray(
		"<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><g></svg>");
	EXPECT_EQ(Images::Read({ .content = broken }).refusal, Images::PictureRefusal::Damaged);
}

} // namespace
