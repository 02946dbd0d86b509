#pragma once

#include "styles/style_widgets.h"
#include "ui/rp_widget.h"

#include <QtGui/QImage>

#include <array>

class QPainter;

namespace Ui {

// A soft shadow around a rectangle, from four corner and four side
// images; the style gives how far it reaches outside the rectangle.
class Shadow final {
public:
	// sides: left, top, right, bottom; corners: top-left, bottom-left,
	// top-right, bottom-right. A null image is not painted.
	static void paint(
		QPainter &p,
		const QRect &box,
		int outerWidth,
		const style::Shadow &st,
		const std::array<QImage, 4> &sides,
		const std::array<QImage, 4> &corners);

};

// A line of one colour; its owner gives it its length.
class PlainShadow : public RpWidget {
public:
	explicit PlainShadow(QWidget *parent);
	PlainShadow(QWidget *parent, style::internal::Color color);

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	style::internal::Color _color;

};

} // namespace Ui
