/*
 * Checks the window's first geometry against a table of screens: a narrow screen is filled, a
 * wider one gets a centred share of its size, bounded by the given limits.
 */
#include "window/main_window.h"

#include <gtest/gtest.h>

namespace {

TEST(FirstGeometryTest, BandsLimitsAndCentre) {
	struct Case {
		QSize screen;
		QRect available;
		int maxWidth = 1800;
		int maxHeight = 1000;
		QRect expected;
	};
	// 1920 x 1080 gives 80 % by 75 %, which is 1536 x 810; 3840 x 2160 gives 70 % of each side,
	// 2688 x 1512, where the limits allow it. Centring follows QRect's integer centre: for 1441 it
	// is 720 - 1151 / 2 = 145.
	const auto cases = std::vector<Case>{
		{ { 1920, 1080 }, { 0, 0, 1920, 1040 }, 1800, 1000,
			{ 192, 115, 1536, 810 } },
		// Up to 1440 wide the whole screen, bounded by the available area.
		{ { 1366, 768 }, { 0, 0, 1366, 728 }, 1800, 1000,
			{ 0, 0, 1366, 728 } },
		{ { 1440, 900 }, { 0, 0, 1440, 900 }, 1800, 1000,
			{ 0, 0, 1440, 900 } },
		{ { 2560, 1440 }, { 0, 27, 2560, 1413 }, 1800, 1000,
			{ 380, 234, 1800, 1000 } },
		{ { 3840, 2160 }, { 0, 0, 3840, 2160 }, 1800, 1000,
			{ 1020, 580, 1800, 1000 } },
		// 200 %: the limits double.
		{ { 3840, 2160 }, { 0, 0, 3840, 2160 }, 3600, 2000,
			{ 576, 324, 2688, 1512 } },
		{ { 1441, 900 }, { 0, 0, 1441, 900 }, 1800, 1000,
			{ 145, 112, 1152, 675 } },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(
			Window::FirstGeometry(
				c.screen,
				c.available,
				QMargins(),
				c.maxWidth,
				c.maxHeight),
			c.expected) << c.screen.width() << "x" << c.screen.height();
	}
	// The frame's margins come off the available area first.
	EXPECT_EQ(
		Window::FirstGeometry(
			{ 1366, 768 },
			{ 0, 0, 1366, 768 },
			QMargins(10, 30, 10, 10),
			1800,
			1000),
		QRect(10, 30, 1346, 728));
}

} // namespace
