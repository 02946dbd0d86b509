// Image, shape and line commands: the geometry the first redo fixes is
// the one every later redo gives, and undo gives back exactly the old one.
#include "command_fixture.h"

#include "Data/DataImage/data_image.h"
#include "Graphics/Item/Command/command_image.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_shape.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;
using ImageElement = Graphics::Item::Image;
using ShapeElement = Graphics::Item::Shape;
using LineElement = Graphics::Item::Line;

// Puts its own image services in place for as long as it lives. The hook captures this, so the
// object must stay where it was built; auto f = Pictures() builds it directly in f, without a copy
// or a move.
struct Pictures {
	Desk desk;
	QTemporaryDir folder;
	QStringList recent;

	Pictures() {
		auto services = ImageServices();
		services.pushRecent = [this](std::shared_ptr<Data::Image> image) {
			recent.push_back(image->localPath());
		};
		SetImageServices(std::move(services));
	}
	// The body runs before the members are destroyed, so the hook is taken out while recent still
	// exists. Left in place, it would point into a dead fixture during the next test.
	~Pictures() {
		SetImageServices({});
	}

	// Writes a real PNG, because the image is made from a path and not from pixels. The path is
	// remembered as a chosen one before the image object is built from it. The file goes away with
	// the temporary folder, so the picture should not outlive the fixture.
	[[nodiscard]] std::shared_ptr<Data::Image> picture(const QString &name, QSize size) {
		auto image = QImage(size, QImage::Format_ARGB32);
		image.fill(Qt::black);
		const auto path = folder.filePath(name);
		image.save(path, "PNG");
		RememberChosenImage(path);
		return std::make_shared<Data::Image>(path);
	}
	// The element is built at the origin and gets its place from the content rectangle. The canvas
	// takes over the unique_ptr; callers keep only a plain pointer.
	ImageElement *image(const QRectF &content) {
		return desk.canvas.add(
			std::make_unique<ImageElement>(QPointF(), MakeHeader(), nullptr),
			content);
	}
};

// Adds the scene position of the top-left corner to the plain description. mapToScene includes the
// rotation, so a shift that shows only on a turned element is seen too. Three decimals hide
// rounding noise. The item must be an element derived from Base, since the cast is used directly.
std::string Geometry(const QGraphicsItem *item) {
	const auto element = dynamic_cast<const Base*>(item);
	const auto corner = element->mapToScene(element->rect().topLeft());
	return Describe(element)
		+ QString(" corner %1,%2").arg(corner.x(), 0, 'f', 3).arg(corner.y(), 0, 'f', 3).toStdString();
}

TEST(ImageCommands, ANewPictureIsFittedOnceWithItsCornerInPlace) {
	auto f = Pictures();
	const auto element = f.image(QRectF(100., 60., 88., 88.));
	// A quarter turn about the centre carries the local top-left corner to the upper right in the
	// scene. Changing the rectangle alone would then shift that corner, so the fit also has to
	// correct the position.
	element->setTransformOriginPoint(element->rect().center());
	element->setRotation(90.);
	ASSERT_TRUE(element->isAspectRatio());
	const auto old = element->imageData();
	const auto before = Geometry(element);
	const auto corner = element->mapToScene(element->rect().topLeft());
	// A 3:1 picture cannot fill the former square content at its own ratio, so the fit is bound to
	// change the geometry.
	const auto wide = f.picture("wide.png", QSize(90, 30));
	// The old pictures run parallel to the elements, and desk.a, which has none here, holds its
	// slot with a null pointer. Both elements still count for the selection checked at the end.
	const auto command = new Command::Image(
		{ { element, f.desk.a }, { old, nullptr }, wide },
		f.desk.scene(),
		f.desk.recorder());
	EXPECT_EQ(command->id(), 41);
	EXPECT_EQ(command->text(), "Set image");
	f.desk.push(command);
	EXPECT_EQ(element->imageData(), wide);
	const auto fitted = Geometry(element);
	EXPECT_NE(fitted, before);
	const auto moved = element->mapToScene(element->rect().topLeft());
	EXPECT_NEAR(moved.x(), corner.x(), 1e-6);
	EXPECT_NEAR(moved.y(), corner.y(), 1e-6);
	// Fitting the fitted rectangle once more gives the same rectangle, so the first redo left
	// nothing to correct.
	EXPECT_EQ(element->rect(), element->rectForAspectRatio(element->rect()));

	f.desk.stack()->undo();
	EXPECT_EQ(element->imageData(), old);
	EXPECT_EQ(Geometry(element), before);
	f.desk.stack()->redo();
	EXPECT_EQ(Geometry(element), fitted);
	// QUndoStack::push runs redo itself, which is why the first entry is a Redo although the test
	// has not called redo yet.
	EXPECT_EQ(f.desk.calls, (Calls{ { 41, Action::Redo }, { 41, Action::Undo }, { 41, Action::Redo } }));
	EXPECT_EQ(f.desk.selected(), f.desk.expectedSelection(command));
	EXPECT_EQ(f.desk.selected().size(), 2);
}

TEST(ImageCommands, ALockedImageKeepsItsPictureAndIsStillSelected) {
	auto f = Pictures();
	const auto element = f.image(QRectF(100., 60., 88., 88.));
	element->setLocked(true);
	const auto old = element->imageData();
	const auto before = Geometry(element);
	// The walk records five states: before the push, after it, then after undo, redo and undo. A
	// locked element has to look the same in all five, picture included.
	const auto walk = WalkCommand(
		f.desk,
		new Command::Image({ { element }, { old }, f.picture("new.png", QSize(40, 40)) }, f.desk.scene(), f.desk.recorder()),
		[&] { return Geometry(element) + (element->imageData() == old ? " old" : " new"); });
	EXPECT_EQ(walk.states, std::vector<std::string>(5, before + " old"));
	EXPECT_TRUE(walk.selectionFollowed);
	EXPECT_TRUE(element->isSelected());
}

TEST(ImageCommands, KeepingTheAspectRatioEndsExactlyAsTheFirstFit) {
	auto f = Pictures();
	const auto element = f.image(QRectF(40., 40., 200., 60.));
	// The ratio has to be off at the start, so that the command's step from 0 to 1 really switches
	// it on and triggers a fit of the 200 by 60 content.
	element->setAspectRatio(false, false);
	const auto before = Geometry(element);
	f.desk.push(new Command::ImageParm(
		{ { element }, Command::ImageParm::AspectRatio, 0, 1 },
		f.desk.scene(),
		nullptr));
	EXPECT_TRUE(element->isAspectRatio());
	// This first fit is the reference: the redo after the undo has to give the same text, not
	// merely another rectangle with the right ratio.
	const auto fitted = Geometry(element);
	EXPECT_NE(fitted, before);
	f.desk.stack()->undo();
	EXPECT_FALSE(element->isAspectRatio());
	EXPECT_EQ(Geometry(element), before);
	f.desk.stack()->redo();
	EXPECT_EQ(Geometry(element), fitted);
}

TEST(ImageCommands, ParametersGoBackAndAContrastOutOfRangeIsRefused) {
	auto f = Pictures();
	auto items = QList<QGraphicsItem*>();
	auto images = QList<ImageElement*>();
	for (auto i = 0; i != 3; ++i) {
		images.push_back(f.image(QRectF(20. + 110. * i, 40., 88., 88.)));
		items.push_back(images.back());
	}
	// Joins filter and contrast of all three images in one string, so a command that misses one
	// element or touches the other parameter shows up as well.
	const auto read = [&] {
		auto result = std::string();
		for (const auto image : images) {
			result += std::to_string(image->filterType()) + ':'
				+ std::to_string(image->contrast()) + ' ';
		}
		return result;
	};
	const auto before = read();
	const auto filter = images[0]->filterType();
	// The new filter is chosen to differ from the present one: 1 becomes 2, and anything else
	// becomes 1. Without that the state after the push could equal the state before it.
	auto walk = WalkCommand(
		f.desk,
		new Command::ImageParm({ items, Command::ImageParm::Filter, filter, filter == 1 ? 2 : 1 }, f.desk.scene(), f.desk.recorder()),
		read);
	EXPECT_EQ(walk.states[0], before);
	EXPECT_NE(walk.states[1], before);
	EXPECT_EQ(walk.states[2], before);
	EXPECT_EQ(walk.calls, (Calls{ { 42, Action::Redo }, { 42, Action::Undo }, { 42, Action::Redo }, { 42, Action::Undo } }));
	EXPECT_TRUE(walk.selectionFollowed);

	// One value lies above the accepted range and one below. The filter walk ended on an undo, so
	// before is still the right state for all five entries; a value clamped into the range instead
	// of refused would show after the push.
	for (const auto value : { 300, -1 }) {
		const auto contrast = images[0]->contrast();
		walk = WalkCommand(
			f.desk,
			new Command::ImageParm({ items, Command::ImageParm::Contrast, contrast, value }, f.desk.scene(), f.desk.recorder()),
			read);
		EXPECT_EQ(walk.states, std::vector<std::string>(5, before)) << value;
	}
}

TEST(ShapeCommands, EachShapeComesBackToItsOwnPlaceAfterTheFirstChange) {
	auto desk = Desk();
	const auto first = desk.canvas.add(
		std::make_unique<ShapeElement>(QPointF(), QSize(60, 40), nullptr),
		QRectF(30., 150., 60., 40.));
	const auto second = desk.canvas.add(
		std::make_unique<ShapeElement>(QPointF(), QSize(60, 40), nullptr),
		QRectF(200., 150., 60., 40.));
	const auto read = [&] {
		return std::to_string(first->shapeType()) + ' ' + Describe(first) + " / "
			+ std::to_string(second->shapeType()) + ' ' + Describe(second);
	};
	const auto before = read();
	const auto firstBefore = Describe(first);
	// The three lists run in parallel. desk.a is no shape, so it stands between the two with
	// filler values; an implementation that skipped it without advancing in the other lists would
	// give second the wrong kind or rectangle.
	const auto command = new Command::Shape(
		{
			{ first, desk.a, second },
			{ first->shapeType(), 0, second->shapeType() },
			{ first->rect(), QRectF(), second->rect() },
			ShapeCircle,
		},
		desk.scene(),
		desk.recorder());
	EXPECT_EQ(command->text(), "Change shape");
	desk.push(command);
	const auto changed = read();
	EXPECT_NE(changed, before);
	desk.stack()->undo();
	// The kind and the rectangle come back; the position stays.
	EXPECT_EQ(first->shapeType(), ShapeRectangle);
	EXPECT_EQ(Describe(first), firstBefore);
	// The two shapes are moved in opposite directions while the change is undone. The redo must
	// return each to the place it had after the first change, so neither the current position nor
	// one shared position will do.
	first->setPos(first->pos() + QPointF(15., 5.));
	second->setPos(second->pos() + QPointF(-15., 5.));
	desk.stack()->redo();
	EXPECT_EQ(read(), changed);
	EXPECT_EQ(desk.calls, (Calls{ { 43, Action::Redo }, { 43, Action::Undo }, { 43, Action::Redo } }));
}

TEST(ShapeCommands, LineStyleAndWidthActOnTheirOwnKindOnly) {
	auto desk = Desk();
	const auto shape = desk.canvas.add(
		std::make_unique<ShapeElement>(QPointF(), QSize(60, 40), nullptr),
		QRectF(30., 150., 60., 40.));
	const auto line = desk.canvas.add(
		std::make_unique<LineElement>(QLineF(0., 0., 80., 0.), nullptr),
		QRectF(200., 150., 80., 10.));
	shape->setLineWidth(2.);
	line->setLineWidth(3.);
	shape->setLinePattern(0);
	line->setLinePattern(0);
	const auto read = [&] {
		return std::to_string(shape->lineWidth()) + ' ' + std::to_string(shape->linePattern())
			+ " / " + std::to_string(line->lineWidth()) + ' ' + std::to_string(line->linePattern());
	};
	const auto before = read();
	const auto items = QList<QGraphicsItem*>{ shape, line };
	// Each walk ends with an undo, so the next command starts from the same before. The old values
	// are listed for both elements, yet only the kind the command is meant for may change.
	const auto check = [&](QUndoCommand *command, int id, const std::string &after) {
		EXPECT_EQ(command->id(), id);
		const auto walk = WalkCommand(desk, command, read);
		EXPECT_EQ(walk.states, (std::vector<std::string>{ before, after, before, after, before }));
		EXPECT_TRUE(walk.selectionFollowed);
	};
	const auto scene = desk.scene();
	// Shape and line versions share an id, 45 for width and 44 for style, so only the states tell
	// them apart. Here the width 5 reaches the line, while the shape keeps 2.
	check(new Command::LineLineWidth({ items, { 2., 3. }, 5. }, scene, nullptr), 45,
		"2.000000 0 / 5.000000 0");
	check(new Command::ShapeLineWidth({ items, { 2., 3. }, 4. }, scene, nullptr), 45,
		"4.000000 0 / 3.000000 0");
	check(new Command::ShapeLineStyle({ items, { 0, 0 }, 1 }, scene, nullptr), 44,
		"2.000000 1 / 3.000000 0");
	check(new Command::LineLineStyle({ items, { 0, 0 }, 2 }, scene, nullptr), 44,
		"2.000000 0 / 3.000000 2");
}

// An end drag of a line: the push finds it done; undo and redo give the
// ends and the turn back.
TEST(ShapeCommands, ALineEndDragUndoesEndsAndRotation) {
	auto desk = Desk();
	const auto line = desk.canvas.add(
		std::make_unique<LineElement>(QLineF(0., 0., 80., 0.), nullptr),
		QRectF(100., 100., 80., 10.));
	const auto oldLine = line->line();
	const auto oldRotation = line->rotation();
	const auto read = [&] {
		const auto segment = line->line();
		return QString("%1,%2 %3,%4 turn %5")
			.arg(segment.x1()).arg(segment.y1()).arg(segment.x2()).arg(segment.y2())
			.arg(line->rotation()).toStdString();
	};
	const auto before = read();
	// The drag made it longer and turned it upright.
	line->setLine(QLineF(0., 0., 120., 0.));
	line->resetRotation(90.);
	const auto dragged = read();
	// If the drag had changed nothing, the states below would agree without proving anything, so
	// the test stops here.
	ASSERT_NE(dragged, before);
	const auto command = new Command::DragLineScale(
		{ line, oldLine, oldRotation, line->line(), 90. },
		desk.scene(),
		desk.recorder());
	EXPECT_EQ(command->id(), 26);
	EXPECT_EQ(command->text(), "Drag Line Scale");
	const auto walk = WalkCommand(desk, command, read);
	// The drag was done before the walk began, so the first two states are equal. The push is not
	// reported to the recorder either, which leaves three calls instead of four.
	EXPECT_EQ(walk.states, (std::vector<std::string>{ dragged, dragged, before, dragged, before }));
	EXPECT_EQ(walk.calls, (Calls{ { 26, Action::Undo }, { 26, Action::Redo }, { 26, Action::Undo } }));
	EXPECT_TRUE(walk.selectionFollowed);

	// Offered to a size drag of the same id, it stays a step of its own.
	desk.stack()->redo();
	// The walk left the line drag undone, and a push deletes undone commands. Only because of the
	// redo just before does a count of 2 show that the two commands were not merged.
	desk.push(new Command::DragScale({ desk.a, desk.a->rect(), desk.a->rect() }, desk.scene(), nullptr));
	EXPECT_EQ(desk.stack()->count(), 2);
}

} // namespace
