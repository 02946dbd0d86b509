#pragma once

#include "rpl/lifetime.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsItem>

#include <functional>
#include <memory>

namespace Ui {
class ToolTipWidget;
} // namespace Ui

namespace Graphics::Item {

class Base;

// The form of a top button.
enum class ItemTopButtonShape : int {
	// Image and line elements.
	Circle = 0,
	// The RFID element.
	RoundedRect = 1,
};

// A small button that floats above a selected element and offers one
// action for it. A top-level item of the element's scene, placed in scene
// coordinates and kept in step with the element through its streams; its
// owner adds it to the scene and takes it out again.
class ItemTopButton final : public QGraphicsItem {
public:
	ItemTopButton(
		Base *element,
		std::function<void()> callback,
		ItemTopButtonShape shape);
	~ItemTopButton();

	[[nodiscard]] QRectF boundingRect() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;

	// Visible exactly while the element is selected alone, unlocked and
	// not being moved by the mouse.
	void setShowOrHide();
	// Centred above the element's content, or left of a line standing
	// upright.
	void fixPosition();
	// The icon of the element's kind (and the RFID background).
	void resetImage();
	// Creates the tip bubble over the main window with the text.
	void setToolTip(const QString &text);
	// The tip bubble, null without one.
	[[nodiscard]] Ui::ToolTipWidget *tipWidget() const;
	void closeToolTip();
	// Runs in the destructor: an owner learns that its scene deleted the
	// button (a scene deletes every item it still holds).
	void setDestroyedCallback(std::function<void()> callback);
	[[nodiscard]] Ui::ToolTipWidget *toolTip() const {
		return tipWidget();
	}

	[[nodiscard]] ItemTopButtonShape form() const {
		return _shape;
	}
	[[nodiscard]] QImage icon() const {
		return _icon;
	}
	[[nodiscard]] QColor background() const {
		return _background;
	}
	// The size of a button of the form, in scene units.
	[[nodiscard]] static QSize ButtonSize(ItemTopButtonShape shape);
	// False once the button is gone.
	[[nodiscard]] std::shared_ptr<bool> aliveFlag() const {
		return _alive;
	}

protected:
	void hoverEnterEvent(QGraphicsSceneHoverEvent *e) override;
	void hoverLeaveEvent(QGraphicsSceneHoverEvent *e) override;
	void mousePressEvent(QGraphicsSceneMouseEvent *e) override;

private:
	[[nodiscard]] bool isRfid() const;
	[[nodiscard]] int kind() const;
	void chooseIcon();

	Base *_element = nullptr;
	std::function<void()> _callback;
	std::function<void()> _destroyed;
	QPointer<Ui::ToolTipWidget> _tip;
	ItemTopButtonShape _shape = ItemTopButtonShape::Circle;
	QImage _icon;
	QColor _background;
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
	rpl::lifetime _lifetime;

};

// An element's hold on its top button. A scene deletes the items it holds
// when it goes, the button among them; the holder sees that and does not
// touch the button again.
class TopButtonHolder final {
public:
	TopButtonHolder() = default;
	TopButtonHolder(const TopButtonHolder &other) = delete;
	TopButtonHolder &operator=(const TopButtonHolder &other) = delete;
	// Takes the button out of its scene and deletes it.
	~TopButtonHolder();

	void create(
		Base *element,
		std::function<void()> callback,
		ItemTopButtonShape shape);
	// Null before create() and once the button is gone.
	[[nodiscard]] ItemTopButton *get() const;
	[[nodiscard]] explicit operator bool() const {
		return get() != nullptr;
	}
	[[nodiscard]] ItemTopButton *operator->() const {
		return get();
	}

	// Adds the button to the scene when it is in none or another one.
	void addTo(QGraphicsScene *scene);
	// Adds the button to the scene, shows or hides it, and places it a
	// moment later, once the element has settled.
	void show(QGraphicsScene *scene);
	// Hides the tip and takes the button out of its scene.
	void removeFromScene();

private:
	ItemTopButton *_button = nullptr;
	std::shared_ptr<bool> _alive;

};

} // namespace Graphics::Item
