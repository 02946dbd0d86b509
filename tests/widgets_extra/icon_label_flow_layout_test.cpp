/*
 * Checks the arithmetic of an icon label and of a wrapping layout: where icon and text land for an
 * alignment, how a size hint is built from style, icon and text, and how items break into rows.
 * The wrapping test places plain fixed-size widgets and reads their positions back, so its
 * expected numbers follow from the item sizes, the spacing and the given width.
 */
#include "widgets_extra/flow_layout.h"
#include "widgets_extra/icon_label.h"

#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IconLabelTest, IconAndTextPositions) {
	struct Case {
		int alignment;
		int iconWidth;
		int textWidth;
		int iconX;
		int textX;
	};
	// A label 300 wide with a spacing of 9.
	for (const auto &[alignment, iconWidth, textWidth, iconX, textX] : {
			// Left: the text starts at 16 + 9 = 25. Right: it starts at 300 - 100 = 200 and the
			// icon at 200 - 9 - 16 = 175. Centred: the block is 125 wide, and (300 - 125) / 2
			// rounds down to 87.
			Case{ Qt::AlignLeft, 16, 100, 0, 25 },
			// The missing icon counts -1 wide.
			Case{ Qt::AlignLeft, -1, 100, 0, 8 },
			Case{ Qt::AlignRight, 16, 100, 175, 200 },
			Case{ Qt::AlignHCenter, 16, 100, 87, 112 },
			Case{ Qt::AlignVCenter, 16, 100, 87, 112 },
			Case{ Qt::AlignCenter, 16, -1, 138, 163 },
			Case{ 0, 16, 100, 0, 25 },
		}) {
		SCOPED_TRACE(alignment);
		const auto place = Ui::IconLabel::Place(
			300,
			iconWidth,
			textWidth,
			9,
			alignment);
		EXPECT_EQ(place.iconX, iconX);
		EXPECT_EQ(place.textX, textX);
	}
}

TEST(IconLabelTest, SizesFromStyleIconAndText) {
	auto st = st::defaultIconLabel;
	const auto image = QImage(20, 12, QImage::Format_ARGB32_Premultiplied);

	// The style's own image replaces the given icon.
	auto styled = Ui::IconLabel(nullptr, "Name:", image, st);
	EXPECT_NE(styled.icon(), image);
	EXPECT_EQ(styled.sizeHint(), QSize(st.width, st.height));
	EXPECT_EQ(styled.size(), QSize(st.width, st.height));

	st.width = st.height = -1;
	st.iconWidth = st.iconHeight = -1;
	st.image = style::internal::Image();
	auto free = Ui::IconLabel(nullptr, "Name:", image, st);
	EXPECT_EQ(free.icon(), image);
	const auto metrics = QFontMetrics(st.font->font);
	EXPECT_EQ(free.sizeHint(), QSize(
		20 + st.iconSkip + metrics.horizontalAdvance("Name:"),
		std::max(12, metrics.height())));

	// An empty text drops the icon skip as well, so the width is the icon's 20 alone.
	free.setText(QString());
	EXPECT_EQ(free.sizeHint(), QSize(20, 12));
	free.setIcon(QImage());
	EXPECT_EQ(free.sizeHint(), QSize(0, 0));
}

TEST(FlowLayoutTest, WrapsRowsAndReportsHeightForWidth) {
	auto parent = QWidget();
	const auto layout = new FlowLayout(&parent, 0, 10, 10);
	auto items = std::vector<QWidget*>();
	for (auto i = 0; i != 5; ++i) {
		const auto item = new QWidget(&parent);
		item->setFixedSize(100, (i == 1) ? 40 : 30);
		layout->addWidget(item);
		items.push_back(item);
	}
	// Three items take 3 * 100 + 2 * 10 = 320 of the 340, and a fourth would need 430. The tallest
	// item of the first row, 40, puts the second row at 40 + 10 = 50.
	layout->setGeometry(QRect(0, 0, 340, 200));
	const auto positions = std::vector<QPoint>{
		{ 0, 0 }, { 110, 0 }, { 220, 0 }, { 0, 50 }, { 110, 50 },
	};
	for (auto i = 0; i != 5; ++i) {
		EXPECT_EQ(items[i]->pos(), positions[i]) << i;
	}
	EXPECT_TRUE(layout->hasHeightForWidth());
	EXPECT_EQ(layout->heightForWidth(340), 40 + 10 + 30);
	// An item wider than the rectangle stays on the first row.
	EXPECT_EQ(layout->heightForWidth(50), 30 + 40 + 30 + 30 + 30 + 4 * 10);
	EXPECT_EQ(layout->minimumSize(), QSize(100, 40));

	EXPECT_EQ(layout->count(), 5);
	EXPECT_EQ(layout->itemAt(5), nullptr);
	EXPECT_EQ(layout->takeAt(-1), nullptr);
	// takeAt() hands the layout item to the caller; the widget itself still belongs to the parent.
	delete layout->takeAt(0);
	EXPECT_EQ(layout->count(), 4);
}

TEST(FlowLayoutTest, UnsetSpacingComesFromTheParent) {
	auto parent = QWidget();
	const auto layout = new FlowLayout(&parent, -1, -1, -1);
	EXPECT_EQ(
		layout->horizontalSpacing(),
		parent.style()->pixelMetric(
			QStyle::PM_LayoutHorizontalSpacing,
			nullptr,
			&parent));
	// With no parent to ask for a style metric, an unset spacing stays -1.
	auto orphan = FlowLayout(0, -1, 3);
	EXPECT_EQ(orphan.horizontalSpacing(), -1);
	EXPECT_EQ(orphan.verticalSpacing(), 3);
}

} // namespace
