#include "ui/style/style_core_color.h"

namespace style::internal {

ColorData::ColorData(uchar r, uchar g, uchar b, uchar a)
: c(int(r), int(g), int(b), int(a))
, p(c)
, b(c) {
}

ColorData::ColorData(const QColor &color)
: ColorData(
	uchar(color.red()),
	uchar(color.green()),
	uchar(color.blue()),
	uchar(color.alpha())) {
}

void ColorData::set(uchar r, uchar g, uchar b, uchar a) {
	this->c = QColor(int(r), int(g), int(b), int(a));
	this->p = QPen(c);
	this->b = QBrush(c);
}

OwnedColor::OwnedColor(const QColor &color)
: _data(color)
, _color(&_data) {
}

OwnedColor::OwnedColor(const OwnedColor &other)
: _data(other._data)
, _color(&_data) {
}

OwnedColor &OwnedColor::operator=(const OwnedColor &other) {
	_data = other._data;
	return *this;
}

void OwnedColor::update(const QColor &color) {
	_data.set(
		uchar(color.red()),
		uchar(color.green()),
		uchar(color.blue()),
		uchar(color.alpha()));
}

} // namespace style::internal
