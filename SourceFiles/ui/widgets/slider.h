#pragma once

#include "ui/rp_widget.h"

#include <QtGui/QColor>
#include <QtWidgets/QSlider>

namespace Ui {

// A slider whose wheel moves exactly one single step, with an optional
// flat look: a rounded groove, a filled part and a round handle.
class Slider : public RpWidgetBase<QSlider> {
public:
	explicit Slider(QWidget *parent);

	void setCircleHandleStyle(
		int handleDiameter,
		int grooveThickness,
		const QColor &grooveColor,
		const QColor &filledColor,
		const QColor &handleColor,
		const QColor &handleBorderColor,
		int handleBorderWidth);

	[[nodiscard]] QRect grooveRect() const;
	[[nodiscard]] QRect handleRect() const;
	[[nodiscard]] int pick(const QPoint &point) const;
	[[nodiscard]] int pixelPosToRangeValue(int position) const;

protected:
	void wheelEvent(QWheelEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;

private:
	bool _dragging = false;
	int _pressOffset = 0;
	bool _circleHandle = false;
	int _handleDiameter = 1;
	int _grooveThickness = 1;
	int _handleBorderWidth = 1;
	QColor _grooveColor;
	QColor _filledColor;
	QColor _handleColor;
	QColor _handleBorderColor;

};

} // namespace Ui
