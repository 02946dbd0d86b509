/*
 * Checks the grey conversion and the black and white threshold on tiny images whose results can be
 * worked out by hand. Row builds a picture one line high, the helper turns it into one byte a
 * pixel, and Values flattens that into integers to compare. The tests share no state, so their
 * order does not matter.
 */
#include "util/dither_helper.h"

#include <gtest/gtest.h>

namespace {

using Util::DitherHelper;

// One row of ARGB pixels.
QImage Row(std::initializer_list<QRgb> pixels) {
	auto result = QImage(int(pixels.size()), 1, QImage::Format_ARGB32);
	auto x = 0;
	for (const auto pixel : pixels) {
		result.setPixel(x++, 0, pixel);
	}
	return result;
}

// Takes one byte a pixel, so it fits 8-bit greyscale images; on ARGB32 the index would walk
// through the bytes of the first few pixels instead.
std::vector<int> Values(const QImage &image) {
	auto result = std::vector<int>();
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			result.push_back(image.constScanLine(y)[x]);
		}
	}
	return result;
}

constexpr auto kWhite = qRgba(255, 255, 255, 255);
constexpr auto kBlack = qRgba(0, 0, 0, 255);
constexpr auto kClear = qRgba(0, 0, 0, 0);
constexpr auto kRed = qRgba(255, 0, 0, 255);

TEST(DitherHelper, GreyScaleContrastCurve) {
	// Transparent reads as white; black stays black.
	const auto row = Row({ kWhite, kClear, kBlack, kRed });
	// White comes out as 128 + contrast, capped at 255, so the rows for 127 and 255 agree. Red is
	// weighted after the curve: (299*228 + 500) / 1000 = 68 at contrast 100.
	const struct {
		int contrast;
		std::vector<int> values;
	} cases[] = {
		{ 0, { 128, 128, 0, 38 } },
		{ 100, { 228, 228, 0, 68 } },
		{ 127, { 255, 255, 0, 76 } },
		{ 255, { 255, 255, 0, 76 } },
	};
	for (const auto &c : cases) {
		const auto grey = DitherHelper::grayscaleWithContrast(row, c.contrast);
		// Stops here on another format, since Values would misread its bytes.
		ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
		EXPECT_EQ(Values(grey), c.values) << c.contrast;
	}
}

TEST(DitherHelper, ChannelsKeepTheirRatios) {
	// The brightest channel moves to the curve's value, the others follow;
	// at contrast 0 the curve is 128 everywhere.
	const auto row = Row({ qRgba(128, 64, 32, 255), qRgba(1, 0, 0, 255) });
	const auto grey = Values(DitherHelper::grayscaleWithContrast(row, 0));
	// (128, 64, 32) stays: (299*128 + 587*64 + 114*32 + 500) / 1000 = 79.
	EXPECT_EQ(grey[0], 79);
	// (1, 0, 0) becomes (128, 0, 0).
	EXPECT_EQ(grey[1], 38);
	// At contrast 255 the slope doubles and curve(1) is 0.
	const auto steep = Values(DitherHelper::grayscaleWithContrast(row, 255));
	EXPECT_EQ(steep[1], 0);
}

TEST(DitherHelper, Threshold) {
	const auto greys = Row({ qRgba(127, 127, 127, 255), qRgba(128, 128, 128, 255), kClear, kBlack });
	// 999 is out of range, but with the last argument false no contrast is applied and the greys
	// are just cut: 127 goes to 0, 128 to 255.
	const auto plain = DitherHelper::printThresholdImage(greys, 999, false);
	EXPECT_EQ(Values(plain), (std::vector<int>{ 0, 255, 255, 0 }));
	// The element's path: contrast applied twice before the threshold.
	const auto row = Row({ kWhite, kRed });
	// The first pass gives 228 and 68, as in the curve test; the last argument true asks for the
	// second.
	const auto twice = DitherHelper::printThresholdImage(
		DitherHelper::grayscaleWithContrast(row, 100),
		100,
		true);
	EXPECT_EQ(Values(twice), (std::vector<int>{ 255, 0 }));
}

TEST(DitherHelper, InvalidInputs) {
	const auto row = Row({ kWhite });
	EXPECT_TRUE(DitherHelper::grayscaleWithContrast(row, 256).isNull());
	EXPECT_TRUE(DitherHelper::grayscaleWithContrast(row, -1).isNull());
	EXPECT_TRUE(DitherHelper::grayscaleWithContrast(QImage(), 100).isNull());
	// A bad contrast gives a null image from the grey conversion, but here the input comes back,
	// still ARGB32.
	const auto unchanged = DitherHelper::printThresholdImage(row, 256, true);
	EXPECT_EQ(unchanged.format(), QImage::Format_ARGB32);
	EXPECT_EQ(unchanged, row);
	EXPECT_TRUE(DitherHelper::printThresholdImage(QImage(), 100, true).isNull());
}

TEST(DitherHelper, KeepsSizeAndPixelRatio) {
	auto image = QImage(6, 4, QImage::Format_ARGB32);
	image.fill(Qt::white);
	image.setDevicePixelRatio(2.);
	for (const auto &result : {
		DitherHelper::grayscaleWithContrast(image, 127),
		DitherHelper::printThresholdImage(image, 127, true) }) {
		EXPECT_EQ(result.size(), QSize(6, 4));
		EXPECT_EQ(result.devicePixelRatio(), 2.);
		EXPECT_EQ(Values(result), std::vector<int>(24, 255));
	}
	// Flattening ignores the ratio: the whole picture lands on white.
	auto half = QImage(2, 2, QImage::Format_ARGB32);
	half.fill(Qt::black);
	half.setDevicePixelRatio(2.);
	// At ratio 2 the picture is 1 x 1 in logical pixels; painted at that size it would leave three
	// of the four pixels white.
	EXPECT_EQ(Values(DitherHelper::grayscaleWithContrast(half, 127)), std::vector<int>(4, 0));
}

} // namespace
