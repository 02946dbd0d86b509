#include "test_pictures.h"
#include "support/child_processes.h"
#include "support/crafted_pictures.h"
#include "support/decoder_bounds.h"
#include "ui/image/decoder/decoder_reader.h"
#include "ui/image/decoder/decoder_rows.h"
#include "ui/image/decoder/decoder_sandbox.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/image/image_process.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <zlib.h>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define KORVID_MEMCHECK 1
#endif

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Images::PictureRefusal;

using test::Big32;

// An interlaced (Adam7) grey PNG of one level, its passes deflated as
// they are made.
[[nodiscard]] QByteArray InterlacedPng(int width, int height, uchar level) {
	const auto header = test::PngHeader(width, height, 8, 0, true);
	auto deflater = test::Deflater();
	for (const auto pass : test::InterlacedPasses(width, height)) {
		const auto w = pass.width();
		const auto h = pass.height();
		auto row = std::vector<Bytef>(size_t(w) + 1, level);
		row[0] = 0;
		for (auto y = 0; y != h; ++y) {
			deflater.add(row);
		}
	}
	const auto packed = deflater.finish();
	return test::PngOf(header, packed);
}

// The 35-byte GIF of a screen, its one frame restoring what was below.
[[nodiscard]] QByteArray RestoringGif(int width, int height) {
	auto result = test::ScreenGif(width, height);
	// After the header, the screen and its two colours: the frame's
	// control, disposal 3.
	return result.left(19) + QByteArray("\x21\xF9\x04\x0C\x00\x00\x00\x00", 8) + result.mid(19);
}

[[nodiscard]] QByteArray LargeXpm(int width, int height) {
	auto result = QByteArray("/* XPM */\nstatic char *x[] = {\n\"")
		+ QByteArray::number(width) + ' ' + QByteArray::number(height)
		+ " 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n";
	const auto row = '"' + QByteArray(width, 'a') + "\",\n";
	result.reserve(result.size() + row.size() * height + 4);
	for (auto y = 0; y != height; ++y) {
		result += row;
	}
	return result + "};\n";
}

[[nodiscard]] QByteArray RedSvg(const char *declaration = "") {
	return QByteArray(declaration)
		+ "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
		"<rect width='40' height='30' fill='#ff0000'/></svg>";
}

[[nodiscard]] QByteArray Utf16(const QByteArray &text, bool little, bool mark) {
	auto result = QByteArray();
	if (mark) {
		result += little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
	}
	for (const auto ch : QString::fromUtf8(text)) {
		const auto unit = ch.unicode();
		const auto low = char(unit & 0xFF);
		const auto high = char(unit >> 8);
		result += little ? low : high;
		result += little ? high : low;
	}
	return result;
}

[[nodiscard]] QByteArray Png(QSize size) {
	return test::OpaquePng(size);
}

// Each test starts from the decoder's own settings and leaves them so.
class OutsideDecoder : public ::testing::Test {
protected:
	void TearDown() override {
		Images::Outside::Configure(test::ScaledDecoderSettings());
	}
};

// What earlier gates refused for its estimated cost is within the limits
// of a picture, and is read: in the decoder process, handed back shrunk.
TEST_F(OutsideDecoder, HonestPicturesWithinTheLimitsAreRead) {
	struct Entry {
		const char *name;
		std::function<QByteArray()> make;
		QSize own;
	};
	const auto entries = std::vector<Entry>{
		{ "progressive JPEG of 10,420 x 10,420", [] {
			return test::ClaimingJpeg({ 10420, 10420 }, true);
		}, { 10420, 10420 } },
		{ "interlaced PNG of 8000 x 6000", [] {
			return InterlacedPng(8000, 6000, 0x80);
		}, { 8000, 6000 } },
		{ "interlaced PNG of 10,420 x 10,420", [] {
			return InterlacedPng(10420, 10420, 0x40);
		}, { 10420, 10420 } },
		{ "GIF of a 4096 x 3072 screen with a restoring frame", [] {
			return RestoringGif(4096, 3072);
		}, { 4096, 3072 } },
		{ "XPM of 9 MB", [] {
			return LargeXpm(3000, 3000);
		}, { 3000, 3000 } },
		{ "SVG in UTF-16, little end first, with a mark and a declaration", [] {
			return Utf16(RedSvg("<?xml version='1.0' encoding='UTF-16'?>"), true, true);
		}, { 40, 30 } },
		{ "SVG in UTF-16, big end first, with a mark", [] {
			return Utf16(RedSvg(), false, true);
		}, { 40, 30 } },
		{ "SVG in UTF-16, little end first, no mark", [] {
			return Utf16(RedSvg(), true, false);
		}, { 40, 30 } },
	};
	for (const auto &entry : entries) {
		SCOPED_TRACE(entry.name);
		const auto bytes = entry.make();
		auto read = Images::ReadResult();
		test::ExpectBounded(test::Measure([&] {
			read = Images::Read({ .content = bytes, .maxSize = { 400, 400 } });
		}), entry.name);
		ASSERT_FALSE(read.image.isNull()) << int(read.refusal);
		EXPECT_EQ(read.refusal, PictureRefusal::None);
		EXPECT_EQ(read.image.size(), entry.own.scaled(QSize(400, 400), Qt::KeepAspectRatio)
			.boundedTo(entry.own));
		EXPECT_EQ(Images::ProbePicture(bytes).size, entry.own);
	}
	const auto svg = Images::Read({ .content = Utf16(RedSvg(), true, true) });
	ASSERT_EQ(svg.image.size(), QSize(40, 30));
	EXPECT_EQ(svg.image.pixel(20, 15), qRgb(255, 0, 0));
	EXPECT_TRUE(Images::SvgAllowed(Utf16(RedSvg(), false, false)));
}

// Rows and bytes that go through a process's memory file are the
// picture's own whatever went through it before: large pictures, then a
// smaller one over what they left, read in the decoder as they are read
// here.
TEST_F(OutsideDecoder, PicturesThroughTheMemoryFileAreTheirOwn) {
	const auto encoded = [](QSize size, const char *format, int seed) {
		auto image = QImage(size, QImage::Format_RGB32);
		for (auto y = 0; y != size.height(); ++y) {
			for (auto x = 0; x != size.width(); ++x) {
				image.setPixel(x, y, qRgb((x * 7 + seed) & 0xFF, (y * 3 + seed) & 0xFF, (x ^ y) & 0xFF));
			}
		}
		auto result = QByteArray();
		auto buffer = QBuffer(&result);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, format, 90);
		return result;
	};
	struct Entry {
		const char *name;
		QByteArray bytes;
		QSize box;
	};
	const auto entries = std::vector<Entry>{
		{ "JPEG of 3000 x 2000", encoded({ 3000, 2000 }, "JPEG", 1), QSize() },
		{ "JPEG of 6000 x 4000, read at half", encoded({ 6000, 4000 }, "JPEG", 2), QSize() },
		{ "the same JPEG in a box", encoded({ 6000, 4000 }, "JPEG", 2), QSize(700, 500) },
		{ "PNG of 1200 x 900", encoded({ 1200, 900 }, "PNG", 3), QSize() },
		{ "PNG of 300 x 200", encoded({ 300, 200 }, "PNG", 4), QSize() },
		{ "grey JPEG of 800 x 600", [&] {
			auto image = QImage(800, 600, QImage::Format_Grayscale8);
			image.fill(90);
			auto result = QByteArray();
			auto buffer = QBuffer(&result);
			buffer.open(QIODevice::WriteOnly);
			image.save(&buffer, "JPEG");
			return result;
		}(), QSize() },
		{ "PNG of 100 x 100, on the socket", encoded({ 100, 100 }, "PNG", 5), QSize() },
	};
	for (const auto &entry : entries) {
		SCOPED_TRACE(entry.name);
		auto expected = Images::Decoding::DecodePicture(entry.bytes, entry.box).image;
		ASSERT_FALSE(expected.isNull());
		if (entry.box.isValid()) {
			expected = expected.scaled(entry.box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
		}
		const auto answer = Images::Outside::Ask({
			.kind = Images::Outside::Kind::Picture,
			.bytes = entry.bytes,
			.box = entry.box,
		});
		ASSERT_TRUE(answer.ok()) << int(answer.refusal);
		EXPECT_EQ(answer.image.format(), expected.format());
		EXPECT_TRUE(answer.image == expected);
	}
}

// The readers run in a process of their own, under the kernel's limits
// and the system call filter.
TEST_F(OutsideDecoder, ReadersRunInAProcessUnderTheKernelsLimits) {
	const auto started = Images::Outside::StartedCount();
	ASSERT_EQ(Images::Read({ .content = Png({ 640, 480 }) }).image.size(), QSize(640, 480));
	EXPECT_GE(Images::Outside::RunningCount(), 1);
	EXPECT_GE(Images::Outside::StartedCount(), started);

	// Its children: the decoder processes.
	auto found = 0;
	for (const auto pid : test::ChildrenNamed("korvid-decoder")) {
		auto status = QFile(QStringLiteral("/proc/%1/status").arg(pid));
		ASSERT_TRUE(status.open(QIODevice::ReadOnly));
		const auto text = QString::fromLatin1(status.readAll());
		EXPECT_TRUE(text.contains(QRegularExpression("Seccomp:\\s+2"))) << text.toStdString();
		EXPECT_TRUE(text.contains(QRegularExpression("NoNewPrivs:\\s+1")));
		auto limits = QFile(QStringLiteral("/proc/%1/limits").arg(pid));
		ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
		const auto data = QString::number(test::ScaledDecoderSettings().memoryBytes);
		EXPECT_TRUE(QString::fromLatin1(limits.readAll()).contains(
			QRegularExpression("Max data size\\s+" + data + "\\s+" + data)));
		// The program's memory file, at the place the filter pins.
		auto maps = QFile(QStringLiteral("/proc/%1/maps").arg(pid));
		ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
		const auto pinned = QString::number(Images::Sandbox::kPinnedAt, 16);
		EXPECT_TRUE(QString::fromLatin1(maps.readAll()).contains(
			QRegularExpression("(^|\\n)" + pinned + "-[0-9a-f]+ rw-s .*korvid-answers")));
		++found;
	}
	EXPECT_GE(found, 1);
}

// A reader that passes the memory limit is ended by the kernel: its input
// is refused with that reason, and the next one is read by a process
// started again.
TEST_F(OutsideDecoder, AReaderOverItsLimitIsEndedAndTheProgramGoesOn) {
	auto settings = test::ScaledDecoderSettings();
	settings.memoryBytes = std::int64_t(160) * 1024 * 1024;
	Images::Outside::Configure(settings);
	ASSERT_EQ(Images::Read({ .content = Png({ 640, 480 }) }).image.size(), QSize(640, 480));
	const auto started = Images::Outside::StartedCount();

	// Its rows, all held for its passes, are 100 MB.
	const auto large = Images::Read({ .content = InterlacedPng(10000, 10000, 0x30) });
	EXPECT_TRUE(large.image.isNull()) << large.image.width() << "x" << large.image.height() << " " << large.format.toStdString();
	EXPECT_EQ(large.refusal, PictureRefusal::TooCostly);

	const auto small = Images::Read({ .content = Png({ 640, 480 }) });
	EXPECT_EQ(small.image.size(), QSize(640, 480));
	EXPECT_GE(Images::Outside::StartedCount(), started);

	// Refused at once the next time, by its digest.
	const auto again = Images::Outside::StartedCount();
	EXPECT_EQ(Images::Read({ .content = InterlacedPng(10000, 10000, 0x30) }).refusal,
		PictureRefusal::TooCostly);
	EXPECT_EQ(Images::Outside::StartedCount(), again);
}

// What a reader prints never ends the decoder, whatever the program's own
// standard error is (here a file, which the decoder may not grow).
TEST_F(OutsideDecoder, WhatReadersPrintDoesNotEndTheDecoder) {
	const auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	auto log = QFile(folder.filePath(QStringLiteral("stderr.txt")));
	ASSERT_TRUE(log.open(QIODevice::WriteOnly));
	const auto kept = ::dup(2);
	ASSERT_GE(kept, 0);
	::dup2(log.handle(), 2);
	Images::Outside::Configure(test::ScaledDecoderSettings());
	// An inline picture whose header's check fails: libpng says so.
	auto png = QByteArray("\x89PNG\r\n\x1a\n", 8);
	Big32(png, 13);
	png += "IHDR";
	Big32(png, 64);
	Big32(png, 48);
	png += QByteArray("\x08\x06\0\0\0", 5);
	Big32(png, 0);
	const auto svg = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">)"
		R"(<image width="40" height="40" xlink:href="data:image/png;base64,)")
		+ png.toBase64() + R"("/></svg>)";
	const auto allowed = Images::SvgAllowed(svg);
	const auto started = Images::Outside::StartedCount();
	const auto read = Images::Read({ .content = Png({ 64, 48 }) });
	const auto after = Images::Outside::StartedCount();
	::dup2(kept, 2);
	::close(kept);
	EXPECT_TRUE(allowed);
	EXPECT_EQ(read.image.size(), QSize(64, 48));
	EXPECT_EQ(after, started);
}

// A decoder that makes no progress within the stall bound is ended, its
// input refused as taking too long; one that cannot start refuses
// without ending the program.
TEST_F(OutsideDecoder, ADecoderThatDoesNotAnswerIsEnded) {
	const auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	const auto silent = folder.filePath(QStringLiteral("silent"));
	{
		auto file = QFile(silent);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("#!/bin/sh\nexec sleep 1000\n");
		file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	}
	auto settings = test::ScaledDecoderSettings();
	settings.program = silent;
	settings.stallMilliseconds = 200;
	Images::Outside::Configure(settings);
	const auto read = Images::Read({ .content = Png({ 64, 48 }) });
	EXPECT_TRUE(read.image.isNull());
	EXPECT_EQ(read.refusal, PictureRefusal::TookTooLong);
	EXPECT_EQ(Images::Outside::RunningCount(), 0);

	settings.program = folder.filePath(QStringLiteral("missing"));
	Images::Outside::Configure(settings);
	EXPECT_TRUE(Images::Read({ .content = Png({ 64, 48 }) }).image.isNull());

	Images::Outside::Configure(test::ScaledDecoderSettings());
	EXPECT_EQ(Images::Read({ .content = Png({ 64, 48 }) }).image.size(), QSize(64, 48));
}

// A Mac resource-fork font of the given number of faces, each a reference
// to the same TrueType data.
[[nodiscard]] QByteArray ResourceForkFont(const QByteArray &face, int faces) {
	auto data = QByteArray();
	Big32(data, quint32(face.size()));
	data += face;
	// A copy of the header, the next map, the file's number, attributes,
	// then the offsets of the type list and the name list.
	auto map = QByteArray(16 + 4 + 2 + 2 + 2 + 2, char(0));
	const auto typeListAt = map.size();
	// Offsets of the type list and the (empty) name list.
	auto counts = QByteArray();
	counts += char(0);
	counts += char(0);
	auto types = QByteArray("sfnt", 4);
	types += char(((faces - 1) >> 8) & 0xFF);
	types += char((faces - 1) & 0xFF);
	// The references follow the one type entry: 2 + 8 bytes in.
	types += char(0);
	types += char(10);
	auto references = QByteArray();
	for (auto i = 0; i != faces; ++i) {
		references += char((i >> 8) & 0xFF);
		references += char(i & 0xFF);
		references += QByteArray("\xFF\xFF", 2);
		references += QByteArray(4, char(0));
		references += QByteArray(4, char(0));
	}
	const auto typeList = counts + types + references;
	map += typeList;
	const auto nameListAt = map.size();
	map[24] = char((typeListAt >> 8) & 0xFF);
	map[25] = char(typeListAt & 0xFF);
	map[26] = char((nameListAt >> 8) & 0xFF);
	map[27] = char(nameListAt & 0xFF);
	auto header = QByteArray();
	const auto dataAt = 256;
	Big32(header, quint32(dataAt));
	Big32(header, quint32(dataAt + data.size()));
	Big32(header, quint32(data.size()));
	Big32(header, quint32(map.size()));
	map.replace(0, 16, header);
	return header + QByteArray(dataAt - header.size(), char(0)) + data + map;
}

// Fonts are added and drawn in the decoder first; the bound of faces
// holds for every container.
TEST_F(OutsideDecoder, FontsAreCheckedInTheDecoderFirst) {
	auto file = QFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto face = file.readAll();

	// Checked once, in a process of its own; its verdict kept.
	Images::Outside::ForgetVerdicts();
	const auto started = Images::Outside::StartedCount();
	const auto plain = Images::CheckFont(face);
	EXPECT_EQ(plain.refusal, PictureRefusal::None);
	EXPECT_TRUE(plain.families.contains(QStringLiteral("DejaVu Sans")));
	EXPECT_EQ(Images::Outside::StartedCount(), started + 1);
	for (auto i = 0; i != 3; ++i) {
		EXPECT_EQ(Images::CheckFont(face).families, plain.families);
	}
	EXPECT_EQ(Images::Outside::StartedCount(), started + 1);

	const auto few = Images::CheckFont(ResourceForkFont(face, 2));
	EXPECT_EQ(few.refusal, PictureRefusal::None);
	EXPECT_EQ(Images::Decoding::CheckFontFaces(ResourceForkFont(face, 2)).faces, 2);
	const auto many = ResourceForkFont(face, int(Images::kFontMaxFaces) + 1);
	EXPECT_EQ(Images::Decoding::CheckFontFaces(many).faces, Images::kFontMaxFaces + 1);
	EXPECT_EQ(Images::CheckFont(many).refusal, PictureRefusal::TooLarge);
	EXPECT_EQ(Images::AddCheckedFont(many), -1);

	EXPECT_EQ(Images::CheckFont(QByteArray("not a font at all")).refusal, PictureRefusal::Damaged);
	const auto id = Images::AddCheckedFont(face);
	EXPECT_GE(id, 0);
	QFontDatabase::removeApplicationFont(id);
}

// A 538-byte font the font target found: drawing it ends Qt's raster
// engine.
[[nodiscard]] QByteArray FontThatEndsQtsDrawing() {
	return QByteArray(
		"\x00\x01\x00\x00\x00\x0a\x00\x80\x00\x03\x00\x20\x4f\x53\x2f\x32"
		"\x60\xd4\x54\x0e\x00\x00\x00\xac\x00\x00\x00\x60\x63\x6d\x61\x70"
		"\x00\x0c\x00\x75\x00\x00\x01\x0c\x00\x00\x00\x2c\x67\x6c\x79\x66"
		"\x36\x1a\xd7\x7b\x00\x00\x01\x38\x00\x00\x00\x38\x68\x65\x61\x64"
		"\x61\x76\x44\x05\x00\x00\x01\x70\x00\x00\x00\x36\x68\x68\x65\x61"
		"\x05\x7a\x01\x94\x00\x00\x01\xa8\x00\x00\x00\x24\x68\x6d\x74\x78"
		"\x06\xa4\x00\x32\x00\x00\x01\xcc\x00\x00\x00\x0c\x6c\x6f\x63\x61"
		"\x00\x13\x00\x1c\x00\x00\x01\xd8\x00\x00\x00\x08\x6d\x61\x78\x70"
		"\x00\x47\x00\x0e\x00\x00\x01\xe0\x00\x00\x00\x20\x6e\x61\x6d\x65"
		"\x09\xb5\x1a\x06\x00\x00\x02\x00\x00\x00\x00\x94\x70\x6f\x73\x74"
		"\x6f\x74\x76\x61\x6c\x00\x02\x94\x00\x00\x00\x20\x00\x04\x01\xf4"
		"\x01\x90\x00\x05\x00\x00\x00\x64\x00\x64\x00\x64\x00\x64\x00\x64"
		"\x00\x64\x00\x64\x00\x64\x00\x64\x00\x64\x00\x00\x00\x00\x00\x00"
		"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00"
		"\x00\x00\x00\x00\x00\x00\x4b\x52\x56\x44\x00\x40\x00\x41\x00\x42"
		"\x03\x20\xff\x38\x00\x00\x03\x20\x00\xc8\x00\x00\x00\x01\x00\x00"
		"\x00\x00\x01\xf4\x02\xbc\x00\x00\x00\x20\x00\x01\x00\x00\x00\x01"
		"\x00\x03\x00\x01\x00\x00\x00\x0c\x00\x04\x00\x20\x00\x00\x00\x04"
		"\x00\x04\x00\x01\x00\x00\x00\x42\xff\xff\x00\x00\x00\x41\xff\xff"
		"\xff\xc0\x00\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x02\x58"
		"\x03\x20\x00\x03\x00\x03\xb0\x00\x2f\x01\x01\x01\x1d\x00\x00\x02"
		"\x58\x00\x00\xfd\xa8\x00\x00\x00\x00\x03\x20\x00\x00\x00\xff\xff"
		"\x00\x32\x00\x00\x02\x8a\x03\x20\x00\x03\x00\x01\x00\x32\x00\x00"
		"\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x5f\x0f\x3c\xf5"
		"\x00\x0b\x03\xe8\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
		"\x00\x00\x00\x00\x00\x00\x00\x00\x02\x58\x03\x20\x00\x2c\x00\x08"
		"\x00\x02\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x03\x20\xff\x38"
		"\x00\x00\x02\x58\x00\x00\x00\x00\x02\x58\x00\x01\x00\x00\x00\x00"
		"\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x01\xf4\x00\x00"
		"\x02\x58\x00\x00\x02\x58\x00\x32\x00\x00\x00\x00\x00\x13\x00\x1c"
		"\x00\x01\x00\x00\x00\x03\x00\x04\x00\x01\x00\x04\x00\x01\x00\x02"
		"\x00\x00\x00\x7a\x00\x7a\x00\x52\x00\x65\x00\x67\x00\x75\x00\x6c"
		"\x00\x61\x00\x72\x00\x4b\x00\x6f\x00\x72\x00\x76\x00\x69\x00\x64"
		"\x00\x20\x00\x46\x00\x75\x00\x7a\x00\x00",
		538);
}

// A font whose drawing ends Qt's raster engine (found by the font target,
// which drew it in its own process): the decoder process refuses it (its
// glyphs do not render at 64 px), it never reaches the program's font
// database, and the next font is read.
TEST_F(OutsideDecoder, AFontWhoseDrawingEndsQtIsRefusedAndTheProgramGoesOn) {
	const auto ending = FontThatEndsQtsDrawing();
	auto file = QFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto face = file.readAll();
	ASSERT_EQ(Images::CheckFont(face).refusal, PictureRefusal::None);

	EXPECT_EQ(Images::CheckFont(ending).refusal, PictureRefusal::Damaged);
	EXPECT_EQ(Images::AddCheckedFont(ending), -1);
	EXPECT_EQ(Images::CheckFont(face).refusal, PictureRefusal::None);
}

// A font whose glyphs FreeType cannot render at some sizes up to 64 px
// (found by the font target): Qt draws such a glyph from a bitmap never
// made. The decoder's drawing at its one size passes it, so each glyph is
// rendered there at the largest size first, and the font is refused.
TEST_F(OutsideDecoder, AFontWhoseGlyphsFreeTypeCannotRenderIsRefused) {
	// One byte of the first finding changed: FreeType's raster overflows.
	auto unrendered = FontThatEndsQtsDrawing();
	unrendered[340] = '\x2b';
	auto file = QFile(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto face = file.readAll();
	EXPECT_EQ(Images::Decoding::CheckFontGlyphs(face, 1), PictureRefusal::None);
	EXPECT_EQ(Images::Decoding::CheckFontGlyphs(ResourceForkFont(face, 2), 2), PictureRefusal::None);

	ASSERT_EQ(Images::Decoding::CheckFontFaces(unrendered).refusal, PictureRefusal::None);
	EXPECT_EQ(Images::Decoding::CheckFontGlyphs(unrendered, 1), PictureRefusal::Damaged);
	EXPECT_EQ(Images::CheckFont(unrendered).refusal, PictureRefusal::Damaged);
	EXPECT_EQ(Images::AddCheckedFont(unrendered), -1);
}

// A picture read whole and shrunk after, by an area filter whose cost
// is one read of each pixel: the 11 rows of 2,949,144 pixels a 592-byte
// bitmap declares (found by the image target) took Qt's smooth scaling
// minutes of processor time, and read past the rows' end.
TEST(DecoderReaders, PicturesReadWholeAreShrunkByAnAreaFilter) {
	const auto halves = [](QSize size, QImage::Format format, QRgb left, QRgb right) {
		auto image = QImage(size, format);
		image.fill(right);
		for (auto y = 0; y != size.height(); ++y) {
			for (auto x = 0; x != size.width() / 2; ++x) {
				image.setPixel(x, y, left);
			}
		}
		return image;
	};
	const auto wide = Images::details::Shrink(
		halves({ 2949144, 11 }, QImage::Format_RGB32, 0xFF000000, 0xFFFFFFFF),
		{ 1836716, 6 });
	ASSERT_EQ(wide.size(), QSize(1836716, 6));
	EXPECT_FALSE(wide.hasAlphaChannel());
	EXPECT_EQ(wide.pixel(0, 0), 0xFF000000u);
	EXPECT_EQ(wide.pixel(1836715, 5), 0xFFFFFFFFu);

	auto grey = QImage(QSize(4, 2), QImage::Format_Grayscale8);
	grey.fill(0);
	grey.setPixel(0, 0, qRgb(200, 200, 200));
	const auto greyShrunk = Images::details::Shrink(grey, { 2, 1 });
	EXPECT_EQ(greyShrunk.format(), QImage::Format_Grayscale8);
	EXPECT_EQ(qGray(greyShrunk.pixel(0, 0)), 50);

	const auto clear = Images::details::Shrink(
		halves({ 4, 2 }, QImage::Format_ARGB32, 0x00FF0000, 0xFF0000FF),
		{ 1, 1 });
	// The clear red half gives no colour (premultiplied: blue as alpha).
	ASSERT_TRUE(clear.hasAlphaChannel());
	EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 128);
	EXPECT_EQ(qBlue(clear.pixel(0, 0)), 128);
	EXPECT_EQ(qRed(clear.pixel(0, 0)), 0);

	EXPECT_TRUE(Images::details::Shrink(QImage(), { 1, 1 }).isNull());
	EXPECT_TRUE(Images::details::Shrink(grey, { 8, 1 }).isNull());
}

// Every byte of a decoded picture's rows is set by its reader: the bytes
// past each row's pixels and the bits past the last pixel of a one-bit
// row are zero, whatever the memory held before (here filled with a
// pattern, freed, and taken again by the reader); under memcheck no byte
// is unset.
TEST(DecoderReaders, NoByteOfARowIsLeftAsTheMemoryWas) {
	const auto saved = [](const QImage &image, const char *format) {
		auto result = QByteArray();
		auto buffer = QBuffer(&result);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, format);
		return result;
	};
	const auto grey = [](QSize size) {
		auto image = QImage(size, QImage::Format_Grayscale8);
		for (auto y = 0; y != size.height(); ++y) {
			for (auto x = 0; x != size.width(); ++x) {
				image.scanLine(y)[x] = uchar((x * 5 + y * 3) & 0xFF);
			}
		}
		return image;
	};
	const auto mono = [] {
		auto image = QImage(QSize(13, 3), QImage::Format_Mono);
		image.fill(0);
		image.setPixel(12, 1, 1);
		return image;
	}();
	struct Entry {
		const char *name;
		QByteArray bytes;
		QSize box;
	};
	const auto entries = std::vector<Entry>{
		{ "grey PNG of 801 x 3", saved(grey({ 801, 3 }), "PNG"), QSize() },
		{ "grey PNG of 1602 x 6 in a box", saved(grey({ 1602, 6 }), "PNG"), QSize(801, 3) },
		{ "one-bit PNG of 13 x 3", saved(mono, "PNG"), QSize() },
		{ "binary PBM of 13 x 3", QByteArray("P4 13 3\n") + QByteArray(6, '\xFF'), QSize() },
		{ "plain PBM of 13 x 3", QByteArray("P1 13 3\n") + QByteArray(39, '1'), QSize() },
		{ "binary PGM of 801 x 3", QByteArray("P5 801 3 255\n") + QByteArray(2403, '\x40'), QSize() },
		{ "grey JPEG of 801 x 5", saved(grey({ 801, 5 }), "JPEG"), QSize() },
		{ "grey JPEG of 1602 x 10 in a box", saved(grey({ 1602, 10 }), "JPEG"), QSize(801, 5) },
		{ "XPM of 13 x 3", LargeXpm(13, 3), QSize() },
	};
	for (const auto &entry : entries) {
		SCOPED_TRACE(entry.name);
		// Memory a reader may take next, left holding a pattern.
		{
			auto blocks = std::vector<std::vector<uchar>>();
			for (auto size = 64; size <= 16384; size += 64) {
				blocks.emplace_back(size_t(size), uchar(0xA5));
			}
		}
		auto image = Images::Decoding::DecodePicture(entry.bytes, entry.box).image;
		ASSERT_FALSE(image.isNull());
		const auto bits = std::int64_t(image.width()) * image.depth();
		const auto used = int((bits + 7) / 8);
		const auto left = int(bits % 8);
		auto ends = 0;
		auto after = 0;
		for (auto y = 0; y != image.height(); ++y) {
			const auto line = image.constScanLine(y);
#ifdef KORVID_MEMCHECK
			EXPECT_EQ(VALGRIND_CHECK_MEM_IS_DEFINED(line, image.bytesPerLine()), 0) << y;
#endif // KORVID_MEMCHECK
			for (auto x = used; x != image.bytesPerLine(); ++x) {
				ends += (line[x] != 0);
			}
			if (left) {
				after += (line[used - 1] & (0xFF >> left)) != 0;
			}
		}
		EXPECT_GT(image.bytesPerLine(), used);
		EXPECT_EQ(ends, 0);
		EXPECT_EQ(after, 0);
	}
}

// A JPEG read at the step above its box is shrunk into the picture
// placed for the box, which it asks for first: the decoder answers from
// its memory file with no copy of the picture on its heap.
TEST(DecoderReaders, ABoxedJpegIsShrunkIntoItsPlacement) {
	const auto jpeg = [](QImage::Format format) {
		auto image = QImage(QSize(1200, 800), format);
		image.fill(Qt::white);
		{
			auto p = QPainter(&image);
			p.fillRect(QRect(0, 0, 600, 800), QColor(200, 40, 30));
		}
		auto result = QByteArray();
		auto buffer = QBuffer(&result);
		buffer.open(QIODevice::WriteOnly);
		image.save(&buffer, "JPEG", 90);
		return result;
	};
	for (const auto format : { QImage::Format_RGB32, QImage::Format_Grayscale8 }) {
		SCOPED_TRACE(int(format));
		const auto bytes = jpeg(format);
		auto memory = std::vector<uchar>(size_t(1) << 20);
		auto asked = std::vector<QSize>();
		auto used = std::size_t(0);
		const auto place = [&](QSize size, QImage::Format format) {
			asked.push_back(size);
			const auto stride = std::size_t(size.width() * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
			const auto at = (used + 63) / 64 * 64;
			used = at + stride * std::size_t(size.height());
			return (used > memory.size())
				? QImage()
				: QImage(memory.data() + at, size.width(), size.height(), int(stride), format);
		};
		const auto box = QSize(130, 100);
		const auto read = Images::Decoding::DecodePicture(bytes, box, place).image;
		ASSERT_EQ(read.size(), QSize(130, 86));
		EXPECT_EQ(read.constBits(), memory.data());
		EXPECT_EQ(asked, (std::vector<QSize>{ QSize(130, 86), QSize(150, 100) }));
		// As read without a placement, and its halves kept.
		EXPECT_TRUE(read == Images::Decoding::DecodePicture(bytes, box).image);
		EXPECT_LT(qGreen(read.pixel(10, 40)), 150);
		EXPECT_GT(qGreen(read.pixel(120, 40)), 240);
	}
}

// The readers' own bounds, read in this process (and so under the
// sanitizers of the build).
TEST(DecoderReaders, BoundsHoldForEveryShape) {
	// The sample count of a plain map of sides near 2^31 does not
	// overflow: the map is cut short of its samples.
	for (const auto header : { "P3 2147483647 2147483647 255\n1 2 3\n", "P1 2147483647 2147483647\n1\n",
			"P2 2147483647 3 255\n1\n" }) {
		SCOPED_TRACE(header);
		EXPECT_FALSE(Images::details::ReadPortableMap(QByteArray(header)).size.isValid());
	}
	EXPECT_TRUE(Images::details::ReadPortableMap(QByteArray("P3 1 1 255\n1 2 3")).size.isValid());
	EXPECT_FALSE(Images::details::ReadPortableMap(QByteArray("P3 2 1 255\n1 2 3 4 5")).size.isValid());

	// Text areas count as text spans.
	const auto areas = [](int count) {
		auto result = QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>");
		for (auto i = 0; i != count; ++i) {
			result += "<textArea>a</textArea>";
		}
		return result + "</svg>";
	};
	EXPECT_TRUE(Images::Decoding::SvgAllowed(areas(int(Images::kSvgMaxTextSpans))));
	EXPECT_FALSE(Images::Decoding::SvgAllowed(areas(int(Images::kSvgMaxTextSpans) + 1)));
	EXPECT_FALSE(Images::SvgAllowed(areas(int(Images::kSvgMaxTextSpans) + 1)));
}

} // namespace

namespace {

// The real client against a decoder that breaks the protocol (as one
// taken over by a hostile file would): each test names how it breaks.
class DecoderStream : public ::testing::Test {
protected:
	void use(const char *mode, int cpuMilliseconds = 0, int stallMilliseconds = 0) {
		qputenv("KORVID_FAKE_DECODER", mode);
		auto settings = test::ScaledDecoderSettings();
		settings.program = QString::fromUtf8(KORVID_FAKE_DECODER_BUILT);
		if (cpuMilliseconds) {
			settings.cpuSeconds = (cpuMilliseconds + 999) / 1000;
			settings.guiCpuMilliseconds = cpuMilliseconds;
		}
		if (stallMilliseconds) {
			settings.stallMilliseconds = stallMilliseconds;
		}
		Images::Outside::Configure(settings);
	}

	void TearDown() override {
		qunsetenv("KORVID_FAKE_DECODER");
		Images::Outside::Configure(test::ScaledDecoderSettings());
	}

	[[nodiscard]] static Images::Outside::Answer Ask(const QByteArray &bytes, QSize box = QSize()) {
		return Images::Outside::Ask({
			.kind = Images::Outside::Kind::Picture,
			.bytes = bytes,
			.box = box,
		});
	}

	// Child processes of this one, the fake decoders among them, alive
	// or not yet reaped.
	[[nodiscard]] static int FakeChildren() {
		return int(test::ChildrenNamed("korvid-fake").size());
	}

	// Waits (bounded far above the normal time) until no fake is left.
	[[nodiscard]] static bool FakesReaped() {
		const auto until = std::chrono::steady_clock::now() + test::Scaled(std::chrono::seconds(5));
		while (FakeChildren() && std::chrono::steady_clock::now() < until) {
			::usleep(10'000);
		}
		return !FakeChildren();
	}
};

// An answer sent behind the first is never read as the next request's:
// the process is ended, and no caller gets another's picture.
TEST_F(DecoderStream, AnAnswerForAnotherRequestEndsTheProcess) {
	use("twice");
	const auto started = Images::Outside::StartedCount();
	for (auto i = 0; i != 4; ++i) {
		SCOPED_TRACE(i);
		const auto answer = Ask(Png({ 2, 2 }) + QByteArray::number(i));
		if (answer.ok()) {
			ASSERT_EQ(answer.image.size(), QSize(1, 1));
			EXPECT_EQ(answer.image.pixel(0, 0), qRgb(255, 0, 0));
		} else {
			EXPECT_EQ(answer.refusal, PictureRefusal::Damaged);
		}
	}
	// Each request found its process ended after the one before.
	EXPECT_EQ(Images::Outside::StartedCount() - started, 4);
	EXPECT_TRUE(FakesReaped());
}

// An answer larger than the box asked is refused, whoever asked.
TEST_F(DecoderStream, AnAnswerLargerThanTheBoxIsRefused) {
	use("large");
	const auto boxed = Ask(Png({ 2, 2 }), QSize(64, 64));
	EXPECT_TRUE(boxed.image.isNull());
	EXPECT_EQ(boxed.refusal, PictureRefusal::Damaged);
	// Without a box the picture is the decoder's to size.
	EXPECT_EQ(Ask(Png({ 2, 3 })).image.size(), QSize(2048, 2048));
}

// A decoder that closes its socket and lives on is ended within the
// stall bound, never waited on, and reaped.
TEST_F(DecoderStream, ADecoderThatStopsAnsweringIsEndedAndReaped) {
	use("shut", 0, 300);
	auto timer = QElapsedTimer();
	timer.start();
	const auto answer = Ask(Png({ 2, 2 }));
	const auto elapsed = timer.elapsed();
	EXPECT_EQ(answer.refusal, PictureRefusal::TookTooLong);
	// The process sleeps 60 s: a wait on it would show.
	EXPECT_LT(elapsed, test::Scaled(5000));
	EXPECT_EQ(Images::Outside::RunningCount(), 0);
	EXPECT_TRUE(FakesReaped());
}

// A decoder that makes progress is waited for however slowly the machine
// lets it run: it is bounded by its processor time, not the wall clock.
TEST_F(DecoderStream, ADecoderSlowedByTheMachineIsWaitedFor) {
	// Its wall time (2.4 s and more) is past the stall bound.
	const auto stall = 600;
	use("loaded", 2000, stall);
	auto timer = QElapsedTimer();
	timer.start();
	const auto answer = Ask(Png({ 2, 2 }));
	std::printf("[ cost     ] 800 ms of processor time at a third of the machine: %.3f s\n",
		timer.nsecsElapsed() / 1e9);
	EXPECT_TRUE(answer.ok()) << int(answer.refusal);
	EXPECT_GT(timer.elapsed(), stall);
}

// A decoder that the machine keeps from running (here a busy thread on
// its one processor, where it has the idle class) has not stalled: it is
// waited for until it answers.
TEST_F(DecoderStream, ADecoderKeptFromRunningHasNotStalled) {
	auto mine = cpu_set_t();
	ASSERT_EQ(::sched_getaffinity(0, sizeof(mine), &mine), 0);
	if (CPU_COUNT(&mine) < 2) {
		GTEST_SKIP() << "needs two processors";
	}
	auto cpu = CPU_SETSIZE - 1;
	while (!CPU_ISSET(cpu, &mine)) {
		--cpu;
	}
	qputenv("KORVID_FAKE_DECODER_CPU", QByteArray::number(cpu));
	auto stop = std::atomic<bool>(false);
	auto busy = std::thread([&] {
		auto one = cpu_set_t();
		CPU_ZERO(&one);
		CPU_SET(cpu, &one);
		(void)::pthread_setaffinity_np(::pthread_self(), sizeof(one), &one);
		while (!stop.load(std::memory_order_relaxed)) {
		}
	});
	use("starved", 0, 300);
	auto timer = QElapsedTimer();
	timer.start();
	const auto answer = Ask(Png({ 2, 2 }));
	const auto elapsed = timer.nsecsElapsed() / 1e9;
	stop = true;
	busy.join();
	qunsetenv("KORVID_FAKE_DECODER_CPU");
	std::printf("[ cost     ] 5 ms of processor time kept waiting: %.3f s\n", elapsed);
	EXPECT_TRUE(answer.ok()) << int(answer.refusal);
}

// An input that ended its decoder is refused at once the next time: a
// document of 100 such pictures costs a few starts.
TEST_F(DecoderStream, AnInputThatEndedADecoderIsRefusedAtOnceAfter) {
	use("abort");
	ASSERT_TRUE(Ask(Png({ 2, 2 })).ok());
	const auto started = Images::Outside::StartedCount();
	const auto ending = "end" + Png({ 4, 4 });
	for (auto i = 0; i != 100; ++i) {
		EXPECT_EQ(Ask(ending).refusal, PictureRefusal::Damaged);
	}
	EXPECT_LE(Images::Outside::StartedCount() - started, 3);
	EXPECT_TRUE(Ask(Png({ 2, 3 })).ok());
	// Other limits judge it afresh.
	use("abort");
	const auto before = Images::Outside::StartedCount();
	EXPECT_EQ(Ask(ending).refusal, PictureRefusal::Damaged);
	EXPECT_GT(Images::Outside::StartedCount(), before);
}

// The GUI thread's own process is never taken by a worker: a picture the
// window waits for is not read behind the workers' pictures.
TEST_F(DecoderStream, TheGuiThreadsProcessIsNeverTakenByAWorker) {
	use("slow");
	auto settings = Images::Outside::CurrentSettings();
	settings.processes = 1;
	Images::Outside::Configure(settings);
	// A process for the workers and one for this thread, both idle.
	std::thread([] { ASSERT_TRUE(Ask(Png({ 2, 2 })).ok()); }).join();
	ASSERT_TRUE(Ask(Png({ 2, 3 })).ok());

	auto asked = std::atomic<int>(0);
	auto finished = std::atomic<int>(0);
	Images::Outside::SetAskHook([&](Images::Outside::Kind) { ++asked; });
	auto workers = std::vector<std::thread>();
	for (auto i = 0; i != 2; ++i) {
		workers.emplace_back([&, i] {
			EXPECT_TRUE(Ask("slow" + Png({ 3, 3 + i })).ok());
			++finished;
		});
	}
	while (asked < 2) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	// Room for both to take a process, were they allowed this one.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	Images::Outside::SetAskHook(nullptr);
	EXPECT_TRUE(Ask(Png({ 2, 4 })).ok());
	EXPECT_EQ(finished.load(), 0);
	for (auto &worker : workers) {
		worker.join();
	}
}

// What a decoder says it wrote to its memory file is taken only within
// the file, at the size it was sealed, and as it was when answered: a
// process that shrinks or grows the file, or writes its rows again after
// its answer, changes nothing the program holds.
TEST_F(DecoderStream, RowsInTheMemoryFileAreCheckedAndCopied) {
	struct Entry {
		const char *mode;
		bool read;
	};
	const auto entries = std::vector<Entry>{
		{ "past", false },
		{ "more", false },
		{ "shrink", true },
	};
	for (const auto &entry : entries) {
		SCOPED_TRACE(entry.mode);
		use(entry.mode);
		const auto started = Images::Outside::StartedCount();
		for (auto i = 0; i != 2; ++i) {
			const auto answer = Ask(Png({ 2, 2 + i }));
			if (!entry.read) {
				EXPECT_EQ(answer.refusal, PictureRefusal::Damaged);
				EXPECT_TRUE(answer.image.isNull());
				continue;
			}
			ASSERT_EQ(answer.image.size(), QSize(512, 512));
			// Red: neither shrunk nor grown.
			EXPECT_EQ(answer.image.pixel(511, 511), qRgb(255, 0, 0));
		}
		// A process that broke the protocol is not asked again.
		EXPECT_EQ(Images::Outside::StartedCount() - started, entry.read ? 1 : 2);
	}
	use("rewrite");
	const auto first = Ask(Png({ 2, 2 }));
	ASSERT_EQ(first.image.size(), QSize(512, 512));
	const auto kept = first.image.copy();
	// Asked once the process wrote over its rows.
	ASSERT_TRUE(Ask(Png({ 2, 3 })).ok());
	EXPECT_TRUE(first.image == kept);
}

// A decoder that unmaps its memory file, to map as much again of its
// own, is ended by the filter: the room the file takes in its address
// space is never room for more.
TEST_F(DecoderStream, ADecoderThatUnmapsItsMemoryFileIsEnded) {
	use("unmap");
	const auto started = Images::Outside::StartedCount();
	for (auto i = 0; i != 2; ++i) {
		const auto answer = Ask(Png({ 2, 2 + i }));
		EXPECT_EQ(answer.refusal, PictureRefusal::Damaged);
		EXPECT_TRUE(answer.image.isNull());
	}
	EXPECT_GE(Images::Outside::StartedCount() - started, 2);
	EXPECT_TRUE(FakesReaped());
}

// One bound of processor time covers a request and its retry in a fresh
// process: each spins 900 ms, the bound is 1 s.
TEST_F(DecoderStream, OneBoundCoversARequestAndItsRetry) {
	use("spin", 1000);
	ASSERT_TRUE(Ask(Png({ 2, 2 })).ok());
	auto before = rusage();
	ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &before), 0);
	const auto answer = Ask("spin" + Png({ 3, 3 }));
	EXPECT_EQ(answer.refusal, PictureRefusal::TookTooLong);
	Images::Outside::EndAll();
	ASSERT_TRUE(FakesReaped());
	auto after = rusage();
	ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &after), 0);
	const auto seconds = [](const rusage &usage) {
		return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
			+ double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
	};
	const auto spent = seconds(after) - seconds(before);
	std::printf("[ cost     ] a request and its retry: %.3f s of processor time\n", spent);
	EXPECT_LT(spent, 1.4);
}

} // namespace

namespace {

// The GUI thread's process is started ahead, before the first picture:
// that picture is read by it.
TEST(OutsideDecoderAhead, TheFirstPictureFindsItsProcessStarted) {
	const auto eventually = [](auto condition) {
		const auto until = std::chrono::steady_clock::now() + test::Scaled(std::chrono::seconds(5));
		while (!condition() && std::chrono::steady_clock::now() < until) {
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return condition();
	};
	Images::Outside::EndAll();
	ASSERT_TRUE(eventually([] { return Images::Outside::RunningCount() == 0; }));
	const auto started = Images::Outside::StartedCount();
	Images::Outside::StartAhead();
	Images::Outside::StartAhead();
	EXPECT_TRUE(eventually([] { return Images::Outside::RunningCount() == 1; }));
	EXPECT_EQ(Images::Read({ .content = Png({ 64, 48 }) }).image.size(), QSize(64, 48));
	EXPECT_EQ(Images::Outside::StartedCount(), started + 1);
}

} // namespace
