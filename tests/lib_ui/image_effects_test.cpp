/*
 * Runs the picture effects (conversion to black and white, blur, corner and circle cutting,
 * recolouring, flattening over white, scaling) on small pictures built in memory and checks single
 * pixels of the results. The tests share only the helpers for filling a picture and for judging
 * black and white output, so their order does not matter. Sources needed again are passed as
 * QImage copies, which share their pixels until one side writes. The last test changes the global
 * device pixel ratio and has to put it back, since sizes elsewhere are expected at ratio 1.
 */
#include "test_pictures.h"
#include "ui/image/image_prepare.h"
#include "ui/painter.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

// A new QImage has uninitialised pixels, so the fill is required. It writes the value raw: for a
// premultiplied format the colour passed must already be premultiplied.
[[nodiscard]] QImage Filled(QSize size, QRgb color, QImage::Format format) {
	auto result = QImage(size, format);
	result.fill(color);
	return result;
}

// Compares whole ARGB values, so a translucent black or white pixel fails as well as a gray one.
[[nodiscard]] bool OnlyBlackAndWhite(const QImage &image) {
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			const auto pixel = test::Pixel(image, x, y);
			if (pixel != 0xFF000000u && pixel != 0xFFFFFFFFu) {
				return false;
			}
		}
	}
	return true;
}

[[nodiscard]] int BlackCount(const QImage &image) {
	auto result = 0;
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			result += (test::Pixel(image, x, y) == 0xFF000000u) ? 1 : 0;
		}
	}
	return result;
}

// The weights are 11, 16 and 5 out of 32 for red, green and blue, with the shift rounding down:
// (10, 20, 30) gives 580 >> 5 = 18 and pure red 2805 >> 5 = 87. Alpha mixes in white: black at
// alpha 128 leaves 255 - 128 = 127, and at alpha 0 the colour hidden in the pixel does not count.
TEST(ImageGray, GrayOverWhite) {
	EXPECT_EQ(Images::grayOverWhite(qRgba(0, 0, 0, 0)), 255);
	EXPECT_EQ(Images::grayOverWhite(qRgba(12, 200, 7, 0)), 255);
	EXPECT_EQ(Images::grayOverWhite(qRgba(0, 0, 0, 128)), 127);
	EXPECT_EQ(Images::grayOverWhite(qRgba(255, 255, 255, 255)), 255);
	EXPECT_EQ(Images::grayOverWhite(qRgba(255, 0, 0, 255)), (255 * 11) >> 5);
	EXPECT_EQ(Images::grayOverWhite(qRgba(10, 20, 30, 255)), (110 + 320 + 150) >> 5);
}

TEST(ImageGray, Golden) {
	// Diffused gradient, edges and removed specks, checked against an
	// independent computation of the conversion.
	constexpr auto kSide = 16;
	// '#' is a black pixel and '.' a white one. Brightness alone does not decide: in the first row
	// x = 7 has gray 91 and comes out white, while x = 8 with gray 104 is black, because the error
	// of earlier pixels is carried on.
	const char *expected[kSide] = {
		"#######.#.#.#...",
		"####.#.##.#.....",
		"###.##.#.#.#....",
		"#.###.#.#.......",
		"###.#.#.#.#.....",
		"##.##.#.#.......",
		"#.#.#.#..#......",
		"####.#.#........",
		"#..#.#..........",
		".##.#...........",
		"#.#.#.#.........",
		".#.#............",
		"#.#.............",
		".#..#...........",
		"#.#.............",
		"#...#...........",
	};
	auto source = QImage(kSide, kSide, QImage::Format_RGB32);
	for (auto y = 0; y != kSide; ++y) {
		for (auto x = 0; x != kSide; ++x) {
			// A ramp from 0 at the top left, made uneven by the remainder term and capped at 255:
			// the last pixel would be 195 + 135 + 4 = 334.
			const auto v = std::min(255, x * 13 + y * 9 + (x * y) % 17);
			source.setPixel(x, y, qRgb(v, v, v));
		}
	}
	// The ratio must survive the conversion, while size() still counts device pixels and stays 16
	// x 16.
	source.setDevicePixelRatio(2.);
	const auto result = Images::ConvertToGrayscale(source);
	ASSERT_EQ(result.size(), source.size());
	EXPECT_EQ(result.devicePixelRatio(), 2.);
	EXPECT_TRUE(OnlyBlackAndWhite(result));
	for (auto y = 0; y != kSide; ++y) {
		auto row = std::string();
		for (auto x = 0; x != kSide; ++x) {
			row += (test::Pixel(result, x, y) == 0xFF000000u) ? '#' : '.';
		}
		EXPECT_EQ(row, expected[y]) << "row " << y;
	}
}

TEST(ImageGray, Areas) {
	EXPECT_TRUE(Images::ConvertToGrayscale(QImage()).isNull());

	const auto gray = [](int v) {
		return Filled({ 32, 32 }, qRgb(v, v, v), QImage::Format_RGB32);
	};
	const auto middle = Images::ConvertToGrayscale(gray(128));
	EXPECT_TRUE(OnlyBlackAndWhite(middle));
	// Half of 1024 pixels is 512, give or take 102; the exact pattern is left to the golden test.
	EXPECT_NEAR(BlackCount(middle), 32 * 32 / 2, 32 * 32 / 10);
	EXPECT_EQ(BlackCount(Images::ConvertToGrayscale(gray(250))), 0);
	EXPECT_EQ(BlackCount(Images::ConvertToGrayscale(gray(5))), 32 * 32);

	// A light area keeps no lone specks; translucent input is seen over
	// white.
	const auto light = Images::ConvertToGrayscale(gray(215));
	// Fewer than 51 black pixels of 1024, although plain diffusion of gray 215 would leave about
	// one in six black.
	EXPECT_LT(BlackCount(light), 32 * 32 / 20);
	const auto clear = Images::ConvertToGrayscale(
		Filled({ 8, 8 }, qRgba(0, 0, 0, 0), QImage::Format_ARGB32));
	EXPECT_EQ(BlackCount(clear), 0);
	EXPECT_TRUE(OnlyBlackAndWhite(clear));

	// A thin line stays sharp on a light background.
	auto line = gray(240);
	for (auto y = 0; y != 32; ++y) {
		line.setPixel(10, y, qRgb(100, 100, 100));
	}
	const auto sharp = Images::ConvertToGrayscale(line);
	for (auto y = 0; y != 32; ++y) {
		EXPECT_EQ(test::Pixel(sharp, 10, y), 0xFF000000u) << y;
		EXPECT_EQ(test::Pixel(sharp, 9, y), 0xFFFFFFFFu) << y;
		EXPECT_EQ(test::Pixel(sharp, 11, y), 0xFFFFFFFFu) << y;
	}
}

TEST(ImageGray, TinyImages) {
	// With one pixel there is no neighbour to pass the error to, so gray 100 simply falls to
	// black.
	const auto one = Images::ConvertToGrayscale(
		Filled({ 1, 1 }, qRgb(100, 100, 100), QImage::Format_RGB32));
	ASSERT_EQ(one.size(), QSize(1, 1));
	EXPECT_EQ(test::Pixel(one, 0, 0), 0xFF000000u);

	// Speck removal needs an inner pixel; a 2 x 2 light image keeps its
	// diffused black pixel.
	auto small = QImage(2, 2, QImage::Format_RGB32);
	small.fill(qRgb(200, 200, 200));
	small.setPixel(0, 0, qRgb(120, 120, 120));
	const auto two = Images::ConvertToGrayscale(small);
	EXPECT_TRUE(OnlyBlackAndWhite(two));
	EXPECT_EQ(test::Pixel(two, 0, 0), 0xFF000000u);
}

TEST(ImageBlur, TentKernelAndLimits) {
	auto column = Filled({ 16, 8 }, 0xFF000000, QImage::Format_RGB32);
	for (auto y = 0; y != 8; ++y) {
		column.setPixel(8, y, 0xFFFFFFFF);
	}
	const auto blurred = Images::Blur(std::move(column));
	// Columns 4 to 12 around the white one at 8. The weights are 1, 2, 3, 4, 3, 2, 1 out of 16,
	// rounded down: 255 * 4 / 16 gives 63 (0x3F) at the centre and 255 / 16 gives 15 (0x0F) three
	// columns away.
	const int expected[] = { 0, 0x0F, 0x1F, 0x2F, 0x3F, 0x2F, 0x1F, 0x0F, 0 };
	for (auto y = 0; y != 8; ++y) {
		for (auto i = 0; i != 9; ++i) {
			const auto v = uint(expected[i]);
			EXPECT_EQ(test::Pixel(blurred, 4 + i, y), 0xFF000000u | (v << 16) | (v << 8) | v)
				<< (4 + i) << "," << y;
		}
	}

	// A picture 7 pixels wide comes back untouched; the lone white pixel would show any blurring.
	auto narrow = Filled({ 7, 8 }, 0xFF000000, QImage::Format_RGB32);
	narrow.setPixel(3, 3, 0xFFFFFFFF);
	const auto kept = Images::Blur(QImage(narrow));
	EXPECT_EQ(kept, narrow);

	// Equal pixels must stay equal up to the edges, so neither rounding nor the border may darken
	// them.
	const auto uniform = Filled({ 12, 9 }, 0xFF336699, QImage::Format_RGB32);
	EXPECT_EQ(Images::Blur(QImage(uniform)), uniform);
	EXPECT_TRUE(Images::Blur(QImage()).isNull());
}

TEST(ImageBlur, AlphaGetsAMargin) {
	auto image = Filled({ 16, 16 }, 0xFFFFFFFF, QImage::Format_ARGB32_Premultiplied);
	image.setDevicePixelRatio(2.);
	const auto blurred = Images::Blur(std::move(image));
	EXPECT_EQ(blurred.devicePixelRatio(), 2.);
	EXPECT_EQ(qAlpha(test::Pixel(blurred, 0, 0)), 0);
	EXPECT_EQ(qAlpha(test::Pixel(blurred, 8, 8)), 255);
	EXPECT_LT(qAlpha(test::Pixel(blurred, 3, 8)), 255);

	// With the second argument true the alpha is left out of the blur, and the corner stays
	// opaque.
	auto ignored = Filled({ 16, 16 }, 0xFFFFFFFF, QImage::Format_ARGB32_Premultiplied);
	EXPECT_EQ(qAlpha(Images::Blur(std::move(ignored), true).pixel(0, 0)), 255);
}

TEST(ImageShape, RoundCorners) {
	const auto white = Filled({ 20, 20 }, 0xFFFFFFFF, QImage::Format_ARGB32_Premultiplied);

	// Masks of 12 pixels do not fit a 10 x 10 picture, which is then returned unchanged.
	auto masks = Images::CornersMask(12);
	EXPECT_EQ(masks[0].size(), QSize(12, 12));
	auto small = Filled({ 10, 10 }, 0xFFFFFFFF, QImage::Format_ARGB32_Premultiplied);
	EXPECT_EQ(Images::Round(QImage(small), gsl::span<const QImage, 4>(masks)), small);

	const auto options = Images::Options(Images::Option::RoundLarge)
		| Images::Option::RoundSkipTopLeft;
	const auto rounded = Images::Round(QImage(white), options);
	EXPECT_EQ(test::Pixel(rounded, 0, 0), 0xFFFFFFFFu);
	EXPECT_EQ(qAlpha(test::Pixel(rounded, 19, 0)), 0);
	EXPECT_EQ(qAlpha(test::Pixel(rounded, 0, 19)), 0);
	EXPECT_EQ(qAlpha(test::Pixel(rounded, 19, 19)), 0);
	EXPECT_EQ(test::Pixel(rounded, 10, 10), 0xFFFFFFFFu);
	EXPECT_EQ(test::Pixel(rounded, 6, 0), 0xFFFFFFFFu);

	// Premultiplied channels follow the mask together.
	const auto colored = Images::Round(
		Filled({ 20, 20 }, 0xFF804020, QImage::Format_ARGB32_Premultiplied),
		ImageRoundRadius::Small);
	// A partly covered pixel. In premultiplied form no channel may exceed alpha, so scaling alpha
	// alone would break it.
	const auto corner = test::Pixel(colored, 1, 0);
	EXPECT_LT(qAlpha(corner), 255);
	EXPECT_LE(qRed(corner), qAlpha(corner));

	// The rectangle spans pixels 5 to 14, so its own corners are cut and the picture's corner at
	// (0, 0) stays.
	const auto target = Images::Round(
		QImage(white),
		ImageRoundRadius::Small,
		RectPart::AllCorners,
		QRect(5, 5, 10, 10));
	EXPECT_EQ(test::Pixel(target, 0, 0), 0xFFFFFFFFu);
	EXPECT_LT(qAlpha(test::Pixel(target, 5, 5)), 128);
	EXPECT_LT(qAlpha(test::Pixel(target, 14, 14)), 128);

	EXPECT_EQ(Images::Round(QImage(white), ImageRoundRadius::Large, RectPart::None), white);
}

TEST(ImageShape, RoundEllipseNeedsAllCorners) {
	// The bottom right corner is missing, which must end the process. The statement runs in a
	// child process whose error output is matched against this pattern, so rewording the checked
	// condition breaks the test.
	EXPECT_DEATH(
		(void)Images::Round(
			Filled({ 8, 8 }, 0xFFFFFFFF, QImage::Format_ARGB32_Premultiplied),
			ImageRoundRadius::Ellipse,
			RectPart::TopLeft | RectPart::TopRight | RectPart::BottomLeft),
		"\\(corners & RectPart::AllCorners\\) == RectPart::AllCorners");
}

TEST(ImageShape, Circle) {
	const auto circle = Images::Circle(
		Filled({ 20, 20 }, 0xFFFF0000, QImage::Format_ARGB32_Premultiplied));
	EXPECT_EQ(qAlpha(test::Pixel(circle, 0, 0)), 0);
	EXPECT_EQ(qAlpha(test::Pixel(circle, 19, 19)), 0);
	EXPECT_EQ(test::Pixel(circle, 10, 10), 0xFFFF0000u);
	EXPECT_EQ(test::Pixel(circle, 10, 1), 0xFFFF0000u);

	// Only the right half is cut. The source has no alpha channel, yet the result must have one
	// for its cut corners.
	const auto part = Images::Circle(
		Filled({ 20, 10 }, 0xFF00FF00, QImage::Format_RGB32),
		QRect(10, 0, 10, 10));
	EXPECT_EQ(test::Pixel(part, 0, 0), 0xFF00FF00u);
	EXPECT_EQ(qAlpha(test::Pixel(part, 10, 0)), 0);
	EXPECT_EQ(test::Pixel(part, 15, 5), 0xFF00FF00u);
}

TEST(ImageShape, ColoredAndOpaque) {
	auto image = QImage(2, 1, QImage::Format_ARGB32_Premultiplied);
	image.setPixel(0, 0, 0xFF336699);
	image.setPixel(1, 0, 0x00000000);
	// A fully transparent colour changes nothing; an opaque one replaces the colour but keeps each
	// pixel's alpha, so the empty pixel stays empty.
	EXPECT_EQ(Images::Colored(QImage(image), QColor(255, 0, 0, 0)), image);
	const auto red = Images::Colored(QImage(image), QColor(255, 0, 0));
	EXPECT_EQ(test::Pixel(red, 0, 0), 0xFFFF0000u);
	EXPECT_EQ(test::Pixel(red, 1, 0), 0x00000000u);

	const auto rgb = Filled({ 2, 2 }, 0xFF102030, QImage::Format_RGB32);
	// constBits() does not detach, so an equal pointer later proves that an opaque picture is
	// passed through without a copy.
	const auto bits = rgb.constBits();
	const auto same = Images::Opaque(QImage(rgb));
	EXPECT_EQ(same.constBits(), bits);

	auto translucent = QImage(3, 1, QImage::Format_ARGB32_Premultiplied);
	translucent.setPixel(0, 0, 0x00000000);
	translucent.setPixel(1, 0, 0x80000000);
	translucent.setPixel(2, 0, 0xFF123456);
	const auto opaque = Images::Opaque(std::move(translucent));
	EXPECT_EQ(test::Pixel(opaque, 0, 0), 0xFFFFFFFFu);
	// Half-transparent black over white: 255 - 128 = 127, or 0x7F.
	EXPECT_EQ(test::Pixel(opaque, 1, 0), 0xFF7F7F7Fu);
	EXPECT_EQ(test::Pixel(opaque, 2, 0), 0xFF123456u);
}

TEST(ImageShape, CornerImagesAndHighQuality) {
	const auto corners = Images::PrepareCorners(4, st::windowFg);
	for (const auto &corner : corners) {
		EXPECT_EQ(corner.size(), QSize(4, 4));
	}
	// The inner corner is covered, the outer one is not.
	EXPECT_EQ(corners[0].pixel(3, 3), 0xFF000000u);
	EXPECT_EQ(qAlpha(corners[0].pixel(0, 0)), 0);
	// The last picture is the bottom right corner, so its outer pixel is (3, 3).
	EXPECT_EQ(qAlpha(corners[3].pixel(3, 3)), 0);
	EXPECT_EQ(Images::CornersMask(ImageRoundRadius::Large)[0].width(), 6);

	auto image = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
	// Declared after the image so that it is destroyed first: a painter must not outlive its
	// device.
	auto p = QPainter(&image);
	p.setRenderHint(QPainter::Antialiasing);
	{
		PainterHighQualityEnabler hq(p);
		EXPECT_TRUE(p.testRenderHint(QPainter::SmoothPixmapTransform));
		EXPECT_TRUE(p.testRenderHint(QPainter::TextAntialiasing));
	}
	// Leaving the scope takes back only the hints the enabler added; the one set before it
	// remains.
	EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
	EXPECT_FALSE(p.testRenderHint(QPainter::SmoothPixmapTransform));
}

TEST(ImagePrepare, SizesCanvasAndRatio) {
	const auto source = Filled({ 40, 20 }, 0xFF00FF00, QImage::Format_ARGB32_Premultiplied);
	EXPECT_TRUE(Images::Prepare(QImage(), 10, 10, {}).isNull());

	// A width of 0 means no scaling, even with a height given.
	const auto unscaled = Images::Prepare(source, 0, 50, {});
	EXPECT_EQ(unscaled.size(), QSize(40, 20));
	EXPECT_EQ(unscaled.devicePixelRatio(), 1.);

	// A height of 0 is derived from the width: 20 * 100 / 40 = 50.
	const auto toWidth = Images::Prepare(source, 100, 0, {});
	EXPECT_EQ(toWidth.size(), QSize(100, 50));

	const auto kept = Images::Prepare(
		source,
		30,
		30,
		{ .options = Images::Option::KeepAspectRatio });
	EXPECT_EQ(kept.size(), QSize(30, 15));
	EXPECT_EQ(Images::Prepare(source, 30, 30, {}).size(), QSize(30, 30));

	const auto square = Filled({ 30, 30 }, 0xFF00FF00, QImage::Format_ARGB32_Premultiplied);
	// The picture is centred with a margin of (50 - 30) / 2 = 10, so pixel 9 is still the black
	// background and pixel 10 the first of the picture.
	const auto framed = Images::Prepare(square, 30, 30, { .outer = { 50, 50 } });
	ASSERT_EQ(framed.size(), QSize(50, 50));
	EXPECT_EQ(test::Pixel(framed, 0, 0), 0xFF000000u);
	EXPECT_EQ(test::Pixel(framed, 25, 25), 0xFF00FF00u);
	EXPECT_EQ(test::Pixel(framed, 10, 10), 0xFF00FF00u);
	EXPECT_EQ(test::Pixel(framed, 9, 9), 0xFF000000u);

	const auto clear = Images::Prepare(
		square,
		30,
		30,
		{ .options = Images::Option::TransparentBackground, .outer = { 50, 50 } });
	EXPECT_EQ(qAlpha(test::Pixel(clear, 0, 0)), 0);
	EXPECT_EQ(test::Pixel(clear, 25, 25), 0xFF00FF00u);

	const auto same = Images::Prepare(square, 30, 30, { .outer = { 30, 30 } });
	EXPECT_EQ(same.size(), QSize(30, 30));
	EXPECT_EQ(test::Pixel(same, 0, 0), 0xFF00FF00u);

	// A named local, because the arguments hold its address and it must live through the call.
	const auto color = st::windowFg;
	const auto circled = Images::Prepare(
		square,
		30,
		30,
		{ .colored = &color, .options = Images::Option::RoundCircle });
	EXPECT_EQ(qAlpha(test::Pixel(circled, 0, 0)), 0);
	EXPECT_EQ(test::Pixel(circled, 15, 15), 0xFF000000u);

	// The size asked is multiplied by the ratio, 20 x 10 becoming 40 x 20 device pixels. The ratio
	// is global, so it is set back straight after the call, before the checks.
	style::SetDevicePixelRatio(2);
	const auto doubled = Images::Prepare(source, 20, 10, {});
	style::SetDevicePixelRatio(1);
	EXPECT_EQ(doubled.size(), QSize(40, 20));
	EXPECT_EQ(doubled.devicePixelRatio(), 2.);
}

} // namespace
