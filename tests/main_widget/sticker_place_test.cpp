#include "main_widget/sticker_place.h"

#include <gtest/gtest.h>

namespace {

using Main::StickerShowType;

[[nodiscard]] Main::StickerPlacement Element(QPoint a, QPoint b, double h) {
	return {
		.type = StickerShowType::Element,
		.picker = QSize(300, 200),
		.leftBar = QRect(0, 80, 60, 600),
		.rightBar = QRect(900, 80, 300, 600),
		.toolBarHeight = 40,
		.hasView = true,
		.rulerBottom = 20,
		.topLeft = a,
		.bottomRight = b,
		.elementHeight = h,
		.corner = QSize(20, 20),
		.mainSize = QSize(1200, 700),
	};
}

TEST(StickerPlaceTest, PositionsByWhereTheRequestComesFrom) {
	auto left = Element({}, {}, 0);
	left.type = StickerShowType::LeftBar;
	EXPECT_EQ(Main::StickerListPosition(left), QPoint(59, 245));
	auto right = left;
	right.type = StickerShowType::RightBar;
	EXPECT_EQ(Main::StickerListPosition(right), QPoint(600, 154));

	// Room on the right of the element.
	EXPECT_EQ(
		Main::StickerListPosition(Element({ 100, 100 }, { 200, 160 }, 60)),
		QPoint(60 + 200 + 20 + 20, 40 + 20 + 100 - 70));
	// Near the right edge: on its left.
	EXPECT_EQ(
		Main::StickerListPosition(Element({ 700, 100 }, { 900, 160 }, 60)),
		QPoint(60 + 700 + 20 - 300 - 20, 90));
	// Too wide for both sides: the right edge under the tool bar.
	EXPECT_EQ(
		Main::StickerListPosition(Element({ 50, 300 }, { 1100, 400 }, 100)),
		QPoint(900, 40));
	// Never above or below the main widget.
	EXPECT_EQ(
		Main::StickerListPosition(Element({ 100, -400 }, { 200, -300 }, 20)).y(),
		0);
	EXPECT_EQ(
		Main::StickerListPosition(Element({ 100, 900 }, { 200, 990 }, 90)).y(),
		500);
	// Mapped from the view to its parent.
	auto mapped = Element({ 100, 100 }, { 200, 160 }, 60);
	mapped.mapToParent = [](QPoint p) { return p + QPoint(5, 7); };
	EXPECT_EQ(Main::StickerListPosition(mapped), QPoint(305, 97));
}

} // namespace
