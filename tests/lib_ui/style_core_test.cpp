/*
 * Checks scaling arithmetic, the limits on scale and pixel ratio, the short animation signal, mask
 * colouring and contrast correction against fixed values. Table-driven checks print their inputs
 * on failure, so a wrong row is easy to find. The pixel ratio and the animation count outlive a
 * test: a guard object puts back the first, matching starts and stops the second. Calls expected
 * to abort sit in death tests, which run them in a child process and match the failure text.
 */
#include "test_pictures.h"
#include "ui/style/style_core.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RatioRestorer {
	~RatioRestorer() {
		style::SetDevicePixelRatio(1);
	}
};

TEST(StyleScale, ConvertScaleInt) {
	struct Case {
		int value;
		int scale;
		int expected;
	};
	// Halves go toward zero: 13 at 150 % is 19.5 and becomes 19, 6 at 125 % is 7.5 and becomes 7,
	// and -13 mirrors 13.
	const Case cases[] = {
		{ 0, 50, 0 },
		{ 0, 300, 0 },
		{ 1, 50, 1 },    // 0.49 rounds to 0, raised to 1
		{ -1, 50, -1 },
		{ 3, 150, 4 },   // 4.49: an exact half rounds down
		{ 5, 110, 5 },   // 5.49
		{ 6, 125, 7 },
		{ 13, 100, 13 },
		{ 13, 150, 19 },
		{ 14, 150, 21 }, // 20.99
		{ 13, 50, 6 },
		{ -13, 150, -19 },
		{ 635, 300, 1905 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(style::ConvertScale(c.value, c.scale), c.expected)
			<< c.value << " at " << c.scale;
	}
}

// The program's style sheet is written at 100 %: its pixel sizes follow
// the scale, and nothing else in it changes.
TEST(StyleScale, SheetPixelsFollowTheScale) {
	struct Case {
		const char *sheet = nullptr;
		int scale = 100;
		const char *expected = nullptr;
	};
	// Whole pixel counts are scaled. A 1px border at 150 % is 1.5 and stays at 1, the digits in
	// a16px belong to a file name, and 1.5px is left alone instead of having its 5px part doubled.
	const auto cases = std::vector<Case>{
		{ "QCheckBox { font-size: 16px; }", 200, "QCheckBox { font-size: 32px; }" },
		{ "margin: -4px 0px -4px 0px;", 200, "margin: -8px 0px -8px 0px;" },
		{ "border: 1px solid #1D1E44;", 150, "border: 1px solid #1D1E44;" },
		{ "height: 40px; width:16px", 150, "height: 60px; width:24px" },
		{ "image: url(:/Widgets/a16px.png); width: 1.5px;", 200,
			"image: url(:/Widgets/a16px.png); width: 1.5px;" },
		{ "QCheckBox { font-size: 16px; }", 100, "QCheckBox { font-size: 16px; }" },
	};
	for (const auto &[sheet, scale, expected] : cases) {
		EXPECT_EQ(
			style::ScaleSheetPixels(QString::fromLatin1(sheet), scale),
			QString::fromLatin1(expected)) << sheet << " at " << scale;
	}
}

// The floating point overload may reach zero, while the integer one keeps 1 at 50 %. 1.5 at 150 %
// is 2.25 and becomes 2. Zero and minus zero compare equal, so the last check does not see the
// sign.
TEST(StyleScale, ConvertScaleDoubleHasNoMinimum) {
	EXPECT_EQ(style::ConvertScale(0.5, 100), 0.);
	EXPECT_EQ(style::ConvertScale(1.5, 150), 2.);
	EXPECT_EQ(style::ConvertScale(-0.5, 100), -0.);
}

TEST(StyleScale, ConvertScaleUsesCurrentScale) {
	EXPECT_EQ(style::ConvertScale(13), style::ConvertScale(13, style::Scale()));
}

TEST(StyleScale, RatioAndScaleClamps) {
	// The guard needs a name: an unnamed temporary would be destroyed at the end of this
	// statement, before the ratio is changed.
	const auto restore = RatioRestorer();
	const std::pair<int, int> ratios[] = {
		{ -3, 1 }, { 0, 1 }, { 1, 1 }, { 3, 3 }, { 6, 6 }, { 9, 6 },
	};
	for (const auto &[ratio, stored] : ratios) {
		style::SetDevicePixelRatio(ratio);
		EXPECT_EQ(style::DevicePixelRatio(), stored) << ratio;
	}

	EXPECT_EQ(style::MaxScaleForRatio(1), 300);
	EXPECT_EQ(style::MaxScaleForRatio(2), 200);
	EXPECT_EQ(style::MaxScaleForRatio(3), 200);
	EXPECT_EQ(style::MaxScaleForRatio(6), 200);

	struct Case {
		int ratio;
		int scale;
		int expected;
	};
	// Scale 0 passes through unclamped; the other values are held between 50 and the limit of the
	// ratio, so 250 at ratio 2 becomes 200.
	const Case cases[] = {
		{ 1, 0, 0 },
		{ 1, 30, 50 },
		{ 1, 50, 50 },
		{ 1, 400, 300 },
		{ 1, 300, 300 },
		{ 2, 250, 200 },
		{ 2, 0, 0 },
		{ 3, 125, 125 },
	};
	for (const auto &c : cases) {
		// CheckScale takes no ratio, so the case's ratio has to be stored first.
		style::SetDevicePixelRatio(c.ratio);
		EXPECT_EQ(style::CheckScale(c.scale), c.expected)
			<< c.scale << " with ratio " << c.ratio;
	}
}

TEST(StyleScaleDeath, BadArguments) {
	EXPECT_DEATH(style::SetScale(0), "\"scale != 0\" style_core_scale");
	EXPECT_DEATH(
		(void)style::MaxScaleForRatio(0),
		"\"ratio > 0\" style_core_scale");
}

TEST(StyleCore, NestedShortAnimationsChangeOnce) {
	auto values = std::vector<bool>();
	auto lifetime = rpl::lifetime();
	style::ShortAnimationPlaying() | rpl::start_with_next([&](bool value) {
		values.push_back(value);
	}, lifetime);
	style::internal::StartShortAnimation();
	style::internal::StartShortAnimation();
	style::internal::StopShortAnimation();
	// The subscriber gets the current false at once, then true for the first start. The second
	// start and the first stop change nothing, because one animation is still running.
	EXPECT_EQ(values, (std::vector<bool>{ false, true }));
	style::internal::StopShortAnimation();
	EXPECT_EQ(values, (std::vector<bool>{ false, true, false }));
}

// Builds a one-row coverage mask. A single row lets the bytes be written in sequence without
// regard to scan line padding.
[[nodiscard]] QImage Mask(std::initializer_list<uchar> values) {
	auto result = QImage(int(values.size()), 1, QImage::Format_Grayscale8);
	auto bits = result.bits();
	for (const auto value : values) {
		*bits++ = value;
	}
	return result;
}

TEST(StyleCore, ColorizePixels) {
	struct Case {
		QColor color;
		uchar mask;
		QRgb expected;
	};
	// The expected values follow value * (mask + 1) >> 8, so 255 keeps a channel intact. The last
	// row has factor 65: 255, 200, 100 and 50 become 64, 50, 25 and 12, or 0x40, 0x32, 0x19 and
	// 0x0C.
	const Case cases[] = {
		{ QColor(255, 0, 0), 0, 0x00000000 },
		{ QColor(255, 0, 0), 255, 0xFFFF0000 },
		{ QColor(0x12, 0x34, 0x56), 255, 0xFF123456 },
		// The colour's alpha premultiplies it: 255 * 129 / 256 = 128.
		{ QColor(255, 255, 255, 128), 255, 0x80808080 },
		{ QColor(255, 255, 255, 0), 255, 0x00000000 },
		// (255 * 129) >> 8 = 128 per channel at half coverage.
		{ QColor(255, 255, 255), 128, 0x80808080 },
		{ QColor(200, 100, 50), 64, 0x4032190C },
	};
	for (const auto &c : cases) {
		const auto mask = Mask({ c.mask });
		auto result = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
		style::colorizeImage(mask, c.color, &result);
		EXPECT_EQ(test::Pixel(result, 0, 0), c.expected)
			<< c.color.name(QColor::HexArgb).toStdString()
			<< " mask " << int(c.mask);
	}
}

TEST(StyleCore, ColorizeRectanglesAndAlphaMasks) {
	const auto mask = Mask({ 0, 255, 128, 255 });
	auto whole = QImage(4, 1, QImage::Format_ARGB32_Premultiplied);
	// Starts from a nonzero fill to show that a zero mask value overwrites the pixel instead of
	// skipping it.
	whole.fill(0x12345678);
	style::colorizeImage(mask, Qt::white, &whole);
	EXPECT_EQ(test::Pixel(whole, 0, 0), 0x00000000u);
	EXPECT_EQ(test::Pixel(whole, 1, 0), 0xFFFFFFFFu);
	EXPECT_EQ(test::Pixel(whole, 3, 0), 0xFFFFFFFFu);

	auto part = QImage(3, 2, QImage::Format_ARGB32_Premultiplied);
	part.fill(0);
	// Takes mask columns 1 and 2, holding 255 and 128, to row 1 starting at column 1; the rest
	// stays at zero.
	style::colorizeImage(
		mask,
		Qt::white,
		&part,
		QRect(1, 0, 2, 1),
		QPoint(1, 1));
	EXPECT_EQ(test::Pixel(part, 0, 1), 0x00000000u);
	EXPECT_EQ(test::Pixel(part, 1, 1), 0xFFFFFFFFu);
	EXPECT_EQ(test::Pixel(part, 2, 1), 0x80808080u);
	EXPECT_EQ(test::Pixel(part, 1, 0), 0x00000000u);

	auto alphaMask = QImage(1, 1, QImage::Format_ARGB32);
	// Black with full alpha tells the two readings apart: as grey it would be no coverage, through
	// alpha it is full. The ratio of 2 must pass to the result.
	alphaMask.fill(QColor(0, 0, 0, 255));
	alphaMask.setDevicePixelRatio(2.);
	auto fromAlpha = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
	style::colorizeImage(
		alphaMask,
		Qt::red,
		&fromAlpha,
		QRect(),
		QPoint(),
		true);
	EXPECT_EQ(test::Pixel(fromAlpha, 0, 0), 0xFFFF0000u);
	EXPECT_EQ(fromAlpha.devicePixelRatio(), 2.);
}

TEST(StyleCoreDeath, ColorizeChecksItsArguments) {
	const auto mask = Mask({ 255, 255 });
	auto small = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
	EXPECT_DEATH(
		style::colorizeImage(mask, Qt::red, &small),
		"outResult->rect\\(\\).contains");
	auto big = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
	// The rectangle covers columns 1 and 2 of a mask two wide; the result is large enough, so the
	// source check is the one that fails.
	EXPECT_DEATH(
		style::colorizeImage(mask, Qt::red, &big, QRect(1, 0, 2, 1)),
		"src.rect\\(\\).contains\\(srcRect\\)");
}

TEST(StyleCore, Contrast) {
	using style::internal::EnsureContrast;
	using style::internal::GoodForContrast;

	EXPECT_TRUE(GoodForContrast(QColor(0x22, 0x22, 0x22), Qt::white));
	EXPECT_FALSE(GoodForContrast(Qt::white, Qt::white));
	EXPECT_FALSE(GoodForContrast(QColor(0xF0, 0xF0, 0xF0), Qt::white));

	EXPECT_EQ(
		EnsureContrast(QColor(0x22, 0x22, 0x22), Qt::white),
		QColor(0x22, 0x22, 0x22));

	struct Case {
		QColor over;
		QColor under;
		int lightness;
		int alpha;
	};
	// In the opaque rows the shift is 64 from the colour's own lightness, 150 to 214 and 130 to
	// 66, away from the background. For equal colours it goes up at 128 and down at 129.
	const Case cases[] = {
		// Equal to the background: its lightness plus or minus 64.
		{ QColor(100, 100, 100), QColor(100, 100, 100), 164, 255 },
		{ QColor(128, 128, 128), QColor(128, 128, 128), 192, 255 },
		{ QColor(129, 129, 129), QColor(129, 129, 129), 65, 255 },
		{ Qt::white, Qt::white, 191, 255 },
		// Close to it: moved away from it.
		{ QColor(150, 150, 150), QColor(140, 140, 140), 214, 255 },
		{ QColor(130, 130, 130), QColor(140, 140, 140), 66, 255 },
		// Nearly transparent: the alpha is raised and the lightness moved.
		{ QColor(0, 0, 0, 10), Qt::white, 191, 64 },
	};
	for (const auto &c : cases) {
		const auto result = EnsureContrast(c.over, c.under);
		EXPECT_EQ(result.lightness(), c.lightness)
			<< c.over.name(QColor::HexArgb).toStdString();
		EXPECT_EQ(result.alpha(), c.alpha)
			<< c.over.name(QColor::HexArgb).toStdString();
	}
}

TEST(StyleCore, TransparentPlaceholderIsACheckerboard) {
	const auto image = style::TransparentPlaceholder();
	ASSERT_EQ(image.size(), QSize(8, 8));
	EXPECT_EQ(test::Pixel(image, 0, 0), 0xFFFFFFFFu);
	EXPECT_EQ(test::Pixel(image, 7, 7), 0xFFFFFFFFu);
	EXPECT_EQ(test::Pixel(image, 0, 7), 0xFFCCCCCCu);
	EXPECT_EQ(test::Pixel(image, 7, 0), 0xFFCCCCCCu);
}

} // namespace
