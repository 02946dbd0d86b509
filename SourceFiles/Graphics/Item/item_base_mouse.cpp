// Handles, cursors, mouse handling and the painting of the element frame.
#include "Graphics/Item/item_base.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "styles/style_Graphics.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsSceneHoverEvent>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace Graphics::Item {
namespace {

using P = DirectPart;

[[nodiscard]] bool IsHandle(int part) {
	return part != P::None && part != P::MoveArea;
}

} // namespace

int Base::viewZoom() const {
	const auto view = graphicsView();
	return view ? view->getZoomValue() : 100;
}

// Below 100 percent the control is divided by the zoom to keep its size on the screen: a control
// of 10 at zoom 50 becomes 20. From 100 upwards, or at zero or less, the style's size is used
// unchanged.
int Base::compensatedHandleSize() const {
	const auto size = st::itemBorder.controlSize;
	const auto zoom = viewZoom();
	return (zoom > 0 && zoom < 100) ? int(size / (zoom / 100.)) : size;
}

QRectF Base::handleRect(QPointF centre) const {
	const auto size = stretchSize();
	return QRectF(
		centre - QPointF(size.width() / 2., size.height() / 2.),
		size);
}

// Grows evenly around the centre: a control of 10 that becomes 20 gains 5 on each side.
QRectF Base::compensated(const QRectF &handle) const {
	const auto grow = (compensatedHandleSize() - st::itemBorder.controlSize) / 2;
	return handle.adjusted(-grow, -grow, grow, grow);
}

QRectF Base::topLeftRect() const {
	return handleRect(paintRect().topLeft());
}

QRectF Base::horTopCenterRect() const {
	const auto rect = paintRect();
	return handleRect(QPointF(rect.center().x(), rect.top()));
}

QRectF Base::topRightRect() const {
	return handleRect(paintRect().topRight());
}

QRectF Base::verLeftCenterRect() const {
	const auto rect = paintRect();
	return handleRect(QPointF(rect.left(), rect.center().y()));
}

// The left edge comes from the bottom right handle, which keeps the right-hand handles in one
// column.
QRectF Base::verRightCenterRect() const {
	const auto rect = paintRect();
	auto result = handleRect(QPointF(rect.right(), rect.center().y()));
	result.moveLeft(bottomRightRect().left());
	return result;
}

QRectF Base::bottomLeftRect() const {
	return handleRect(paintRect().bottomLeft());
}

QRectF Base::horBottomCenterRect() const {
	const auto rect = paintRect();
	auto result = handleRect(QPointF(rect.center().x(), rect.bottom()));
	result.moveTop(bottomRightRect().top());
	return result;
}

QRectF Base::bottomRightRect() const {
	return handleRect(paintRect().bottomRight());
}

// Centred on the bottom right corner and raised by 3: a corner at (100, 50) and an icon of 20 by
// 20 give a left of 90 and a top of 37. Painting, hovering and clicking share this rectangle.
QRectF Base::lockIconRect() const {
	const auto rect = paintRect();
	const auto width = double(st::defaultItemLockIcon.width);
	const auto height = double(st::defaultItemLockIcon.height);
	return QRectF(
		rect.right() - width / 2.,
		rect.bottom() - height / 2. - 3.,
		width,
		height);
}

// part() is a mask of the handles this element offers. Drawing and hit testing both ask here, so a
// handle left out of the mask is neither shown nor grabbed.
bool Base::has(int part) const {
	return (this->part() & part) != 0;
}

bool Base::hasLeft() const {
	return has(P::Left);
}

bool Base::hasRight() const {
	return has(P::Right);
}

bool Base::hasTop() const {
	return has(P::Top);
}

bool Base::hasBottom() const {
	return has(P::Bottom);
}

bool Base::hasTopLeft() const {
	return has(P::TopLeft);
}

bool Base::hasTopRight() const {
	return has(P::TopRight);
}

bool Base::hasBottomLeft() const {
	return has(P::BottomLeft);
}

bool Base::hasBottomRight() const {
	return has(P::BottomRight);
}

// Names the handle under a point in the element's own coordinates. mouseMoveEvent takes None as
// the sign of a move rather than a resize.
int Base::hitNodeTest(QPointF point) const {
	if (isMultiSelection() || isLocked() || !isSelected()) {
		return P::None;
	}
	const auto handles = {
		std::make_pair(int(P::TopLeft), topLeftRect()),
		std::make_pair(int(P::Top), horTopCenterRect()),
		std::make_pair(int(P::TopRight), topRightRect()),
		std::make_pair(int(P::Right), verRightCenterRect()),
		std::make_pair(int(P::BottomRight), bottomRightRect()),
		std::make_pair(int(P::Bottom), horBottomCenterRect()),
		std::make_pair(int(P::BottomLeft), bottomLeftRect()),
		std::make_pair(int(P::Left), verLeftCenterRect()),
	};
	// On a small element the handles overlap; the first match in the list wins.
	for (const auto &[handle, rect] : handles) {
		if (has(handle) && rect.contains(point)) {
			return handle;
		}
	}
	return P::None;
}

bool Base::hitMoveAreaTest(QPointF scenePoint) const {
	return sceneContentRect().contains(scenePoint);
}

// Tells where a handle ends up once the element is turned: at 90 degrees the top left one stands
// at the top right.
int Base::toLogicDirectPart(int part) const {
	if (part == P::None) {
		return P::None;
	}
	// Brings negative and large angles into 0 to 359: -90 becomes 270 and 450 becomes 90.
	const auto angle = ((int(rotation()) % 360) + 360) % 360;
	if (angle == 0) {
		return part;
	}
	struct Row {
		int part;
		int turned90;
		int turned180;
		int turned270;
	};
	static constexpr Row kRows[] = {
		{ P::TopLeft, P::TopRight, P::BottomRight, P::BottomLeft },
		{ P::Top, P::Right, P::Bottom, P::Left },
		{ P::TopRight, P::BottomRight, P::BottomLeft, P::TopLeft },
		{ P::Left, P::Top, P::Right, P::Bottom },
		{ P::Right, P::Bottom, P::Left, P::Top },
		{ P::BottomLeft, P::TopLeft, P::TopRight, P::BottomRight },
		{ P::Bottom, P::Left, P::Top, P::Right },
		{ P::BottomRight, P::BottomLeft, P::TopLeft, P::TopRight },
	};
	for (const auto &row : kRows) {
		if (row.part == part) {
			// Quarter turns are expected: an angle other than 0, 90 or 180 reads the 270 column.
			return (angle == 90)
				? row.turned90
				: (angle == 180)
				? row.turned180
				: row.turned270;
		}
	}
	return P::None;
}

// An odd number of quarter turns swaps the axes, and a scene whose "direct" property is 1 swaps
// them once more: 90 degrees gives false with 0 and true with 1. Without a scene the property
// counts as 0.
bool Base::isNormalDirect() const {
	const auto scene = this->scene();
	const auto direct = scene ? scene->property("direct").toInt() : 0;
	const auto odd = ((int(rotation()) / 90) % 2) != 0;
	return (direct == 1) ? odd : !odd;
}

// Sets the cursor and returns the part under the point, which the callers store in currentPart.
// Handles are tried before the move area because they overlap the frame and have to win over it. A
// locked element reports None everywhere, so no resize starts from it.
int Base::updateCursor(QPointF point) {
	if (isLocked()) {
		setCursor((!isMultiSelection()
			&& !getIsMirrorSelected()
			&& lockIconRect().contains(point))
			? Qt::PointingHandCursor
			: Qt::ForbiddenCursor);
		return P::None;
	} else if (isMultiSelection() || isRfidItem()) {
		return P::None;
	} else if (getIsMirrorSelected() && !mirrorId().isEmpty()) {
		_overrideCursor.restore();
		setCursor(Qt::SizeAllCursor);
		return P::MoveArea;
	}
	// Qt numbers these shapes in a row, SizeVer 5, SizeHor 6, SizeBDiag 7 and SizeFDiag 8, so a
	// step of one switches to the crossing shape. The top left handle gets 7 + 1 when upright and
	// 7 when turned by 90 degrees.
	const auto upright = isNormalDirect() ? 1 : 0;
	const auto handles = {
		std::make_pair(int(P::TopLeft), topLeftRect()),
		std::make_pair(int(P::Left), verLeftCenterRect()),
		std::make_pair(int(P::BottomLeft), bottomLeftRect()),
		std::make_pair(int(P::Top), horTopCenterRect()),
		std::make_pair(int(P::Bottom), horBottomCenterRect()),
		std::make_pair(int(P::TopRight), topRightRect()),
		std::make_pair(int(P::Right), verRightCenterRect()),
		std::make_pair(int(P::BottomRight), bottomRightRect()),
	};
	for (const auto &[handle, rect] : handles) {
		if (!isSelected() || !has(handle) || !compensated(rect).contains(point)) {
			continue;
		}
		switch (handle) {
		case P::TopLeft:
		case P::BottomRight:
			setCursor(Qt::CursorShape(Qt::SizeBDiagCursor + upright));
			break;
		case P::BottomLeft:
		case P::TopRight:
			setCursor(Qt::CursorShape(Qt::SizeFDiagCursor - upright));
			break;
		case P::Left:
		case P::Right:
			setCursor(Qt::CursorShape(Qt::SizeVerCursor + upright));
			break;
		default:
			setCursor(Qt::CursorShape(Qt::SizeHorCursor - upright));
			break;
		}
		return handle;
	}
	if (paintRect().contains(point)) {
		// pressed has to be up to date before this call: it chooses between setting the closed
		// hand as an override and lifting that override again.
		if (pressed) {
			setCursor(Qt::ClosedHandCursor);
			_overrideCursor.set(Qt::ClosedHandCursor);
		} else {
			_overrideCursor.restore();
			setCursor(Qt::SizeAllCursor);
		}
		return P::MoveArea;
	}
	setCursor(Qt::ArrowCursor);
	return P::None;
}

void Base::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	QGraphicsObject::hoverEnterEvent(e);
}

void Base::hoverMoveEvent(QGraphicsSceneHoverEvent *e) {
	currentPart = updateCursor(e->pos());
	if (isLocked() && !isMultiSelection() && !getIsMirrorSelected()) {
		const auto hovered = lockIconRect().contains(e->pos());
		// paint() picks the lock image by this flag, so a repaint is needed just when it changes.
		if (lockIconHovered != hovered) {
			lockIconHovered = hovered;
			update();
		}
	}
	QGraphicsObject::hoverMoveEvent(e);
}

void Base::hoverLeaveEvent(QGraphicsSceneHoverEvent *e) {
	_overrideCursor.restore();
	setCursor(Qt::ArrowCursor);
	currentPart = P::None;
	if (isLocked()
		&& !isMultiSelection()
		&& !getIsMirrorSelected()
		&& lockIconHovered) {
		lockIconHovered = false;
		update();
	}
	QGraphicsObject::hoverLeaveEvent(e);
}

bool Base::isPressedOnHandle() const {
	return pressed && IsHandle(currentPart);
}

void Base::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() != Qt::LeftButton) {
		QGraphicsObject::mousePressEvent(e);
		return;
	}
	// Set before updateCursor, which shows the closed hand while pressed.
	pressed = true;
	currentPart = updateCursor(e->pos());
	pressPos = e->pos();
	const auto rect = this->rect();
	const auto partner = mirrorItem();
	// The anchor is the point of rect() that the handle controls, not the pointer position. A
	// press slightly off that point then doesn't make the edge jump on the first move.
	switch (currentPart) {
	case P::TopLeft: pressAnchor = rect.topLeft(); break;
	case P::Top: pressAnchor = QPointF(rect.center().x(), rect.top()); break;
	case P::TopRight: pressAnchor = rect.topRight(); break;
	case P::Left: pressAnchor = QPointF(rect.left(), rect.center().y()); break;
	case P::Right: pressAnchor = QPointF(rect.right(), rect.center().y()); break;
	case P::BottomLeft: pressAnchor = rect.bottomLeft(); break;
	case P::Bottom: pressAnchor = QPointF(rect.center().x(), rect.bottom()); break;
	case P::BottomRight: pressAnchor = rect.bottomRight(); break;
	default: pressAnchor = pressPos; break;
	}
	// Qt moves an item with ItemIsMovable by itself, so a resize has to clear the flag or the
	// element would slide along with its edge.
	if (IsHandle(currentPart)) {
		setFlag(ItemIsMovable, false);
		if (partner) {
			partner->setFlag(ItemIsMovable, false);
		}
	} else if (isRfidItem()) {
		setFlag(ItemIsMovable, false);
	} else if (!mirrorId().isEmpty() && partner && !isMultiSelection()) {
		// The pressed one of a mirror pair takes the flag and the other loses it, so that Qt drags
		// one of them.
		setFlag(ItemIsMovable, true);
		partner->setFlag(ItemIsMovable, false);
	} else {
		setFlag(ItemIsMovable, !isLocked());
	}
	QGraphicsObject::mousePressEvent(e);
}

// A drag goes one of three ways: refused because the selection holds a locked element, handed to
// Qt as a move, or turned into a resize by the setter of the grabbed handle. A mirror copy with a
// partner leaves before the resize code.
void Base::mouseMoveEvent(QGraphicsSceneMouseEvent *e) {
	const auto partner = mirrorItem();
	if (getIsMirrorSelected() && !mirrorId().isEmpty() && partner) {
		// A copy moves the whole selection: none of it when an element
		// of it is locked, as a press on any other element would.
		const auto view = graphicsView();
		if (view && view->allSelectedContainLocked()) {
			view->notifyLockedDrag();
			e->accept();
			return;
		}
		QGraphicsObject::mouseMoveEvent(e);
		return;
	}
	if (hitNodeTest(e->pos()) == P::None) {
		// mouseReleaseEvent reads this mark to announce the new position.
		movedByMouse = true;
		if (partner) {
			partner->movedByMouse = true;
		}
	}
	if (const auto view = graphicsView(); view && view->allSelectedContainLocked()) {
		view->notifyLockedDrag();
		e->accept();
		return;
	}
	if (isLocked() || isMultiSelection() || isRfidItem()) {
		QGraphicsObject::mouseMoveEvent(e);
		return;
	}
	// The pointer's travel is added to the anchor: pressed at (98, 52) with the anchor at (100,
	// 50), a pointer at (108, 57) gives (110, 55).
	const auto target = e->pos() - pressPos + pressAnchor;
	const auto raised = isMatchExcel()
		? (target - QPointF(0., st::defaultExcelTextItem.iconHeight))
		: target;
	switch (currentPart) {
	case P::None: return;
	case P::TopLeft: setTopLeft(raised); break;
	case P::Top: setTop(raised.y()); break;
	case P::TopRight: setTopRight(raised); break;
	case P::Left: setLeft(target.x()); break;
	case P::Right: setRight(target.x()); break;
	case P::BottomLeft: setBottomLeft(target); break;
	case P::Bottom: setBottom(target.y()); break;
	case P::BottomRight: setBottomRight(target); break;
	default: QGraphicsObject::mouseMoveEvent(e); return;
	}
	// A resize that touches the width fixes it; None and the move area have already returned.
	if (currentPart != P::Top && currentPart != P::Bottom) {
		setIsFixedWidth(true);
	}
}

void Base::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		pressed = false;
		currentPart = updateCursor(e->pos());
		const auto partner = mirrorItem();
		const auto mirror = getIsMirrorSelected();
		// At rest the source of a mirror pair is the movable one, whichever of the two was
		// pressed.
		if (!mirrorId().isEmpty() && partner && !isMultiSelection()) {
			setFlag(ItemIsMovable, !mirror);
			partner->setFlag(ItemIsMovable, mirror);
		} else if (IsHandle(currentPart)) {
			setFlag(ItemIsMovable, !isLocked() && !isRfidItem());
		}
		if (isLocked()
			&& !isMultiSelection()
			&& lockIconRect().contains(e->pos())) {
			_lockIconClicks.fire({});
		}
		if (movedByMouse) {
			// Both marks are cleared before an event fires, and the partner's position is
			// announced first.
			movedByMouse = false;
			if (partner) {
				partner->movedByMouse = false;
				partner->_positionChanged.fire_copy(partner->rect());
			}
			_positionChanged.fire_copy(rect());
		}
	}
	QGraphicsObject::mouseReleaseEvent(e);
}

// x and y are the corner of the handle before zoom correction; the square then grows around its
// centre. A corner radius of half the side turns a square control into a disc.
void Base::drawControl(QPainter *painter, int x, int y, bool visible) {
	if (!visible || isLocked()) {
		return;
	}
	const auto side = compensatedHandleSize();
	const auto square = compensated(QRectF(QPointF(x, y), stretchSize()));
	painter->save();
	painter->setPen(Qt::NoPen);
	painter->setBrush(selectColor());
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->drawRoundedRect(square, side / 2, side / 2);
	painter->restore();
}

void Base::drawControl(QPainter *painter, QPointF point, bool visible) {
	drawControl(
		painter,
		int(std::lround(point.x())),
		int(std::lround(point.y())),
		visible);
}

// Limits the stroke to the device's area unless the painter scales or turns. The clip stays set on
// the painter, so the caller has to wrap this in save() and restore().
void Base::PrepareFrameStroke(QPainter *painter) {
	const auto device = painter->device();
	if (!device
		|| painter->deviceTransform().type() > QTransform::TxTranslate) {
		return;
	}
	const auto transform = painter->worldTransform();
	// The clip rectangle is in device coordinates, so the transform comes off while it is set and
	// goes back before drawing.
	painter->resetTransform();
	painter->setClipRect(
		QRect(0, 0, device->width(), device->height()),
		Qt::IntersectClip);
	painter->setWorldTransform(transform);
}

// A highlighted element gets its dashed frame and nothing else, even when selected. A mirror copy
// or a member of a multiple selection stops after the frame, before handles and lock icon.
void Base::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	(void)option;
	(void)widget;
	auto width = double(st::itemBorder.width);
	if (const auto view = graphicsView()) {
		const auto zoom = view->zoomValue();
		if (zoom >= 1 && zoom <= 99) {
			width /= (zoom / 100.);
		}
	}
	const auto mirror = getIsMirrorSelected();
	const auto frame = [&](const QColor &color, Qt::PenStyle style) {
		auto pen = QPen(color, width, style, Qt::SquareCap, Qt::BevelJoin);
		if (mirror) {
			// Qt counts dash lengths in pen widths, so the division keeps them 4 units long: at a
			// width of 2 the pattern is 2 on, 2 off. The flat cap keeps dashes from reaching into
			// the gaps.
			pen.setDashPattern({ 4. / width, 4. / width });
			pen.setCapStyle(Qt::FlatCap);
		}
		painter->save();
		painter->setRenderHint(QPainter::Antialiasing, true);
		painter->setPen(pen);
		painter->setBrush(Qt::NoBrush);
		PrepareFrameStroke(painter);
		painter->drawRect(paintRect());
		painter->restore();
	};
	if (isHighLight()) {
		frame(st::itemBorder.highlightColor->c, Qt::DashLine);
		return;
	} else if (!isSelected()) {
		return;
	}
	if (!isRfidItem()) {
		frame(
			isLocked() ? st::itemBorder.lockedColor->c : selectColor(),
			Qt::SolidLine);
	}
	if (isMultiSelection() || mirror) {
		return;
	}
	// drawControl skips a locked element, which leaves the corner free for the lock icon below.
	drawControl(painter, topLeftRect().topLeft(), hasTopLeft());
	drawControl(painter, topRightRect().topLeft(), hasTopRight());
	drawControl(painter, bottomLeftRect().topLeft(), hasBottomLeft());
	drawControl(painter, bottomRightRect().topLeft(), hasBottomRight());
	drawControl(painter, horTopCenterRect().topLeft(), hasTop());
	drawControl(painter, horBottomCenterRect().topLeft(), hasBottom());
	drawControl(painter, verLeftCenterRect().topLeft(), hasLeft());
	drawControl(painter, verRightCenterRect().topLeft(), hasRight());
	if (isLocked()) {
		const auto &icon = st::defaultItemLockIcon;
		const auto image = lockIconHovered
			? icon.imageOver.ensureImage()
			: icon.image.ensureImage();
		painter->save();
		painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
		painter->drawImage(lockIconRect(), image);
		painter->restore();
	}
}

} // namespace Graphics::Item
