/*
 * Checks a mirror pair: a source element and a copy that stands turned by 180 degrees about the
 * label's centre. The fixture adds the source to a canvas, lets the scene create the copy, and
 * settles before a test begins. Changes may start on either side, and the tests expect the partner
 * to follow with the opposite displacement and with the same lock and selection. The final test is
 * separate and looks at the frame drawn around a multiple selection.
 */
#include "graphics_fixture.h"

#include "Graphics/Item/item_mirror.h"

#include <QtWidgets/QGraphicsRectItem>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;

constexpr auto kSource = QRectF(QPointF(10., 20.), QPointF(110., 60.));
constexpr auto kCentre = QPointF(200., 120.);

// The rectangle turned by 180 degrees about the label centre.
QRectF Reflected(const QRectF &rect) {
	// A point p maps to 2 * centre - p, which swaps the roles of the corners: the bottom right
	// (110, 60) becomes the new top left (290, 180). Taking the corners in this order keeps the
	// size positive.
	return QRectF(2 * kCentre - rect.bottomRight(), 2 * kCentre - rect.topLeft());
}

void ExpectNear(const QRectF &a, const QRectF &b) {
	EXPECT_NEAR(a.left(), b.left(), 1e-6);
	EXPECT_NEAR(a.top(), b.top(), 1e-6);
	EXPECT_NEAR(a.right(), b.right(), 1e-6);
	EXPECT_NEAR(a.bottom(), b.bottom(), 1e-6);
}

// Both pointers refer to elements held by the canvas's scene and are valid as long as the canvas
// lives. Each test gets a fixture of its own, so its changes do not reach the next one.
class MirrorTest : public testing::Test {
protected:
	void SetUp() override {
		RegisterTestKind();
		source = canvas.add(std::make_unique<PlainElement>(), kSource);
		copy = canvas.scene()->addMirrorItem(source);
		canvas.settle();
	}

	Canvas canvas;
	Base *source = nullptr;
	Base *copy = nullptr;
};

TEST_F(MirrorTest, CopyStandsTurnedAboutTheLabelCentre) {
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->sceneContentRect(), QRectF(QPointF(290., 180.), QPointF(390., 220.)));
	EXPECT_DOUBLE_EQ(copy->rotation(), 180.);
	EXPECT_TRUE(copy->getIsMirrorSelected());
	EXPECT_FALSE(copy->mirrorId().isEmpty());
	EXPECT_EQ(copy->mirrorId(), source->mirrorId());
	EXPECT_EQ(copy->mirrorItem(), source);
	EXPECT_EQ(source->mirrorItem(), copy);
	// Qt must not move the copy by itself: a drag on it goes through the source, and the copy's
	// place is derived from there.
	EXPECT_FALSE(copy->flags() & QGraphicsItem::ItemIsMovable);
	EXPECT_EQ(copy->zValue(), source->zValue());
}

TEST_F(MirrorTest, CopyFollowsMovesAndResizes) {
	source->moveBy(5., 0.);
	// The turn reverses directions, so a move of the source by 5 to the right takes the copy 5 to
	// the left.
	ExpectNear(copy->sceneContentRect(), Reflected(kSource).translated(-5., 0.));

	// The right edge is set in the element's own coordinates. Adding the content width of 100
	// doubles the content to 200, with its left side still at 15 after the move.
	source->setRight(source->rect().right() + kSource.width());
	ExpectNear(source->sceneContentRect().normalized(), QRectF(15., 20., 200., 40.));
	ExpectNear(copy->sceneContentRect(), Reflected(source->sceneContentRect()));
}

TEST_F(MirrorTest, DraggedCopyPullsItsSource) {
	// Pulling the copy down by 10 moves the source up by 10, and the copy is then the reflection
	// of that new place.
	canvas.drag(copy->sceneContentRect().center(), copy->sceneContentRect().center() + QPointF(0., 10.));
	ExpectNear(source->sceneContentRect(), kSource.translated(0., -10.));
	ExpectNear(copy->sceneContentRect(), Reflected(kSource.translated(0., -10.)));
	EXPECT_TRUE(source->flags() & QGraphicsItem::ItemIsMovable);
	EXPECT_FALSE(copy->flags() & QGraphicsItem::ItemIsMovable);
}

TEST_F(MirrorTest, PairSharesLockAndSelection) {
	copy->setLocked(true);
	EXPECT_TRUE(source->isLocked());
	copy->setLocked(false);

	canvas.scene()->clearSelection();
	canvas.settle();
	source->setSelected(true);
	canvas.settle();
	EXPECT_TRUE(copy->isSelected());
	// A source and its copy count as one selected element, so neither the multiple selection state
	// nor its frame may appear.
	EXPECT_FALSE(source->isMultiSelection());
	EXPECT_FALSE(canvas.scene()->ensureSelectionBound()->isVisible());

	canvas.scene()->clearSelection();
	auto stranger = QGraphicsRectItem(0., 0., 5., 5.);
	// The list starts with an item that is not an element. It has to be passed over, and the copy
	// behind it still brings its source into the selection.
	canvas.view()->mirror()->itemSelected({ &stranger, copy });
	EXPECT_TRUE(source->isSelected());
}

TEST(MultiSelectBorder, StaysOnTopWithAClosedHand) {
	auto canvas = Canvas();
	const auto frame = canvas.scene()->ensureSelectionBound();
	frame->setRect(QRectF(200., 100., 100., 100.));
	frame->show();
	EXPECT_EQ(frame->zValue(), Graphics::Item::MultiSelectBorder::kZValue);
	EXPECT_EQ(frame->pen().style(), Qt::DashLine);
	canvas.hover(QPointF(250., 150.));
	EXPECT_EQ(frame->cursor().shape(), Qt::ClosedHandCursor);
	// Leaving the frame has to give the arrow back, otherwise the closed hand would remain over
	// the empty label.
	canvas.hover(QPointF(20., 20.));
	EXPECT_EQ(frame->cursor().shape(), Qt::ArrowCursor);
}

} // namespace
