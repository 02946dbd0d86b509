/*
 * Paints rounded rectangles on a white canvas and probes single pixels to see which parts were
 * drawn. The shape is treated as four corner squares of the radius's size with bands and a centre
 * between them, so the probes sit inside one part at a time. Sizes around twice the radius check
 * where a band has no room left.
 */
#include "ui/round_rect.h"

#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

using Ui::RoundRect;

constexpr auto kRadius = 6;

// Paints on a white canvas and tells which probe points changed.
struct Canvas {
	explicit Canvas(QSize size) : image(size, QImage::Format_ARGB32_Premultiplied) {
		image.fill(Qt::white);
	}
	bool painted(int x, int y) const {
		return image.pixelColor(x, y) != QColor(Qt::white);
	}
	QImage image;
};

// Must differ from white, because the canvas takes a white pixel for an unpainted one.
const style::internal::Color &Fill() {
	return st::black;
}

TEST(RoundRectTest, CornerImagesCoverTheRadius) {
	const auto rounded = RoundRect(kRadius, Fill());
	auto canvas = Canvas(QSize(40, 40));
	{
		// The block ends the painter before the image is probed.
		auto p = QPainter(&canvas.image);
		rounded.paint(p, QRect(0, 0, 40, 40), RectPart::AllCorners);
	}
	// Only the corners: the middle of the corner squares, not the bands.
	EXPECT_TRUE(canvas.painted(kRadius - 1, kRadius - 1));
	// With a radius of 6 this is (34, 34), the mirror image of (5, 5) at the opposite corner.
	EXPECT_TRUE(canvas.painted(39 - kRadius + 1, 39 - kRadius + 1));
	// The outermost pixel lies outside the arc and stays white.
	EXPECT_FALSE(canvas.painted(0, 0));
	EXPECT_FALSE(canvas.painted(20, 2));
	EXPECT_FALSE(canvas.painted(20, 20));
}

TEST(RoundRectTest, BandsNeedRoomForBothCorners) {
	const auto rounded = RoundRect(kRadius, Fill());
	struct Case {
		QRect rect;
		RectParts parts;
		QPoint probe;
		bool painted;
	};
	// Leaves the corners out, so a painted probe can only come from a band or the centre.
	const auto all = RectPart::Top | RectPart::Left | RectPart::Center
		| RectPart::Right | RectPart::Bottom;
	// Two corners take 2 * 6 = 12 pixels. At a width of 11 nothing is drawn; at 12 the top band
	// would be 12 - 12 = 0 wide, while the left band still covers x from 0 to 5.
	for (const auto &[rect, parts, probe, painted] : {
			// Narrower than two corners with both side bands: nothing.
			Case{ QRect(0, 0, 2 * kRadius - 1, 30), all, { 3, 15 }, false },
			// Exactly two corners wide: no top band, the side bands stay.
			Case{ QRect(0, 0, 2 * kRadius, 30), RectParts(RectPart::Top), { 6, 2 }, false },
			Case{ QRect(0, 0, 2 * kRadius, 30), all, { 3, 15 }, true },
			// Exactly two corners high: no middle band.
			Case{ QRect(0, 0, 30, 2 * kRadius), all, { 3, 6 }, false },
			Case{ QRect(0, 0, 30, 2 * kRadius), all, { 15, 2 }, true } }) {
		auto canvas = Canvas(QSize(40, 40));
		{
			auto p = QPainter(&canvas.image);
			rounded.paint(p, rect, parts);
		}
		EXPECT_EQ(canvas.painted(probe.x(), probe.y()), painted)
			<< rect.width() << "x" << rect.height();
	}
}

TEST(RoundRectTest, SomeRoundedFillsTheOtherCornersSquare) {
	const auto rounded = RoundRect(kRadius, Fill());
	auto canvas = Canvas(QSize(40, 40));
	{
		auto p = QPainter(&canvas.image);
		rounded.paintSomeRounded(
			p,
			QRect(0, 0, 40, 40),
			RectParts(RectPart::TopLeft));
	}
	// The one corner asked to be round leaves its tip white; the other three are filled to the
	// last pixel.
	EXPECT_FALSE(canvas.painted(0, 0));
	EXPECT_TRUE(canvas.painted(39, 0));
	EXPECT_TRUE(canvas.painted(0, 39));
	EXPECT_TRUE(canvas.painted(39, 39));
	EXPECT_TRUE(canvas.painted(20, 20));

	// Too narrow for the bands: only the square corners.
	auto narrow = Canvas(QSize(40, 40));
	{
		auto p = QPainter(&narrow.image);
		// No part is named as rounded, so all four corners are square. They are 6 pixels each and
		// overlap in a width of 8; the probe at (4, 15) lies between the upper pair, ending at y =
		// 5, and the lower pair, starting at y = 24.
		rounded.paintSomeRounded(p, QRect(0, 0, 8, 30), RectParts());
	}
	EXPECT_TRUE(narrow.painted(1, 1));
	EXPECT_TRUE(narrow.painted(7, 29));
	EXPECT_FALSE(narrow.painted(4, 15));
}

TEST(RoundRectTest, NewColourReachesFillsAndCorners) {
	auto rounded = RoundRect(kRadius, st::black);
	// Changes the colour after construction, so a fill still kept from black would show up.
	rounded.setColor(st::themeColor);
	auto canvas = Canvas(QSize(40, 40));
	{
		auto p = QPainter(&canvas.image);
		rounded.paint(p, QRect(0, 0, 40, 40), RectPart::AllCorners
			| RectPart::Top | RectPart::Left | RectPart::Center
			| RectPart::Right | RectPart::Bottom);
	}
	EXPECT_EQ(canvas.image.pixelColor(20, 20), st::themeColor->c);
	EXPECT_EQ(canvas.image.pixelColor(kRadius, kRadius), st::themeColor->c);
}

} // namespace
