/*
 * Checks how icons and pictures choose their source, scale it, place it and share decoded results.
 * Encoded masks are built in memory and put into icons or pictures, and the tests read back sizes
 * and single pixels. Scale, ratio and text direction are global, so they must be set before an
 * icon is measured or painted, and the fixture resets them after each test. Since results are
 * cached by mask address, the fixture's helper hands out a new address on each call.
 */
#include "test_pictures.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_icon.h"
#include "ui/style/style_core_image.h"
#include "ui/style/style_palette.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <deque>

namespace {

using style::internal::Color;
using style::internal::Icon;
using style::internal::IconMask;
using style::internal::Image;
using style::internal::ImageMask;
using style::internal::MonoIcon;
using style::internal::MonoImage;
using style::internal::OwnedColor;

// Scale and ratio are process-wide; every test puts them back. The caches
// are keyed by mask address, so masks live to the end of the process.
class StyleIcons : public testing::Test {
protected:
	void TearDown() override {
		style::SetScale(100);
		style::SetDevicePixelRatio(1);
		style::SetRightToLeft(false);
	}

	template <typename Mask>
	static const Mask *mask(const QByteArray &bytes) {
		// A deque keeps references to its elements valid when it grows at the end, which a vector
		// would not. Both containers are static, one pair per mask type, so the pointers handed
		// out stay valid and distinct.
		static auto storage = std::deque<QByteArray>();
		static auto masks = std::deque<Mask>();
		storage.push_back(bytes);
		masks.push_back({
			reinterpret_cast<const uchar*>(storage.back().constData()),
			int(storage.back().size()),
		});
		return &masks.back();
	}

};

[[nodiscard]] int AlphaAt(const QImage &image, int x = 0, int y = 0) {
	return qAlpha(test::Pixel(image, x, y));
}

TEST_F(StyleIcons, SpriteSourcePerScaleAndRatio) {
	// A 4 x 3 icon; each cell of the sprite has its own coverage.
	const auto sprite = test::Sprite(4, 3, 60, 120, 180);
	struct Case {
		int scale;
		int ratio;
		QSize size;
		QSize pixels;
		int coverage;
	};
	// Scale times ratio picks the cell: 100 takes the first, 75, 150 and 200 the second, 250 and
	// 300 the third. At 250 % a height of 3 is 7.5 and becomes 7. At 150 % with ratio 2 there are
	// 9 pixel rows, and the logical 4.5 becomes 5.
	const Case cases[] = {
		{ 100, 1, { 4, 3 }, { 4, 3 }, 60 },
		{ 150, 1, { 6, 4 }, { 6, 4 }, 120 },
		{ 75, 1, { 3, 2 }, { 3, 2 }, 120 },
		{ 100, 2, { 4, 3 }, { 8, 6 }, 120 },
		{ 200, 1, { 8, 6 }, { 8, 6 }, 120 },
		{ 300, 1, { 12, 9 }, { 12, 9 }, 180 },
		{ 250, 1, { 10, 7 }, { 10, 7 }, 180 },
		{ 150, 2, { 6, 5 }, { 12, 9 }, 180 },
		{ 125, 2, { 5, 4 }, { 10, 8 }, 180 },
	};
	for (const auto &c : cases) {
		style::SetScale(c.scale);
		style::SetDevicePixelRatio(c.ratio);
		const auto icon = Icon(
			std::in_place,
			MonoIcon(mask<IconMask>(sprite), st::windowBg, QPoint()));
		EXPECT_EQ(icon.size(), c.size) << c.scale << "% x" << c.ratio;
		// The instance has the logical size at the ratio; the decoded
		// mask fills its part of it.
		const auto image = icon.instance(Qt::white);
		EXPECT_EQ(image.size(), c.size * c.ratio) << c.scale << "% x" << c.ratio;
		EXPECT_EQ(AlphaAt(image), c.coverage) << c.scale << "% x" << c.ratio;
		EXPECT_EQ(AlphaAt(image, c.pixels.width() - 1, c.pixels.height() - 1), c.coverage);
		// At 150 % with ratio 2 the instance is 5 * 2 = 10 rows high and the mask has 9, so the
		// last row has to stay clear.
		if (image.height() > c.pixels.height()) {
			EXPECT_EQ(AlphaAt(image, 0, image.height() - 1), 0);
		}

		// Painted at the ratio, the pixmap covers its device pixels only.
		auto canvas = QImage(
			c.pixels + QSize(2, 2),
			QImage::Format_ARGB32_Premultiplied);
		// The canvas has two spare pixels on each axis, so the read past the icon's edge stays
		// inside it.
		canvas.setDevicePixelRatio(c.ratio);
		canvas.fill(0);
		auto p = QPainter(&canvas);
		icon.paint(p, QPoint(), canvas.width());
		p.end();
		EXPECT_EQ(AlphaAt(canvas, c.pixels.width() - 1, c.pixels.height() - 1), c.coverage);
		EXPECT_EQ(AlphaAt(canvas, c.pixels.width() + 1, 0), 0);
	}
}

TEST_F(StyleIcons, InstanceAtAnotherScaleLeavesTheCaches) {
	const auto sprite = mask<IconMask>(test::Sprite(4, 3, 60, 120, 180));
	const auto icon = Icon(std::in_place, MonoIcon(sprite, st::windowBg, QPoint()));
	// Asks for 300 % while the current scale stays at 100. The instance is 12 x 9 from the third
	// cell, with red premultiplied to 180, and the icon must still measure 4 x 3 afterwards.
	const auto image = icon.instance(QColor(255, 0, 0), 300);
	EXPECT_EQ(image.size(), QSize(12, 9));
	EXPECT_EQ(test::Pixel(image, 0, 0), qRgba(180, 0, 0, 180));
	EXPECT_EQ(icon.size(), QSize(4, 3));
}

TEST_F(StyleIcons, MasksAndPixmapsAreShared) {
	const auto first = test::Sprite(2, 2, 255, 255, 255);
	const auto second = test::Sprite(2, 2, 0, 0, 0);
	static auto bytes = first;
	static auto shared = IconMask{ reinterpret_cast<const uchar*>(bytes.constData()), int(bytes.size()) };
	const auto red = OwnedColor(Qt::red);
	const auto sameRed = OwnedColor(Qt::red);
	const auto blue = OwnedColor(Qt::blue);

	const auto a = Icon(std::in_place, MonoIcon(&shared, red.color(), QPoint()));
	// Measuring the icon also decodes the mask, which has to happen before the bytes are swapped.
	ASSERT_EQ(a.size(), QSize(2, 2));

	// Later parts of the same mask must not decode the bytes again.
	bytes = second;
	// The same mask object now describes a fully transparent sprite. A second decode would leave
	// the pixels of b and c empty, so their colours prove that the decoded mask was reused, even
	// for a different colour.
	shared = IconMask{ reinterpret_cast<const uchar*>(bytes.constData()), int(bytes.size()) };
	const auto b = Icon(std::in_place, MonoIcon(&shared, sameRed.color(), QPoint()));
	const auto c = Icon(std::in_place, MonoIcon(&shared, blue.color(), QPoint()));

	auto canvas = QImage(6, 2, QImage::Format_ARGB32_Premultiplied);
	canvas.fill(0);
	auto p = QPainter(&canvas);
	a.paint(p, 0, 0, 6);
	b.paint(p, 2, 0, 6);
	c.paint(p, 4, 0, 6);
	p.end();
	EXPECT_EQ(test::Pixel(canvas, 1, 1), 0xFFFF0000u);
	EXPECT_EQ(test::Pixel(canvas, 3, 1), 0xFFFF0000u);
	EXPECT_EQ(test::Pixel(canvas, 5, 1), 0xFF0000FFu);
}

TEST_F(StyleIcons, PlaceholdersPaintTheirColour) {
	const auto placeholder = mask<IconMask>(test::Placeholder(16, 16));
	const auto green = OwnedColor(Qt::green);
	const auto icon = Icon(
		std::in_place,
		MonoIcon(placeholder, green.color(), QPoint(2, 3)));
	// The offset counts in the size: 2 + 16 = 18 and 3 + 16 = 19.
	EXPECT_EQ(icon.size(), QSize(18, 19));
	const auto image = Icon(
		std::in_place,
		MonoIcon(placeholder, green.color(), QPoint())).instance(Qt::red);
	EXPECT_EQ(image.size(), QSize(16, 16));
	EXPECT_EQ(test::Pixel(image, 15, 15), 0xFFFF0000u);

	style::SetScale(150);
	const auto scaled = Icon(
		std::in_place,
		MonoIcon(mask<IconMask>(test::Placeholder(16, 16)), green.color(), QPoint()));
	EXPECT_EQ(scaled.size(), QSize(24, 24));
	// The icon made first was measured at scale 100, so the scale goes back before it is painted.
	style::SetScale(100);

	// Right to left: x = 100 - (10 + 2) - 16 = 72, y = 5 + 3.
	style::SetRightToLeft(true);
	auto canvas = QImage(100, 40, QImage::Format_ARGB32_Premultiplied);
	canvas.fill(0);
	auto p = QPainter(&canvas);
	icon.paint(p, QPoint(10, 5), 100);
	p.end();
	// The icon fills columns 72 to 87 and rows 8 to 23; the zero checks lie one pixel outside on
	// the left, right and top.
	EXPECT_EQ(test::Pixel(canvas, 72, 8), 0xFF00FF00u);
	EXPECT_EQ(test::Pixel(canvas, 87, 23), 0xFF00FF00u);
	EXPECT_EQ(test::Pixel(canvas, 71, 8), 0u);
	EXPECT_EQ(test::Pixel(canvas, 88, 8), 0u);
	EXPECT_EQ(test::Pixel(canvas, 72, 7), 0u);
}

TEST_F(StyleIcons, SizesFromOffsetsAndEmptyIcons) {
	const auto placeholder = mask<IconMask>(test::Placeholder(10, 10));
	const auto icon = Icon(
		std::in_place,
		MonoIcon(placeholder, st::windowBg, QPoint(0, 4)),
		MonoIcon(placeholder, st::windowBg, QPoint(6, 0)));
	// The size reaches to the furthest edge of the parts: max(0 + 10, 6 + 10) = 16 wide and max(4
	// + 10, 0 + 10) = 14 high.
	EXPECT_EQ(icon.size(), QSize(16, 14));

	const auto empty = Icon(std::in_place);
	EXPECT_EQ(empty.size(), QSize(0, 0));
	auto canvas = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
	canvas.fill(0);
	auto p = QPainter(&canvas);
	empty.fill(p, canvas.rect());
	p.end();
	EXPECT_EQ(test::Pixel(canvas, 1, 1), 0u);
}

TEST_F(StyleIcons, ShortMasksAreNotPlaceholders) {
	// Nine bytes hold the prefix and no size, so the invalid size (-1, -1) is returned, meaning
	// this is no placeholder. Extra bytes after a complete one are ignored.
	EXPECT_EQ(
		style::internal::GeneratedMaskSize(
			reinterpret_cast<const uchar*>("GENERATE:"), 9, 100, false),
		QSize(-1, -1));
	auto trailing = test::Placeholder(3, 5) + "tail";
	EXPECT_EQ(
		style::internal::GeneratedMaskSize(
			reinterpret_cast<const uchar*>(trailing.constData()),
			int(trailing.size()),
			100,
			false),
		QSize(3, 5));
}

TEST_F(StyleIcons, BadMasksFail) {
	// This data has the placeholder prefix and fails as a bad placeholder; the bytes without the
	// prefix are taken for an encoded picture and fail there.
	const auto bad = mask<IconMask>(QByteArray("GENERATE:SIZ:0000000"));
	EXPECT_DEATH(
		(void)Icon(std::in_place, MonoIcon(bad, st::windowBg, QPoint())).size(),
		"Unexpected: Bad data in generated icon!");
	const auto garbage = mask<IconMask>(QByteArray("not a picture"));
	EXPECT_DEATH(
		(void)Icon(std::in_place, MonoIcon(garbage, st::windowBg, QPoint())).size(),
		"!maskImage.isNull\\(\\)");
	// An instance needs an icon of exactly one part, so two parts abort even though each is valid.
	const auto placeholder = mask<IconMask>(test::Placeholder(4, 4));
	EXPECT_DEATH(
		(void)Icon(
			std::in_place,
			MonoIcon(placeholder, st::windowBg, QPoint()),
			MonoIcon(placeholder, st::windowBg, QPoint())).instance(Qt::red),
		"_parts.size\\(\\) == 1");
}

// Three sources for one picture, sized for 100, 200 and 300 %. The pointers do not own; the masks
// live in the static storage of the fixture's helper.
struct Pictures {
	const ImageMask *one = nullptr;
	const ImageMask *two = nullptr;
	const ImageMask *three = nullptr;
};

class StyleImages : public StyleIcons {
protected:
	// Each source has its own size and colour, so a decoded pixel tells which one was used. The
	// second can be replaced to test bad data.
	Pictures pictures(QByteArray two = test::Picture(8, 6, Qt::green)) {
		return {
			mask<ImageMask>(test::Picture(4, 3, Qt::red)),
			mask<ImageMask>(two),
			mask<ImageMask>(test::Picture(12, 9, Qt::blue)),
		};
	}

};

TEST_F(StyleImages, SourcePerScaleAndRatio) {
	struct Case {
		int scale;
		int ratio;
		QSize pixels;
		QRgb color;
	};
	const Case cases[] = {
		{ 100, 1, { 4, 3 }, 0xFFFF0000 },
		{ 100, 2, { 8, 6 }, 0xFF00FF00 },
		{ 125, 1, { 5, 4 }, 0xFF00FF00 },
		{ 250, 1, { 10, 7 }, 0xFF0000FF },
		{ 150, 2, { 12, 9 }, 0xFF0000FF },
	};
	for (const auto &c : cases) {
		style::SetScale(c.scale);
		style::SetDevicePixelRatio(c.ratio);
		const auto source = pictures();
		const auto image = Image(
			std::in_place,
			MonoImage(source.one, source.two, source.three, QPoint()));
		const auto decoded = image.ensureImage();
		EXPECT_EQ(decoded.size(), c.pixels) << c.scale << "% x" << c.ratio;
		EXPECT_EQ(test::Pixel(decoded, 0, 0), c.color) << c.scale << "% x" << c.ratio;
		EXPECT_EQ(
			image.size(),
			QSize(
				qRound(c.pixels.width() / double(c.ratio)),
				qRound(c.pixels.height() / double(c.ratio))))
			<< c.scale << "% x" << c.ratio;
	}
}

TEST_F(StyleImages, MissingPictureFallsBackToTheFirstOnce) {
	// At 150 % the second picture would be used, but its bytes cannot be decoded. The red first
	// one is scaled instead, 4 x 3 to 6 x 4, as 4.5 rounds down.
	style::SetScale(150);
	const auto source = pictures(QByteArray("broken"));
	const auto image = Image(
		std::in_place,
		MonoImage(source.one, source.two, source.three, QPoint()));
	auto &log = test::InstallIntegration();
	// Earlier lines are dropped so that the count below covers this picture alone. One line after
	// both the decode and the size call shows that the failure is reported once.
	log.clear();
	const auto decoded = image.ensureImage();
	EXPECT_EQ(decoded.size(), QSize(6, 4));
	EXPECT_EQ(test::Pixel(decoded, 3, 2), 0xFFFF0000u);
	EXPECT_EQ(image.size(), QSize(6, 4));
	EXPECT_EQ(log.mainLines().filter(QStringLiteral("Style Error")).size(), 1);
}

TEST_F(StyleImages, PaintsOwnColoursAndShares) {
	const auto source = pictures();
	const auto first = Image(
		std::in_place,
		MonoImage(source.one, source.two, source.three, QPoint()));
	const auto second = Image(
		std::in_place,
		MonoImage(source.one, source.two, source.three, QPoint(4, 0)));
	auto canvas = QImage(8, 3, QImage::Format_ARGB32_Premultiplied);
	canvas.fill(0);
	auto p = QPainter(&canvas);
	first.paint(p, 0, 0, 8);
	second.paint(p, 0, 0, 8);
	p.end();
	EXPECT_EQ(test::Pixel(canvas, 1, 1), 0xFFFF0000u);
	EXPECT_EQ(test::Pixel(canvas, 6, 1), 0xFFFF0000u);

	EXPECT_TRUE(Image(std::in_place).ensureImage().isNull());
	const auto other = pictures();
	const auto two = Image(
		std::in_place,
		MonoImage(source.one, source.two, source.three, QPoint()),
		MonoImage(other.three, other.three, other.three, QPoint()));
	// Decoding returns the first part, here red, while the size covers both parts and follows the
	// 12 x 9 one.
	EXPECT_EQ(two.ensureImage().pixel(0, 0), 0xFFFF0000u);
	EXPECT_EQ(two.size(), QSize(12, 9));
}

} // namespace
