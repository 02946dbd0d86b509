/*
 * Drives a scene through small sets of solid elements and checks four things: which z value an
 * element gets, the rectangles and sizes drawn from the label, what a selection or a press picks
 * up, and what an undo callback tells. Tests that need selection or stacking take a Canvas and let
 * it settle, while the geometry tests build a bare scene and set its rectangle by hand. Many steps
 * build on the z values or the selection left by the step before, so their order matters. Kinds
 * are registered before a mirror copy is asked for.
 */
#include "scene_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_mirror.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;
using Type = Core::GraphicsType;

// Three places in one row with gaps of 40 between them: x runs 20 to 80, 120 to 180 and 220 to
// 280.
constexpr auto kA = QRectF(20., 20., 60., 40.);
constexpr auto kB = QRectF(120., 20., 60., 40.);
constexpr auto kC = QRectF(220., 20., 60., 40.);

// Sets the z value after adding, so the element stands exactly where the test asks and not where
// adding it put it. The RFID flag is derived from the kind to keep the two in step.
SolidElement *AddKind(Canvas &canvas, Type kind, QRectF content, double z) {
	auto options = SolidElement::Options();
	options.kind = int(kind);
	options.rfid = (kind == Type::Rfid);
	const auto result = AddSolid(canvas, content, options);
	result->setZValue(z);
	return result;
}

TEST(SceneStacking, NewElementsGoToTheTopOfTheirBand) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	struct Case {
		Type kind;
		double empty = 0.;
	};
	// With no elements a band answers its first value: 2 for shapes and tables, 1002 for images
	// and stickers, 2002 for texts, codes and lines. RFID has no band to climb and gets 0.
	for (const auto &entry : {
			Case{ Type::Image, 1002. },
			Case{ Type::Sticker, 1002. },
			Case{ Type::Shape, 2. },
			Case{ Type::Table, 2. },
			Case{ Type::Text, 2002. },
			Case{ Type::BarCode, 2002. },
			Case{ Type::Line, 2002. },
			Case{ Type::Rfid, 0. } }) {
		EXPECT_EQ(scene->generateNextZValue(entry.kind), entry.empty) << int(entry.kind);
	}
	AddKind(canvas, Type::Image, kA, 1500.);
	AddKind(canvas, Type::Shape, kB, 7.);
	AddKind(canvas, Type::QrCode, kC, 2600.);
	// One above the highest of the whole band, whatever kind holds it: the image at 1500 gives a
	// sticker 1501, the shape at 7 gives a table 8.
	EXPECT_EQ(scene->generateNextZValue(Type::Sticker), 1501.);
	EXPECT_EQ(scene->generateNextZValue(Type::Table), 8.);
	EXPECT_EQ(scene->generateNextZValue(Type::Address), 2601.);
	EXPECT_EQ(scene->generateNextZValue(Type::Rfid), 0.);
}

TEST(SceneStacking, AFullBandIsRenumberedFromItsFloor) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	// 1000 and 2000 are the last values of their bands, so one more on top has no room.
	const auto low = AddKind(canvas, Type::Shape, kA, 999.);
	const auto high = AddKind(canvas, Type::Table, kB, 1000.);
	const auto image = AddKind(canvas, Type::Image, kC, 1999.);
	const auto top = AddKind(canvas, Type::Image, kC, 2000.);

	// Asking for a value is what renumbers: 999 and 1000 become 2 and 3 in the same order, and the
	// new element gets 4.
	EXPECT_EQ(scene->generateNextZValue(Type::Shape), 4.);
	EXPECT_EQ(low->zValue(), 2.);
	EXPECT_EQ(high->zValue(), 3.);
	// The other bands keep their values.
	EXPECT_EQ(image->zValue(), 1999.);

	EXPECT_EQ(scene->generateNextZValue(Type::Image), 1004.);
	EXPECT_EQ(image->zValue(), 1002.);
	EXPECT_EQ(top->zValue(), 1003.);
}

TEST(SceneStacking, RaisingStaysInTheBandAndTakesTheMirrorCopy) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto low = AddKind(canvas, Type::Shape, kA, 999.);
	const auto high = AddKind(canvas, Type::Shape, kB, 1000.);
	const auto text = AddKind(canvas, Type::Text, kC, 2500.);

	// No room above 1000: the band is renumbered in its order first.
	scene->bringForward(low);
	// Renumbering gives low 2 and high 3, then low takes the next value, 4. The text in the band
	// above is still over it.
	EXPECT_EQ(high->zValue(), 3.);
	EXPECT_EQ(low->zValue(), 4.);
	EXPECT_GT(text->zValue(), low->zValue());
	// The topmost of its group stays.
	scene->bringForward(low);
	EXPECT_EQ(low->zValue(), 4.);

	// high is at 3 under low at 4, so it has somewhere to go; the lock alone keeps it there.
	high->setLocked(true);
	scene->bringForward(high);
	EXPECT_EQ(high->zValue(), 3.);

	RegisterSceneTestKinds();
	const auto copy = scene->addMirrorItem(text);
	ASSERT_NE(copy, nullptr);
	// Puts another text above the pair at 2500, so raising has to pass 2700 and gives both the
	// source and its copy 2701.
	const auto other = AddKind(canvas, Type::Text, kB, 2700.);
	scene->bringForward(text);
	EXPECT_EQ(text->zValue(), 2701.);
	EXPECT_EQ(copy->zValue(), 2701.);
	EXPECT_EQ(other->zValue(), 2700.);

	// Selecting raises through the element's own change hook.
	other->setSelected(true);
	EXPECT_EQ(other->zValue(), 2702.);
}

TEST(SceneGeometry, LabelRectanglesAddTheMargins) {
	using Graphics::DirectionNormal;
	using Graphics::DirectionTurned;
	// The margins come to 8 units a millimetre. Normal: left 3 gives -24, top 1 gives -8, and the
	// width is 400 + (3 + 4) * 8 = 456. Turned, the bottom margin of 2 lies on the left and the
	// left margin of 3 on top: -16 and -24, with a width of 400 + (2 + 1) * 8 = 424.
	for (const auto &[direction, background] : {
			std::pair{ DirectionNormal, QRectF(-24., -8., 456., 264.) },
			std::pair{ DirectionTurned, QRectF(-16., -24., 424., 296.) } }) {
		auto scene = Graphics::Scene(MakeLabelHeader(
			QSizeF(60., 40.),
			QMarginsF(3., 1., 4., 2.),
			direction));
		scene.setSceneRect(0., 0., 400., 240.);
		EXPECT_EQ(scene.sceneBackgroundRect(), background) << int(direction);
		// The label rectangle does not turn with the direction; only the background does.
		EXPECT_EQ(scene.getLabelRect(), QRectF(-24., -8., 456., 264.));
	}
}

TEST(SceneGeometry, NewElementsStartAtAQuarterOfTheShorterSide) {
	auto scene = Graphics::Scene(MakeHeader());
	scene.setSceneRect(0., 0., 400., 240.);
	auto options = SolidElement::Options();
	options.kind = int(Type::BarCode);
	// The code is never added to the scene: the limit is worked out from the scene's rectangle and
	// applied to the element passed in.
	auto code = SolidElement(options);
	code.setRect(QRectF(0., 0., 100., 40.), false);
	scene.applyInitialItemSizeLimit(&code);
	// The shorter side, 240, gives a limit of 60. The height grows from 40 to 60 and the width by
	// the same factor of 1.5, so the proportions hold.
	EXPECT_EQ(code.rect(), QRectF(0., 0., 150., 60.));

	// Texts keep their size; a new label gives a new limit.
	options.kind = int(Type::Text);
	auto text = SolidElement(options);
	text.setRect(QRectF(0., 0., 100., 40.), false);
	scene.applyInitialItemSizeLimit(&text);
	EXPECT_EQ(text.rect(), QRectF(0., 0., 100., 40.));
	EXPECT_EQ(scene.initialItemHeightLimit(), 60.);
	scene.setSceneRect(0., 0., 400., 120.);
	EXPECT_EQ(scene.initialItemHeightLimit(), 30.);

	// A side of zero gives no limit to scale by, and the text size falls back to 34. A label only
	// 10 wide has a size, but the text does not go below 20.
	scene.setSceneRect(0., 0., 0., 240.);
	EXPECT_EQ(scene.initialItemHeightLimit(), 0.);
	EXPECT_EQ(scene.initialTextPixelSize(QString(), false), 34);
	scene.setSceneRect(0., 0., 10., 240.);
	EXPECT_EQ(scene.initialTextPixelSize(QString(), false), 20);
	scene.setSceneRect(0., 0., 2000., 800.);
	const auto wide = scene.initialTextPixelSize(QString(), false);
	EXPECT_GT(wide, 20);
	EXPECT_LE(wide, 300);
}

TEST(SceneGeometry, ContinuousLabelsGrowWithTheirContent) {
	auto label = MakeLabelHeader(QSizeF(50., 30.), QMarginsF(1., 0., 2., 0.));
	// This is a copy of the label's data, so the changed type takes effect only once it is bound
	// back.
	auto stock = label->label();
	stock.labelType = 1;
	label->bindLabel(stock);
	auto scene = Graphics::Scene(label);
	scene.setSceneRect(0., 0., 400., 240.);
	EXPECT_TRUE(scene.isContinueLabel());
	EXPECT_EQ(scene.getAdaptiveLabelWidth(1.f, false), 40.);

	// The scene owns the element from addItem on and deletes it with itself.
	auto element = new SolidElement({});
	element->setRect(QRectF(0., 0., 800., 40.), false);
	scene.addItem(element);
	// The content's right edge at 203 dpi and the 3 mm of margins.
	const auto edge = element->sceneContentRect().right();
	EXPECT_GT(edge, 700.);
	EXPECT_EQ(
		scene.getAdaptiveLabelWidth(1.f, false),
		std::ceil(edge / double(203.f / 25.4f) + 3.));
	// With the flag set the edge is taken as it is, not divided by the dots per millimetre. An
	// edge at 800 gives 803 here, but 800 / 7.992 + 3, rounded up to 104, without the flag.
	EXPECT_EQ(scene.getAdaptiveLabelWidth(1.f, true), std::ceil(edge + 3.));
}

TEST(SceneSelection, ListsQueriesAndTheGrabTest) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto a = AddSolid(canvas, kA);
	const auto c = AddSolid(canvas, kC);
	auto rfid = SolidElement::Options();
	rfid.kind = int(Type::Rfid);
	rfid.rfid = true;
	const auto r = AddSolid(canvas, kB, rfid);
	r->setZValue(0.);

	// Null entries in a list are passed over, and an empty list contains nothing.
	EXPECT_TRUE(Graphics::Scene::containsRfid({ nullptr, a, r }));
	EXPECT_FALSE(Graphics::Scene::containsRfid({}));
	EXPECT_FALSE(scene->containsTable({}));
	EXPECT_FALSE(Graphics::Scene::containsLocked({ nullptr, a }));
	EXPECT_FALSE(Graphics::Scene::containsUnlockedNonRfid({ nullptr, r }));
	EXPECT_EQ(scene->getRfidItem(), r);

	// A point query for a second corner of exactly (0, 0).
	EXPECT_EQ(
		scene->itemList(kA.center(), QPointF(), Qt::DescendingOrder),
		scene->items(kA.center()));
	// The corners may come in either order: this one runs from the bottom right back to the top
	// left and still covers all three elements.
	EXPECT_EQ(
		scene->itemList(kC.bottomRight(), kA.topLeft(), Qt::DescendingOrder).size(),
		3);

	a->setSelected(true);
	c->setSelected(true);
	// The point (150, 40) is in neither selected element but inside the rectangle around both, and
	// a press there takes the two. The unselected RFID element under it is not added.
	const auto gap = QPointF(kB.center().x(), kA.center().y());
	EXPECT_EQ(scene->selectedItemList(gap).size(), 2);
	EXPECT_TRUE(scene->selectedItemList(QPointF(300., 200.)).isEmpty());
	EXPECT_EQ(scene->selectedItemsBoundRect(true), kA | kC);
	// The element passed in is left selected; null spares none.
	scene->clearSelection(c);
	EXPECT_FALSE(a->isSelected());
	EXPECT_TRUE(c->isSelected());
	scene->clearSelection(nullptr);
	EXPECT_TRUE(scene->selectedItemsBoundRect(true).isNull());
}

TEST(SceneSelection, AnElementAndItsCopyActAsOne) {
	RegisterSceneTestKinds();
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto a = AddSolid(canvas, kA);
	const auto copy = scene->addMirrorItem(a);
	ASSERT_NE(copy, nullptr);
	a->setSelected(true);
	copy->setSelected(true);
	scene->updateSelectionBound();
	// A pair counts as one element, so the frame around several elements is not shown and the
	// bounds are those of the source alone.
	EXPECT_FALSE(scene->ensureSelectionBound()->isVisible());
	EXPECT_EQ(scene->selectedItemsBoundRect(true), a->sceneContentRect());
	EXPECT_EQ(
		scene->selectedItemList(kA.center()),
		QList<QGraphicsItem*>{ a });
	EXPECT_EQ(
		scene->selectedItemList(copy->sceneContentRect().center()),
		QList<QGraphicsItem*>{ copy });
	// No element under the pointer: nothing is grabbed.
	EXPECT_TRUE(scene->selectedItemList(QPointF(5., 5.)).isEmpty());
}

TEST(SceneSelection, HitTestsAskTheTopmostElement) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto lower = AddSolid(canvas, kA);
	const auto upper = AddSolid(canvas, kA.translated(30., 0.));
	lower->setSelected(true);
	canvas.settle();
	// Selecting raised the lower element, so the upper one is put back on top only after that has
	// settled.
	upper->setZValue(lower->zValue() + 1.);
	// The lower element's right handle lies under the upper one.
	const auto handle = lower->mapToScene(lower->verRightCenterRect().center());
	// The right edge at x = 80 is covered by the upper element, which runs from 50 to 110. The
	// left edge at 20 is free, and a hit there also records which handle was pressed.
	EXPECT_FALSE(scene->hitItemNodeTest(handle));
	const auto left = lower->mapToScene(lower->verLeftCenterRect().center());
	EXPECT_TRUE(scene->hitItemNodeTest(left));
	EXPECT_EQ(scene->pressedHandle(), Graphics::Item::DirectPart::Left);
	EXPECT_TRUE(scene->hitItemContentTest(kA.center()));
	EXPECT_FALSE(scene->hitItemContentTest(QPointF(300., 200.)));
}

TEST(SceneSelection, PressesThroughTransparentAreas) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	auto transparent = SolidElement::Options();
	transparent.transparent = true;

	// An image above a shape: the image's band stays above.
	transparent.kind = int(Type::Image);
	const auto image = AddSolid(canvas, kA, transparent);
	image->setZValue(1100.);
	const auto shape = AddKind(canvas, Type::Shape, kA, 5.);
	const auto point = kA.center();
	auto order = scene->orderItemsWithTransparentArea(
		scene->itemList(point, QPointF(), Qt::DescendingOrder),
		point);
	EXPECT_EQ(order, (QList<QGraphicsItem*>{ image, shape }));
	EXPECT_EQ(shape->zValue(), 5.);

	// A transparent shape above a solid shape: the lower one is raised.
	transparent.kind = int(Type::Shape);
	const auto over = AddSolid(canvas, kA, transparent);
	over->setZValue(6.);
	order = scene->orderItemsWithTransparentArea(
		scene->itemList(point, QPointF(), Qt::DescendingOrder),
		point);
	// The solid shape goes one above the transparent one, 6 + 1 = 7, and heads the list even
	// before the image of the higher band.
	EXPECT_EQ(order, (QList<QGraphicsItem*>{ shape, image, over }));
	EXPECT_EQ(shape->zValue(), 7.);
}

TEST(SceneSelection, CtrlToggleTakesTheMirrorCopy) {
	RegisterSceneTestKinds();
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto a = AddSolid(canvas, kA);
	const auto copy = scene->addMirrorItem(a);
	// Both start unselected, so the first click shows the pair being selected and the second shows
	// it being released.
	scene->clearSelection(nullptr);
	canvas.click(kA.center(), Qt::ControlModifier);
	EXPECT_TRUE(a->isSelected());
	EXPECT_TRUE(copy->isSelected());
	canvas.click(kA.center(), Qt::ControlModifier);
	EXPECT_FALSE(a->isSelected());
	EXPECT_FALSE(copy->isSelected());
}

TEST(SceneSelection, UndoCallbackMarksUnsavedBeforeItTells) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	canvas.view()->setSaved(true);
	auto saved = std::vector<bool>();
	auto lifetime = rpl::lifetime();
	scene->undoCommandChanged(
	) | rpl::start_with_next([&](std::tuple<int, Graphics::Item::Command::Action>) {
		// Read inside the handler: the flag as it stands at the moment of the event, not after the
		// callback has returned.
		saved.push_back(canvas.view()->isSaved());
	}, lifetime);
	scene->undoCallback()(3, Graphics::Item::Command::Action::Undo);
	EXPECT_EQ(saved, std::vector{ false });
}

TEST(SceneSelection, ChangedRectanglesResetTheSizeCaches) {
	auto scene = Graphics::Scene(MakeHeader());
	scene.setSceneRect(0., 0., 2000., 800.);
	const auto first = scene.initialTextPixelSize();
	EXPECT_EQ(scene.initialItemHeightLimit(), 200.);
	// Both sizes were already asked for at the large rectangle, so an answer kept from then would
	// show: the limit must drop from 200 to 10.
	scene.setSceneRect(0., 0., 40., 40.);
	EXPECT_EQ(scene.initialItemHeightLimit(), 10.);
	EXPECT_LT(scene.initialTextPixelSize(), first);
}

} // namespace
