/*
 * Checks what the mouse does to elements on a canvas: resizing by handles, moving by the body, the
 * cursor over each part, and the answers of a locked element. Points are given in scene
 * coordinates, and results are read from the element's rectangles, its cursor or the counted
 * events. Several tests select the element first, as the handles they aim at belong to a selected
 * element. The closing test leaves the canvas and compares frames stroked with and without a clip,
 * pixel by pixel.
 */
#include "graphics_fixture.h"

#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;
using P = Graphics::Item::DirectPart;

constexpr auto kContent = QRectF(100., 60., 120., 80.);

// Counts finished moves and clicks on the lock icon of one element. The callbacks share the
// counters by reference count and do not point back to this object, whose lifetime member ends
// both subscriptions.
struct Tracked {
	explicit Tracked(Base *element) {
		element->positionChanged() | rpl::start_with_next([positions = positions](const QRectF &) {
			++*positions;
		}, lifetime);
		element->lockIconClicked() | rpl::start_with_next([clicks = clicks](rpl::empty_value) {
			++*clicks;
		}, lifetime);
	}
	std::shared_ptr<int> positions = std::make_shared<int>(0);
	std::shared_ptr<int> clicks = std::make_shared<int>(0);
	rpl::lifetime lifetime;
};

// Asks the element for the cursor directly, without a mouse event, so the view's own hover
// handling does not take part.
Qt::CursorShape CursorAt(Base *element, QPointF scenePoint) {
	element->updateCursor(element->mapFromScene(scenePoint));
	return element->cursor().shape();
}

TEST(ElementMouse, HandleDragsResize) {
	auto canvas = Canvas();
	const auto element = canvas.add(std::make_unique<PlainElement>(), kContent);
	element->setSelected(true);
	const auto tracked = Tracked(element);

	const auto right = QPointF(kContent.right(), kContent.center().y());
	// The right handle uses the horizontal part of the drag alone: the width grows by 30 and the
	// 12 downwards is ignored. Setting the width by hand also turns on the fixed width.
	canvas.drag(right, right + QPointF(30., 12.));
	EXPECT_EQ(element->sceneContentRect(), kContent.adjusted(0., 0., 30., 0.));
	EXPECT_TRUE(element->isFixedWidth());
	EXPECT_EQ(*tracked.positions, 1);

	// The flag is cleared so that the next drag can show that the bottom handle leaves it off.
	element->setIsFixedWidth(false);
	// The handle is looked up in the widened rectangle, since its centre has moved 15 to the right
	// since the start.
	const auto bottom = QPointF(element->sceneContentRect().center().x(), kContent.bottom());
	canvas.drag(bottom, bottom + QPointF(0., 20.));
	EXPECT_EQ(element->sceneContentRect(), kContent.adjusted(0., 0., 30., 20.));
	EXPECT_FALSE(element->isFixedWidth());
	EXPECT_EQ(*tracked.positions, 2);

	// A press and release without a move in between reports no move.
	canvas.click(kContent.center());
	EXPECT_EQ(*tracked.positions, 2);
}

TEST(ElementMouse, TopHandleOfABoundElementLeavesRoomForTheTab) {
	// Holds how far the top edge moved, first without and then with a binding, for the same drag
	// of 20 upwards.
	auto top = std::vector<double>();
	for (const auto bound : { false, true }) {
		auto canvas = Canvas();
		auto options = ElementOptions();
		options.kind = 9;
		const auto element = canvas.add(
			std::make_unique<BoundElement>(options, bound),
			kContent);
		element->setSelected(true);
		canvas.settle();
		const auto handle = element->mapToScene(element->horTopCenterRect().center());
		const auto before = element->mapRectToScene(element->rect()).top();
		canvas.press(handle);
		for (auto i = 1; i <= 4; ++i) {
			canvas.move(handle - QPointF(0., 5. * i));
		}
		// Measured before the release, while the drag is still in progress, and against the whole
		// rectangle including the tab.
		top.push_back(element->mapRectToScene(element->rect()).top() - before);
		canvas.release(handle - QPointF(0., 20.));
	}
	ASSERT_EQ(top.size(), 2);
	// Upward movement is negative, so a positive difference means that the bound element's top
	// rose further, by one icon height.
	EXPECT_DOUBLE_EQ(top[0] - top[1], st::defaultExcelTextItem.iconHeight);
}

TEST(ElementMouse, HandlesKeepTheirScreenSizeBelowFullZoom) {
	auto canvas = Canvas();
	const auto element = canvas.add(std::make_unique<PlainElement>(), kContent);
	element->setSelected(true);
	const auto size = st::itemBorder.controlSize;
	// Just outside the handle square, inside the doubled one.
	const auto point = QPointF(kContent.right() + size / 2. + 2., kContent.center().y());
	EXPECT_EQ(element->hitNodeTest(element->mapFromScene(point)), P::None);
	EXPECT_EQ(CursorAt(element, point), Qt::ArrowCursor);
	// At half zoom the handle is twice as large in scene units, which keeps its size on the
	// screen. Its half width grows from size / 2 to size, so the point 2 beyond the old edge is
	// now inside.
	canvas.view()->setZoomValue(50);
	EXPECT_EQ(CursorAt(element, point), Qt::SizeHorCursor);
	// The plain hit test does not take the zoom into account and still finds nothing here, while
	// the cursor uses the enlarged handle.
	EXPECT_EQ(element->hitNodeTest(element->mapFromScene(point)), P::None);

	// Drawn twice as wide, centred on the same point.
	auto image = QImage(400, 240, QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::white);
	{
		auto painter = QPainter(&image);
		canvas.scene()->render(&painter, QRectF(0, 0, 400, 240), QRectF(0, 0, 400, 240));
	}
	const auto theme = st::itemBorder.color->c;
	const auto y = int(kContent.center().y());
	// The row through the middle of the right handle is scanned for the theme colour, and the
	// first and last matching pixels give its extent. Three handle sizes on either side leave room
	// for the doubled square.
	auto from = -1;
	auto till = -1;
	for (auto x = int(kContent.right()) - 3 * size; x <= int(kContent.right()) + 3 * size; ++x) {
		if (QColor(image.pixel(x, y)) == theme) {
			from = (from < 0) ? x : from;
			till = x;
		}
	}
	// Both end pixels belong to the handle, hence the + 1. The tolerance covers edge pixels whose
	// blended colour does not match the theme exactly.
	EXPECT_NEAR(till - from + 1, 2 * size, 2);
	EXPECT_NEAR((from + till + 1) / 2., kContent.right(), 1.);
}

TEST(ElementMouse, CursorsFollowTheRotationAndTheDocumentDirection) {
	auto canvas = Canvas();
	const auto element = canvas.add(std::make_unique<PlainElement>(), kContent);
	element->setSelected(true);
	element->rotate(true);
	// After a quarter turn the left handle sits at the top of the element as seen, so dragging it
	// is a vertical resize. A document direction of 1 turns the meaning back to horizontal.
	const auto left = element->mapToScene(element->verLeftCenterRect().center());
	EXPECT_EQ(CursorAt(element, left), Qt::SizeVerCursor);
	canvas.scene()->setProperty("direct", 1);
	EXPECT_EQ(CursorAt(element, left), Qt::SizeHorCursor);
	EXPECT_EQ(CursorAt(element, element->sceneContentRect().center()), Qt::SizeAllCursor);

	element->rotate(true);
	struct Case {
		int part;
		int seen;
	};
	// At 180 degrees each handle is seen at the opposite side. The move area is no handle and maps
	// to None.
	for (const auto &[part, seen] : {
			Case{ P::TopLeft, P::BottomRight },
			Case{ P::Top, P::Bottom },
			Case{ P::Left, P::Right },
			Case{ P::None, P::None },
			Case{ P::MoveArea, P::None } }) {
		EXPECT_EQ(element->toLogicDirectPart(part), seen) << part;
	}
	// One step back from 180 leaves 90 degrees, where the parts shift a quarter turn clockwise:
	// top left is seen at the top right, and the bottom at the left.
	element->rotate(false);
	EXPECT_EQ(element->toLogicDirectPart(P::TopLeft), P::TopRight);
	EXPECT_EQ(element->toLogicDirectPart(P::Bottom), P::Left);
}

TEST(ElementMouse, LockedElementAnswersOnlyAtItsLockIcon) {
	auto canvas = Canvas();
	const auto element = canvas.add(std::make_unique<PlainElement>(), kContent);
	element->setLocked(true);
	const auto tracked = Tracked(element);
	const auto icon = element->mapToScene(element->lockIconRect().center());

	EXPECT_EQ(CursorAt(element, kContent.center()), Qt::ForbiddenCursor);
	EXPECT_EQ(CursorAt(element, icon), Qt::PointingHandCursor);
	canvas.click(kContent.center());
	EXPECT_EQ(*tracked.clicks, 0);
	canvas.click(icon);
	EXPECT_EQ(*tracked.clicks, 1);

	// Dragging it shows one warning and moves nothing.
	const auto before = element->pos();
	canvas.drag(kContent.center(), kContent.center() + QPointF(40., 0.));
	EXPECT_EQ(element->pos(), before);
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ Lang::details::Current(lng_existence_element_locked) });
}

TEST(ElementMouse, BodyDragMovesAndReportsOnce) {
	auto canvas = Canvas();
	const auto element = canvas.add(std::make_unique<PlainElement>(), kContent);
	const auto tracked = Tracked(element);
	canvas.drag(kContent.center(), kContent.center() + QPointF(20., 10.));
	EXPECT_EQ(element->sceneContentRect(), kContent.translated(20., 10.));
	EXPECT_EQ(*tracked.positions, 1);
	// The element was not selected beforehand, so the press that began the drag must have selected
	// it.
	EXPECT_TRUE(element->isSelected());
}

} // namespace

// Frames stroked under the frame clip come out as they do without it.
TEST(ElementFrame, TheFrameClipKeepsThePixels) {
	// Draws twelve frames and returns the image, together with whether a clip was active during
	// any of them. The clipped flag is the sole difference between two compared runs.
	const auto draw = [](
			QImage::Format format,
			const QPen &pen,
			QPointF offset,
			double scale,
			bool clipped) {
		auto image = QImage(160, 120, format);
		image.fill(QColor(250, 248, 240));
		auto p = QPainter(&image);
		p.setRenderHint(QPainter::Antialiasing);
		p.translate(offset);
		p.scale(scale, scale);
		auto clip = false;
		for (auto i = 0; i != 12; ++i) {
			// Saving and restoring around each frame undoes its translation and its clip.
			// Otherwise the shifts would add up and an earlier clip could cut into later frames.
			p.save();
			// The uneven steps put each frame at a different fraction of a pixel, so that many
			// positions of the antialiased edge are covered.
			p.translate(i * 9.37, i * 6.71);
			p.setPen(pen);
			p.setBrush(Qt::NoBrush);
			if (clipped) {
				Base::PrepareFrameStroke(&p);
				// The clip has to be noted here, because restore() removes it before the function
				// returns.
				clip = clip || p.hasClipping();
			}
			p.drawRect(QRectF(3.25 + i * 0.17, 2.5 + i * 0.29, 40. + i, 21.5));
			p.restore();
		}
		return std::make_pair(image, clip);
	};
	auto dashed = QPen(QColor(0, 160, 150), 1., Qt::DashLine, Qt::FlatCap, Qt::BevelJoin);
	// Setting a pattern also switches the pen to a custom dash. The lengths are in pen widths, so
	// at width 1 it draws 4 pixels and skips 4.
	dashed.setDashPattern({ 4., 4. });
	// The pens differ in cap, dash and opacity. The half transparent one would show a pixel
	// painted twice, which an opaque pen would hide.
	const QPen pens[] = {
		QPen(QColor(0, 160, 150), 1., Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
		QPen(QColor(230, 60, 40, 140), 1., Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin),
		dashed,
		// The multiple selection's frame.
		QPen(QColor(0, 160, 150), 1., Qt::DashLine, Qt::SquareCap, Qt::BevelJoin),
	};
	const QPointF offsets[] = { { 0., 0. }, { 0.5, 0.25 }, { 7.31, 3.77 } };
	for (const auto format : { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied }) {
		for (const auto &pen : pens) {
			for (const auto offset : offsets) {
				const auto plain = draw(format, pen, offset, 1., false);
				const auto framed = draw(format, pen, offset, 1., true);
				// Without this check the images would also match if no clip had been set at all,
				// and the comparison would prove nothing.
				EXPECT_TRUE(framed.second);
				EXPECT_EQ(framed.first, plain.first) << offset.x() << "," << offset.y();
			}
		}
	}
	// A scaled painter keeps its clip as it was.
	EXPECT_FALSE(draw(QImage::Format_RGB32, pens[0], QPointF(), 0.75, true).second);
}
