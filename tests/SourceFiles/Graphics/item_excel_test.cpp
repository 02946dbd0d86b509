/*
 * Checks elements that can be bound or carry a serial number, first as bare objects and then on a
 * canvas. The bare tests set a rectangle, a binding or serial number fields and read back the
 * outline, the rectangles, the text or the offset. The canvas tests place the element at a shared
 * content rectangle, send presses, drags and double clicks in scene coordinates, and watch the
 * edit event, the position, the toasts or the alignment. Throughout, the binding adds a tab above
 * the content, which makes the outer rectangle taller than the painted one.
 */
#include "graphics_fixture.h"

#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace test::graphics;
using Graphics::Item::Excel;

constexpr auto kContent = QRectF(100., 60., 120., 40.);

// The kind number and the two flags are independent inputs here, so a test can compare the same
// kind with and without a binding.
std::unique_ptr<BoundElement> Bindable(int kind, bool excel = false, bool serial = false) {
	auto options = ElementOptions();
	options.kind = kind;
	return std::make_unique<BoundElement>(options, excel, serial);
}

TEST(BindableElement, OutlineGetsTheTabOnceBound) {
	const auto element = Bindable(4, true);
	element->setRect(QRectF(0., 0., 100., 40.), true);
	// A rectangle update before binding: the plain rectangle in 8 points.
	const auto plain = Bindable(4, false);
	plain->setRect(QRectF(0., 0., 100., 40.), true);
	EXPECT_EQ(plain->outline().size(), 8);
	EXPECT_EQ(plain->outline().boundingRect(), plain->rect());

	const auto handle = Graphics::Item::Base::stretchSize().width();
	const auto icon = QSizeF(
		st::defaultExcelTextItem.iconWidth,
		st::defaultExcelTextItem.iconHeight);
	// Points 2 and 3 are the ends of the tab's top edge. Point 0 is the left end of the body's top
	// edge, half an icon height lower, because the tab rises above the body by that much.
	const auto &outline = element->outline();
	ASSERT_EQ(outline.size(), 8);
	// The tab spans the icon's width from the left edge plus the handle.
	EXPECT_EQ(outline[2], QPointF(handle, 0.));
	EXPECT_EQ(outline[3], QPointF(handle + icon.width(), 0.));
	EXPECT_EQ(outline[0].y(), icon.height() / 2.);
	EXPECT_GE(element->paintRect().top(), outline[0].y());
	// The content keeps its height below the tab.
	EXPECT_EQ(element->paintRect().height(), 40.);
	// The rectangle grows downwards: its top left corner stays at the origin and half an icon
	// height is added to the 40 of the content.
	EXPECT_EQ(element->rect(), QRectF(0., 0., 100., 40. + icon.height() / 2.));

	// The same binding again changes nothing.
	const auto rect = element->rect();
	// Were the tab's height added on every call, the rectangle would grow by another half icon
	// here.
	element->setMatchExcel(true);
	EXPECT_EQ(element->rect(), rect);
	// Removing the binding brings the plain outline back and again keeps the content at a height
	// of 40.
	element->setMatchExcel(false);
	EXPECT_FALSE(element->isMatchExcel());
	EXPECT_EQ(element->outline().boundingRect(), element->rect());
	EXPECT_EQ(element->paintRect().height(), 40.);
}

TEST(BindableElement, SerialNumberTexts) {
	struct Case {
		int start;
		int increment;
		int index;
		int length;
		QString text;
	};
	const auto max = std::numeric_limits<int>::max();
	const auto min = std::numeric_limits<int>::min();
	// The number is start + index * increment, padded with zeros up to the length, between prefix
	// and suffix. 1 + 4 * 1 at length 3 gives 005, and 1 - 3 * 2 gives -5. A length shorter than
	// the number cuts nothing off. Results outside the int range stop at its ends: max + 1 stays
	// max, and -2 * max becomes min.
	for (const auto &[start, increment, index, length, text] : {
			Case{ 1, 1, 4, 3, "A005B" },
			Case{ 1, 1, 0, 0, "A1B" },
			Case{ 1, -2, 3, 1, "A-5B" },
			Case{ max, 1, 1, 1, "A" + QString::number(max) + "B" },
			Case{ 0, -max, 2, 1, "A" + QString::number(min) + "B" } }) {
		const auto element = Bindable(13, false, true);
		element->serialNoPrefix = "A";
		element->serialNoSuffix = "B";
		element->serialNoIncrement = increment;
		element->serialNoIndex = index;
		element->serialNoLength = length;
		// The start is set last, when the other parts of the text already hold their values.
		element->setStart(start);
		EXPECT_EQ(element->text(), text) << start << ' ' << increment << ' ' << index;
	}
}

// Kind 4 has no offset of its own, while an unbound kind 9 is offset by a whole handle. A binding
// brings in half the icon, and for kind 9 the handle then counts by half too. With a handle of 8
// and an icon of 20 the four results would be 0, 8, 10 and 14.
TEST(BindableElement, OffsetOfTheContentTopAsTheSizeBarShowsIt) {
	const auto handle = int(Graphics::Item::Base::stretchSize().height());
	const auto icon = st::defaultExcelTextItem.iconHeight;
	EXPECT_EQ(Bindable(4, false)->getItemOffsetHeight(), 0.);
	EXPECT_EQ(Bindable(9, false)->getItemOffsetHeight(), handle);
	EXPECT_EQ(Bindable(4, true)->getItemOffsetHeight(), icon / 2);
	EXPECT_EQ(Bindable(9, true)->getItemOffsetHeight(), (handle + icon) / 2);
}

TEST(BindableElement, EditIconPressOpensTheBindingOnly) {
	auto canvas = Canvas();
	const auto element = canvas.add(Bindable(4, true), kContent);
	element->setSelected(true);
	canvas.settle();
	auto edits = 0;
	auto lifetime = rpl::lifetime();
	element->editEvent() | rpl::start_with_next([&](rpl::empty_value) { ++edits; }, lifetime);

	const auto icon = element->mapToScene(element->horEditIconRect().center());
	const auto before = element->pos();
	canvas.press(icon);
	// The pointer travels 30 to the right while pressed. A press that began on the edit icon must
	// not turn into a drag, so the position stays and the whole gesture counts as one edit.
	canvas.move(icon + QPointF(30., 0.));
	canvas.release(icon + QPointF(30., 0.));
	canvas.settle();
	EXPECT_EQ(edits, 1);
	EXPECT_EQ(element->pos(), before);
	EXPECT_TRUE(element->isSelected());

	// Double-clicking a selected bound element opens the binding too.
	QTest::mouseDClick(canvas.view()->viewport(), Qt::LeftButton, {}, canvas.at(kContent.center()));
	EXPECT_EQ(edits, 2);
}

TEST(BindableElement, SerialNumberIconIsAnOrdinaryPress) {
	auto canvas = Canvas();
	const auto element = canvas.add(Bindable(13, false, true), kContent);
	element->setSelected(true);
	auto edits = 0;
	auto lifetime = rpl::lifetime();
	element->editEvent() | rpl::start_with_next([&](rpl::empty_value) { ++edits; }, lifetime);
	const auto icon = element->mapToScene(element->horEditIconRect().center());
	// The icon rectangle exists for a serial number too, but a hit in it does not count as an edit
	// hit. The click on a selected element therefore raises no edit event.
	EXPECT_FALSE(element->isEditIconHit(element->horEditIconRect().center()));
	canvas.click(icon);
	EXPECT_EQ(edits, 0);
}

// The whole list of toasts is compared, so the double click has to produce the locked message
// exactly once and nothing besides.
TEST(BindableElement, LockedDoubleClickWarns) {
	auto canvas = Canvas();
	const auto element = canvas.add(Bindable(4, true), kContent);
	element->setLocked(true);
	QTest::mouseDClick(canvas.view()->viewport(), Qt::LeftButton, {}, canvas.at(kContent.center()));
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ Lang::details::Current(lng_existence_element_locked) });
}

TEST(BindableElement, AlignmentHoldsUntilDragged) {
	auto canvas = Canvas();
	const auto element = canvas.add(Bindable(4, true), kContent);
	// Here 2 centres the content across the label and 3 puts it at the label's bottom edge. The
	// fields take effect when moveAlign() runs.
	element->horizontalAlign = 2;
	element->verticalAlign = 3;
	element->moveAlign();
	const auto label = canvas.scene()->sceneRect();
	EXPECT_DOUBLE_EQ(element->sceneContentRect().center().x(), label.center().x());
	EXPECT_DOUBLE_EQ(element->sceneContentRect().bottom(), label.bottom());

	// A continuous label whose length follows the content leaves it.
	auto label2 = canvas.scene()->currentLabel();
	// Both conditions are set up, label type 1 and the adaptive flag on the scene. With them
	// moveAlign() must leave the horizontal place alone, so the shift of -30 survives the call.
	label2.labelType = 1;
	canvas.scene()->setCurrentLabel(label2);
	canvas.scene()->setNeededAdaptiveContinousLabel(true);
	element->moveBy(-30., 0.);
	element->moveAlign();
	EXPECT_DOUBLE_EQ(element->sceneContentRect().center().x(), label.center().x() - 30.);
	// The flag belongs to the scene, so it is cleared to keep the drag below free of the adaptive
	// case.
	canvas.scene()->setNeededAdaptiveContinousLabel(false);

	const auto centre = element->sceneContentRect().center();
	// The drag is purely vertical, yet it resets the horizontal alignment as well as the vertical
	// one.
	canvas.drag(centre, centre + QPointF(0., -20.));
	EXPECT_EQ(element->horizontalAlign, 0);
	EXPECT_EQ(element->verticalAlign, 0);
}

} // namespace
