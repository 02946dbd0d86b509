/*
 * Drives a canvas with simulated mouse input and checks both where the elements end up and what
 * the undo stack recorded. A typical test places solid elements, performs a gesture, lets the
 * canvas settle and then compares scene rectangles, command ids and move offsets. Undo and redo
 * are run afterwards to show that the recorded command really carries the change. Refused gestures
 * are recognised by an empty stack or by the toast shown.
 */
#include "scene_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;
namespace Id = Graphics::Item::Command::Id;

// Two 60 by 40 rectangles in one row: the first spans x 40 to 100, the second 160 to 220, which
// leaves a gap of 60 between them for the group move.
constexpr auto kA = QRectF(40., 40., 60., 40.);
constexpr auto kB = QRectF(160., 40., 60., 40.);

// Lists the ids oldest first. The count of a QUndoStack includes undone commands, so the tests
// read it before they undo. Comparing the whole list also catches an extra step, not just a
// missing one.
[[nodiscard]] QList<int> CommandIds(Graphics::View *view) {
	auto result = QList<int>();
	const auto stack = view->undoStack();
	for (auto i = 0; i != stack->count(); ++i) {
		result.push_back(stack->command(i)->id());
	}
	return result;
}

// Gives null for an empty stack and for a last command that is not a Move. The tests assert the
// command ids first, because they use the result without a null check.
[[nodiscard]] const Graphics::Item::Command::Move *LastMove(Graphics::View *view) {
	const auto stack = view->undoStack();
	return stack->count()
		? dynamic_cast<const Graphics::Item::Command::Move*>(
			stack->command(stack->count() - 1))
		: nullptr;
}

TEST(SceneGestures, DraggingAnElementIsOneDragMove) {
	auto canvas = Canvas();
	const auto a = AddSolid(canvas, kA);
	auto finished = 0;
	auto lifetime = rpl::lifetime();
	canvas.scene()->itemsMoveFinished(
	) | rpl::start_with_next([&](rpl::empty_value) { ++finished; }, lifetime);

	// A click without a move records nothing.
	canvas.click(kA.center());
	EXPECT_TRUE(a->isSelected());
	EXPECT_TRUE(CommandIds(canvas.view()).isEmpty());

	// From (70, 60) to (110, 80), so the top left corner goes from (40, 40) to (80, 60).
	canvas.drag(kA.center(), kA.center() + QPointF(40., 20.));
	canvas.settle();
	EXPECT_EQ(a->sceneContentRect().topLeft(), kA.topLeft() + QPointF(40., 20.));
	ASSERT_EQ(CommandIds(canvas.view()), QList<int>{ Id::DragMove });
	EXPECT_EQ(
		LastMove(canvas.view())->offsets(),
		QList<QVector2D>{ QVector2D(40.f, 20.f) });
	// The counter has been running since before the click, so the two cover both gestures,
	// although only the drag left a command.
	EXPECT_EQ(finished, 2);

	canvas.view()->undo();
	EXPECT_EQ(a->sceneContentRect().topLeft(), kA.topLeft());
	canvas.view()->redo();
	EXPECT_EQ(a->sceneContentRect().topLeft(), kA.topLeft() + QPointF(40., 20.));
}

TEST(SceneGestures, ARightPressOnTheFocusedCanvasOpensItsMenu) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	scene->init(nlohmann::json::array(), 1.f, 0);
	AddSolid(canvas, kA);
	canvas.click(kA.center());
	canvas.view()->activateWindow();
	// A widget has the focus only while its window is the active one, and activateWindow() is
	// merely a request to the window system. Setting the active window on the application as well
	// makes the assertion below dependable.
	QApplication::setActiveWindow(canvas.view());
	canvas.view()->setFocus();
	ASSERT_TRUE(canvas.view()->hasFocus());

	QTest::mousePress(
		canvas.view()->viewport(),
		Qt::RightButton,
		{},
		canvas.at(kA.center()));
	const auto menu = scene->contextMenu();
	ASSERT_NE(menu, nullptr);
	EXPECT_TRUE(menu->isVisible());
	// The enumerator serves as the index into the menu, so the order of the actions has to follow
	// ActionType.
	EXPECT_TRUE(menu->actions()[int(Graphics::Scene::ActionType::Delete)]->isEnabled());

	// The canvas losing the focus to another widget closes it.
	auto out = QFocusEvent(QEvent::FocusOut, Qt::TabFocusReason);
	// sendEvent() delivers before it returns, so the menu can be checked right away without
	// settling the canvas.
	QCoreApplication::sendEvent(scene, &out);
	EXPECT_FALSE(menu->isVisible());

	// The button let go again: later tests of this process move the
	// pointer with no button held.
	QTest::mouseRelease(
		canvas.view()->viewport(),
		Qt::RightButton,
		{},
		canvas.at(kA.center()));
}

TEST(SceneGestures, DraggingAMirrorCopyRecordsTheOppositeWay) {
	RegisterSceneTestKinds();
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto a = AddSolid(canvas, kA);
	const auto copy = scene->addMirrorItem(a);
	ASSERT_NE(copy, nullptr);
	// The drag has to start from an empty selection, so that the press alone decides what is
	// selected.
	scene->clearSelection(nullptr);
	canvas.settle();
	const auto start = a->sceneContentRect().topLeft();
	// Both positions are measured after settling instead of being computed, so the test doesn't
	// depend on where the copy is placed.
	const auto from = copy->sceneContentRect().center();

	// The view pairs the selection of the copy with its source.
	canvas.press(from);
	// The gesture is spelled out rather than left to drag(), so that the canvas can settle between
	// the press and the first move.
	canvas.settle();
	for (auto step = 1; step <= 3; ++step) {
		// Three steps of (10, 10/3) add up to (30, 10), the point where the button is released.
		canvas.move(from + QPointF(10., 10. / 3.) * step);
	}
	canvas.release(from + QPointF(30., 10.));
	canvas.settle();
	// The source went the other way.
	EXPECT_EQ(a->sceneContentRect().topLeft(), start - QPointF(30., 10.));
	ASSERT_EQ(CommandIds(canvas.view()), QList<int>{ Id::DragMove });
	const auto offsets = LastMove(canvas.view())->offsets();
	// Two elements moved, but the command holds one offset: that of the source, which is the
	// negated movement of the pointer.
	ASSERT_EQ(offsets.size(), 1);
	EXPECT_EQ(offsets.front(), QVector2D(-30.f, -10.f));

	canvas.view()->undo();
	EXPECT_EQ(a->sceneContentRect().topLeft(), start);
}

TEST(SceneGestures, GroupMoveFromAGapMovesTheSelection) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto a = AddSolid(canvas, kA);
	const auto b = AddSolid(canvas, kB);
	a->setSelected(true);
	b->setSelected(true);
	canvas.settle();
	// Halfway between the right edge of the first element at 100 and the left edge of the second
	// at 160, at the height of their centres.
	const auto gap = QPointF(130., 60.);
	// The scene may have items of its own at this point. What matters is that the topmost one is
	// not an element, since a press on an element would test an ordinary drag. The empty check
	// comes first because front() needs an item.
	ASSERT_TRUE(scene->items(gap).isEmpty() || !Graphics::Item::CovertBaseItem(scene->items(gap).front()));

	canvas.drag(gap, gap + QPointF(0., 50.));
	canvas.settle();
	EXPECT_EQ(a->sceneContentRect().topLeft(), kA.topLeft() + QPointF(0., 50.));
	EXPECT_EQ(b->sceneContentRect().topLeft(), kB.topLeft() + QPointF(0., 50.));
	EXPECT_TRUE(a->isSelected());
	EXPECT_TRUE(b->isSelected());
	ASSERT_EQ(CommandIds(canvas.view()), QList<int>{ Id::DragMove });
	// One command carries an offset for each element, so the single undo below brings both back.
	EXPECT_EQ(LastMove(canvas.view())->offsets().size(), 2);
	canvas.view()->undo();
	EXPECT_EQ(a->sceneContentRect().topLeft(), kA.topLeft());
	EXPECT_EQ(b->sceneContentRect().topLeft(), kB.topLeft());
}

TEST(SceneGestures, LockedElementsAreNotDragged) {
	auto canvas = Canvas();
	const auto a = AddSolid(canvas, kA);
	a->setLocked(true);
	auto drags = 0;
	auto lifetime = rpl::lifetime();
	canvas.view()->lockedDragEvents(
	) | rpl::start_with_next([&](rpl::empty_value) { ++drags; }, lifetime);
	canvas.drag(kA.center(), kA.center() + QPointF(40., 0.));
	canvas.settle();
	// The whole rectangle is compared, so neither the position nor the size may have changed.
	EXPECT_EQ(a->sceneContentRect(), kA);
	EXPECT_TRUE(CommandIds(canvas.view()).isEmpty());
	// How many events a drag causes depends on its number of moves, so only their presence is
	// checked.
	EXPECT_GT(drags, 0);
}

TEST(SceneGestures, ResizingATurnedElementStoresItsOwnSize) {
	auto canvas = Canvas();
	const auto a = AddSolid(canvas, QRectF(100., 60., 80., 40.));
	// The origin is set before the turn, so the element rotates about its own centre instead of
	// its top left corner.
	a->setTransformOriginPoint(a->boundingRect().center());
	a->setRotation(90.);
	a->setSelected(true);
	canvas.settle();
	const auto size = a->rect().size();
	// The handle of the element's own right side, below it on screen.
	const auto handle = a->mapToScene(a->verRightCenterRect().center());

	// Qt turns clockwise for positive angles, so at 90 degrees the element's own x axis points
	// down the screen. Pulling the handle 30 down therefore has to change the width, and the
	// height must stay as it was.
	canvas.drag(handle, handle + QPointF(0., 30.));
	canvas.settle();
	ASSERT_EQ(CommandIds(canvas.view()), QList<int>{ Id::DragScale });
	EXPECT_GT(a->rect().width(), size.width());
	EXPECT_EQ(a->rect().height(), size.height());

	canvas.view()->undo();
	EXPECT_EQ(a->rect().size(), size);
	// The undo takes back the size only; the turn was set directly and is not part of the command.
	EXPECT_EQ(a->rotation(), 90.);
}

TEST(SceneGestures, AreaSelectionMixingLockedElementsWarnsOnce) {
	auto canvas = Canvas();
	// The rubber band is needed for the drag from an empty spot to select an area.
	canvas.view()->setDragMode(QGraphicsView::RubberBandDrag);
	const auto a = AddSolid(canvas, kA);
	const auto b = AddSolid(canvas, kB);
	b->setLocked(true);
	// The area encloses both elements, which together reach from (40, 40) to (220, 80).
	canvas.drag(QPointF(10., 10.), QPointF(300., 150.));
	canvas.settle();
	// The list has exactly one entry, so the warning must not be repeated as the area grows with
	// the moves.
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ "Locked items cannot be multi-selected" });
	// Either element may stay selected, or neither; only the mixture of locked and unlocked is
	// ruled out.
	EXPECT_FALSE(a->isSelected() && b->isSelected());
	EXPECT_TRUE(CommandIds(canvas.view()).isEmpty());
}

TEST(SceneGestures, CtrlClickOfAnotherLockStateIsRefused) {
	auto canvas = Canvas();
	const auto a = AddSolid(canvas, kA);
	const auto b = AddSolid(canvas, kB);
	b->setLocked(true);
	canvas.click(kA.center());
	canvas.click(kB.center(), Qt::ControlModifier);
	// The refused click leaves the earlier selection as it was instead of replacing it.
	EXPECT_TRUE(a->isSelected());
	EXPECT_FALSE(b->isSelected());
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ "Locked items cannot be multi-selected" });
}

TEST(SceneGestures, PlacementCursorsAndTheChoice) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	EXPECT_EQ(scene->makeCursor().shape(), Qt::ArrowCursor);
	scene->onGraphicsChoose(Core::GraphicsType::Line);
	// Qt reports this shape for a cursor made from a pixmap, so the next check makes sure that
	// there is an image in it.
	EXPECT_EQ(scene->makeCursor().shape(), Qt::BitmapCursor);
	EXPECT_FALSE(scene->makeCursor().pixmap().isNull());
	// A release over the canvas places the chosen kind (or tries to) and
	// clears the choice.
	canvas.click(QPointF(300., 200.));
	EXPECT_EQ(scene->chosenType(), Graphics::Scene::kNoChosenType);
	EXPECT_EQ(scene->makeCursor().shape(), Qt::ArrowCursor);
}

} // namespace
