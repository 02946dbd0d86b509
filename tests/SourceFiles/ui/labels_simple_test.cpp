/*
 * Checks a label that draws its text sideways, by the box its ink covers, and a label that signals
 * each show and hide, by a log of the signals in order.
 */
#include "ui/widgets/labels_simple.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bounding box of the pixels that differ from white.
QRect Inked(QWidget &widget) {
	auto image = QImage(widget.size(), QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::white);
	widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
	auto result = QRect();
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			if (image.pixelColor(x, y) != QColor(Qt::white)) {
				result |= QRect(x, y, 1, 1);
			}
		}
	}
	return result;
}

TEST(RotatedLabelTest, TextStandsOnItsSide) {
	auto label = RotatedLabel();
	label.setAutoFillBackground(false);
	label.resize(30, 100);
	EXPECT_TRUE(Inked(label).isNull());

	label.setText("Width");
	const auto inked = Inked(label);
	ASSERT_FALSE(inked.isNull());
	EXPECT_GT(inked.height(), inked.width());
	// Half of the height of 100, give or take the shape of the letters.
	EXPECT_NEAR(inked.center().y(), 50, 6);
}

TEST(ProgressGifLabelTest, AnnouncesEveryShowAndHide) {
	auto parent = QWidget();
	const auto label = new Ui::ProgressGifLabel(&parent);
	auto log = std::vector<std::string>();
	QObject::connect(label, &Ui::ProgressGifLabel::shownEvent, [&] {
		log.push_back(label->isVisible() ? "shown:visible" : "shown");
	});
	QObject::connect(label, &Ui::ProgressGifLabel::hiddenEvent, [&] {
		log.push_back("hidden");
	});
	// A child follows its parent's visibility, so the parent causes the first and last log
	// entries.
	parent.show();
	label->hide();
	label->show();
	parent.hide();
	EXPECT_EQ(log, (std::vector<std::string>{
		"shown:visible", "hidden", "shown:visible", "hidden" }));
}

} // namespace
