#include "Graphics/Item/item_top_button.h"

#include "Graphics/Item/item_base.h"
#include "base/algorithm.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "ui/widgets/tooltip_widget.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cmath>

namespace Graphics::Item {
namespace {

constexpr auto kImageType = 0;
constexpr auto kStickerType = 2;
constexpr auto kLineType = 10;
constexpr auto kOuterRadius = 8.;
constexpr auto kInnerSide = 32.;
constexpr auto kInnerRadius = 4.;
constexpr auto kIconSide = 24.;

[[nodiscard]] int Round(double value) {
	return int(std::floor(value + 0.5));
}

[[nodiscard]] bool IsPicture(int kind) {
	return kind == kImageType || kind == kStickerType;
}

} // namespace

ItemTopButton::ItemTopButton(
	Base *element,
	std::function<void()> clicked,
	ItemTopButtonShape shape)
: _element(element)
, _clicked(std::move(clicked))
, _shape(shape) {
	setZValue(element->zValue() + 0.5);
	setCursor(Qt::PointingHandCursor);
	setAcceptHoverEvents(true);
	setAcceptTouchEvents(true);
	setAcceptedMouseButtons(Qt::AllButtons);

	const auto kind = element->ID();
	if (IsPicture(kind)) {
		setToolTip(Lang::details::Current(lng_sticker_replace));
	} else if (kind == kLineType) {
		setToolTip(Lang::details::Current(lng_title_layout_action_rotate));
	} else if (element->isRfidItem()) {
		setToolTip(Lang::details::Current(lng_rfid_delete_button_tips));
	}

	auto &lifetime = _lifetime;
	element->selectedChanges(
	) | rpl::start_with_next([=, this](bool) {
		setShowOrHide();
	}, lifetime);
	element->rectChanges(
	) | rpl::start_with_next([=, this](const QRectF &) {
		fixPosition();
		setShowOrHide();
	}, lifetime);
	element->positionChanging(
	) | rpl::start_with_next([=, this](const QRectF &) {
		hide();
	}, lifetime);
	element->positionChanged(
	) | rpl::start_with_next([=, this](const QRectF &) {
		setShowOrHide();
		fixPosition();
	}, lifetime);
	element->lockedChanges(
	) | rpl::start_with_next([=, this](bool) {
		setShowOrHide();
	}, lifetime);
}

ItemTopButton::~ItemTopButton() {
	if (const auto callback = base::take(_destroyed)) {
		callback();
	}
}

void ItemTopButton::setDestroyedCallback(std::function<void()> callback) {
	_destroyed = std::move(callback);
}

QSizeF ItemTopButton::size() const {
	return (_shape == ItemTopButtonShape::Circle)
		? QSizeF(st::defaultImageItem.topButtonLeft, st::defaultImageItem.topButtonTop)
		: QSizeF(st::defaultRfidItem.topButtonLeft, st::defaultRfidItem.topButtonTop);
}

bool ItemTopButton::isRfid() const {
	return _element && _element->isRfidItem();
}

QRectF ItemTopButton::boundingRect() const {
	return QRectF(QPointF(), size());
}

Ui::ToolTipWidget *ItemTopButton::toolTip() const {
	return _tip.data();
}

ItemTopButtonShape ItemTopButton::form() const {
	return _shape;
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

void ItemTopButton::fixPosition() {
	if (!_element) {
		return;
	}
	const auto content = _element->sceneContentRect();
	const auto left = Round(content.x());
	const auto top = Round(content.y());
	const auto right = Round(content.x() + content.width()) - 1;
	const auto bottom = Round(content.y() + content.height()) - 1;
	const auto button = size();
	const auto gap = style::ConvertScale(10);
	const auto half = int(button.width()) / 2;
	const auto centre = QPoint((left + right) / 2, (top + bottom) / 2);
	if (_element->ID() == kLineType && (bottom - top) > (right - left)) {
		setPos(left - gap - button.width(), centre.y() - half);
	} else {
		setPos(centre.x() - half, top - gap - button.height());
	}
}

void ItemTopButton::resetImage() {
	if (!_element) {
		return;
	}
	const auto kind = _element->ID();
	if (IsPicture(kind)) {
		_icon = st::defaultImageItem.topButtonImage.ensureImage();
	} else if (kind == kLineType) {
		_icon = st::defaultLineItem.topButtonImage.ensureImage();
	} else if (isRfid()) {
		_icon = st::defaultRfidItem.topButtonImage.ensureImage();
		_background = st::defaultRfidItem.topButtonBg->c;
	}
	if (scene()) {
		update(boundingRect());
	}
}

void ItemTopButton::setToolTip(const QString &text) {
	const auto parent = MainWidget();
	if (!parent || _tip) {
		return;
	}
	_tip = new Ui::ToolTipWidget(parent);
	_tip->setTipText(text);
	_tip->setObjectWidget(parent);
}

void ItemTopButton::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	(void)option;
	(void)widget;
	const auto button = size();
	const auto w = button.width();
	const auto h = button.height();
	auto outline = QPainterPath();
	if (_shape == ItemTopButtonShape::Circle) {
		outline.addEllipse(QRectF(0., 0., w, h));
	} else {
		outline.addRoundedRect(QRectF(0., 0., w, h), kOuterRadius, kOuterRadius);
	}
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing, true);
	painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
	painter->setClipPath(outline);

	auto target = QRectF();
	if (_shape == ItemTopButtonShape::Circle) {
		painter->fillPath(outline, st::themeColor->c);
		const auto m = style::ConvertScale(4);
		target = QRectF(m, m, w - 2 * m, h - 2 * m);
	} else {
		painter->setPen(QPen(st::comboBoxListViewBorderColor->c, 1.));
		painter->setBrush(st::white->c);
		painter->drawRoundedRect(QRectF(0., 0., w, h), kOuterRadius, kOuterRadius);
		if (!_background.isValid()) {
			_background = st::white->c;
		}
		painter->setPen(Qt::NoPen);
		painter->setBrush(_background);
		painter->drawRoundedRect(
			QRectF((w - kInnerSide) / 2., (h - kInnerSide) / 2., kInnerSide, kInnerSide),
			kInnerRadius,
			kInnerRadius);
		target = QRectF((w - kIconSide) / 2., (h - kIconSide) / 2., kIconSide, kIconSide);
	}

	const auto kind = _element ? _element->ID() : -1;
	if (IsPicture(kind)) {
		_icon = st::defaultImageItem.topButtonImage.ensureImage();
	} else if (kind == kLineType) {
		_icon = st::defaultLineItem.topButtonImage.ensureImage();
	} else if (isRfid() && _icon.isNull()) {
		_icon = st::defaultRfidItem.topButtonImage.ensureImage();
	}
	if (!_icon.isNull()) {
		painter->drawImage(target, _icon);
	}
	painter->restore();
}

void ItemTopButton::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	if (isRfid()) {
		_icon = st::defaultRfidItem.topButtonImageOver.ensureImage();
		_background = st::defaultRfidItem.topButtonBgOver->c;
		update();
	}
	const auto graphics = qobject_cast<Graphics::Scene*>(scene());
	const auto view = graphics ? graphics->view() : nullptr;
	if (_tip && view) {
		const auto anchor = scenePos() + QPointF(int(boundingRect().width() / 2), 0.);
		auto global = view->mapToGlobal(view->mapFromScene(anchor));
		global += QPoint(
			view->getVerRulerBarRight(),
			view->getHorRulerBarBottom() - style::ConvertScale(15));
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
	if (_tip) {
		_tip->closeToolTip();
	}
	QGraphicsItem::hoverLeaveEvent(e);
}

void ItemTopButton::mousePressEvent(QGraphicsSceneMouseEvent *e) {
	if (e->button() == Qt::LeftButton) {
		if (_clicked) {
			_clicked();
		}
		if (_tip) {
			_tip->closeToolTip();
		}
	}
	e->accept();
}

} // namespace Graphics::Item
