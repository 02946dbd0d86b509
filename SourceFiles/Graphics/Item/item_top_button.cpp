/*
 * Draws a small button beside a selected scene element, runs a callback when it is pressed, and
 * keeps track of its life through a holder. The button listens to its element's selection,
 * rectangle, position and lock, and from these decides whether it is visible and where it stands.
 * The holder creates the button, moves it between scenes and deletes it. Both share an alive flag
 * that the button clears when it dies, so the holder can tell whether its plain pointer may still
 * be used. The holder's create has to come before show, which does nothing without a button.
 */
#include "Graphics/Item/item_top_button.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_palette.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/tooltip_widget.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>
#include <utility>

namespace Graphics::Item {
namespace {

constexpr auto kImageKind = 0;
constexpr auto kStickerKind = 2;
constexpr auto kLineKind = 10;
constexpr auto kIconInset = 4;
constexpr auto kGap = 10;
constexpr auto kTipLift = 15;
constexpr auto kOuterRadius = 8.;

[[nodiscard]] int Round(double value) {
	return int(std::floor(value + 0.5));
}

} // namespace

// The button is stacked half a step above its element, using the z value of this moment; later
// changes of it are not followed here. Without an element there is no tip and no subscription. The
// subscriptions are tied to _lifetime, so they end with the button.
ItemTopButton::ItemTopButton(
	Base *element,
	std::function<void()> callback,
	ItemTopButtonShape shape)
: _element(element)
, _callback(std::move(callback))
, _shape(shape) {
	setZValue(element ? (element->zValue() + 0.5) : 0.5);
	setCursor(Qt::PointingHandCursor);
	setAcceptHoverEvents(true);
	setAcceptTouchEvents(true);
	setAcceptedMouseButtons(Qt::AllButtons);
	if (!element) {
		return;
	}
	const auto kind = element->ID();
	if (kind == kImageKind || kind == kStickerKind) {
		setToolTip(Lang::details::Current(lng_sticker_replace));
	} else if (kind == kLineKind) {
		setToolTip(Lang::details::Current(lng_title_layout_action_rotate));
	} else if (element->isRfidItem()) {
		setToolTip(Lang::details::Current(lng_rfid_delete_button_tips));
	}

	element->selectedChanges(
	) | rpl::start_with_next([this](bool) {
		setShowOrHide();
	}, _lifetime);
	element->rectChanges(
	) | rpl::start_with_next([this](const QRectF &) {
		fixPosition();
		setShowOrHide();
	}, _lifetime);
	// The button is hidden for the length of a move rather than dragged along, and positionChanged
	// brings it back at the new place.
	element->positionChanging(
	) | rpl::start_with_next([this](const QRectF &) {
		hide();
	}, _lifetime);
	element->positionChanged(
	) | rpl::start_with_next([this](const QRectF &) {
		setShowOrHide();
		fixPosition();
	}, _lifetime);
	element->lockedChanges(
	) | rpl::start_with_next([this](bool) {
		setShowOrHide();
	}, _lifetime);
}

// The alive flag is cleared first, so that a holder asked from within the destroyed callback
// already answers with null.
ItemTopButton::~ItemTopButton() {
	*_alive = false;
	// The callback is moved out before it is called, so it runs once at most.
	if (const auto destroyed = std::exchange(_destroyed, nullptr)) {
		destroyed();
	}
}

void ItemTopButton::setDestroyedCallback(std::function<void()> callback) {
	_destroyed = std::move(callback);
}

int ItemTopButton::kind() const {
	return _element ? _element->ID() : -1;
}

bool ItemTopButton::isRfid() const {
	return _element && _element->isRfidItem();
}

// The fields topButtonLeft and topButtonTop serve as the button's width and height.
QSize ItemTopButton::ButtonSize(ItemTopButtonShape shape) {
	if (shape == ItemTopButtonShape::RoundedRect) {
		const auto &st = st::defaultRfidItem;
		return QSize(st.topButtonLeft, st.topButtonTop);
	}
	const auto &st = st::defaultImageItem;
	return QSize(st.topButtonLeft, st.topButtonTop);
}

QRectF ItemTopButton::boundingRect() const {
	return QRectF(QPointF(), QSizeF(ButtonSize(_shape)));
}

void ItemTopButton::setShowOrHide() {
	if (!_element) {
		return;
	}
	setVisible(_element->isSelected()
		&& !_element->isMultiSelection()
		&& !_element->isLocked()
		&& !_element->isMovedByMouse());
}

// Right and bottom are the last pixels inside the content. For x 10, width 100 and a button 20
// wide, left is 10, right 109, the centre 59, and the button starts at 49, one gap above the
// content. A line element taller than it is wide gets the button on its left instead.
void ItemTopButton::fixPosition() {
	if (!_element) {
		return;
	}
	const auto content = _element->sceneContentRect();
	const auto left = Round(content.x());
	const auto top = Round(content.y());
	const auto right = Round(content.x() + content.width()) - 1;
	const auto bottom = Round(content.y() + content.height()) - 1;
	const auto size = ButtonSize(_shape);
	const auto gap = style::ConvertScale(kGap);
	const auto half = size.width() / 2;
	const auto centre = QPoint((left + right) / 2, (top + bottom) / 2);
	if (kind() == kLineKind && (bottom - top) > (right - left)) {
		setPos(left - gap - size.width(), centre.y() - half);
	} else {
		setPos(centre.x() - half, top - gap - size.height());
	}
}

// Runs on each paint. The RFID icon is fetched only while there is none, because hovering swaps in
// another image that a repaint must not undo.
void ItemTopButton::chooseIcon() {
	const auto id = kind();
	if (id == kImageKind || id == kStickerKind) {
		_icon = st::defaultImageItem.topButtonImage.ensureImage();
	} else if (id == kLineKind) {
		_icon = st::defaultLineItem.topButtonImage.ensureImage();
	} else if (isRfid() && _icon.isNull()) {
		_icon = st::defaultRfidItem.topButtonImage.ensureImage();
	}
}

// Unlike chooseIcon, this also replaces an RFID icon that is already set, and brings its
// background back to the normal state.
void ItemTopButton::resetImage() {
	const auto id = kind();
	if (id == kImageKind || id == kStickerKind) {
		_icon = st::defaultImageItem.topButtonImage.ensureImage();
	} else if (id == kLineKind) {
		_icon = st::defaultLineItem.topButtonImage.ensureImage();
	} else if (isRfid()) {
		_icon = st::defaultRfidItem.topButtonImage.ensureImage();
		_background = st::defaultRfidItem.topButtonBg->c;
	}
	if (scene()) {
		update();
	}
}

// Without a main window no tip is made, so the other methods test _tip before using it. The window
// is the tip's parent.
void ItemTopButton::setToolTip(const QString &text) {
	const auto main = MainWidget();
	const auto window = main ? main->window() : nullptr;
	if (!window) {
		return;
	}
	const auto tip = new Ui::ToolTipWidget(window);
	tip->setTipText(text);
	tip->setObjectWidget(window);
	_tip = tip;
}

Ui::ToolTipWidget *ItemTopButton::tipWidget() const {
	return _tip.data();
}

void ItemTopButton::closeToolTip() {
	if (_tip) {
		_tip->closeToolTip();
	}
}

void ItemTopButton::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	(void)option;
	(void)widget;
	const auto size = ButtonSize(_shape);
	const auto w = size.width();
	const auto h = size.height();
	painter->setRenderHint(QPainter::Antialiasing, true);
	auto outline = QPainterPath();
	if (_shape == ItemTopButtonShape::Circle) {
		outline.addEllipse(QRectF(0., 0., w, h));
	} else {
		outline.addRoundedRect(QRectF(0., 0., w, h), kOuterRadius, kOuterRadius);
	}
	painter->save();
	// The clip keeps the icon inside the button's outline. It replaces the painter's former clip,
	// which the restore at the end brings back.
	painter->setClipPath(outline, Qt::ReplaceClip);
	auto iconRect = QRectF();
	if (_shape == ItemTopButtonShape::Circle) {
		painter->fillPath(outline, st::themeColor->b);
		const auto m = style::ConvertScale(kIconInset);
		iconRect = QRectF(m, m, w - 2 * m, h - 2 * m);
	} else {
		const auto &st = st::defaultRfidItem;
		painter->setPen(QPen(st.topButtonBorder->c, 1.));
		painter->setBrush(st.topButtonFill->c);
		painter->drawRoundedRect(QRectF(0., 0., w, h), kOuterRadius, kOuterRadius);
		// No background colour is set until a hover or resetImage picks one, so the first paint
		// uses white.
		if (!_background.isValid()) {
			_background = st::white->c;
		}
		painter->setPen(Qt::NoPen);
		painter->setBrush(_background);
		const auto inner = QSizeF(st.topButtonWidth, st.topButtonHeight);
		painter->drawRoundedRect(
			QRectF(
				QPointF((w - inner.width()) / 2., (h - inner.height()) / 2.),
				inner),
			st.topButtonRadius,
			st.topButtonRadius);
		const auto icon = QSizeF(st.topButtonImageWidth, st.topButtonImageHeight);
		iconRect = QRectF(
			QPointF((w - icon.width()) / 2., (h - icon.height()) / 2.),
			icon);
	}
	chooseIcon();
	if (!_icon.isNull()) {
		painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
		painter->drawImage(iconRect, _icon);
	}
	painter->restore();
}

// Only RFID buttons change their look here, but the tip is shown for each button that has one,
// provided the scene is a Graphics::Scene with a view.
void ItemTopButton::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	if (isRfid()) {
		_icon = st::defaultRfidItem.topButtonImageOver.ensureImage();
		_background = st::defaultRfidItem.topButtonBgOver->c;
		update();
	}
	// The tip's point: the middle of the button's top edge, 15 pixels up,
	// past the rulers between the view and its viewport.
	const auto graphicsScene = qobject_cast<Graphics::Scene*>(scene());
	const auto view = graphicsScene ? graphicsScene->view() : nullptr;
	if (_tip && view) {
		const auto anchor = scenePos()
			+ QPointF(int(boundingRect().width() / 2.), 0.);
		const auto global = view->mapToGlobal(view->mapFromScene(anchor))
			+ QPoint(
				view->getVerRulerBarRight(),
				view->getHorRulerBarBottom() - style::ConvertScale(kTipLift));
		_tip->showToolTip(global);
	}
	QGraphicsItem::hoverEnterEvent(e);
}

void ItemTopButton::hoverLeaveEvent(QGraphicsSceneHoverEvent *e) {
	if (isRfid()) {
		_icon = st::defaultRfidItem.topButtonImage.ensureImage();
		_background = st::defaultRfidItem.topButtonBg->c;
		update();
	}
	closeToolTip();
	QGraphicsItem::hoverLeaveEvent(e);
}

// The button is used again after the callback returns, so the callback must not delete it
// directly. Presses of other mouse buttons do nothing but are accepted too, which keeps them from
// items below.
void ItemTopButton::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		if (_callback) {
			_callback();
		}
		closeToolTip();
	}
	e->accept();
}

} // namespace Graphics::Item

namespace Graphics::Item {

// The button is deleted only if it still lives; a scene that was destroyed first has already
// deleted the items in it.
TopButtonHolder::~TopButtonHolder() {
	if (const auto button = get()) {
		removeFromScene();
		delete button;
	}
}

// A living button is kept as it is, and the new element, callback and shape are ignored. After the
// button has died, a new one can be created.
void TopButtonHolder::create(
		Base *element,
		std::function<void()> callback,
		ItemTopButtonShape shape) {
	if (get()) {
		return;
	}
	_button = new ItemTopButton(element, std::move(callback), shape);
	_alive = _button->aliveFlag();
}

ItemTopButton *TopButtonHolder::get() const {
	// The flag is tested before the pointer is handed out, since _button keeps its old address
	// after the button is gone.
	return (_alive && *_alive) ? _button : nullptr;
}

void TopButtonHolder::addTo(QGraphicsScene *scene) {
	const auto button = get();
	if (!button || !scene || button->scene() == scene) {
		return;
	} else if (const auto previous = button->scene()) {
		previous->removeItem(button);
	}
	scene->addItem(button);
}

// Visibility is settled at once, the position 10 milliseconds later. The button may be deleted in
// between, so the delayed call holds its own copy of the alive flag and tests it before touching
// the button.
void TopButtonHolder::show(QGraphicsScene *scene) {
	// The element's geometry settles after the event that shows it.
	constexpr auto kPlaceDelay = 10;

	addTo(scene);
	const auto button = get();
	if (!button) {
		return;
	}
	button->setShowOrHide();
	const auto alive = button->aliveFlag();
	QTimer::singleShot(kPlaceDelay, [=] {
		if (*alive) {
			button->fixPosition();
		}
	});
}

// Removing an item from a scene does not delete it, so the button stays with the holder and can be
// shown again.
void TopButtonHolder::removeFromScene() {
	if (const auto button = get()) {
		button->closeToolTip();
		if (const auto scene = button->scene()) {
			scene->removeItem(button);
		}
	}
}

} // namespace Graphics::Item
