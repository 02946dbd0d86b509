#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtWidgets/QGraphicsRectItem>

namespace Graphics::Item {

// Keeps an element and its mirror copy selected together; the view owns
// one and gives it the selection after every change.
class Mirror final : public QObject {
	Q_OBJECT

public:
	using QObject::QObject;

	void itemSelected(const QList<QGraphicsItem*> &items);

};

// The dashed frame around a multiple selection, above every element.
class MultiSelectBorder final : public QGraphicsRectItem {
public:
	static constexpr auto kZValue = 99999.;

	MultiSelectBorder();

	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;

protected:
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;

};

} // namespace Graphics::Item
