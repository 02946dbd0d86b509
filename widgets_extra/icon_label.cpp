/*
 * Draws an icon and a text on a filled background, with sizes, colours and alignment taken from a
 * style. Painting measures both parts, lets Place() find their horizontal positions and centres
 * each vertically. sizeHint() uses the same icon size and font, so its result matches what is
 * drawn.
 */
#include "widgets_extra/icon_label.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace Ui {

IconLabel::IconLabel(
	QWidget *parent,
	const QString &text,
	const QImage &icon,
	const style::IconLabel &st)
: RpWidget(parent)
, _text(text)
, _icon(icon)
, _st(st)
, _font(st.font ? QFont(st.font->font) : QFont()) {
	if (_st.width >= 0 && _st.height >= 0) {
		resize(_st.width, _st.height);
		setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	}
	// An image in the style replaces the one passed in; a later setIcon() still overrides it.
	if (!_st.image.empty()) {
		_icon = _st.image.ensureImage();
	}
}

void IconLabel::setText(const QString &text) {
	if (_text != text) {
		_text = text;
		update();
	}
}

void IconLabel::setIcon(const QImage &icon) {
	if (_icon != icon) {
		_icon = icon;
		update();
	}
}

// The style's size wins if both sides are set. Otherwise pixels are converted to logical units: a
// 64 by 64 image with ratio 2 counts as 32 by 32.
QSize IconLabel::iconSize(QSize none) const {
	if (_st.iconWidth >= 0 && _st.iconHeight >= 0) {
		return QSize(_st.iconWidth, _st.iconHeight);
	} else if (!_icon.isNull()) {
		return _icon.size() / std::max(_icon.devicePixelRatio(), 1.);
	}
	return none;
}

// For width 200, icon 16, text 50 and spacing 4 the icon and text start at 130 and 150 when right
// aligned, 65 and 85 when centred, 0 and 20 when left aligned. Right is tested first, and vertical
// centring alone also centres horizontally.
IconLabel::Placement IconLabel::Place(
		int width,
		int iconWidth,
		int textWidth,
		int spacing,
		int alignment) {
	if (alignment & Qt::AlignRight) {
		return {
			.iconX = width - textWidth - spacing - iconWidth,
			.textX = width - textWidth,
		};
	} else if (alignment & (Qt::AlignHCenter | Qt::AlignVCenter)) {
		const auto iconX = (width - textWidth - spacing - iconWidth) / 2;
		return { .iconX = iconX, .textX = iconX + iconWidth + spacing };
	}
	return { .iconX = 0, .textX = spacing + iconWidth };
}

void IconLabel::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::SmoothPixmapTransform
		| QPainter::TextAntialiasing);
	p.setPen(Qt::NoPen);
	p.setFont(_font);
	p.setBrush(_st.bg ? _st.bg->b : QBrush(Qt::transparent));
	if (_st.radius > 0) {
		p.drawRoundedRect(rect(), _st.radius, _st.radius);
	} else {
		p.drawRect(rect());
	}

	const auto icon = iconSize(QSize(-1, -1));
	const auto metrics = QFontMetrics(_font);
	const auto text = _text.isEmpty()
		? QSize(-1, -1)
		: QSize(metrics.horizontalAdvance(_text), metrics.height());
	const auto place = Place(
		width(),
		icon.width(),
		text.width(),
		_st.iconSkip,
		_st.align);
	if (!_icon.isNull()) {
		p.drawImage(
			QRect(
				place.iconX,
				(height() - icon.height()) / 2,
				icon.width(),
				icon.height()),
			_icon);
	}
	if (!_text.isEmpty()) {
		// The background was drawn without a pen, so one has to be set before the text.
		p.setPen(_st.textFg ? _st.textFg->c : QColor(Qt::black));
		p.drawText(
			QRect(
				place.textX,
				(height() - text.height()) / 2,
				text.width(),
				text.height()),
			metrics.elidedText(_text, Qt::ElideRight, text.width()));
	}
}

// A fixed style size is returned unchanged. Otherwise a text adds its width and the icon gap, even
// when there is no icon.
QSize IconLabel::sizeHint() const {
	if (_st.width >= 0 && _st.height >= 0) {
		return QSize(_st.width, _st.height);
	}
	auto result = iconSize(QSize(0, 0));
	if (!_text.isEmpty()) {
		const auto metrics = QFontMetrics(_font);
		result.setWidth(
			result.width() + _st.iconSkip + metrics.horizontalAdvance(_text));
		result.setHeight(std::max(result.height(), metrics.height()));
	}
	return result;
}

} // namespace Ui
