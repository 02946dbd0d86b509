// Ordinary large pictures are read within the budget, decoded no larger
// than the caller needs; each is made here (nothing large is kept on disk).
#include "support/crafted_pictures.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"

#include <QtCore/QBuffer>
#include <QtGui/QImageWriter>

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using RowFill = std::function<void(int y, uchar *row)>;

// A PNG written row by row: colour type 0 (grey), 2 (RGB) or 6 (RGBA) of
// the given depth, each row filtered with nothing.
[[nodiscard]] QByteArray RowPng(
		int width,
		int height,
		int colourType,
		int depth,
		const RowFill &fill,
		const QByteArray &before = QByteArray()) {
	const auto channels = (colourType == 2) ? 3 : (colourType == 6) ? 4 : 1;
	const auto rowBytes = (std::int64_t(width) * channels * depth + 7) / 8;
	const auto header = test::PngHeader(width, height, depth, colourType, false);

	auto deflater = test::Deflater();
	auto row = std::vector<Bytef>(size_t(rowBytes) + 1, 0);
	for (auto y = 0; y != height; ++y) {
		row[0] = 0;
		fill(y, row.data() + 1);
		deflater.add(row);
	}
	const auto packed = deflater.finish();

	return test::PngOf(header, packed, before);
}

// A photograph's smooth colours with some detail.
[[nodiscard]] RowFill PhotoRows(int width, int height) {
	return [=](int y, uchar *row) {
		for (auto x = 0; x != width; ++x) {
			row[3 * x] = uchar(x * 255 / width);
			row[3 * x + 1] = uchar(y * 255 / height);
			row[3 * x + 2] = uchar(((x / 7) ^ (y / 5)) & 0xFF);
		}
	};
}

[[nodiscard]] QImage PhotoImage(int width, int height) {
	auto result = QImage(width, height, QImage::Format_RGB32);
	const auto fill = PhotoRows(width, height);
	auto row = std::vector<uchar>(size_t(width) * 3);
	for (auto y = 0; y != height; ++y) {
		fill(y, row.data());
		auto line = reinterpret_cast<QRgb*>(result.scanLine(y));
		for (auto x = 0; x != width; ++x) {
			line[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
		}
	}
	return result;
}

[[nodiscard]] QByteArray Jpeg(const QImage &image, bool progressive) {
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	auto writer = QImageWriter(&buffer, "jpeg");
	writer.setQuality(90);
	writer.setProgressiveScanWrite(progressive);
	EXPECT_TRUE(writer.write(image));
	return result;
}

// A one-bit page: a frame and a few bars, black on white.
[[nodiscard]] QByteArray Pbm(int width, int height) {
	auto result = QByteArray("P4\n# page\n")
		+ QByteArray::number(width) + ' ' + QByteArray::number(height) + '\n';
	const auto rowBytes = (width + 7) / 8;
	auto row = QByteArray(rowBytes, char(0));
	for (auto y = 0; y != height; ++y) {
		const auto edge = (y < 8 || y >= height - 8);
		for (auto i = 0; i != rowBytes; ++i) {
			row[i] = char(edge ? 0xFF : ((i % 64) < 8 ? 0xFF : 0x00));
		}
		result += row;
	}
	return result;
}

void Little(QByteArray &to, quint32 value, int bytes) {
	for (auto i = 0; i != bytes; ++i) {
		to.push_back(char((value >> (8 * i)) & 0xFF));
	}
}

// A bitmap of 24 bits, stored from the bottom up.
[[nodiscard]] QByteArray Bmp(int width, int height, const RowFill &fill) {
	const auto stride = (width * 3 + 3) / 4 * 4;
	auto result = QByteArray("BM", 2);
	Little(result, quint32(54 + stride * height), 4);
	Little(result, 0, 4);
	Little(result, 54, 4);
	Little(result, 40, 4);
	Little(result, quint32(width), 4);
	Little(result, quint32(height), 4);
	Little(result, 1, 2);
	Little(result, 24, 2);
	Little(result, 0, 4);
	Little(result, quint32(stride * height), 4);
	Little(result, 2835, 4);
	Little(result, 2835, 4);
	Little(result, 0, 4);
	Little(result, 0, 4);
	result.reserve(result.size() + stride * height);
	auto rgb = std::vector<uchar>(size_t(width) * 3);
	auto row = QByteArray(stride, char(0));
	for (auto y = height - 1; y >= 0; --y) {
		fill(y, rgb.data());
		for (auto x = 0; x != width; ++x) {
			row[3 * x] = char(rgb[3 * x + 2]);
			row[3 * x + 1] = char(rgb[3 * x + 1]);
			row[3 * x + 2] = char(rgb[3 * x]);
		}
		result += row;
	}
	return result;
}

struct Honest {
	const char *name = "";
	std::function<QByteArray()> make;
	// The size read, in either orientation of the picture.
	QSize own;
	// Read at its own size, in its own depth.
	bool whole = false;
	QImage::Format format = QImage::Format_Invalid;
};

[[nodiscard]] std::vector<Honest> HonestPictures() {
	return {
		{ "6000 x 4000 photo, PNG", [] {
			return RowPng(6000, 4000, 2, 8, PhotoRows(6000, 4000));
		}, { 6000, 4000 } },
		{ "6000 x 4000 photo, progressive JPEG", [] {
			return Jpeg(PhotoImage(6000, 4000), true);
		}, { 6000, 4000 } },
		{ "6000 x 4000 photo, baseline JPEG", [] {
			return Jpeg(PhotoImage(6000, 4000), false);
		}, { 6000, 4000 } },
		{ "8000 x 8000 grey logo, PNG", [] {
			return RowPng(8000, 8000, 0, 8, [](int y, uchar *row) {
				for (auto x = 0; x != 8000; ++x) {
					const auto inside = (x - 4000) * (x - 4000) + (y - 4000) * (y - 4000)
						< 3000 * 3000;
					row[x] = inside ? 40 : 255;
				}
			});
		}, { 8000, 8000 } },
		{ "10420 x 10420 one-bit page, PBM", [] {
			return Pbm(10420, 10420);
		}, { 10420, 10420 }, true, QImage::Format_Mono },
		{ "5000 x 4000 photo, BMP", [] {
			return Bmp(5000, 4000, PhotoRows(5000, 4000));
		}, { 5000, 4000 } },
		{ "4000 x 3000 PNG", [] {
			return RowPng(4000, 3000, 2, 8, PhotoRows(4000, 3000));
		}, { 4000, 3000 }, true },
	};
}

TEST(HonestPictures, AreReadWithinTheBudget) {
	for (const auto &honest : HonestPictures()) {
		SCOPED_TRACE(honest.name);
		auto bytes = honest.make();
		ASSERT_LE(bytes.size(), Images::kReadMaxFileSize);
		const auto fileSize = bytes.size();
		auto read = Images::ReadResult();
		const auto cost = test::Measure([&] {
			read = Images::Read({ .content = std::move(bytes) });
		});
		std::printf(
			"[ honest   ] %s, %d bytes: read %dx%d, %.3f s, %lld KiB peak\n",
			honest.name,
			int(fileSize),
			read.image.width(),
			read.image.height(),
			cost.seconds,
			static_cast<long long>(cost.peak / 1024));
		if (read.image.isNull()) {
			ADD_FAILURE() << "refused";
			continue;
		}
		const auto size = read.image.size();
		if (honest.whole) {
			EXPECT_EQ(size, honest.own);
		} else {
			// Shrunk in proportion, to no less than half of what the
			// budget's pixels allow.
			EXPECT_LE(std::int64_t(size.width()) * size.height(), Images::kPictureMaxPixels);
			EXPECT_GE(4 * std::int64_t(size.width()) * size.height(), Images::kPictureMaxPixels);
			EXPECT_NEAR(
				double(size.width()) / size.height(),
				double(honest.own.width()) / honest.own.height(),
				0.01);
		}
		if (honest.format != QImage::Format_Invalid) {
			EXPECT_EQ(read.image.format(), honest.format);
		}
		if (test::PeakMemoryShowsBounds()) {
			EXPECT_LT(cost.peak, Images::kPictureMaxDecodeBytes + 16 * 1024 * 1024);
		}
	}
}

// Decoded no larger than the caller asks: a box gives the picture within
// it, its colours kept by the area filter.
TEST(HonestPictures, AreDecodedIntoTheBox) {
	const auto png = RowPng(6000, 4000, 2, 8, [](int, uchar *row) {
		for (auto x = 0; x != 6000; ++x) {
			row[3 * x] = (x < 3000) ? 255 : 0;
			row[3 * x + 1] = 0;
			row[3 * x + 2] = (x < 3000) ? 0 : 255;
		}
	});
	auto read = Images::ReadResult();
	const auto cost = test::Measure([&] {
		read = Images::Read({ .content = png, .maxSize = { 300, 300 } });
	});
	test::ExpectBounded(cost, "6000 x 4000 PNG into 300 x 300");
	ASSERT_EQ(read.image.size(), QSize(300, 200));
	EXPECT_EQ(read.image.pixel(10, 100), qRgb(255, 0, 0));
	EXPECT_EQ(read.image.pixel(290, 100), qRgb(0, 0, 255));

	// A one-bit page shrunk to grey: half black, half white averages.
	auto page = QByteArray("P4 16 4\n");
	for (auto y = 0; y != 4; ++y) {
		page += QByteArray::fromHex("aaaa");
	}
	const auto grey = Images::Read({ .content = page, .maxSize = { 8, 2 } });
	ASSERT_EQ(grey.image.size(), QSize(8, 2));
	EXPECT_NEAR(qGray(grey.image.pixel(3, 1)), 128, 2);
	EXPECT_EQ(grey.format, "pbm");
}

} // namespace

namespace {

[[nodiscard]] QByteArray Saved(const QImage &image, const char *format) {
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, format);
	if (qstrcmp(format, "BMP") == 0 && result.size() >= 54) {
		// Qt's writer leaves the padding at the end of each row unset;
		// zeroed, every byte handed on is defined.
		const auto word = [&](int at) {
			return quint32(uchar(result[at]))
				| (quint32(uchar(result[at + 1])) << 8)
				| (quint32(uchar(result[at + 2])) << 16)
				| (quint32(uchar(result[at + 3])) << 24);
		};
		const auto offset = int(word(10));
		const auto width = int(word(18));
		const auto height = std::abs(int(word(22)));
		const auto bits = int(uchar(result[28])) | (int(uchar(result[29])) << 8);
		const auto used = (width * bits + 7) / 8;
		const auto stride = ((width * bits + 31) / 32) * 4;
		for (auto row = 0; row != height; ++row) {
			for (auto i = used; i != stride; ++i) {
				const auto at = offset + row * stride + i;
				if (at < result.size()) {
					result[at] = 0;
				}
			}
		}
	}
	return result;
}

// The row readers give what Qt's own readers give, depth by depth.
TEST(HonestPictures, RowReadersMatchQtsReaders) {
	auto colour = QImage(37, 23, QImage::Format_RGB32);
	for (auto y = 0; y != colour.height(); ++y) {
		for (auto x = 0; x != colour.width(); ++x) {
			colour.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 0xFF));
		}
	}
	auto mono = colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
	auto indexed = colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
	auto grey = colour.convertToFormat(QImage::Format_Grayscale8);
	auto alpha = colour.convertToFormat(QImage::Format_ARGB32);
	for (auto y = 0; y != alpha.height(); ++y) {
		for (auto x = 0; x != alpha.width(); ++x) {
			const auto p = alpha.pixel(x, y);
			alpha.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 9) & 0xFF));
		}
	}
	struct Case {
		const char *name = "";
		QImage image;
		const char *format = "";
	};
	for (const auto &[name, image, format] : {
			Case{ "colour PNG", colour, "PNG" },
			Case{ "one-bit PNG", mono, "PNG" },
			Case{ "palette PNG", indexed, "PNG" },
			Case{ "grey PNG", grey, "PNG" },
			Case{ "alpha PNG", alpha, "PNG" },
			Case{ "colour BMP", colour, "BMP" },
			Case{ "one-bit BMP", mono, "BMP" },
			Case{ "palette BMP", indexed, "BMP" },
			Case{ "colour PPM", colour, "PPM" },
			Case{ "one-bit PBM", mono, "PBM" },
			Case{ "grey PGM", grey, "PGM" } }) {
		SCOPED_TRACE(name);
		const auto bytes = Saved(image, format);
		const auto expected = QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
		const auto read = Images::Read({ .content = bytes });
		ASSERT_EQ(read.image.size(), expected.size());
		const auto got = read.image.convertToFormat(QImage::Format_ARGB32);
		auto differing = 0;
		for (auto y = 0; y != got.height(); ++y) {
			for (auto x = 0; x != got.width(); ++x) {
				const auto a = got.pixel(x, y);
				const auto b = expected.pixel(x, y);
				// Premultiplied and back may move a colour of low alpha.
				const auto near = std::abs(qAlpha(a) - qAlpha(b)) <= 1
					&& (qAlpha(b) < 16
						|| (std::abs(qRed(a) - qRed(b)) <= 16
							&& std::abs(qGreen(a) - qGreen(b)) <= 16
							&& std::abs(qBlue(a) - qBlue(b)) <= 16));
				differing += near ? 0 : 1;
			}
		}
		EXPECT_EQ(differing, 0);
	}

	// A colour table named beside true colours is no table to read.
	auto suggesting = Saved(colour, "BMP");
	for (auto i = 46; i != 50; ++i) {
		suggesting[i] = char(0xFF);
	}
	EXPECT_EQ(Images::Read({ .content = suggesting }).image.size(), colour.size());
}

} // namespace
