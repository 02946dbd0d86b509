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
		} },
		{ "progressive JPEG of 10000 x 10000", "photo.jpg", [] {
			return test::ClaimingJpeg({ 10000, 10000 }, true);
		} },
	};
}

void WriteFile(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	ASSERT_EQ(file.write(bytes), bytes.size());
}

// The label-list previews, the readers of dropped, added and downloaded
// pictures all go through one gate.
TEST(PictureGate, CraftedPicturesAreRefusedWithinTheBudget) {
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
		EXPECT_TRUE(preview.image.isNull());

		auto read = Images::ReadResult();
		test::ExpectBounded(test::Measure([&] {
			read = Images::Read({ .path = path });
		}), (std::string(crafted.name) + ", read").c_str());
		EXPECT_TRUE(read.image.isNull());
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

	const auto gif = Images::ProbePicture(test::ScreenGif(10000, 10000));
	EXPECT_EQ(gif.size, QSize(10000, 10000));
	EXPECT_EQ(gif.frames, 1);
	EXPECT_FALSE(Images::PictureFits(gif));

	// Three components at full resolution, in blocks of 8 x 8 of two
	// bytes each.
	const auto progressive = Images::ProbePicture(
		test::ClaimingJpeg({ 7000, 7000 }, true));
	EXPECT_EQ(progressive.size, QSize(7000, 7000));
	EXPECT_TRUE(progressive.scalable);
	EXPECT_GE(progressive.fixedBytes, std::int64_t(7000) * 7000 * 2);
	EXPECT_FALSE(Images::PictureFits(progressive));
	const auto baseline = Images::ProbePicture(
		test::ClaimingJpeg({ 4500, 4500 }, false));
	EXPECT_LT(baseline.fixedBytes, 1024 * 1024);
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

