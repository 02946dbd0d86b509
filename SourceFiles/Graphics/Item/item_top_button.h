#pragma once

#include "rpl/lifetime.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsItem>

#include <functional>

namespace Ui {
class ToolTipWidget;
} // namespace Ui

namespace Graphics::Item {

class Base;

enum class ItemTopButtonShape : int {
	Circle = 0,
	RoundedRect = 1,
};

// A small button floating above a selected element with one action for
// it: replace a picture, turn a line, delete the RFID data. A scene item
// of its own, kept in step with the element through its streams.
class ItemTopButton final : public QGraphicsItem {
public:
	ItemTopButton(
		Base *element,
		std::function<void()> clicked,
		ItemTopButtonShape shape);
	~ItemTopButton();

	[[nodiscard]] QRectF boundingRect() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;

	// Visible while the element is selected alone, unlocked and not moved.
	void setShowOrHide();
	// Centred above the element, or left of a standing line.
	void fixPosition();
	void resetImage();
	void setToolTip(const QString &text);
	[[nodiscard]] Ui::ToolTipWidget *toolTip() const;
	[[nodiscard]] ItemTopButtonShape form() const;
	// Runs in the destructor: an owner learns that its scene deleted the
	// button (a scene deletes every item it still holds).
	void setDestroyedCallback(std::function<void()> callback);

protected:
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;

private:
	[[nodiscard]] QSizeF size() const;
	[[nodiscard]] bool isRfid() const;

	Base *_element = nullptr;
	std::function<void()> _clicked;
	QPointer<Ui::ToolTipWidget> _tip;
	ItemTopButtonShape _shape = ItemTopButtonShape::Circle;
	QImage _icon;
	QColor _background;
	rpl::lifetime _lifetime;
	std::function<void()> _destroyed;

};

} // namespace Graphics::Item
