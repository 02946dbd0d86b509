/*
 * Sizes, paints and toggles a check box made of a state image and a text. The setters of text and
 * maximum size recompute the widget's size through calcSize, which combines the style's sizes, the
 * icon and the measured text. Painting stores the content rectangle in _content, and a mouse press
 * is tested against that rectangle, so presses before the first paint hit nothing.
 */
#include "ui/widgets/checkbox.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace Ui {
namespace {

// The wrap flags serve both measuring and drawing, so that lines break in the same places.
constexpr auto kWrapFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
constexpr auto kLineFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr auto kUnboundedHeight = 536870911;

} // namespace

CheckBox::CheckBox(
	const QString &text,
	QWidget *parent,
	const style::CheckBox &st)
: AbstractButton(parent)
, _text(text)
, _st(st)
, _font(_st.font->font) {
	resize(calcSize());
}

void CheckBox::setText(const QString &text) {
	_text = text;
	resize(calcSize());
	update();
}

void CheckBox::setChecked(bool checked) {
	_checked = checked;
	update();
}

bool CheckBox::isChecked() const {
	// An uncheckable box reports false but keeps _checked, so the old state shows again once it
	// becomes checkable.
	return _checkable && _checked;
}

void CheckBox::setCheckable(bool checkable) {
	_checkable = checkable;
	update();
}

void CheckBox::setMaximumWidth(int width) {
	QWidget::setMaximumWidth(width);
	resize(calcSize());
}

void CheckBox::setMaximumHeight(int height) {
	QWidget::setMaximumHeight(height);
	resize(calcSize());
}

QSize CheckBox::sizeHint() const {
	return calcSize();
}

// Without an explicit style size, the icon is the unchecked image less the margins: an image 20
// wide with side margins of 2 gives 16.
QSize CheckBox::iconSize() const {
	const auto &m = _st.margins;
	return QSize(
		(_st.iconWidth > 0)
			? _st.iconWidth
			: (_st.unchecked.width() - m.left() - m.right()),
		(_st.iconHeight > 0)
			? _st.iconHeight
			: (_st.unchecked.height() - m.top() - m.bottom()));
}

QSize CheckBox::textAreaSize() const {
	const auto available = rect().marginsRemoved(_st.margins).width();
	return QSize(
		std::max(0, available - iconSize().width() - _st.textSkip),
		_content.height());
}

// Text wraps only with eliding off and a positive width; otherwise one line is measured. Empty
// text still takes the height of a line.
QSize CheckBox::measureTextSize(int availableWidth) const {
	const auto metrics = QFontMetrics(_font);
	if (_text.isEmpty()) {
		return QSize(0, metrics.height());
	} else if (_st.elide == Qt::ElideNone && availableWidth > 0) {
		return metrics.boundingRect(
			QRect(0, 0, availableWidth, kUnboundedHeight),
			kWrapFlags,
			_text).size();
	}
	return QSize(metrics.horizontalAdvance(_text), metrics.height());
}

int CheckBox::FirstPositive(int a, int b) {
	return (a > 0) ? a : (b > 0) ? b : 0;
}

// Example: margins of 2, an icon of 16 and a skip of 8 give a lead of 26. With no fixed width and
// a maximum of 200, text may take 200 - 26 - 2 = 172; a text 90 wide makes the box 26 + 90 + 2 =
// 118.
QSize CheckBox::calcSize() const {
	const auto &m = _st.margins;
	const auto icon = iconSize();
	const auto lead = m.left() + icon.width() + _st.textSkip;
	const auto bound = (_st.width > 0)
		? _st.width
		: FirstPositive(_st.maxWidth, maximumWidth());
	const auto available = ((bound > 0) ? std::max(bound - lead, 0) : 0)
		- m.right();
	const auto text = measureTextSize(available);
	auto width = (_st.width > 0)
		? _st.width
		: (lead + text.width() + m.right());
	// A fixed style height counts only for elided text; wrapped text needs a height that follows
	// its lines.
	auto height = (_st.height > 0 && _st.elide != Qt::ElideNone)
		? _st.height
		: (m.top() + m.bottom() + std::max(icon.height(), text.height()));
	if (const auto cap = FirstPositive(_st.maxWidth, maximumWidth())) {
		width = std::min(width, cap);
	}
	if (const auto cap = FirstPositive(_st.maxHeight, maximumHeight())) {
		height = std::min(height, cap);
	}
	return QSize(width, height);
}

bool CheckBox::disabled() const {
	return isDisabled() || !isEnabled();
}

void CheckBox::mousePressEvent(QMouseEvent *e) {
	if (e->button() != Qt::LeftButton) {
		return;
	}
	const auto point = e->localPos().toPoint();
	if (!_checkable || disabled() || !_content.contains(point)) {
		// In auto-exclusive mode a press can check the box but not uncheck it.
		return;
	} else if (_autoExclusive && _checked) {
		return;
	}
	_checked = !_checked;
	_clicks.fire_copy(_checked);
	update();
}

void CheckBox::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.save();
	p.setRenderHint(QPainter::Antialiasing);
	_content = rect().marginsRemoved(_st.margins);

	const auto checked = isChecked();
	const auto off = disabled();
	const auto &image = checked
		? (off ? _st.checkedDisabled : _st.checked)
		: off
		? _st.uncheckedDisabled
		: (isOver() && _checkable)
		? _st.uncheckedHover
		: isDown()
		? _st.uncheckedPressed
		: _st.unchecked;
	const auto &pen = off ? _st.textFgDisabled : _st.textFg;

	const auto icon = iconSize();
	// Centers the icon vertically: content 30 high and an icon of 16 leave 7 above it.
	const auto box = QRectF(
		_content.left(),
		_content.top() + (_content.height() - icon.height()) * 0.5,
		icon.width(),
		icon.height());
	const auto picture = image.ensureImage();
	p.drawImage(box, picture, QRectF(picture.rect()));

	const auto textRect = QRect(
		_content.left() + icon.width() + _st.textSkip,
		_content.top(),
		std::max(_content.width() - icon.width() - _st.textSkip, 0),
		_content.height());
	p.setFont(_font);
	p.setPen(pen->p);
	if (_st.elide == Qt::ElideNone) {
		p.drawText(textRect, kWrapFlags, _text);
	} else {
		const auto metrics = QFontMetrics(_font);
		const auto shown = metrics.elidedText(
			_text,
			Qt::TextElideMode(_st.elide),
			textRect.width());
		p.drawText(textRect, kLineFlags, shown);
	}
	p.restore();
}

} // namespace Ui
