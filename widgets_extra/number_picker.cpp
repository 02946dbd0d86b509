/*
 * Keeps the number as decimal text in _value and passes each change of it through setValue.
 * setValue and the two bound setters call one another: setting a value outside the range widens
 * the range, while narrowing the range pulls the value in. initWidgetStyle derives the button
 * states and the colors that paintEvent uses from the value, bounds, hover and enabled state, so
 * it must run after a change to any of them.
 */
#include "widgets_extra/number_picker.h"

#include "ui/style/style_core.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QPainter>

namespace Ui {

NumberPicker::NumberPicker(QWidget *parent, const style::NumberPicker &st)
: QWidget(parent)
, _st(st)
, _minus(new IconButton(this, st.decrease))
, _plus(new IconButton(this, st.increase)) {
	_minus->assignClickCallback([this] {
		// setValue would move the bound rather than stop at it, so the limit for clicks is kept
		// here.
		if (value() > _min) {
			setValue(value() - 1, true);
		}
	});
	_plus->assignClickCallback([this] {
		if (value() < _max) {
			setValue(value() + 1, true);
		}
	});
	setMouseTracking(true);
	resize(_st.width, _st.height);
	// Sets the three color pointers, which are null until now and which paintEvent dereferences.
	initWidgetStyle();
}

NumberPicker::~NumberPicker() = default;

IconButton *NumberPicker::minusButton() const {
	return _minus.data();
}

IconButton *NumberPicker::plusButton() const {
	return _plus.data();
}

int NumberPicker::value() const {
	return _value.toInt(nullptr, 10);
}

void NumberPicker::setValue(int value, bool isUserClicked) {
	const auto text = QString::number(value);
	if (text == _value) {
		return;
	}
	// The bound moves before the value is stored. With bounds 1 to 10 and value 3, setValue(15)
	// first makes the maximum 15, where 3 still fits, then stores 15 and emits a single change
	// from 3 to 15.
	if (value < _min) {
		setMinValue(value);
	}
	if (value > _max) {
		setMaxValue(value);
	}
	const auto old = this->value();
	_value = text;
	initWidgetStyle();
	update();
	if (!signalsBlocked()) {
		Q_EMIT onValueChanged(old, value, isUserClicked);
	}
}

void NumberPicker::setMinValue(int value) {
	if (value == _min) {
		return;
	}
	// A minimum cannot pass the maximum: with 1 to 10, setMinValue(20) gives 10. A lower value is
	// then raised to 10 and reported as not clicked by the user.
	_min = std::min(value, _max);
	if (this->value() < _min) {
		setValue(_min, false);
	}
	initWidgetStyle();
	update();
}

void NumberPicker::setMaxValue(int value) {
	if (value == _max) {
		return;
	}
	// The mirror case: with 1 to 10, setMaxValue(0) gives 1.
	_max = std::max(value, _min);
	if (this->value() > _max) {
		setValue(_max, false);
	}
	initWidgetStyle();
	update();
}

void NumberPicker::initWidgetStyle() {
	// Disabled wins over hover, and both buttons go off whatever the value.
	if (!isEnabled()) {
		_minus->setDisabled(true);
		_plus->setDisabled(true);
		_bg = &_st.bgDisabled;
		_textFg = &_st.textFgDisabled;
		_borderFg = &_st.borderFgDisabled;
		return;
	}
	_minus->setDisabled(!(_min < value()));
	_plus->setDisabled(!(value() < _max));
	_bg = _hovered ? &_st.bgActive : &_st.bg;
	_textFg = _hovered ? &_st.textFgActive : &_st.textFg;
	_borderFg = _hovered ? &_st.borderFgActive : &_st.borderFg;
}

void NumberPicker::enterEvent(QEvent *e) {
	_hovered = true;
	initWidgetStyle();
	update();
	QWidget::enterEvent(e);
}

void NumberPicker::leaveEvent(QEvent *e) {
	_hovered = false;
	initWidgetStyle();
	update();
	QWidget::leaveEvent(e);
}

void NumberPicker::changeEvent(QEvent *e) {
	QWidget::changeEvent(e);
	if (e->type() == QEvent::EnabledChange) {
		initWidgetStyle();
		update();
	}
}

void NumberPicker::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setBrush((*_bg)->b);
	auto pen = QPen((*_borderFg)->c);
	pen.setWidth(_st.borderWidth);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	// The half pixel inset puts a 1 pixel line exactly on the outermost pixels.
	const auto frame = QRectF(0.5, 0.5, width() - 1, height() - 1);
	if (_st.radius > 0) {
		p.drawRoundedRect(frame, _st.radius, _st.radius);
	} else {
		p.drawRect(frame);
	}

	p.setFont(_st.font ? QFont(_st.font->font) : QFont());
	p.setBrush(Qt::NoBrush);
	p.setPen((*_textFg)->c);
	const auto left = _st.decrease.width + 2 * _st.decreaseSkip;
	// QRect takes inclusive corners, hence width() - 1. At width 100, with buttons 20 wide and
	// skips of 4, the text spans 28 to 71, leaving 28 pixels on either side.
	const auto right = (width() - 1) - _st.increase.width - 2 * _st.increaseSkip;
	p.drawText(
		QRect(QPoint(left, 1), QPoint(right, height() - 2)),
		Qt::AlignCenter,
		_value);
}

void NumberPicker::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	const auto place = [&](IconButton *button, int padding, bool fromLeft) {
		// The button's margins are taken off the padding: padding 8 with a left margin of 3 puts
		// the button at x = 5.
		const auto margins = button->getMargins();
		const auto y = (height() - button->height()) / 2 - margins.top();
		const auto offset = fromLeft
			? (padding - margins.left())
			: (padding - margins.right());
		// In a right-to-left layout the two buttons trade sides.
		const auto leftSide = (fromLeft != style::RightToLeft());
		button->move(
			leftSide ? offset : (width() - offset - button->width()),
			y);
	};
	place(_minus.data(), _st.decreaseSkip, true);
	place(_plus.data(), _st.increaseSkip, false);
}

} // namespace Ui
