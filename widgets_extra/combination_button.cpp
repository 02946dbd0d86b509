/*
 * Joins a main button and a drop arrow in one frame, with a bubble that offers a second action.
 * The arrow toggles the bubble; its item button hides it and fires an event the outer button
 * listens to. Both ways of choosing end in finish(), which disables the two halves and reports 1
 * for the main button or 2 for the bubble through clickedEvent.
 */
#include "widgets_extra/combination_button.h"

#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/extra_texts.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

namespace Ui {

CombinationButton::PopupWidget::PopupWidget(QString text, QWidget *parent)
: QWidget(parent)
, _button(new PushButton(text, this, st::combinationButton.itemButton, false)) {
	// resizeEvent puts the button at (2, 14), so the extra 20 leaves 14 above it and 6 below, and
	// the extra 4 leaves 2 on each side, before scaling.
	setFixedHeight(_button->height() + style::ConvertScale(20));
	setFixedWidth(_button->width() + style::ConvertScale(4));
	// Qt shows children along with their parent unless they were hidden explicitly.
	hide();
	Ui::SetStyleSheet(this, "QWidget{background: transparent; border: none;}");
	_button->assignClickCallback([this] {
		hide();
		_pressed.fire(true);
	});
}

PushButton *CombinationButton::PopupWidget::button() const {
	return _button;
}

void CombinationButton::PopupWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_button->move(style::ConvertScale(2), style::ConvertScale(14));
}

void CombinationButton::PopupWidget::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::defaultComboBox;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	const auto W = qreal(width());
	const auto H = qreal(height());
	const auto A = st.popupArrowWidth;
	const auto B = qreal(st.popupArrowHeight);
	const auto C = st.popupRadius;
	const auto D = qreal(2 * C);
	auto path = QPainterPath();
	if (_pointerSide == 0) {
		path.moveTo(C, B);
		// The outline runs clockwise. With W = 200, A = 10 and C = 4 the pointer leaves the top
		// edge at x = 178, has its tip at 183 and returns at 188; the body starts at y = B to
		// leave room for it.
		path.lineTo(W - 2 * A - C / 2, B);
		path.lineTo(W - 2 * A - C / 2 + A / 2, 0.5);
		path.lineTo(W - A - C / 2, B);
		path.lineTo(W - C, B);
		path.arcTo(W - D - 0.5, B, D, D, 90, -90);
		path.lineTo(W - 0.5, H - C);
		path.arcTo(W - D - 0.5, H - D - 0.5, D, D, 0, -90);
		path.lineTo(C, H - 0.5);
		path.arcTo(0.5, H - D - 0.5, D, D, 270, -90);
		path.lineTo(0.5, B + C);
		path.arcTo(0.5, B, D, D, 180, -90);
	} else {
		// The pointer at the bottom left.
		path.moveTo(C, 0.5);
		path.lineTo(W - C, 0.5);
		path.arcTo(W - D - 0.5, 0.5, D, D, 90, -90);
		path.lineTo(W - 0.5, H - B - C);
		path.arcTo(W - D - 0.5, H - B - D, D, D, 0, -90);
		path.lineTo(A + C / 2 + A, H - B);
		path.lineTo(A + C / 2 + A / 2, H - 0.5);
		path.lineTo(A + C / 2, H - B);
		path.lineTo(C, H - B);
		path.arcTo(0.5, H - B - D, D, D, 270, -90);
		path.lineTo(0.5, C);
		path.arcTo(0.5, 0.5, D, D, 180, -90);
	}
	path.closeSubpath();
	auto pen = QPen(st.popupBorderFg->c);
	pen.setWidth(st.popupBorderWidth);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::white);
	p.drawPath(path);
}

CombinationButton::CombinationButton(QString text, QWidget *parent)
: QWidget(parent)
, _main(new PushButton(
	ExtraTexts().text(ExtraText::Disconnect),
	this,
	st::combinationButton.mainButton,
	false))
, _arrow(new IconButton(this, st::combinationButton.dropButton))
, _layout(new QHBoxLayout(this)) {
	const auto &st = st::combinationButton;
	setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(this, QString(
		"QWidget{background: #FFFFFF; border: %1px solid %2; "
		"border-radius: %3px;}"
	).arg(st.borderWidth).arg(st.borderFg->c.name()).arg(st.radius));
	_layout->setContentsMargins(1, 1, 1, 1);
	_layout->setSpacing(1);
	_layout->addWidget(_main, 0, Qt::AlignLeft | Qt::AlignVCenter);
	_layout->addStretch();
	_layout->addWidget(_arrow, 0, Qt::AlignVCenter);

	// A child widget is clipped to its parent, so the bubble belongs to the window and can reach
	// beyond the button. The window may delete it first, hence the checks of _popup.
	_popup = new PopupWidget(text, parent ? window() : this);
	setFixedHeight(st.height);
	// The 3 is the two side margins and one spacing of the layout, 1 each.
	setFixedWidth(_main->width() + _arrow->width() + 3);

	_main->assignClickCallback([this] {
		if (_popup) {
			_popup->hide();
		}
		finish(1);
	});
	_arrow->assignClickCallback([this] {
		if (!_popup) {
			return;
		}
		_popup->setVisible(!_popup->isVisible());
		if (_popup->isVisible()) {
			_popup->raise();
		}
		_arrow->setChecked(_popup->isVisible());
	});
	_popup->btnPressedEvent() | rpl::start_with_next([this](bool) {
		finish(2);
	}, _lifetime);
}

CombinationButton::~CombinationButton() {
	// The bubble lives under another parent; it goes with the button.
	if (const auto popup = _popup.data(); popup && popup->parent() != this) {
		delete popup;
	}
}

void CombinationButton::finish(int action) {
	// Both halves are disabled before anyone hears of the choice. Firing comes last, so no member
	// is touched after the handlers have run.
	_main->setDisabled(true);
	_arrow->setDisabled(true);
	clickedEvent.fire_copy(action);
}

void CombinationButton::setPopupviewParent(QWidget *parent) {
	if (!_popup || !parent) {
		return;
	}
	// Changing the parent hides a widget in Qt, so an open bubble closes here. The place is
	// computed from the parent's width at this moment: before scaling, a parent 400 wide and a
	// bubble 120 wide give x = 400 - 6 - 120 = 274.
	_popup->setParent(parent);
	_popup->move(
		parent->width() - style::ConvertScale(6) - _popup->width(),
		style::ConvertScale(96));
	_popup->raise();
}

PushButton *CombinationButton::mainButton() const {
	return _main;
}

IconButton *CombinationButton::arrowButton() const {
	return _arrow;
}

CombinationButton::PopupWidget *CombinationButton::popup() const {
	return _popup;
}

void CombinationButton::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::SmoothPixmapTransform
		| QPainter::TextAntialiasing);
	auto pen = QPen(st::combinationButton.borderFg->c);
	pen.setWidth(1);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	// The divider falls in the spacing left of the arrow: at width 103 with an arrow 20 wide, x is
	// 81, the arrow takes 82 to 101 and the margin 102.
	const auto x = width() - (_arrow ? _arrow->width() : 0) - 2;
	p.drawLine(x, 1, x, height() - 2);
}

} // namespace Ui
