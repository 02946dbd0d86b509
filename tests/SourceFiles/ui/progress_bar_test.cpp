/*
 * Checks that a progress bar starts as an empty rectangle and reports its size through a stream.
 */
#include "ui/widgets/combo_box.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressBarTest, ReactiveAndEmptyAtOrigin) {
	auto parent = QWidget();
	auto bar = Ui::ProgressBar(&parent);
	EXPECT_EQ(bar.geometry(), QRect(0, 0, 0, 0));
	parent.show();
	bar.show();
	auto sizes = std::vector<QSize>();
	bar.sizeValue() | rpl::start_with_next([&](QSize size) {
		sizes.push_back(size);
	}, bar.lifetime());
	bar.setGeometry(4, 5, 120, 10);
	bar.setRange(0, 10);
	bar.setValue(4);
	EXPECT_EQ(bar.geometry(), QRect(4, 5, 120, 10));
	EXPECT_EQ(bar.value(), 4);
	// Only the latest size is compared, so the stream may emit others before it.
	EXPECT_EQ(sizes.back(), QSize(120, 10));
}

} // namespace
