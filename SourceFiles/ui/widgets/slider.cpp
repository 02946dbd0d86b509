/*
 * A slider that behaves as a stock QSlider until a circle handle style is set, and from then on
 * paints itself and handles left-button dragging. Geometry comes from the current value through
 * the groove and handle rectangles, and the reverse mapping turns a pointer position into a value.
 * A press records where the handle was grabbed, moves reuse that offset, and the release ends the
 * drag.
 */
#include "ui/widgets/slider.h"

#include "ui/plain_text.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace Ui {

Slider::Slider(QWidget *parent) : RpWidgetBase<QSlider>(parent) {
	// Moves now arrive with no button held too, which is why the move handler checks for a drag
	// first.
	setAttribute(Qt::WA_MouseTracking);
}

void Slider::setCircleHandleStyle(
		int handleDiameter,
		int grooveThickness,
		const QColor &grooveColor,
		const QColor &filledColor,
		const QColor &handleColor,
		const QColor &handleBorderColor,
		int handleBorderWidth) {
	_circleHandle = true;
	// The minimum of 1 keeps sizes positive for the geometry and painting below.
	_handleDiameter = std::max(handleDiameter, 1);
	_grooveThickness = std::max(grooveThickness, 1);
	_handleBorderWidth = std::max(handleBorderWidth, 1);
	_grooveColor = grooveColor;
	_filledColor = filledColor;
	_handleColor = handleColor;
	_handleBorderColor = handleBorderColor;
	setAttribute(Qt::WA_OpaquePaintEvent, false);
	Ui::SetStyleSheet(this,
		QStringLiteral("QSlider { background: transparent; border: none; }"));
	update();
}

// Inset by half a handle at each end, so the handle's centre can reach both ends of the groove
// without leaving the widget.
QRect Slider::grooveRect() const {
	return QRect(
		_handleDiameter / 2,
		(height() - _grooveThickness) / 2,
		std::max(width() - _handleDiameter, 0),
		_grooveThickness);
}

QRect Slider::handleRect() const {
	const auto groove = grooveRect();
	// An empty range would divide by zero, so the handle then rests at the start. With width 220,
	// diameter 20 and value 25 of 0 to 100, its left edge is at 50.
	const auto ratio = (maximum() > minimum())
		? (double(value() - minimum()) / (maximum() - minimum()))
		: 0.;
	return QRect(
		groove.left() + int(ratio * groove.width()) - _handleDiameter / 2,
		(height() - _handleDiameter) / 2,
		_handleDiameter,
		_handleDiameter);
}

int Slider::pick(const QPoint &point) const {
	return (orientation() == Qt::Horizontal) ? point.x() : point.y();
}

// Takes the handle's leading edge, not the pointer; Qt clamps positions outside the span to the
// range ends.
int Slider::pixelPosToRangeValue(int position) const {
	const auto span = std::max(width() - _handleDiameter, 1);
	auto result = QStyle::sliderValueFromPosition(
		minimum(),
		maximum(),
		position,
		span,
		false);
	const auto step = singleStep();
	// Rounds up to a multiple of the step: 13 with step 5 gives 15. A result above the maximum is
	// bounded by the QSlider setters.
	if (step > 0 && result % step != 0) {
		result = result + step - (result % step);
	}
	return result;
}

void Slider::wheelEvent(QWheelEvent *e) {
	const auto delta = e->angleDelta().y();
	if (delta > 0) {
		setValue(value() + singleStep());
	} else if (delta < 0) {
		setValue(value() - singleStep());
	}
	e->accept();
}

void Slider::paintEvent(QPaintEvent *e) {
	if (!_circleHandle) {
		RpWidgetBase<QSlider>::paintEvent(e);
		return;
	}
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

	const auto radius = _grooveThickness * 0.5;
	const auto groove = grooveRect();
	p.setPen(Qt::NoPen);
	p.setBrush(_grooveColor);
	p.drawRoundedRect(groove, radius, radius, Qt::AbsoluteSize);

	const auto handle = handleRect();
	const auto centre = (handle.left() + handle.right()) / 2;
	// Near the minimum the filled part would have no width, so it is left out.
	if (centre >= groove.left() + 1) {
		auto filled = groove;
		filled.setRight(centre - 1);
		p.setBrush(_filledColor);
		p.drawRoundedRect(filled, radius, radius, Qt::AbsoluteSize);
	}

	// The pen straddles the outline, so the ellipse shrinks by one border width: 20 with a border
	// of 2 gives 18, and the stroke fills the 20 again.
	const auto d = std::min(handle.width(), handle.height())
		- _handleBorderWidth;
	p.setBrush(_handleColor);
	p.setPen(QPen(
		_handleBorderColor,
		_handleBorderWidth,
		Qt::SolidLine,
		Qt::SquareCap,
		Qt::BevelJoin));
	p.drawEllipse(QRectF(
		handle.left() + handle.width() * 0.5 - d * 0.5,
		handle.top() + handle.height() * 0.5 - d * 0.5,
		d,
		d));
}

void Slider::mousePressEvent(QMouseEvent *e) {
	if (!_circleHandle || e->button() != Qt::LeftButton) {
		RpWidgetBase<QSlider>::mousePressEvent(e);
		return;
	}
	_dragging = true;
	// Stops any auto-repeat still running in the base class, which would keep changing the value
	// during the drag.
	setRepeatAction(QAbstractSlider::SliderNoAction, 500, 50);
	setSliderDown(true);
	const auto handle = handleRect();
	if (handle.contains(e->pos())) {
		// Keeping the grab point stops the handle from jumping under the pointer on the first
		// move.
		_pressOffset = pick(e->pos() - handle.topLeft());
	} else {
		// Off the handle, its centre jumps to the pointer: at width 220 and diameter 20, a press
		// at 110 gives position 100 of 200, the middle of the range.
		_pressOffset = _handleDiameter / 2;
		setValue(pixelPosToRangeValue(pick(e->pos()) - _pressOffset));
	}
	e->accept();
	update();
}

void Slider::mouseMoveEvent(QMouseEvent *e) {
	if (!_circleHandle || !_dragging) {
		RpWidgetBase<QSlider>::mouseMoveEvent(e);
		return;
	}
	setSliderPosition(pixelPosToRangeValue(pick(e->pos()) - _pressOffset));
	e->accept();
	update();
}

void Slider::mouseReleaseEvent(QMouseEvent *e) {
	if (!_circleHandle || !_dragging) {
		RpWidgetBase<QSlider>::mouseReleaseEvent(e);
		return;
	}
	_dragging = false;
	// With tracking off, this is where Qt commits the dragged position as the value.
	setSliderDown(false);
	e->accept();
	update();
}

} // namespace Ui
