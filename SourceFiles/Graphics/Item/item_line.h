#pragma once

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_top_button.h"

#include <QtCore/QLineF>
#include <QtGui/QPen>

#include <memory>

namespace Graphics::Item {

// One straight black segment with a width and a line pattern. The element
// keeps the two end points, derives its rectangle from them and offers a
// handle on each end; a released end drag snaps the segment to the
// nearest horizontal or vertical direction, kept as a horizontal segment
// plus a rotation of the element.
class Line final : public Base {
	Q_OBJECT

public:
	Line(const QPointF &start, QGraphicsItem *parent);
	Line(const QLineF &segment, QGraphicsItem *parent);
	// `noAntialiasing`: the line is read for printing and drawn without
	// antialiasing.
	Line(
		const nlohmann::json &element,
		float ratio,
		QGraphicsItem *parent,
		bool unused = false,
		bool noAntialiasing = false);
	~Line();

	[[nodiscard]] int ID() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	void setTopLeft(QPointF point) override;
	void setBottomRight(QPointF point) override;
	[[nodiscard]] nlohmann::json serialization() const override;
	void rotate(bool clockwise) override;
	[[nodiscard]] bool hitMoveAreaTest(QPointF scenePoint) const override;
	[[nodiscard]] QRectF contentRect() const override;
	void setMultiSelection(bool multiSelection) override;
	[[nodiscard]] QRectF topLeftRect() const override;
	[[nodiscard]] QRectF bottomRightRect() const override;
	int updateCursor(QPointF point) override;
	[[nodiscard]] QPainterPath shape() const override;

	[[nodiscard]] QLineF line() const;
	void setLine(const QLineF &segment);
	// Turns the element about its rectangle's centre, which stays put.
	void refreshRotation(double angle);
	// The same, and the mirror copy turned by half a turn more.
	void resetRotation(double angle);
	// Turns both ends about the segment's centre by minus the angle.
	void restoreInitLine(double angle);

	// The pen width less 2.
	[[nodiscard]] double lineWidth() const;
	[[nodiscard]] Qt::PenStyle lineShape() const;
	[[nodiscard]] int linePattern() const;
	[[nodiscard]] QPen pen() const;
	void setLineWidth(double width);
	void setLineShape(Qt::PenStyle style);
	void setLinePattern(int pattern);

	[[nodiscard]] bool isAntialiased() const;
	[[nodiscard]] ItemTopButton *topButton() const;
	[[nodiscard]] QRectF calcBoundingRect() const;

	// The dash lengths of a pen style in scene units; none for solid.
	[[nodiscard]] static QVector<qreal> getPattern(Qt::PenStyle style);
	// The snapped angle of a released end: the nearest multiple of 90.
	[[nodiscard]] static int SnapAngle(double angle);

	class Impl;

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
	void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;

private:
	[[nodiscard]] bool horizontalClass() const;
	void addTopButton();
	void finishEndDrag();
	void moveEnd(bool first, QPointF point);

	bool _noAntialiasing = false;
	const std::unique_ptr<Impl> _impl;
	TopButtonHolder _topButton;

};

} // namespace Graphics::Item
