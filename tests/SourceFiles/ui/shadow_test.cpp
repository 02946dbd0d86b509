/*
 * Paints box shadows from solid-colour images onto a transparent canvas and reads single pixels
 * back, so the colour found at a point tells which image reached it. Sides and Corners supply the
 * images, Outset the extents around the box; Paint combines them and ExpectProbes compares the
 * result with a list of points. The pixel ratio and the text direction are set outside the call
 * that paints, so the tests that change them put them back right after painting. The last test
 * covers the plain line widget with its default colour and with one passed in.
 */
#include "ui/widgets/shadow.h"

#include "ui/style/style_basic.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Images = std::array<QImage, 4>;

// A separate opaque colour for each part makes a swapped or misplaced image show up as a wrong
// colour, not just as a filled pixel.
const auto kLeft = QColor(200, 0, 0);
const auto kTop = QColor(0, 200, 0);
const auto kRight = QColor(0, 0, 200);
const auto kBottom = QColor(200, 200, 0);
const auto kTopLeft = QColor(200, 0, 200);
const auto kBottomLeft = QColor(0, 200, 200);
const auto kTopRight = QColor(100, 50, 0);
const auto kBottomRight = QColor(0, 50, 100);
// Equals what the cleared canvas holds, so it stands for "nothing was painted here".
const auto kNone = QColor(0, 0, 0, 0);

// Scales the pixel size and then sets the ratio, so the logical size stays as asked: { 9, 1 } at
// ratio 2 is 18 x 2 pixels.
[[nodiscard]] QImage Filled(QSize logical, QColor color, int ratio) {
	auto result = QImage(logical * ratio, QImage::Format_ARGB32_Premultiplied);
	result.fill(color);
	result.setDevicePixelRatio(ratio);
	return result;
}

// Sides 9 wide (left, right), 8 and 10 high (top, bottom), corners
// 12 x 12, in logical pixels.
[[nodiscard]] Images Sides(int ratio = 1) {
	// The order is left, top, right, bottom; tests clear entries by index, so sides[1] is the top
	// and sides[3] the bottom.
	return {
		Filled({ 9, 1 }, kLeft, ratio),
		Filled({ 1, 8 }, kTop, ratio),
		Filled({ 9, 1 }, kRight, ratio),
		Filled({ 1, 10 }, kBottom, ratio),
	};
}

[[nodiscard]] Images Corners(int ratio = 1) {
	// The order goes down the left column first, then down the right one, so corners[1] is the
	// bottom-left image.
	return {
		Filled({ 12, 12 }, kTopLeft, ratio),
		Filled({ 12, 12 }, kBottomLeft, ratio),
		Filled({ 12, 12 }, kTopRight, ratio),
		Filled({ 12, 12 }, kBottomRight, ratio),
	};
}

[[nodiscard]] style::Shadow Outset() {
	auto result = style::Shadow();
	// Equal to the thickness of the side images. Around the box (30, 30, 40, 40) the shadow covers
	// x from 21 to 78 and y from 22 to 79.
	result.extend = QMargins(9, 8, 9, 10);
	return result;
}

// The shadow around (30, 30, 40, 40) on a 100 x 100 canvas.
[[nodiscard]] QImage Paint(
		const Images &sides,
		const Images &corners,
		QRect box = QRect(30, 30, 40, 40),
		int ratio = 1) {
	auto result = QImage(
		QSize(100, 100) * ratio,
		QImage::Format_ARGB32_Premultiplied);
	// A new QImage has undefined pixels; without this the kNone probes would read garbage.
	result.fill(Qt::transparent);
	result.setDevicePixelRatio(ratio);
	auto p = QPainter(&result);
	Ui::Shadow::paint(p, box, 100, Outset(), sides, corners);
	p.end();
	return result;
}

struct Probe {
	int x = 0;
	int y = 0;
	QColor color;
};

void ExpectProbes(
		const QImage &image,
		const std::vector<Probe> &probes,
		int ratio = 1) {
	// Probes are in logical pixels: at ratio 2 the point 21,22 reads the device pixel 42,44.
	for (const auto &[x, y, color] : probes) {
		EXPECT_EQ(image.pixelColor(x * ratio, y * ratio), color)
			<< "at " << x << "," << y;
	}
}

TEST(ShadowTest, FourSidesAndCorners) {
	// The probes sit on both sides of each seam. A top-left corner from 21,22 ends at 32,33, so
	// the left strip starts at y = 34 and ends at 67, above the bottom corner at 80 - 12 = 68. The
	// right corners start at 79 - 12 = 67, which leaves x from 33 to 66 for the rows.
	const auto image = Paint(Sides(), Corners());
	ExpectProbes(image, {
		// Left column: the corners at their size, the strip between.
		{ 21, 22, kTopLeft }, { 32, 33, kTopLeft }, { 25, 34, kLeft },
		{ 29, 67, kLeft }, { 25, 68, kBottomLeft }, { 32, 79, kBottomLeft },
		{ 30, 50, kNone }, { 20, 50, kNone }, { 25, 80, kNone },
		// Right column.
		{ 67, 22, kTopRight }, { 70, 34, kRight }, { 78, 67, kRight },
		{ 78, 68, kBottomRight }, { 69, 50, kNone }, { 79, 50, kNone },
		// Rows between the corners.
		{ 33, 22, kTop }, { 66, 29, kTop }, { 50, 30, kNone },
		{ 50, 21, kNone }, { 33, 70, kBottom }, { 66, 79, kBottom },
		{ 50, 69, kNone },
		// Inside the box.
		{ 50, 50, kNone },
	});
}

TEST(ShadowTest, MissingImagesLeaveTheirParts) {
	// Only the two side columns: full height, no corners, no rows.
	auto sides = Sides();
	// With neither row image the corners passed in are not drawn either, and the strips take the
	// box height, 30 to 69.
	sides[1] = QImage();
	sides[3] = QImage();
	auto image = Paint(sides, Corners());
	ExpectProbes(image, {
		{ 25, 30, kLeft }, { 25, 69, kLeft }, { 25, 29, kNone },
		{ 25, 70, kNone }, { 75, 30, kRight }, { 75, 69, kRight },
		{ 50, 25, kNone }, { 50, 75, kNone }, { 21, 22, kNone },
	});

	// No top image: no top corners and no top row; the bottom stays.
	sides = Sides();
	// The left strip now starts at the box top, y = 30, but still stops at 67 above the remaining
	// bottom corner.
	sides[1] = QImage();
	image = Paint(sides, Corners());
	ExpectProbes(image, {
		{ 25, 25, kNone }, { 25, 30, kLeft }, { 25, 67, kLeft },
		{ 25, 68, kBottomLeft }, { 50, 25, kNone }, { 40, 75, kBottom },
		{ 75, 25, kNone }, { 75, 75, kBottomRight },
	});

	// No bottom-left corner: the strip runs to the box bottom and the
	// bottom row starts at the box left.
	auto corners = Corners();
	corners[1] = QImage();
	image = Paint(Sides(), corners);
	ExpectProbes(image, {
		{ 25, 69, kLeft }, { 25, 70, kNone }, { 30, 75, kBottom },
		{ 29, 75, kNone },
	});
}

TEST(ShadowTest, CornersTallerThanTheBoxSkipTheStrip) {
	// The shadow is 8 + 4 + 10 = 22 high while two corners need 24, so the strip's height would be
	// -2 and no pixel may have its colour.
	const auto image = Paint(Sides(), Corners(), QRect(30, 30, 4, 4));
	auto leftColour = 0;
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			leftColour += (image.pixelColor(x, y) == kLeft) ? 1 : 0;
		}
	}
	EXPECT_EQ(leftColour, 0);
	EXPECT_EQ(image.pixelColor(21, 22), kTopLeft);
}

TEST(ShadowTest, RatioHalvesTheLogicalSizes) {
	style::SetDevicePixelRatio(2);
	const auto image = Paint(Sides(2), Corners(2), QRect(30, 30, 40, 40), 2);
	style::SetDevicePixelRatio(1);
	ExpectProbes(image, {
		{ 21, 22, kTopLeft }, { 32, 33, kTopLeft }, { 25, 34, kLeft },
		{ 25, 68, kBottomLeft }, { 20, 50, kNone }, { 33, 22, kTop },
		{ 70, 34, kRight }, { 79, 50, kNone },
	}, 2);
}

TEST(ShadowTest, RightToLeftMirrorsTheStrips) {
	// Strips mirror against the width of 100 given to paint: the left one, 9 wide from x = 21,
	// moves to 100 - 21 - 9 = 70. The top row, 34 wide from 33, lands on 33 again.
	style::SetRightToLeft(true);
	const auto image = Paint(Sides(), Corners());
	style::SetRightToLeft(false);
	ExpectProbes(image, {
		// The corners stay, the strips swap sides against the width.
		{ 21, 22, kTopLeft }, { 75, 50, kLeft }, { 25, 50, kRight },
		{ 66, 25, kTop }, { 33, 75, kBottom },
	});
}

TEST(PlainShadowTest, LineOfItsColour) {
	auto parent = QWidget();
	const auto line = new Ui::PlainShadow(&parent);
	EXPECT_EQ(line->size(), QSize(st::lineWidth, st::lineWidth));
	line->resize(30, 2);
	auto image = QImage(30, 2, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::transparent);
	// Empty flags leave out the widget background, so the pixel read below comes from the line's
	// own painting.
	line->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
	EXPECT_EQ(image.pixelColor(29, 1), st::shadowFg->c);

	const auto colour = style::internal::OwnedColor(QColor(10, 20, 30));
	const auto own = new Ui::PlainShadow(&parent, colour.color());
	own->resize(4, 50);
	EXPECT_EQ(own->grab().toImage().pixelColor(3, 49), QColor(10, 20, 30));
	// The parent outlives the colour declared after it, so the widget is deleted here while the
	// colour it was given still exists.
	delete own;
}

} // namespace
