#pragma once

#include "Graphics/Item/item_base.h"

#include <QtGui/QPainterPath>
#include <QtGui/QPen>

#include <memory>

namespace Graphics::Item {

// The kinds of shape outlines.
enum ShapeType : int {
	ShapeRectangle = 0,
	ShapeRoundedRectangle = 1,
	ShapeCircle = 2,
	ShapeTriangleDown = 3,
	ShapeTriangleUp = 4,
	ShapeRightTriangle = 5,
	ShapeParallelogram = 6,
	ShapeDiamond = 7,
	ShapeEllipse = 8,
};

// The dash lengths of a pen style in scene units, dash and gap in turn.
[[nodiscard]] QVector<qreal> ShapeDashPattern(Qt::PenStyle style);

// A geometric outline stroked in black: never filled, of an adjustable
// width and line pattern, filling the element's rectangle.
class Shape final : public Base {
	Q_OBJECT

public:
	Shape(const QPointF &position, const QSize &size, QGraphicsItem *parent);
	Shape(
		const nlohmann::json &element,
		float ratio,
		QGraphicsItem *parent,
		bool unused = false);
	~Shape();

	[[nodiscard]] int ID() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] QSizeF minimumSize() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	[[nodiscard]] bool isTouchedOnTransparentArea(QPointF point) const override;
	[[nodiscard]] double widthDivHeight() const override;

	[[nodiscard]] int shapeType() const;
	// The pen width less 2.
	[[nodiscard]] double lineWidth() const;
	[[nodiscard]] Qt::PenStyle lineShape() const;
	[[nodiscard]] int linePattern() const;
	[[nodiscard]] QPen pen() const;
	// The outline of the last paint, item coordinates.
	[[nodiscard]] QPainterPath outline() const;

	// Silent: only stores the kind.
	void setShapeType(int kind, bool silent);
	void setLineShape(Qt::PenStyle style);
	void setLinePattern(int pattern);
	void setLineWidth(double width);

	// Fires when the kind changed.
	[[nodiscard]] rpl::producer<> initUpdated() const;

	[[nodiscard]] static QVector<qreal> getPattern(Qt::PenStyle style);
	// The element size of a kind on a label whose shorter side is `side`.
	[[nodiscard]] static QSizeF KindSize(int kind, int side);
	// The outline of a kind in the rectangle X, Y, W, H.
	[[nodiscard]] static QPainterPath KindPath(
		int kind,
		const QRectF &area,
		double radius);

	class Impl;

private:
	const std::unique_ptr<Impl> _impl;
	QPainterPath _outline;

};

} // namespace Graphics::Item
