// Snapping and guide geometry as pure functions, and the scene's use of it
// on a shown canvas.
#include "graphics_fixture.h"

#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/scene_snapping.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace Graphics;
using namespace Graphics::Snap;
using test::graphics::Canvas;
using test::graphics::PlainElement;

// Both reaches are 5 at 100 % and grow only when zoomed out: 5 * 100 / 50 = 10 and 5 * 100 / 10 =
// 50. At 400 % they stay at 5. A missing zoom and a zoom of 0 both give the 100 % value, so 0
// causes no infinite reach.
TEST(SceneSnapping, ThresholdsFollowTheZoomOutOnly) {
	struct Case {
		std::optional<int> zoom;
		double element;
		double label;
	};
	const auto cases = std::vector<Case>{
		{ std::nullopt, 5., 5. },
		{ 100, 5., 5. },
		{ 400, 5., 5. },
		{ 50, 10., 10. },
		{ 10, 50., 50. },
		{ 0, 5., 5. },
	};
	for (const auto &c : cases) {
		// The -1 only labels the case without a zoom in a failure message; the functions get the
		// empty optional itself.
		EXPECT_DOUBLE_EQ(ElementThreshold(c.zoom), c.element) << c.zoom.value_or(-1);
		EXPECT_DOUBLE_EQ(LabelThreshold(c.zoom, 100), c.label) << c.zoom.value_or(-1);
	}
	// The label's reach is in interface pixels.
	EXPECT_DOUBLE_EQ(LabelThreshold(100, 200), 10.);
	// Both factors multiply: 5 * 200 / 100 for the interface scale, then * 100 / 50 for the zoom,
	// gives 20.
	EXPECT_DOUBLE_EQ(LabelThreshold(50, 200), 20.);
}

// MovingSnap returns the selection's new left and top, not offsets, and handles each axis on its
// own. The selection spans 0 to 40 across and 100 to 120 down, with centres 20 and 110. Candidates
// sit at 300 or 400 on the axis a case does not test, so that axis must come back empty.
TEST(SceneSnapping, ElementLinesSnapStrictlyWithinReachAndTheNearestWins) {
	const auto selection = QRectF(0., 100., 40., 20.);
	struct Case {
		const char *name;
		std::vector<QRectF> candidates;
		double threshold;
		std::optional<double> left;
		std::optional<double> top;
	};
	// In "right to centre" the candidate spans 37 to 41 with its centre at 39. The selection's
	// right edge at 40 is 1 away from both 39 and 41; the centre is preferred, so left becomes -1.
	// In "bottom to bottom" the bottom at 120 is 1 away from 121 and from the centre 119, and
	// there the edge is preferred: top 101, not 99.
	const auto cases = std::vector<Case>{
		// The candidate's left edge 9.9 away at 50 % zoom (reach 10).
		{ "left to left", { { 9.9, 300., 100., 10. } }, 10., 9.9, std::nullopt },
		{ "exactly at reach", { { 10., 300., 100., 10. } }, 10., std::nullopt, std::nullopt },
		{ "out of reach at 100 %", { { 9.9, 300., 100., 10. } }, 5., std::nullopt, std::nullopt },
		// Two candidates at the same distance: the first (topmost) wins.
		{ "tie between elements", { { 3., 300., 100., 10. }, { -3., 400., 100., 10. } }, 5., 3., std::nullopt },
		// Within one element, left-to-left before left-to-centre.
		{ "tie within one element", { { -1., 300., 4., 10. } }, 5., -1., std::nullopt },
		// The nearer line wins whatever its order.
		{ "nearest wins", { { 4., 300., 10., 10. }, { 1., 400., 10., 10. } }, 5., 1., std::nullopt },
		// Right to centre before right to right.
		{ "right to centre", { { 37., 300., 4., 10. } }, 5., -1., std::nullopt },
		// Vertically bottom to bottom before bottom to centre.
		{ "bottom to bottom", { { 300., 117., 10., 4. } }, 5., std::nullopt, 101. },
		{ "centre to centre", { { 300., 106., 10., 10. } }, 5., std::nullopt, 101. },
	};
	for (const auto &c : cases) {
		const auto result = MovingSnap(selection, c.candidates, c.threshold);
		// Presence is compared first, so a missing or surplus snap is reported here and the checks
		// below dereference only when both sides hold a value.
		EXPECT_EQ(result.x.value.has_value(), c.left.has_value()) << c.name;
		EXPECT_EQ(result.y.value.has_value(), c.top.has_value()) << c.name;
		if (c.left && result.x.value) {
			EXPECT_NEAR(*result.x.value, *c.left, 1e-9) << c.name;
		}
		if (c.top && result.y.value) {
			EXPECT_NEAR(*result.y.value, *c.top, 1e-9) << c.name;
		}
	}
}

// LabelSnap returns a signed offset to add to the selection, not a position, and looks at one axis
// per call: true for horizontal, false for vertical. The label's lines are its edges and centre
// lines, here 0, 100, 200 across and 0, 50, 100 down.
TEST(SceneSnapping, LabelLinesSnapAtReachAndZeroNeverWins) {
	const auto label = QRectF(0., 0., 200., 100.);
	struct Case {
		const char *name;
		QRectF selection;
		double dx;
		double dy;
	};
	// In "zero does not hold" the selection spans 0 to 194, so its centre is 97. The offsets are 0
	// to the left edge, 3 to the centre line and 6 to the right edge. Zero is passed over and 6 is
	// beyond the reach of 5, which leaves 3.
	const auto cases = std::vector<Case>{
		// Exactly at reach a label line still snaps.
		{ "at reach", { 5., 20., 20., 10. }, -5., 0. },
		{ "beyond reach", { 5.5, 20., 20., 10. }, 0., 0. },
		// On the left edge, 3 units from the centre line: the centre wins.
		{ "zero does not hold", { 0., 20., 194., 10. }, 3., 0. },
		{ "all zero", { 0., 0., 200., 100. }, 0., 0. },
		{ "bottom edge", { 60., 88., 20., 10. }, 0., 2. },
	};
	for (const auto &c : cases) {
		const auto x = LabelSnap(label, c.selection, true, 5.);
		const auto y = LabelSnap(label, c.selection, false, 5.);
		// kNoHit is folded to 0 because both mean that the selection does not move on this axis.
		EXPECT_DOUBLE_EQ((x.pick == kNoHit) ? 0. : x.pick, c.dx) << c.name;
		EXPECT_DOUBLE_EQ((y.pick == kNoHit) ? 0. : y.pick, c.dy) << c.name;
	}
	// The smallest magnitude wins whatever its sign, and of 2 and -2 the earlier argument is
	// returned. NaN, kNoHit and 0 are no usable offsets, so a call with nothing else yields
	// kNoHit.
	EXPECT_DOUBLE_EQ(PickNonZero(0., 2., -2.), 2.);
	EXPECT_DOUBLE_EQ(PickNonZero(kNoHit, -1., 0.5), 0.5);
	EXPECT_DOUBLE_EQ(PickNonZero(std::nan(""), kNoHit, 0.), kNoHit);
}

// Each Selected holds a rectangle, whether it is a mirror copy, and whether it is the pressed one.
// Normally geometry decides: the leftmost rectangle here is no copy, while the one reaching
// furthest right (170) and down (90) is.
TEST(SceneSnapping, TheExtremeElementOnALineDecidesTheMirrorSide) {
	auto pair = false;
	const auto spread = std::vector<Selected>{
		{ { 10., 10., 20., 20. }, false, true },
		{ { 150., 70., 20., 20. }, true, false },
		{ { 60., 40., 20., 20. }, false, false },
	};
	EXPECT_FALSE(ExtremeIsMirror(spread, Line::Left, pair));
	EXPECT_FALSE(pair);
	EXPECT_TRUE(ExtremeIsMirror(spread, Line::Right, pair));
	EXPECT_TRUE(ExtremeIsMirror(spread, Line::Bottom, pair));

	// An element with its own copy: the pressed one is the extreme.
	const auto copyPressed = std::vector<Selected>{
		{ { 10., 10., 20., 20. }, false, false },
		{ { 150., 70., 20., 20. }, true, true },
	};
	// By geometry the source at 10 is leftmost, yet the answer is the copy. With just a source and
	// its copy selected the pressed one decides, and the out parameter reports that this rule
	// applied.
	EXPECT_TRUE(ExtremeIsMirror(copyPressed, Line::Left, pair));
	EXPECT_TRUE(pair);
	const auto sourcePressed = std::vector<Selected>{
		{ { 10., 10., 20., 20. }, false, true },
		{ { 150., 70., 20., 20. }, true, false },
	};
	// The copy reaches 170 and the source only 30, but the source is pressed and so decides the
	// right line too.
	EXPECT_FALSE(ExtremeIsMirror(sourcePressed, Line::Right, pair));
	// An empty selection has no extreme element; the result is then true.
	EXPECT_TRUE(ExtremeIsMirror({}, Line::Left, pair));
}

// ScalingSnap works on the content and returns where the dragged edge should stand. ScaledBounds
// then sets the bounding edge half a handle outside it, 4 here, and leaves the opposite edge
// alone: a right edge at 143 gives bounds from 96 to 147, 51 wide.
TEST(SceneSnapping, ResizedEdgesMeetLinesAndMoveOutByHalfAHandle) {
	using Part = Item::DirectPart;
	const auto content = QRectF(100., 100., 40., 20.);
	const auto bounds = content.adjusted(-4., -4., 4., 4.);
	const auto handle = QSizeF(8., 8.);
	struct Case {
		const char *name;
		int part;
		QRectF candidate;
		std::optional<double> x;
		std::optional<double> y;
		QRectF result;
	};
	// Dragging one edge moves the centre by half as much. In "centre to centre" the content's
	// centre has to go from 120 to 121, so the right edge goes from 140 to 142. In "left side
	// only" the candidate's top at 119 is 1 from the content's bottom, but a side handle leaves
	// the vertical axis out.
	const auto cases = std::vector<Case>{
		{ "right to left", Part::Right, { 143., 0., 10., 10. }, 143., std::nullopt, { 96., 96., 51., 28. } },
		{ "centre to centre", Part::Right, { 110., 0., 22., 10. }, 142., std::nullopt, { 96., 96., 50., 28. } },
		{ "top to bottom", Part::Top, { 0., 80., 10., 18. }, std::nullopt, 98., { 96., 94., 48., 30. } },
		{ "left side only", Part::Left, { 0., 119., 10., 10. }, std::nullopt, std::nullopt, bounds },
		{ "corner", Part::BottomLeft, { 97., 123., 40., 40. }, 97., 123., { 93., 96., 51., 31. } },
	};
	for (const auto &c : cases) {
		const auto snap = ScalingSnap(c.part, content, { c.candidate }, 5.);
		EXPECT_EQ(snap.x.value, c.x) << c.name;
		EXPECT_EQ(snap.y.value, c.y) << c.name;
		EXPECT_EQ(ScaledBounds(bounds, c.part, snap, handle), c.result) << c.name;
	}
}

// A guide lies on the candidate's line rather than the selection's, and spans both rectangles:
// here x is 50.3, and y runs from the selection's top 0 to the candidate's bottom 70.
TEST(SceneSnapping, ElementGuidesMarkNearLinesOnly) {
	const auto selection = QRectF(0., 0., 50., 20.);
	// The left edge 0.3 from the selection's right edge at 100 %: a
	// vertical guide across both.
	const auto near = ElementGuides(selection, QRectF(50.3, 40., 30., 30.), 0.4);
	ASSERT_EQ(near.size(), 1);
	EXPECT_EQ(near[0], QLineF(50.3, 0., 50.3, 70.));
	EXPECT_TRUE(ElementGuides(selection, QRectF(50.5, 40., 30., 30.), 0.4).isEmpty());
	// 50 % zoom: the tolerance is 0.8.
	EXPECT_EQ(ElementGuides(selection, QRectF(50.5, 40., 30., 30.), 0.8).size(), 1);
	// Left and top lined up at once: two lines.
	const auto corner = ElementGuides(selection, QRectF(0., 0.2, 10., 30.), 0.4);
	ASSERT_EQ(corner.size(), 2);
	EXPECT_EQ(corner[0], QLineF(0., 0., 0., 30.2));
	EXPECT_EQ(corner[1], QLineF(0., 0.2, 50., 0.2));
}

// Label guides run the full label plus the margins, whatever the size of the selection: -28 to 100
// + 28 vertically and -36 to 200 + 36 horizontally.
TEST(SceneSnapping, EdgeGuidesReachPastTheLabel) {
	const auto label = QRectF(0., 0., 200., 100.);
	const auto extension = QMarginsF(36., 28., 36., 28.);
	const auto left = EdgeGuides(label, QRectF(0., 30., 40., 10.), 0.4, extension);
	ASSERT_EQ(left.size(), 1);
	EXPECT_EQ(left[0], QLineF(0., -28., 0., 128.));
	// Centred on the label: both centre lines.
	const auto centred = EdgeGuides(label, QRectF(80., 40., 40., 20.), 0.4, extension);
	ASSERT_EQ(centred.size(), 2);
	EXPECT_EQ(centred[0], QLineF(100., -28., 100., 128.));
	EXPECT_EQ(centred[1], QLineF(-36., 50., 236., 50.));
	EXPECT_TRUE(EdgeGuides(label, QRectF(30., 30., 20., 10.), 0.4, extension).isEmpty());
}

// The scene's snapping on a shown canvas.
class SceneSnappingCanvas : public testing::Test {
protected:
	// The canvas member already exists when this body runs, and no element has been added yet.
	SceneSnappingCanvas() {
		test::graphics::RegisterTestKind();
	}

	// The canvas takes over the element; the returned pointer is a plain reference to it and must
	// not be deleted.
	PlainElement *add(const QRectF &content) {
		return canvas.add(std::make_unique<PlainElement>(), content);
	}

	Canvas canvas;
};

// Element snapping alone: the dragged right edge at 97 is 3 from the other's left at 100. The
// pointer is passed by reference and shifted by the same 3, so it keeps its place relative to the
// selection.
TEST_F(SceneSnappingCanvas, ADraggedSelectionMovesOntoAnElementLine) {
	const auto scene = canvas.scene();
	const auto other = add(QRectF(100., 100., 40., 40.));
	const auto dragged = add(QRectF(67., 153., 30., 20.));
	dragged->setSelected(true);
	auto pointer = QPointF(30., 160.);
	scene->impl().snapping.calculateMovingSnapPosition(pointer);
	// Its right edge meets the other's left, nothing lines up vertically.
	EXPECT_EQ(dragged->sceneContentRect(), QRectF(70., 153., 30., 20.));
	EXPECT_EQ(pointer, QPointF(33., 160.));
	(void)other;

	// A press on a mirror copy drags without element snapping.
	dragged->moveBy(-3., 0.);
	scene->impl().mirrorPressed = true;
	pointer = QPointF();
	scene->impl().snapping.calculateMovingSnapPosition(pointer);
	EXPECT_EQ(pointer, QPointF());
	EXPECT_EQ(dragged->sceneContentRect().left(), 67.);
	scene->impl().mirrorPressed = false;
}

TEST_F(SceneSnappingCanvas, ALabelEdgeWinsAfterTheElementSnap) {
	const auto scene = canvas.scene();
	const auto dragged = add(QRectF(3., 50., 30., 20.));
	dragged->setSelected(true);
	auto pointer = QPointF(10., 60.);
	// Element lines first, then label lines. With no second element the first call finds nothing
	// to meet, and the second moves the selection by -3 to the label's left edge.
	scene->impl().snapping.calculateMovingSnapPosition(pointer);
	scene->impl().snapping.calculateMovingBeyondEdge(pointer);
	EXPECT_EQ(dragged->sceneContentRect().topLeft(), QPointF(0., 50.));
	EXPECT_EQ(pointer, QPointF(7., 60.));
}

// The selection's common corner is (2.25, 3.5), so both elements and the pointer move by (-2.25,
// -3.5). These fractions are exact in binary, which allows comparing with EXPECT_EQ.
TEST_F(SceneSnappingCanvas, ACornerSnapMovesEachElementOnceByBothOffsets) {
	const auto scene = canvas.scene();
	const auto first = add(QRectF(2.25, 3.5, 30., 20.));
	const auto second = add(QRectF(40.125, 12., 30., 20.));
	first->setSelected(true);
	second->setSelected(true);
	auto moves = std::vector<int>(2, 0);
	auto lifetime = rpl::lifetime();
	const auto count = [&](PlainElement *element, int index) {
		// The index is captured by value because the parameter is gone once count returns, while
		// the callback runs later. The counters are captured by reference and outlive the lifetime
		// declared after them, which ends the subscriptions.
		element->positionChanging(
		) | rpl::start_with_next([&, index](QRectF) {
			++moves[index];
		}, lifetime);
	};
	count(first, 0);
	count(second, 1);
	auto pointer = QPointF(20.5, 30.75);
	scene->impl().snapping.calculateMovingBeyondEdge(pointer);
	// The selection's corner meets the label's; both keep their distance.
	EXPECT_EQ(first->sceneContentRect().topLeft(), QPointF(0., 0.));
	EXPECT_EQ(second->sceneContentRect().topLeft(), QPointF(37.875, 8.5));
	EXPECT_EQ(pointer, QPointF(18.25, 27.25));
	// One move each, x and y together.
	EXPECT_EQ(moves, std::vector<int>({ 1, 1 }));
}

TEST_F(SceneSnappingCanvas, ResizingByAHandleSnapsAndFixesTheWidthSideways) {
	using Part = Item::DirectPart;
	const auto scene = canvas.scene();
	add(QRectF(200., 20., 40., 30.));
	const auto resized = add(QRectF(100., 100., 60., 40.));
	resized->setSelected(true);
	auto &d = scene->impl();
	// The bounding rectangle extends this far beyond the content. The test sets bounding edges, so
	// each wanted content edge is shifted by it.
	const auto half = Item::Base::stretchSize().height() / 2.;

	// By the top handle towards the other's bottom line (50).
	resized->setTop(resized->mapFromScene(QPointF(0., 53. - half)).y());
	// No mouse is involved: the test puts the edge 3 short of the line and names the handle
	// itself, as the scaling snap reads it from here.
	d.pressedHandle = Part::Top;
	d.snapping.calculateScalingSnapPosition();
	EXPECT_DOUBLE_EQ(resized->sceneBoundingRect().top(), 50. - half);
	EXPECT_FALSE(resized->isFixedWidth());

	// By the right handle onto the other's left line (200).
	resized->setRight(resized->mapFromScene(QPointF(197. + half, 0.)).x());
	d.pressedHandle = Part::Right;
	d.snapping.calculateScalingSnapPosition();
	EXPECT_DOUBLE_EQ(resized->sceneBoundingRect().right(), 200. + half);
	// A snap by a side handle fixes the width, unlike the snap by the top handle above.
	EXPECT_TRUE(resized->isFixedWidth());

	// Nothing within reach: the state stays.
	resized->setIsFixedWidth(false);
	// The right handle is still set, but the content's right edge is now 20 from the line at 200.
	// The flag stays cleared, so it takes an actual snap to set it.
	resized->setRight(resized->mapFromScene(QPointF(180. + half, 0.)).x());
	d.snapping.calculateScalingSnapPosition();
	EXPECT_FALSE(resized->isFixedWidth());
	d.pressedHandle = 0;
}

TEST_F(SceneSnappingCanvas, LinesAndTablesAreResizedWithoutSnapping) {
	for (const auto kind : { int(Core::GraphicsType::Line), int(Core::GraphicsType::Table) }) {
		auto options = test::graphics::ElementOptions();
		options.kind = kind;
		add(QRectF(200., 20., 40., 30.));
		// The right edge at 197 is 3 from the neighbour's left at 200, a distance at which a plain
		// element snaps.
		const auto resized = canvas.add(
			std::make_unique<PlainElement>(options),
			QRectF(100., 100., 97., 40.));
		resized->setSelected(true);
		const auto before = resized->sceneBoundingRect();
		canvas.scene()->impl().pressedHandle = Item::DirectPart::Right;
		canvas.scene()->impl().snapping.calculateScalingSnapPosition();
		EXPECT_EQ(resized->sceneBoundingRect(), before) << kind;
		canvas.scene()->impl().pressedHandle = 0;
		// Deselected so that the next kind is the only selected element in its round.
		resized->setSelected(false);
	}
}

// The moved element's right edge is at 60, 0.3 from the left edge of the first element, while the
// second lines up with nothing. Only lined-up elements are highlighted, not the selection itself.
TEST_F(SceneSnappingCanvas, GuidesHighlightTheLinedUpElementsAndFadeAfterAPause) {
	const auto scene = canvas.scene();
	const auto lined = add(QRectF(60.3, 100., 30., 30.));
	const auto apart = add(QRectF(300., 150., 30., 30.));
	const auto moved = add(QRectF(10., 10., 50., 20.));
	moved->setSelected(true);
	scene->movingItemAuxiliaryLine();
	EXPECT_EQ(scene->movingItemGuideLines().size(), 1);
	EXPECT_TRUE(lined->isHighLight());
	EXPECT_FALSE(apart->isHighLight());
	EXPECT_FALSE(moved->isHighLight());

	// Zoomed out to 50 % the reach doubles.
	lined->moveBy(0.4, 0.);
	// The gap is now 0.7, too wide at 100 %. Guides and highlights are worked out anew on each
	// call, so the old highlight goes.
	scene->movingItemAuxiliaryLine();
	EXPECT_FALSE(lined->isHighLight());
	canvas.view()->setZoomValue(50);
	scene->movingItemAuxiliaryLine();
	EXPECT_TRUE(lined->isHighLight());
	canvas.view()->setZoomValue(100);

	// The moved selection touches the label's left and top edges.
	moved->moveBy(-10., -10.);
	scene->moveItemsBeyondEdgeAuxiliaryLine();
	EXPECT_EQ(scene->beyondEdgeGuideLines().size(), 2);

	// A nudge leaves every guide for 300 ms after the last key press.
	scene->showEditAreaBound();
	scene->showLabelHorCenterLine();
	scene->delayHideLabelCenterLine();
	scene->delayHideEditAreaBound();
	scene->delayClearMovingItemAuxiliaryLine();
	scene->delayClearItemsBeyondEdgeAuxiliaryLine();
	// The delayed calls only schedule the hiding; the bound must still be there right after them.
	EXPECT_TRUE(scene->isEditAreaBoundShown());
	while (scene->isEditAreaBoundShown()
		|| scene->isLabelHorCenterLineShown()
		|| !scene->movingItemGuideLines().isEmpty()
		|| !scene->beyondEdgeGuideLines().isEmpty()) {
		// Timers fire only while events are processed, so the loop keeps the event queue running
		// until all four guides are gone.
		QApplication::processEvents(QEventLoop::AllEvents, 20);
	}
	EXPECT_FALSE(scene->isEditAreaBoundShown());
	EXPECT_FALSE(scene->isLabelHorCenterLineShown());
	EXPECT_TRUE(scene->movingItemGuideLines().isEmpty());
	EXPECT_TRUE(scene->beyondEdgeGuideLines().isEmpty());
	// The loop does not wait for the highlight, so this shows that it goes together with the guide
	// lines.
	EXPECT_FALSE(lined->isHighLight());
}

} // namespace
