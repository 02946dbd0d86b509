/*
 * Exercises shapes, lines and the button above a selected line, both as free-standing items and on
 * a canvas driven by mouse events. JSON records go in through the constructors and come out of
 * serialization(), and reading the output again must give the same text. Drawing is checked
 * through a recording paint device, which keeps the pens and paths of a paint call. Change notices
 * are counted through subscriptions held by a local lifetime. The canvas tests click an element
 * first, since dragging an end and showing the button depend on the selection.
 */
#include "graphics_fixture.h"
#include "paint_recorder.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_top_button.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QStyleOptionGraphicsItem>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// Paints the element once without a scene or widget and returns what the device recorded. The
// painter is ended before the recording is read, as it must not outlive its use of the device. The
// call also has a lasting effect: a shape has its outline only after a first paint.
template <typename Element>
Recording Painted(Element &element) {
	auto device = PaintRecorder();
	auto painter = QPainter(&device);
	auto option = QStyleOptionGraphicsItem();
	element.paint(&painter, &option, nullptr);
	painter.end();
	return device.recording;
}

// The dash lengths in scene units as a pen draws them.
QVector<qreal> DrawnDashes(const QPen &pen) {
	auto result = pen.dashPattern();
	// Qt stores dash lengths as multiples of the pen width, so a dash of 4 on a pen 3 wide is kept
	// as 4/3 and multiplied back here.
	for (auto &length : result) {
		length *= pen.widthF();
	}
	return result;
}

// Shape and pattern are JSON values rather than numbers, so that tests can pass strings, booleans
// and null. Width and height are those of the content; the item's rect() is 4 larger on each side,
// hence 128 x 68 for this record.
nlohmann::json ShapeRecord(nlohmann::json shape, nlohmann::json pattern = 0, double thickness = 1.) {
	return nlohmann::json{
		{ "type", 11 },
		{ "x", 50. },
		{ "y", 40. },
		{ "width", 120. },
		{ "height", 60. },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 0 },
		{ "shape", shape },
		{ "pattern", pattern },
		{ "thickness", thickness },
	};
}

TEST(Shape, SizesOfTheKinds) {
	// Without an open document the label counts as large.
	auto shape = Shape(QPointF(10., 10.), QSize(1, 1), nullptr);
	// The size passed in is not used: the content is 160 x 80 by kind, plus 4 on each side. The
	// pen is 2 wider than the line width.
	EXPECT_EQ(shape.rect().size(), QSizeF(168., 88.));
	EXPECT_EQ(shape.lineWidth(), 1.);
	EXPECT_EQ(shape.pen().widthF(), 3.);
	auto changes = 0;
	auto kinds = 0;
	auto lifetime = rpl::lifetime();
	shape.changes() | rpl::start_with_next([&](rpl::empty_value) { ++changes; }, lifetime);
	shape.initUpdated() | rpl::start_with_next([&](rpl::empty_value) { ++kinds; }, lifetime);
	shape.setShapeType(ShapeDiamond, false);
	// A diamond is as wide as it is high, so 80 x 80 plus the margins. Going on to the ellipse
	// restores the wide form.
	EXPECT_EQ(shape.rect().size(), QSizeF(88., 88.));
	shape.setShapeType(ShapeEllipse, false);
	EXPECT_EQ(shape.rect().size(), QSizeF(168., 88.));
	EXPECT_EQ(kinds, 2);
	changes = 0;
	// Setting the current kind again sends a change notice but no kind notice, and leaves the size
	// as it is.
	shape.setShapeType(ShapeEllipse, false);
	EXPECT_EQ(kinds, 2);
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(shape.rect().size(), QSizeF(168., 88.));
	// Only a circle keeps its proportions.
	EXPECT_EQ(shape.widthDivHeight(), 0.);
	shape.setShapeType(ShapeCircle, false);
	EXPECT_EQ(shape.widthDivHeight(), 1.);

	// On a label 60 dots high.
	EXPECT_EQ(Shape::KindSize(ShapeRectangle, 60), QSizeF(120., 60.));
	EXPECT_EQ(Shape::KindSize(ShapeTriangleUp, 60), QSizeF(60., 60.));
	// The header takes millimetres: 60.2 dots at 203 dots per inch are about 7.53 mm. The fraction
	// is dropped, so the shape is sized for 60 dots: 120 x 60 plus the margins.
	auto scene = Graphics::Scene(MakeHeader(50., 60.2 * 25.4 / 203.));
	auto hooks = Graphics::EditorHooks();
	hooks.currentScene = [&] { return &scene; };
	// The hook has to be in place before the shape is constructed, because the constructor picks
	// the size. The scene is declared first and so outlives the guard.
	const auto guard = HooksGuard(hooks);
	auto small = Shape(QPointF(), QSize(), nullptr);
	EXPECT_EQ(small.rect().size(), QSizeF(128., 68.));
}

TEST(Shape, ReadingAndWriting) {
	struct Case {
		nlohmann::json shape;
		int kind;
	};
	// A string is read up to its first non-digit, so "3x" gives 3, while a boolean or null gives
	// 0. The number 12 is taken over as it is.
	const Case cases[] = {
		{ "7", 7 }, { 7, 7 }, { true, 0 }, { nullptr, 0 }, { "3x", 3 }, { 12, 12 },
	};
	for (const auto &c : cases) {
		const auto shape = Shape(ShapeRecord(c.shape), 1.f, nullptr);
		EXPECT_EQ(shape.shapeType(), c.kind) << c.shape.dump();
		// The file's rectangle stands whatever the kind.
		EXPECT_EQ(shape.rect().size(), QSizeF(128., 68.)) << c.shape.dump();
	}
	struct Z {
		int read;
		double z;
	};
	// Low z indices are raised on reading: 0 becomes 1 and 1 becomes 2, while 2 stays.
	for (const auto &c : { Z{ 0, 1. }, Z{ 1, 2. }, Z{ 2, 2. } }) {
		auto record = ShapeRecord(1);
		record["zIndex"] = c.read;
		EXPECT_EQ(Shape(record, 1.f, nullptr).zValue(), c.z);
	}

	// Kind and pattern are given as strings here. The kind is written as a string again, the
	// pattern as a number.
	auto record = ShapeRecord("2", "3", 1.);
	record["rotationAngle"] = 90;
	record["zIndex"] = 5;
	const auto shape = Shape(record, 1.f, nullptr);
	EXPECT_EQ(shape.pen().widthF(), 3.);
	EXPECT_EQ(shape.linePattern(), 3);
	const auto written = shape.serialization();
	EXPECT_EQ(written["shape"], "2");
	EXPECT_EQ(written["pattern"], 3);
	EXPECT_EQ(written["thickness"], 1.);
	EXPECT_EQ(written["borderRadius"], 0);
	// Although the shape is turned by 90 degrees, the record keeps the position and size of the
	// unturned rectangle.
	EXPECT_DOUBLE_EQ(written["x"].get<double>(), 50.);
	EXPECT_DOUBLE_EQ(written["y"].get<double>(), 40.);
	EXPECT_DOUBLE_EQ(written["width"].get<double>(), 120.);
	// Compared with the first output, not with the input, which lacks "borderRadius" and has its
	// pattern as a string.
	EXPECT_EQ(Json::Dump(Shape(written, 1.f, nullptr).serialization()), Json::Dump(written));
	// A pattern out of range draws solid and is written as 0.
	EXPECT_EQ(Shape(ShapeRecord(0, 9), 1.f, nullptr).serialization()["pattern"], 0);

	auto broken = ShapeRecord(0);
	// "thickness" is required: without it the constructor throws instead of falling back to a
	// default.
	broken.erase("thickness");
	EXPECT_THROW(Shape(broken, 1.f, nullptr), RecordError);
}

// A pen scales its dash pattern with its width, so the pattern has to be divided by that width
// before drawing. Pens 3 and 7 wide must both show dashes and gaps of 4.
TEST(Shape, DashesKeepTheirLengthAtEveryWidth) {
	for (const auto width : { 1., 5. }) {
		auto shape = Shape(ShapeRecord(0, 2, width), 1.f, nullptr);
		const auto painted = Painted(shape);
		ASSERT_FALSE(painted.paths.empty());
		const auto &pen = painted.paths[0].pen;
		EXPECT_EQ(pen.widthF(), width + 2.);
		// Any other cap would lengthen each dash by half the pen width at both ends and eat into
		// the gaps.
		EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
		const auto dashes = DrawnDashes(pen);
		ASSERT_EQ(dashes.size(), 2);
		EXPECT_DOUBLE_EQ(dashes[0], 4.);
		EXPECT_DOUBLE_EQ(dashes[1], 4.);
	}
	EXPECT_EQ(Shape::getPattern(Qt::DashDotDotLine), (QVector<qreal>{ 10., 3., 2., 3., 2., 3. }));
	// The stroke lies wholly inside the paint rectangle.
	auto shape = Shape(ShapeRecord(0, 0, 5.), 1.f, nullptr);
	(void)Painted(shape);
	// Thickness 5 gives a pen 7 wide, so the stroke reaches 3.5 beyond the outline on each side.
	// Anything outside the paint rectangle could be left behind when the item moves.
	const auto stroke = shape.outline().boundingRect().adjusted(-3.5, -3.5, 3.5, 3.5);
	EXPECT_TRUE(shape.paintRect().contains(stroke));
}

TEST(Shape, HollowHitTest) {
	auto shape = Shape(ShapeRecord(0, 0, 3.), 1.f, nullptr);
	// Before the first paint there is no outline: all transparent.
	EXPECT_TRUE(shape.isTouchedOnTransparentArea(shape.paintRect().center()));
	(void)Painted(shape);
	// Thickness 3 gives a pen 5 wide, which covers 2.5 on each side of the outline. A point 2
	// inside the left edge therefore hits the stroke, while one 10 inside falls into the hollow.
	const auto area = shape.outline().boundingRect();
	EXPECT_TRUE(shape.isTouchedOnTransparentArea(area.center()));
	EXPECT_FALSE(shape.isTouchedOnTransparentArea(QPointF(area.center().x(), area.top())));
	EXPECT_FALSE(shape.isTouchedOnTransparentArea(QPointF(area.left() + 2., area.center().y())));
	EXPECT_TRUE(shape.isTouchedOnTransparentArea(QPointF(area.left() + 10., area.center().y())));
	// The width setter notifies even for the same width.
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	shape.changes() | rpl::start_with_next([&](rpl::empty_value) { ++changes; }, lifetime);
	shape.setLineWidth(3.);
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(shape.pen().widthF(), 5.);
	// A locked shape ignores the setter, so the width stays 3.
	shape.setLocked(true);
	shape.setLineWidth(7.);
	EXPECT_EQ(shape.lineWidth(), 3.);
}

// A minimal valid line record in the form with a rectangle. Tests overwrite or erase single keys
// to check how each one is read.
nlohmann::json LineRecord(double x, double y, double width, double height) {
	return nlohmann::json{
		{ "type", 10 },
		{ "x", x },
		{ "y", y },
		{ "width", width },
		{ "height", height },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 0 },
		{ "pattern", 0 },
		{ "thickness", 1 },
	};
}

// A new line runs 80 to the right from the given point. Its content is 20 high and centred on the
// segment, so the record's "y" is 40 for a line at 50. The margin of 4 is added at the two ends
// only, not above and below.
TEST(Line, NewLineGeometryAndRecord) {
	auto line = Line(QPointF(100., 50.), nullptr);
	EXPECT_EQ(line.line(), QLineF(100., 50., 180., 50.));
	EXPECT_EQ(line.rect(), QRectF(96., 40., 88., 20.));
	EXPECT_EQ(line.contentRect(), QRectF(100., 40., 80., 20.));
	EXPECT_EQ(line.lineWidth(), 1.);
	const auto written = line.serialization();
	EXPECT_EQ(written["x"], 100.);
	EXPECT_EQ(written["y"], 40.);
	EXPECT_EQ(written["width"], 80.);
	EXPECT_EQ(written["height"], 20.);
	EXPECT_FALSE(written.contains("light"));
	EXPECT_FALSE(written.contains("borderRadius"));
	const auto read = Line(written, 1.f, nullptr);
	// Compared in scene coordinates, so the check does not depend on where the read item has its
	// local origin.
	EXPECT_EQ(read.mapToScene(read.line().p1()), QPointF(100., 50.));
	EXPECT_EQ(read.mapToScene(read.line().p2()), QPointF(180., 50.));
	EXPECT_EQ(read.zValue(), 2001.);
}

TEST(Line, RecordKeys) {
	struct Thickness {
		double thickness;
		int pen;
	};
	// The thickness is rounded to a whole number before 2 is added: 1.4 gives 1 + 2 = 3 and 1.6
	// gives 2 + 2 = 4.
	for (const auto &c : { Thickness{ 1.4, 3 }, Thickness{ 1.6, 4 } }) {
		auto record = LineRecord(0., 0., 100., 20.);
		record["thickness"] = c.thickness;
		EXPECT_EQ(Line(record, 1.f, nullptr).pen().width(), c.pen) << c.thickness;
	}
	struct Pattern {
		nlohmann::json value;
		int pattern;
	};
	// Unlike a shape's kind, a pattern string must be a number as a whole: "2a" gives 0, not 2. A
	// number out of range gives 0 as well.
	for (const auto &c : { Pattern{ "2", 2 }, Pattern{ "2a", 0 }, Pattern{ 3, 3 }, Pattern{ 9, 0 } }) {
		auto record = LineRecord(0., 0., 100., 20.);
		record["pattern"] = c.value;
		EXPECT_EQ(Line(record, 1.f, nullptr).linePattern(), c.pattern) << c.value.dump();
	}
	auto record = LineRecord(0., 0., 100., 20.);
	record["zIndex"] = 3000;
	EXPECT_EQ(Line(record, 1.f, nullptr).zValue(), 3000.);
	// The angle loses its fraction on reading rather than being rounded, so 30.7 becomes 30.
	record["rotationAngle"] = 30.7;
	EXPECT_EQ(Line(record, 1.f, nullptr).rotation(), 30.);

	// A rotation of 90 is written with the unrotated size.
	record["rotationAngle"] = 90;
	const auto turned = Line(record, 1.f, nullptr);
	const auto written = turned.serialization();
	EXPECT_EQ(written["rotationAngle"], 90.);
	EXPECT_DOUBLE_EQ(written["width"].get<double>(), 100.);
	EXPECT_DOUBLE_EQ(written["height"].get<double>(), 20.);
	EXPECT_EQ(Json::Dump(Line(written, 1.f, nullptr).serialization()), Json::Dump(written));

	// The older form: the segment's own angle, "rotationAngle" ignored.
	auto older = record;
	older.erase("x");
	older.erase("y");
	older.erase("width");
	older.erase("height");
	older["line"] = { { "p1", { { "x", 0 }, { "y", 0 } } }, { "p2", { { "x", 100 }, { "y", 0 } } } };
	// The copied record still has "rotationAngle" 90, so a rotation of 0 shows that the segment
	// alone decides.
	const auto flat = Line(older, 1.f, nullptr);
	EXPECT_EQ(flat.line().length(), 100.);
	EXPECT_EQ(flat.rotation(), 0.);
	older["line"] = { { "p1", { { "x", 0 }, { "y", 0 } } }, { "p2", { { "x", 0 }, { "y", -50 } } } };
	const auto upright = Line(older, 1.f, nullptr);
	// The item keeps its segment level in local coordinates and puts the direction into its
	// rotation. A segment going up from (0, 0) to (0, -50) thus has a local dy of 0, a rotation of
	// 90 and its centre still at (0, -25).
	EXPECT_EQ(upright.rotation(), 90.);
	EXPECT_EQ(upright.line().dy(), 0.);
	EXPECT_EQ(upright.mapToScene(upright.line().center()), QPointF(0., -25.));

	auto broken = LineRecord(0., 0., 100., 20.);
	broken.erase("pattern");
	EXPECT_THROW(Line(broken, 1.f, nullptr), RecordError);
}

// The same rule as for shapes: thickness 1 and 5 must give equal dash lengths on the canvas.
TEST(Line, DashesAndWidth) {
	for (const auto width : { 1, 5 }) {
		auto record = LineRecord(0., 0., 100., 20.);
		record["pattern"] = 2;
		record["thickness"] = width;
		auto line = Line(record, 1.f, nullptr);
		const auto painted = Painted(line);
		ASSERT_FALSE(painted.paths.empty());
		const auto dashes = DrawnDashes(painted.paths[0].pen);
		ASSERT_EQ(dashes.size(), 2);
		EXPECT_DOUBLE_EQ(dashes[0], 4.);
		EXPECT_DOUBLE_EQ(dashes[1], 4.);
		EXPECT_TRUE(painted.paths[0].antialiased);
	}
	auto line = Line(QPointF(), nullptr);
	// Set before subscribing, so this change is not counted. The two calls with 3 below are,
	// although the second changes nothing.
	line.setLineWidth(5.);
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	line.changes() | rpl::start_with_next([&](rpl::empty_value) { ++changes; }, lifetime);
	line.setLineWidth(3.);
	EXPECT_EQ(line.pen().width(), 5);
	line.setLineWidth(3.);
	EXPECT_EQ(changes, 2);
	// Read for printing, the segment is drawn without antialiasing.
	auto printed = Line(LineRecord(0., 0., 100., 20.), 1.f, nullptr, false, true);
	const auto painted = Painted(printed);
	ASSERT_FALSE(painted.paths.empty());
	EXPECT_FALSE(painted.paths[0].antialiased);
}

TEST(Line, EndDragsSnapAndKeepTheFloor) {
	// Angles go to the nearest quarter turn and an exact half goes up: 45 gives 90, while 224 is
	// still below 225 and gives 180. 315 would go up to 360 and is returned as 0.
	EXPECT_EQ(Line::SnapAngle(44.9), 0);
	EXPECT_EQ(Line::SnapAngle(45.), 90);
	EXPECT_EQ(Line::SnapAngle(224.), 180);
	EXPECT_EQ(Line::SnapAngle(315.), 0);

	auto canvas = Canvas(QSizeF(500., 400.));
	const auto line = canvas.add(std::make_unique<Line>(QPointF(), nullptr), QRectF(100., 200., 80., 20.));
	const auto start = line->mapToScene(line->line().p1());
	const auto end = line->mapToScene(line->line().p2());
	canvas.click(line->sceneContentRect().center());
	ASSERT_TRUE(line->isSelected());
	// Dragged to 10 dots from the other end, the end stops at 40.
	canvas.press(end);
	canvas.move(end - QPointF(20., 0.));
	canvas.move(start + QPointF(10., 0.));
	EXPECT_DOUBLE_EQ(line->line().length(), 40.);
	// Released at 50 degrees, the line stands upright on its fixed end.
	const auto target = start + QPointF(60., -60. * 1.19);
	canvas.move(target);
	canvas.release(target);
	canvas.settle();
	// The end that was not dragged must stay exactly in place. The turn shows in the rotation
	// only; the local segment remains level.
	EXPECT_EQ(line->mapToScene(line->line().p1()), start);
	const auto moved = line->mapToScene(line->line().p2());
	EXPECT_NEAR(moved.x(), start.x(), 1e-6);
	EXPECT_LT(moved.y(), start.y());
	EXPECT_NEAR(line->line().dy(), 0., 1e-9);
	EXPECT_EQ(line->rotation(), 90.);
	// Upright on the canvas: the ends show the vertical cursor and the top
	// button stands left of the line.
	EXPECT_EQ(line->updateCursor(line->line().p2()), DirectPart::BottomRight);
	EXPECT_EQ(line->cursor().shape(), Qt::SizeVerCursor);
	const auto button = line->topButton();
	ASSERT_NE(button, nullptr);
	button->fixPosition();
	EXPECT_LT(button->sceneBoundingRect().right(), line->sceneContentRect().left());
}

TEST(TopButton, PlacementVisibilityAndPress) {
	// No canvas command hook: the press still turns the line through an
	// undo command.
	auto canvas = Canvas(QSizeF(500., 400.));
	const auto stack = canvas.view()->undoStack();
	const auto line = canvas.add(std::make_unique<Line>(QPointF(), nullptr), QRectF(100., 200., 80., 20.));
	const auto other = canvas.add(std::make_unique<Line>(QPointF(), nullptr), QRectF(300., 300., 80., 20.));
	const auto button = line->topButton();
	ASSERT_NE(button, nullptr);
	// The button exists from the start but shows only once its line is selected.
	EXPECT_FALSE(button->isVisible());
	canvas.click(line->sceneContentRect().center());
	canvas.settle();
	ASSERT_TRUE(button->isVisible());
	// Centred above the content with a gap of 10.
	const auto content = line->sceneContentRect();
	// Taken before any press, since turning the line also changes where the button belongs.
	const auto place = button->sceneBoundingRect();
	EXPECT_EQ(place.size(), QSizeF(20., 20.));
	EXPECT_EQ(place.bottom(), content.top() - 10.);
	EXPECT_NEAR(place.center().x(), content.center().x(), 1.);

	// A right press does nothing and does not reach the line.
	QTest::mousePress(canvas.view()->viewport(), Qt::RightButton, {}, canvas.at(place.center()));
	QTest::mouseRelease(canvas.view()->viewport(), Qt::RightButton, {}, canvas.at(place.center()));
	// Neither an undo command nor a rotation may result from the right button.
	EXPECT_EQ(stack->count(), 0);
	EXPECT_EQ(line->rotation(), 0.);
	canvas.click(place.center());
	// One press gives exactly one undo command. Undo and redo must then switch between the old and
	// the new rotation.
	ASSERT_EQ(stack->count(), 1);
	EXPECT_NE(line->rotation(), 0.);
	EXPECT_TRUE(line->isSelected());
	stack->undo();
	EXPECT_EQ(line->rotation(), 0.);
	stack->redo();
	EXPECT_NE(line->rotation(), 0.);
	// Leaves the line level again, so that the visibility and drag checks start from the original
	// position.
	stack->undo();
	canvas.settle();

	// Locking hides it, unlocking shows it again; a second selected element
	// hides it too.
	line->setLocked(true);
	EXPECT_FALSE(button->isVisible());
	line->setLocked(false);
	EXPECT_TRUE(button->isVisible());
	// Sets the state directly; the second line on the canvas is never selected.
	line->setMultiSelection(true);
	EXPECT_FALSE(button->isVisible());
	line->setMultiSelection(false);
	EXPECT_TRUE(button->isVisible());
	// A drag hides it from the first move and shows it at the new place.
	const auto centre = line->sceneContentRect().center();
	// The button stays hidden while the drag goes on. After the release it must have followed the
	// line and keep its gap of 10 above the content's new top.
	canvas.press(centre);
	canvas.move(centre + QPointF(10., 10.));
	EXPECT_FALSE(button->isVisible());
	canvas.move(centre + QPointF(30., 20.));
	canvas.release(centre + QPointF(30., 20.));
	canvas.settle();
	EXPECT_TRUE(button->isVisible());
	EXPECT_EQ(button->sceneBoundingRect().bottom(), line->sceneContentRect().top() - 10.);
	(void)other;

	// The RFID form: 44 x 38, its icon and light background filled in on
	// first paint.
	EXPECT_EQ(ItemTopButton::ButtonSize(ItemTopButtonShape::RoundedRect), QSize(44, 38));
}

} // namespace
