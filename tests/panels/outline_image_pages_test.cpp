/*
 * Selects real scene elements, lets PanelFixture give the matching page, and checks what the
 * page's controls ask for. An edit must arrive as a single recorded call with the unlocked
 * elements, their old values and the new one, while a refresh after undo or redo must record
 * nothing. The image tests add drags, which preview on the element and become a command on
 * release, and elements that are deleted or deselected while the page is open.
 */
#include "Data/DataImage/data_image.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_shape.h"
#include "panel_fixture.h"
#include "panels/image_page.h"
#include "panels/line_page.h"
#include "panels/line_property.h"
#include "panels/shape_page.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/switch_button.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace Graphics::Item;

TEST(LinePageTest, ChoicesOfUnlockedLinesAndRefresh) {
	auto f = test::PanelFixture();
	const auto a = f.add(new Line(QLineF(0, 0, 60, 0), nullptr));
	const auto b = f.add(new Line(QLineF(0, 0, 60, 0), nullptr));
	const auto locked = f.add(new Line(QLineF(0, 0, 60, 0), nullptr));
	a->setLinePattern(1);
	a->setLineWidth(2.);
	locked->setLocked(true);
	f.select({ a, b, locked });
	const auto page = f.page<RightBar::Line>();
	ASSERT_NE(page, nullptr);
	const auto block = page->inner()->property();
	// The page shows the values of the first line, a, although b is selected too and was left as
	// created.
	EXPECT_EQ(block->typeBox()->currentIndex(), 1);
	EXPECT_EQ(block->widthBox()->currentText(), "2");
	// A refresh that sent a command of its own would add a new step in the middle of an undo, so
	// the notices for this range of ids must leave the record empty.
	for (auto id = 28; id != 77; ++id) {
		page->onUndoCommand(id, Command::Action::Undo);
	}
	EXPECT_TRUE(f.quiet());

	Q_EMIT block->typeBox()->activated(1); // The row already shown too.
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onLineStyleChanged");
	// The locked line is selected but left out of the command.
	EXPECT_EQ(calls[0].items, (QList<QGraphicsItem*>{ a, b }));
	EXPECT_EQ(calls[0].newValue, 1);

	// Changing the index from code does not emit activated, so the signal is sent as well. The two
	// together must still give one command, with the 5 that row 4 stands for.
	block->widthBox()->setCurrentIndex(4);
	Q_EMIT block->widthBox()->activated(4);
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onLineWidthChanged");
	EXPECT_EQ(calls[0].newValue, 5.);
	EXPECT_TRUE(f.takeEvents().empty());

	// The width is changed behind the page's back, as an undo would do it, and the box is checked
	// after the notice with the matching id.
	a->setLineWidth(7.);
	page->onUndoCommand(Command::Id::LineWidth, Command::Action::Undo);
	EXPECT_EQ(block->widthBox()->currentText(), "7");
	EXPECT_TRUE(f.quiet());
}

TEST(ShapePageTest, KindsAndOutline) {
	auto f = test::PanelFixture();
	const auto circle = f.add(new Shape(QPointF(), QSize(40, 40), nullptr));
	const auto other = f.add(new Shape(QPointF(), QSize(40, 40), nullptr));
	const auto locked = f.add(new Shape(QPointF(), QSize(40, 40), nullptr));
	circle->setShapeType(ShapeCircle, true);
	circle->setLinePattern(1);
	circle->setLineWidth(2.);
	locked->setLocked(true);
	f.select({ circle, other, locked });
	const auto page = f.page<RightBar::Shape>();
	ASSERT_NE(page, nullptr);
	const auto inner = page->inner();
	EXPECT_TRUE(inner->button(2)->isChecked());
	EXPECT_EQ(inner->property()->typeBox()->currentIndex(), 1);
	EXPECT_EQ(inner->property()->widthBox()->currentText(), "2");
	for (auto id = 28; id != 77; ++id) {
		page->onUndoCommand(id, Command::Action::Redo);
	}
	EXPECT_TRUE(f.quiet());

	// Button 9 holds the rhombus (kind 7).
	QTest::mouseClick(inner->button(8), Qt::LeftButton);
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onShapeChanged");
	EXPECT_EQ(calls[0].items, (QList<QGraphicsItem*>{ circle, other }));
	// One old value for each changed shape, in the order of the items, so an undo can give the
	// circle and the other shape their different kinds back. The new value is shared.
	EXPECT_EQ(calls[0].oldValues, (QVariantList{ int(ShapeCircle), 0 }));
	EXPECT_EQ(calls[0].newValue, int(ShapeDiamond));
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "shape_switch", "菱形", "形状", "" } }));
	// The kind is already chosen, so the second click records neither a command nor a usage event.
	QTest::mouseClick(inner->button(8), Qt::LeftButton);
	EXPECT_TRUE(f.quiet());

	// Here the index change alone is enough to send the command, unlike on the line page, where
	// the test also emits activated.
	inner->property()->widthBox()->setCurrentIndex(4);
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onLineWidthChanged");
	EXPECT_EQ(calls[0].newValue, 5.);

	// Locking the first shape switches the page off and on.
	circle->setLocked(true);
	// The page follows the lock of the shape it shows without a new selection, and it is disabled
	// even though the second shape is still unlocked.
	EXPECT_FALSE(inner->isEnabled());
	circle->setLocked(false);
	EXPECT_TRUE(inner->isEnabled());
}

// A local picture of a few pixels for the image element.
[[nodiscard]] QString Picture(const QTemporaryDir &dir, QSize size) {
	auto image = QImage(size, QImage::Format_ARGB32);
	image.fill(Qt::black);
	// Light and black columns alternate, so the picture has both bright and dark pixels for
	// contrast and filters to work on.
	for (auto x = 0; x < size.width(); x += 2) {
		for (auto y = 0; y < size.height(); ++y) {
			image.setPixelColor(x, y, QColor(200, 200, 200));
		}
	}
	const auto path = dir.filePath("picture.png");
	image.save(path, "PNG");
	RememberChosenImage(path);
	return path;
}

TEST(ImagePageTest, ADragIsOneCommandAndADeletedElementEndsIt) {
	auto f = test::PanelFixture();
	auto dir = QTemporaryDir();
	const auto image = f.add(new Image(QPointF(), f.scene()->Template(), nullptr));
	image->updateImageData(
		std::make_shared<Data::Image>(Picture(dir, QSize(4, 4))),
		false,
		false);
	f.select({ image });
	const auto page = f.page<RightBar::Image>();
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(page->shownElement(), image);
	EXPECT_TRUE(page->contrastSlider()->isVisible());
	EXPECT_FALSE(page->fillSwitch()->isVisible());
	EXPECT_TRUE(f.quiet());
	// Read from the element instead of assumed, so the steps below hold for whatever contrast a
	// new image starts with.
	const auto start = image->contrast();

	const auto slider = page->contrastSlider();
	slider->setSliderDown(true);
	Q_EMIT slider->sliderPressed();
	for (const auto value : { start + 10, start + 30, start + 40 }) {
		slider->setValue(value);
	}
	// The moves reach the element at once, but no command is recorded until the slider is
	// released.
	EXPECT_EQ(image->contrast(), start + 40); // Previewed live.
	EXPECT_TRUE(f.takeCalls().empty());
	slider->setSliderDown(false);
	Q_EMIT slider->sliderReleased();
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onImageStatusChanged");
	// The old contrast is the one from before the drag, not the last preview of start + 30, so one
	// undo takes back the whole drag.
	EXPECT_EQ(calls[0].oldValues, (QVariantList{ 4, start }));
	EXPECT_EQ(calls[0].newValue, start + 40);

	// Press and release without a move: nothing.
	Q_EMIT slider->sliderPressed();
	Q_EMIT slider->sliderReleased();
	EXPECT_TRUE(f.takeCalls().empty());

	// The already checked filter: nothing; the other one: one call.
	const auto grey = (image->filterType() == 0);
	EXPECT_EQ(page->greyButton()->isChecked(), grey);
	const auto checked = grey ? page->greyButton() : page->monoButton();
	const auto other = grey ? page->monoButton() : page->greyButton();
	QTest::mouseClick(checked, Qt::LeftButton);
	EXPECT_TRUE(f.takeCalls().empty());
	QTest::mouseClick(other, Qt::LeftButton);
	EXPECT_EQ(f.takeCalls().size(), 1u);

	// The shown element deleted during a drag.
	slider->setSliderDown(true);
	Q_EMIT slider->sliderPressed();
	// Deleting the element in the middle of a drag must clear the page's pointer to it. The move,
	// the release and the click on the switch that follow then find no element and record nothing.
	delete image;
	EXPECT_EQ(page->shownElement(), nullptr);
	slider->setValue(10);
	Q_EMIT slider->sliderReleased();
	slider->setSliderDown(false);
	EXPECT_TRUE(f.takeCalls().empty());
	QTest::mouseClick(page->aspectSwitch(), Qt::LeftButton);
	EXPECT_TRUE(f.takeCalls().empty());
}

TEST(ImagePageTest, OldBindsLeaveThePageAlone) {
	auto f = test::PanelFixture();
	auto dir = QTemporaryDir();
	const auto path = Picture(dir, QSize(4, 4));
	const auto a = f.add(new Image(QPointF(), f.scene()->Template(), nullptr));
	const auto b = f.add(new Image(QPointF(), f.scene()->Template(), nullptr));
	a->updateImageData(std::make_shared<Data::Image>(path), false, false);
	b->updateImageData(std::make_shared<Data::Image>(path), false, false);
	f.select({ a });
	// The second selection moves the page from a to b, so whatever it listened to on a has to be
	// dropped.
	f.select({ b });
	const auto page = f.page<RightBar::Image>();
	a->setContrast(20, false); // Changes of the element shown earlier.
	// If the page still followed a, this lock would disable it although b is unlocked.
	a->setLocked(true);
	EXPECT_EQ(page->shownElement(), b);
	EXPECT_TRUE(page->isEnabled());

	// The replace button opens the picker for the first element.
	QTest::mouseClick(page->replaceButton(), Qt::LeftButton);
	ASSERT_EQ(f.services().stickerRequests.size(), 1u);
	EXPECT_EQ(f.services().stickerRequests[0].first, 1);
	EXPECT_EQ(f.services().stickerRequests[0].second, b);
}

TEST(ImagePageTest, BubbleAndThumbnails) {
	// The slider starts at 10, is 208 wide and loses 7 at both ends, which leaves 194 to travel.
	// The bubble is centred by taking off half of its 34. Value 0 gives 10 + 7 - 17 = 0, and 255
	// gives 194.
	EXPECT_EQ(RightBar::SliderBubbleX(10, 208, 34, 0, 0, 255), 10 + 7 - 17);
	EXPECT_EQ(
		RightBar::SliderBubbleX(10, 208, 34, 255, 0, 255),
		10 + 7 + 194 - 17);
	// With equal minimum and maximum there is no span to divide by, and the bubble stays at the
	// start.
	EXPECT_EQ(RightBar::SliderBubbleX(0, 100, 34, 5, 5, 5), 7 - 17);

	auto preview = QPixmap(4, 4);
	// The channels differ clearly, so equal red and green in the result prove that the colour was
	// removed.
	preview.fill(QColor(10, 200, 30));
	const auto grey = RightBar::GreyThumbnail(preview);
	EXPECT_EQ(grey.format(), QImage::Format_ARGB32);
	const auto pixel = grey.pixelColor(1, 1);
	EXPECT_EQ(pixel.red(), pixel.green());
	const auto mono = RightBar::MonoThumbnail(preview);
	EXPECT_EQ(mono.format(), QImage::Format_Mono);
	// An empty pixmap gives a null image, which a caller can test for.
	EXPECT_TRUE(RightBar::GreyThumbnail(QPixmap()).isNull());
}

} // namespace
