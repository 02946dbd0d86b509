/*
 * Keeps a straight line as a segment in item coordinates and a pen, and shows, drags, reads and
 * writes it. The direction seen on the canvas is the segment's own angle combined with the item's
 * rotation. While an end is dragged the segment changes freely; on release finishEndDrag snaps it
 * to a right angle and hands that angle over to the rotation. The bounding rectangle is computed
 * from the segment, so it has to be set before refreshRotation, which turns about its centre.
 * Records hold the unrotated content rectangle and the angle apart.
 */
#include "Graphics/Item/item_line.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_top_button.h"
#include "Graphics/widgets/graphics_scene.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_palette.h"
#include "util/json_util.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace Graphics::Item {
namespace {

constexpr auto kKind = 10;
// The two end handles.
constexpr auto kParts = DirectPart::TopLeft | DirectPart::BottomRight;
// The pen is kept this much wider than the width the element reports: setLineWidth adds it and
// lineWidth takes it off. A new pen of 3 is therefore a line of width 1.
constexpr auto kPenExtra = 2.;
constexpr auto kNewPenWidth = 3;

[[nodiscard]] double Handle() {
	return Base::stretchSize().width();
}

[[nodiscard]] double Margin() {
	return st::defaultLineItem.pickWidth;
}

[[nodiscard]] double Length() {
	return st::defaultLineItem.defaultLength;
}

// The remainder of an integer division, with the sign of the dividend.
[[nodiscard]] int Remainder(double value, int divisor) {
	return int(std::trunc(value)) % divisor;
}

// Turns the segment counterclockwise about its middle, while setRotation turns clockwise, so the
// two by the same angle cancel out. A segment pointing up (90) comes out pointing left (180), and
// an item rotation of 90 shows it pointing up again.
[[nodiscard]] QLineF Turned(const QLineF &segment, double angle) {
	const auto centre = segment.center();
	auto turn = QTransform();
	turn.translate(centre.x(), centre.y());
	turn.rotate(-angle);
	turn.translate(-centre.x(), -centre.y());
	return QLineF(turn.map(segment.p1()), turn.map(segment.p2()));
}

} // namespace

class Line::Impl {
public:
	Impl() {
		pen = QPen(
			QBrush(Qt::black),
			kNewPenWidth,
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin);
	}

	QLineF segment;
	QPen pen;
};

Line::Line(const QPointF &start, QGraphicsItem *parent)
: Line(QLineF(start, start + QPointF(Length(), 0.)), parent) {
}

Line::Line(const QLineF &segment, QGraphicsItem *parent)
: Base(parent, false)
, _impl(std::make_unique<Impl>()) {
	setLine(segment);
}

Line::Line(
	const nlohmann::json &element,
	float ratio,
	QGraphicsItem *parent,
	bool unused,
	bool noAntialiasing)
: Base(parent, false)
, _noAntialiasing(noAntialiasing)
, _impl(std::make_unique<Impl>()) {
	(void)unused;
	// Lines share the floor of the text elements: a "zIndex" of 5 gives 2006.
	setZValue(ReadZIndex(element, ZBand::Text));
	auto rotation = 0.;
	if (const auto older = Json::OptionalObject(element, "line")) {
		const auto coordinate = [&](const char *point, const char *axis) {
			const auto end = Json::OptionalObject(*older, point);
			const auto value = end
				? Json::OptionalNumber(*end, axis).value_or(0.)
				: 0.;
			// Rounded before the ratio is applied: 10.4 at a ratio of 2 gives 20. A missing point
			// or axis counts as 0 and does not throw.
			return std::roundf(float(value)) * ratio;
		};
		const auto first = QLineF(
			coordinate("p1", "x"),
			coordinate("p1", "y"),
			coordinate("p2", "x"),
			coordinate("p2", "y"));
		// The angle moves from the segment into the item's rotation, which refreshRotation sets at
		// the end.
		rotation = first.angle();
		setLine(Turned(first, rotation));
	} else {
		const auto x = Json::RequiredNumber(element, "x");
		const auto y = Json::RequiredNumber(element, "y");
		const auto width = Json::RequiredNumber(element, "width");
		const auto height = Json::RequiredNumber(element, "height");
		// In double precision: single precision moved the ends of a line
		// far on the canvas by its rounding, and a second save wrote
		// another width.
		const auto scale = double(ratio);
		// Only the vertical middle of the record's rectangle matters: y 10 and height 20 at ratio
		// 1 put the segment at 20. The height of the item itself comes from the pick margin.
		const auto middle = (y + height / 2.) * scale;
		const auto segment = QLineF(
			x * scale,
			middle,
			(x + width) * scale,
			middle);
		rotation = segment.angle();
		setLine(segment);
		// Optional here, unlike in ReadRotation; without it the segment's own angle stays, 0 for a
		// positive width.
		if (const auto angle = Json::OptionalNumber(element, "rotationAngle")) {
			rotation = *angle;
		}
	}
	// Looked up directly, so only a missing key throws; a null goes on to jsonToInt.
	const auto pattern = element.find("pattern");
	if (pattern == element.end()) {
		throw RecordError("pattern");
	}
	setLinePattern(Util::JsonUtil::jsonToInt(*pattern));
	setLineWidth(std::roundf(ratio * float(Json::RequiredNumber(element, "thickness"))));
	// The lock comes after the pattern and the width, because their setters return at once on a
	// locked line and the values read would be lost.
	setLocked(ReadLocked(element));
	const auto mirror = ReadMirrorKeys(element, false);
	setIsMirrorSelected(mirror.isMirrorSelected);
	setMirrorId(mirror.mirrorId);
	// Comes last, as it needs the rectangle made by setLine; the angle is cut to whole degrees.
	refreshRotation(std::trunc(rotation));
}

Line::~Line() = default;

int Line::ID() const {
	return kKind;
}

int Line::part() const {
	return kParts;
}

QLineF Line::line() const {
	return _impl->segment;
}

// Sorts the segment's own angle into quarter turns centred on the axes: 30 gives 75 / 90 = 0 and
// 330 gives 375 / 90 = 4, both horizontal, while 60 gives 105 / 90 = 1, vertical. The item's
// rotation plays no part.
bool Line::horizontalClass() const {
	const auto k = int(std::trunc(_impl->segment.angle() + 45.)) / 90;
	return (k % 2) == 0;
}

// Adds half a handle beyond each end and the pick margin across. With a handle of 10 and a margin
// of 4, a segment from (0, 0) to (100, 0) gives the corner (-5, -4) and the size 110 by 8.
QRectF Line::calcBoundingRect() const {
	const auto &segment = _impl->segment;
	const auto xmin = std::min(segment.x1(), segment.x2());
	const auto xmax = std::max(segment.x1(), segment.x2());
	const auto ymin = std::min(segment.y1(), segment.y2());
	const auto ymax = std::max(segment.y1(), segment.y2());
	const auto b = Handle();
	const auto m = Margin();
	return horizontalClass()
		? QRectF(xmin - b / 2., ymin - m, xmax - xmin + b, ymax - ymin + 2. * m)
		: QRectF(xmin - m, ymin - b / 2., xmax - xmin + 2. * m, ymax - ymin + b);
}

// Takes off the half handles at the ends but keeps the margin across, so its length along a
// horizontal or vertical segment is the segment's.
QRectF Line::contentRect() const {
	const auto bounds = boundingRect();
	const auto half = Handle() / 2.;
	return horizontalClass()
		? bounds.adjusted(half, 0., -half, 0.)
		: bounds.adjusted(0., half, 0., -half);
}

// Centred on the first point wherever that lies; after a turn it can be the right-hand end.
QRectF Line::topLeftRect() const {
	const auto b = Handle();
	return QRectF(_impl->segment.p1() - QPointF(b / 2., b / 2.), QSizeF(b, b));
}

QRectF Line::bottomRightRect() const {
	const auto b = Handle();
	return QRectF(_impl->segment.p2() - QPointF(b / 2., b / 2.), QSizeF(b, b));
}

// The pick area reaches the margin plus half the line width to each side, so a thin line can still
// be hit.
QPainterPath Line::shape() const {
	auto path = QPainterPath(_impl->segment.p1());
	path.lineTo(_impl->segment.p2());
	auto stroker = QPainterPathStroker();
	stroker.setWidth(2. * Margin() + lineWidth());
	return stroker.createStroke(path);
}

void Line::setLine(const QLineF &segment) {
	// The equal segment is skipped only once there is a rectangle. Otherwise a new item given a
	// segment equal to its initial one would stay without bounds.
	const auto &current = _impl->segment;
	// QPointF compares fuzzily.
	if (segment.p1() == current.p1()
		&& segment.p2() == current.p2()
		&& !boundingRect().isEmpty()) {
		return;
	}
	// Qt needs this call before the bounds change, or the scene's index goes stale.
	prepareGeometryChange();
	_impl->segment = segment;
	setRect(calcBoundingRect(), true);
}

void Line::moveEnd(bool first, QPointF point) {
	prepareGeometryChange();
	auto &segment = _impl->segment;
	const auto fixed = first ? segment.p2() : segment.p1();
	auto moved = QLineF(fixed, point);
	// An end dragged closer than half the default length is pushed out along its direction. At
	// zero length there is no direction to follow, so the segment is left as it is.
	const auto shortest = int(Length()) / 2;
	if (moved.length() < shortest && moved.length() > 0.) {
		moved.setLength(shortest);
	}
	if (first) {
		segment.setP1(moved.p2());
	} else {
		segment.setP2(moved.p2());
	}
	if (_topButton) {
		_topButton->hide();
	}
	if (!mirrorId().isEmpty() && mirrorItem()) {
		setRect(calcBoundingRect(), true);
	} else {
		// The rectangle follows silently so that the segment is drawn where
		// it is; it is announced when the drag ends.
		setRect(calcBoundingRect(), false);
	}
	update();
}

void Line::setTopLeft(QPointF point) {
	moveEnd(true, point);
}

void Line::setBottomRight(QPointF point) {
	moveEnd(false, point);
}

int Line::SnapAngle(double angle) {
	if (angle < 45.) {
		return 0;
	} else if (angle < 135.) {
		return 90;
	} else if (angle < 225.) {
		return 180;
	} else if (angle < 315.) {
		return 270;
	}
	return 0;
}

void Line::finishEndDrag() {
	auto segment = _impl->segment;
	// setAngle keeps the first point and moves the second. Reversing the segment makes the end
	// that was not dragged the fixed one.
	if (currentPart == DirectPart::TopLeft) {
		segment = QLineF(segment.p2(), segment.p1());
	}
	segment.setAngle(SnapAngle(segment.angle()));
	// After the snap this is a right angle, so turning by it leaves the segment horizontal: 80
	// snaps to 90, the segment ends at 180 and the rotation grows by 90.
	const auto c = segment.angle();
	prepareGeometryChange();
	_impl->segment = Turned(segment, c);
	// Announced even when the drag left the rectangle as it was.
	setRect(QRectF(), false);
	setRect(calcBoundingRect(), true);
	// Keeps the sum within one turn: 270 + 180 = 450 gives 90.
	refreshRotation(Remainder(rotation() + c, 360));
	if (const auto partner = dynamic_cast<Line*>(mirrorItem())) {
		partner->refreshRotation(std::fmod(c + partner->rotation(), 360.));
		partner->moveMirrorItem();
	}
}

// Moving the origin of a rotated item, or turning it, can shift it on the canvas. The scene
// position of the centre is taken before and after, and the item is moved back by the difference.
// pos() is in the parent's coordinates, so with a parent both points are mapped into them first.
void Line::refreshRotation(double angle) {
	const auto centre = boundingRect().center();
	const auto before = mapToScene(centre);
	setTransformOriginPoint(centre);
	setRotation(angle);
	const auto after = mapToScene(centre);
	if (const auto parent = parentItem()) {
		setPos(pos() + parent->mapFromScene(before) - parent->mapFromScene(after));
	} else {
		setPos(pos() + before - after);
	}
}

// The mirror copy is set half a turn further: 270 gives it 450, brought down to 90.
void Line::resetRotation(double angle) {
	refreshRotation(angle);
	const auto partner = dynamic_cast<Line*>(mirrorItem());
	if (!mirrorId().isEmpty() && partner) {
		partner->refreshRotation(std::fmod(angle + 180., 360.));
		partner->moveMirrorItem();
	}
}

void Line::restoreInitLine(double angle) {
	_impl->segment = Turned(_impl->segment, angle);
}

double Line::lineWidth() const {
	return _impl->pen.width() - kPenExtra;
}

Qt::PenStyle Line::lineShape() const {
	return _impl->pen.style();
}

int Line::linePattern() const {
	return LinePattern::fromLinePenStyle(lineShape());
}

QPen Line::pen() const {
	return _impl->pen;
}

bool Line::isAntialiased() const {
	return !_noAntialiasing;
}

ItemTopButton *Line::topButton() const {
	return _topButton.get();
}

// A locked line ignores the call without notifying; an unchanged width still notifies. The pen
// width is whole, so 1.9 is stored as 3 and read back as 1.
void Line::setLineWidth(double width) {
	if (isLocked()) {
		return;
	}
	if (width != lineWidth()) {
		_impl->pen.setWidth(int(std::trunc(width + kPenExtra)));
		update();
	}
	notifyChanged();
}

void Line::setLineShape(Qt::PenStyle style) {
	if (isLocked()) {
		return;
	}
	if (_impl->pen.style() != style) {
		_impl->pen.setStyle(style);
		update();
	}
	notifyChanged();
}

void Line::setLinePattern(int pattern) {
	setLineShape(LinePattern::toPenStyle(pattern));
}

// Dash and gap lengths in the painter's units, not in pen widths. An empty list leaves the pen's
// style as it is.
QVector<qreal> Line::getPattern(Qt::PenStyle style) {
	switch (style) {
	case Qt::DashLine: return { 12., 7. };
	case Qt::DotLine: return { 4., 4. };
	case Qt::DashDotLine: return { 2., 4., 12., 4. };
	case Qt::DashDotDotLine: return { 10., 3., 2., 3., 2., 3. };
	default: return {};
	}
}

void Line::rotate(bool clockwise) {
	Base::rotate(clockwise);
	if (_topButton) {
		_topButton->fixPosition();
	}
}

// When the line alone is selected and unlocked, its handles and the visible button count as well.
// The united rectangle also covers the gap between line and button, so the pointer can cross it.
bool Line::hitMoveAreaTest(QPointF scenePoint) const {
	if (isSelected() && !isLocked() && !isMultiSelection()) {
		auto area = sceneBoundingRect();
		if (_topButton && _topButton->isVisible()) {
			area = area.united(_topButton->sceneBoundingRect());
		}
		return area.contains(scenePoint);
	}
	return sceneContentRect().contains(scenePoint);
}

void Line::setMultiSelection(bool multiSelection) {
	Base::setMultiSelection(multiSelection);
	if (_topButton) {
		_topButton->setShowOrHide();
	}
}

// Stores the part under the pointer in currentPart, which the press and release handlers and
// finishEndDrag read.
int Line::updateCursor(QPointF point) {
	const auto result = Base::updateCursor(point);
	currentPart = result;
	if (result == DirectPart::TopLeft || result == DirectPart::BottomRight) {
		// The direction on the canvas decides the cursor: a segment at 180 with a rotation of 90
		// gives 270, so vertical. The remainder keeps its sign, hence the test for -180.
		const auto turn = Remainder(_impl->segment.angle() + rotation(), 360);
		setCursor((turn == 0 || turn == 180 || turn == -180)
			? Qt::SizeHorCursor
			: Qt::SizeVerCursor);
	}
	return result;
}

void Line::addTopButton() {
	// Created once and shown again each time the line enters a scene.
	if (!_topButton) {
		_topButton.create(this, [this] {
			if (isLocked()) {
				return;
			}
			// The canvas command records the turn for undo.
			if (const auto scene = graphicsScene()) {
				scene->onToolBarClicked(ToolBar::Index::Clockwise);
			}
		}, ItemTopButtonShape::Circle);
	}
	_topButton.show(scene());
}

QVariant Line::itemChange(GraphicsItemChange change, const QVariant &value) {
	// The value is the new scene, null when the line has left one. A mirror copy gets no button.
	if (change == ItemSceneHasChanged) {
		if (!value.value<QGraphicsScene*>()) {
			_topButton.removeFromScene();
		} else if (!getIsMirrorSelected()) {
			addTopButton();
		}
	} else if (_topButton) {
		_topButton->fixPosition();
		_topButton->setShowOrHide();
	}
	return Base::itemChange(change, value);
}

void Line::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	Base::mousePressEvent(e);
	// An end follows the pointer from where it stands.
	if (currentPart == DirectPart::TopLeft) {
		// Set after the base handler, so that this anchor is the one that stands.
		pressAnchor = _impl->segment.p1();
	} else if (currentPart == DirectPart::BottomRight) {
		pressAnchor = _impl->segment.p2();
	}
}

void Line::mouseReleaseEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() == Qt::LeftButton
		&& (currentPart == DirectPart::TopLeft
			|| currentPart == DirectPart::BottomRight)) {
		// Snapped before the base handler runs, so that handler meets the final segment.
		finishEndDrag();
	}
	Base::mouseReleaseEvent(e);
}

nlohmann::json Line::serialization() const {
	// The content rectangle before the rotation, around the centre it has
	// on the canvas.
	const auto content = contentRect();
	// A content rectangle of 100 by 8 centred on (60, 40) gives x 10 and y 36 at any rotation. The
	// constructor takes y + height / 2 = 40 as the middle again.
	const auto centre = mapToScene(content.center());
	const auto unturned = QRectF(
		centre - QPointF(content.width() / 2., content.height() / 2.),
		content.size());
	// The usual rule takes the handle off both width and height, but a line has it only along its
	// length, so these four keys are replaced.
	auto keys = UsualCommonKeys(*this);
	keys.x = unturned.x();
	keys.y = unturned.y();
	keys.width = unturned.width();
	keys.height = unturned.height();
	auto result = nlohmann::json::object();
	WriteCommonKeys(result, keys);
	result["pattern"] = linePattern();
	result["thickness"] = lineWidth();
	return result;
}

void Line::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	(void)option;
	(void)widget;
	const auto &segment = _impl->segment;
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing, !_noAntialiasing);
	if (segment.length() != 0.) {
		// A copy, because the stored pen's style is what linePattern() writes to the record.
		auto pen = _impl->pen;
		const auto dashes = getPattern(pen.style());
		if (!dashes.isEmpty()) {
			auto scaled = dashes;
			for (auto &length : scaled) {
				// Qt counts dashes in pen widths. With a pen of 3 the 12 becomes 4, which is drawn
				// 12 long again.
				length /= pen.widthF();
			}
			pen.setDashPattern(scaled);
			pen.setStyle(Qt::CustomDashLine);
		}
		// A square cap would lengthen the line by half the pen width at each end and narrow the
		// gaps between dashes.
		pen.setCapStyle(Qt::FlatCap);
		painter->setPen(pen);
		painter->drawLine(segment);
	}
	const auto frameWidth = double(st::itemBorder.width);
	// The highlight goes before the selection: a highlighted line shows no handles or lock icon,
	// even when selected.
	if (isHighLight()) {
		painter->setRenderHint(QPainter::Antialiasing, true);
		painter->setPen(QPen(
			st::itemBorder.highlightColor->c,
			frameWidth,
			Qt::DashLine,
			Qt::SquareCap,
			Qt::BevelJoin));
		painter->setBrush(Qt::NoBrush);
		painter->save();
		PrepareFrameStroke(painter);
		painter->drawRect(contentRect());
		painter->restore();
	} else if (isSelected()) {
		painter->setRenderHint(QPainter::Antialiasing, true);
		painter->setPen(QPen(
			isLocked() ? st::itemBorder.lockedColor->c : st::themeColor->c,
			frameWidth,
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin));
		painter->setBrush(Qt::NoBrush);
		painter->save();
		PrepareFrameStroke(painter);
		if (const auto length = segment.length(); length > 0.) {
			const auto u = (segment.p2() - segment.p1()) / length;
			// n is perpendicular to the segment and as long as the pick margin, so the frame
			// follows a slanted line while it is being dragged. For (0, 0) to (100, 0) and a
			// margin of 4 the corners are (0, 4), (100, 4), (100, -4) and (0, -4).
			const auto n = Margin() * QPointF(-u.y(), u.x());
			const auto a = segment.p1();
			const auto b = segment.p2();
			painter->drawPolygon(QPolygonF({ a + n, b + n, b - n, a - n }));
		} else {
			// A segment without length has no direction: its content area.
			painter->drawRect(contentRect());
		}
		painter->restore();
		// Handles and lock icon are left out in a multiple selection and on a mirror copy.
		if (!isMultiSelection() && !getIsMirrorSelected()) {
			drawControl(painter, topLeftRect().topLeft(), hasTopLeft());
			drawControl(painter, bottomRightRect().topLeft(), hasBottomRight());
			if (isLocked()) {
				const auto &icon = st::defaultItemLockIcon;
				const auto image = lockIconHovered
					? icon.imageOver.ensureImage()
					: icon.image.ensureImage();
				painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
				painter->drawImage(lockIconRect(), image);
			}
		}
	}
	painter->restore();
}

} // namespace Graphics::Item
