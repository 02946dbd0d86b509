/*
 * Keeps a shape kind and a pen, and turns them into an outline fitted to the element's rectangle
 * at each paint. That outline is stored, and both the hit test and outline() answer from the last
 * painted one. Setters that go through the lock check leave a locked shape alone, and otherwise
 * announce the change even when the value is the same. Loading from a record therefore applies the
 * lock after the pen has been set.
 */
#include "Graphics/Item/item_shape.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_stroke_cache.h"
#include "Graphics/graphics_hooks.h"
#include "rpl/event_stream.h"
#include "styles/style_Graphics.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>

#include <cstdlib>

namespace Graphics::Item {
namespace {

constexpr auto kKind = 11;
constexpr auto kParts = 255;
constexpr auto kNewPenWidth = 3.;
// The pen is wider than the reported line width by this much: the new pen of 3 is a line width of
// 1. lineWidth() subtracts it and setLineWidth() adds it, so both must use the same value.
constexpr auto kPenExtra = 2.;

[[nodiscard]] double Handle() {
	return Base::stretchSize().width();
}

[[nodiscard]] bool Wide(int kind) {
	return kind == ShapeRectangle
		|| kind == ShapeRoundedRectangle
		|| kind == ShapeEllipse;
}

// A number, or a text's leading integer; anything else 0. Only a missing
// key fails.
[[nodiscard]] int LeadingInt(const nlohmann::json &record, const char *key) {
	const auto i = record.find(key);
	if (i == record.end()) {
		throw RecordError(key);
	} else if (i->is_number()) {
		return Json::TruncateToInt(i->get<double>());
	} else if (i->is_string()) {
		return std::atoi(i->get_ref<const std::string&>().c_str());
	}
	return 0;
}

// The side that KindSize() measures against: the scene's initial height, or the style's default
// height while there is no scene.
[[nodiscard]] int InitSide() {
	return CurrentScene() ? Base::getInitHeight() : st::defaultShapeItem.defaultHeight;
}

} // namespace

QVector<qreal> ShapeDashPattern(Qt::PenStyle style) {
	switch (style) {
	case Qt::DashLine: return { 12., 7. };
	case Qt::DotLine: return { 4., 4. };
	case Qt::DashDotLine: return { 2., 4., 12., 4. };
	case Qt::DashDotDotLine: return { 10., 3., 2., 3., 2., 3. };
	// A dash with no gap, so a style without a pattern of its own comes out as an unbroken line.
	default: return { 12., 0. };
	}
}

class Shape::Impl {
public:
	Impl() {
		pen = QPen(
			QBrush(Qt::black),
			kNewPenWidth,
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin);
	}

	int kind = ShapeRectangle;
	QPen pen;
	StrokeCache outlineCache;
	rpl::event_stream<> kindChanges;
};

Shape::Shape(const QPointF &position, const QSize &size, QGraphicsItem *parent)
: Base(parent, false)
, _impl(std::make_unique<Impl>()) {
	(void)size;
	// The given size is not used: a new shape takes the size of a rectangle kind, enlarged by the
	// handle on both axes.
	const auto area = KindSize(ShapeRectangle, InitSide());
	setRect(QRectF(QPointF(), area + QSizeF(Handle(), Handle())), false);
	setPos(position);
}

Shape::Shape(
	const nlohmann::json &element,
	float ratio,
	QGraphicsItem *parent,
	bool unused)
: Base(parent, false)
, _impl(std::make_unique<Impl>()) {
	(void)unused;
	setZValue(ReadZIndex(element, ZBand::Shape));
	setLineWidth(Json::RequiredNumber(element, "thickness") * ratio);
	const auto width = Json::RequiredNumber(element, "width");
	const auto height = Json::RequiredNumber(element, "height");
	setRect(
		QRectF(0., 0., width * ratio + Handle(), height * ratio + Handle()),
		false);
	setLinePattern(LeadingInt(element, "pattern"));
	// Silent, because the full path would replace the width and height just read with the kind's
	// default size.
	setShapeType(LeadingInt(element, "shape"), true);
	// The rectangle was made larger by the handle, so the position moves back by half of it. The
	// halving is in whole numbers: a handle of 15 moves it by 7.
	const auto half = int(Handle()) / 2;
	const auto x = Json::RequiredNumber(element, "x");
	const auto y = Json::RequiredNumber(element, "y");
	setPos(x * ratio - half, y * ratio - half);
	// Last, since setLineWidth() and setLinePattern() do nothing on a locked shape and the
	// record's values would be lost.
	ApplyLockRotationAndMirror(*this, element);
}

Shape::~Shape() = default;

int Shape::ID() const {
	return kKind;
}

int Shape::part() const {
	return kParts;
}

QSizeF Shape::minimumSize() const {
	const auto &st = st::defaultShapeItem;
	const auto side = std::min(st.minWidth, st.minHeight) + Handle();
	return QSizeF(side, side);
}

double Shape::widthDivHeight() const {
	return (_impl->kind == ShapeCircle) ? 1. : 0.;
}

int Shape::shapeType() const {
	return _impl->kind;
}

double Shape::lineWidth() const {
	return _impl->pen.widthF() - kPenExtra;
}

Qt::PenStyle Shape::lineShape() const {
	return _impl->pen.style();
}

int Shape::linePattern() const {
	return LinePattern::fromLinePenStyle(lineShape());
}

QPen Shape::pen() const {
	return _impl->pen;
}

QPainterPath Shape::outline() const {
	return _outline;
}

rpl::producer<> Shape::initUpdated() const {
	return _impl->kindChanges.events();
}

QVector<qreal> Shape::getPattern(Qt::PenStyle style) {
	return ShapeDashPattern(style);
}

// Wide kinds are twice as wide as high on a small label, the others square. A side of 20, if below
// the style's default height, gives a rectangle 40 by 20 and a diamond 20 by 20. From the default
// height up, the style's sizes apply and the side no longer matters.
QSizeF Shape::KindSize(int kind, int side) {
	const auto &st = st::defaultShapeItem;
	const auto small = (side < st.defaultHeight);
	if (Wide(kind)) {
		return small
			? QSizeF(2. * side, side)
			: QSizeF(st.defaultWidth, st.defaultHeight);
	}
	return small
		? QSizeF(side, side)
		: QSizeF(st.defaultWidth / 2., st.defaultHeight);
}

QPainterPath Shape::KindPath(int kind, const QRectF &area, double radius) {
	const auto X = area.x();
	const auto Y = area.y();
	const auto W = area.width();
	const auto H = area.height();
	auto result = QPainterPath();
	// Repeats the first point and closes the subpath, so the last corner gets a join like the
	// others instead of two line caps.
	const auto polygon = [&](std::initializer_list<QPointF> points) {
		auto shape = QPolygonF(points);
		shape.push_back(shape.front());
		result.addPolygon(shape);
		result.closeSubpath();
	};
	switch (kind) {
	case ShapeRectangle:
		result.addRect(area);
		break;
	case ShapeRoundedRectangle:
		result.addRoundedRect(area, radius, radius, Qt::AbsoluteSize);
		break;
	case ShapeCircle:
	case ShapeEllipse:
		// Dashes start at the left end of the horizontal axis.
		result.moveTo(area.center().x() - W / 2., area.center().y());
		result.arcTo(area, 180., -360.);
		break;
	case ShapeTriangleDown:
		polygon({ { X, Y }, { X + W, Y }, { X + W / 2., Y + H } });
		break;
	case ShapeTriangleUp:
		polygon({ { X + W / 2., Y }, { X + W, Y + H }, { X, Y + H } });
		break;
	case ShapeRightTriangle:
		polygon({ { X, Y }, { X + W, Y + H }, { X, Y + H } });
		break;
	case ShapeParallelogram:
		polygon({
			{ X + W / 4., Y },
			{ X + W, Y },
			{ X + 3. * W / 4., Y + H },
			{ X, Y + H } });
		break;
	case ShapeDiamond:
		polygon({
			{ X + W / 2., Y },
			{ X + W, Y + H / 2. },
			{ X + W / 2., Y + H },
			{ X, Y + H / 2. } });
		break;
	// An unknown kind, which a record can bring in, leaves the path empty and no outline is drawn.
	default:
		break;
	}
	return result;
}

void Shape::setShapeType(int kind, bool silent) {
	if (silent) {
		_impl->kind = kind;
		return;
	} else if (isLocked()) {
		return;
	} else if (_impl->kind == kind) {
		notifyChanged();
		return;
	}
	_impl->kind = kind;
	// Subscribers run before the new rectangle is set, so they see the new kind with the old size.
	_impl->kindChanges.fire({});
	const auto area = KindSize(kind, InitSide());
	setRect(0., 0., area.width() + Handle(), area.height() + Handle());
	update();
	notifyChanged();
}

void Shape::setLineShape(Qt::PenStyle style) {
	if (isLocked()) {
		return;
	}
	if (_impl->pen.style() != style) {
		_impl->pen.setStyle(style);
		update();
	}
	notifyChanged();
}

void Shape::setLinePattern(int pattern) {
	setLineShape(LinePattern::toPenStyle(pattern));
}

void Shape::setLineWidth(double width) {
	if (isLocked()) {
		return;
	}
	if (width != lineWidth()) {
		const auto pen = width + kPenExtra;
		if (pen != _impl->pen.widthF()) {
			_impl->pen.setWidthF(pen);
		}
		update();
	}
	notifyChanged();
}

// Only the band under the pen counts as solid; the inside of the outline is transparent. Before
// the first paint the outline is empty and every point is reported as transparent.
bool Shape::isTouchedOnTransparentArea(QPointF point) const {
	auto stroker = QPainterPathStroker();
	stroker.setWidth(_impl->pen.widthF());
	return !stroker.createStroke(_outline).contains(point);
}

void Shape::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing, true);
	auto pen = _impl->pen;
	const auto w = pen.widthF();
	if (pen.style() != Qt::SolidLine) {
		auto dashes = getPattern(pen.style());
		for (auto &length : dashes) {
			// Qt measures dashes in pen widths while the patterns are in scene units. With a pen
			// of 4 a dash of 12 becomes 3, so the drawn length does not grow with the pen.
			length /= w;
		}
		pen.setDashPattern(dashes);
		pen.setStyle(Qt::CustomDashLine);
		// The pen's square caps would lengthen each dash by half a pen width at both ends and eat
		// into the gaps.
		pen.setCapStyle(Qt::FlatCap);
	}
	painter->setPen(pen);
	painter->setBrush(Qt::NoBrush);
	const auto &st = st::defaultShapeItem;
	const auto p = paintRect();
	// Moved in by half the pen on each side, as a stroke is centered on its path: the outer edge
	// then stays within the padding.
	const auto area = QRectF(
		p.left() + st.paddingHorizontal + w / 2.,
		p.top() + st.paddingVertical + w / 2.,
		p.width() - 2. * st.paddingHorizontal - w,
		p.height() - 2. * st.paddingVertical - w);
	_outline = KindPath(_impl->kind, area, st.cornerRadius);
	_impl->outlineCache.stroke(painter, _outline);
	painter->restore();
	Base::paint(painter, option, widget);
}

nlohmann::json Shape::serialization() const {
	auto result = nlohmann::json::object();
	WriteCommonKeys(result, UsualCommonKeys(*this));
	result["borderRadius"] = 0;
	result["pattern"] = linePattern();
	result["thickness"] = lineWidth();
	// Written as text; LeadingInt() accepts a number or text when the record is read back.
	result["shape"] = std::to_string(_impl->kind);
	return result;
}

} // namespace Graphics::Item
