// The small controls at the canvas's bottom edge keep apart at every
// width a window leaves the canvas.
#include "Graphics/widgets/direct_view.h"
#include "Graphics/widgets/excel_preview.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/zoom_view.h"
#include "graphics_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewControlsTest, RowPagerLeavesTheZoomBoxAndTheSelectorInView) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	const auto pager = view->excelPreview();
	pager->initExcelPreview(0, 20);
	pager->showExcelPreview(true);
	for (const auto selector : { true, false }) {
		view->setDirectViewVisible(selector);
		// The same pager is squeezed from 1200 down to 240 and starts again at 1200 in the second
		// round, so a layout that only ever shrinks would fail there.
		for (const auto width : { 1200, 700, 520, 420, 360, 300, 240 }) {
			view->resize(width, 400);
			const auto where = QString("%1 wide, selector %2").arg(width).arg(
				selector).toStdString();
			const auto shown = view->rect();
			const auto zoom = view->zoomView()->geometry();
			EXPECT_TRUE(shown.contains(pager->geometry())) << where;
			EXPECT_FALSE(pager->geometry().intersects(zoom)) << where;
			// A hidden widget keeps a geometry too, so the overlap with the selector counts only
			// while it is shown.
			if (selector) {
				EXPECT_FALSE(pager->geometry().intersects(
					view->directView()->geometry())) << where;
			}
			// A pager 200 wide would stand at (1200 - 200) / 2 = 500, with its lower edge at 400 -
			// 32 = 368.
			if (width >= 1200) {
				// Room enough: centred at the bottom.
				EXPECT_EQ(pager->x(), (width - pager->width()) / 2) << where;
				EXPECT_EQ(pager->y() + pager->height(), 400 - 32) << where;
			}
		}
	}
}

} // namespace
