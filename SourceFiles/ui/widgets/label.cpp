/*
 * Sizes, breaks and paints a text, with an optional second text in its own colour behind it.
 * Changes of either text, and show and resize events, go through resizeWidget(), which derives the
 * widget size and _lineHeight from _font and the bounds in the style. Painting then picks one of
 * two paths: broken lines stacked _lineHeight apart, or a single line that is elided when it is
 * too wide. Measuring, breaking and painting all share _font, so a change to it has to reach all
 * three.
 */
#include "ui/widgets/label.h"

#include "ui/text_split.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace Ui {
namespace {

constexpr auto kSemiboldFlag = 0x10u;
constexpr auto kBoldFlag = 0x01u;

QColor ColorOrBlack(const style::internal::Color &color) {
	return color ? color->c : QColor(Qt::black);
}

// The narrowest width that breaks the text by words into no more lines
// than the full width does: the lines come out even and the last one
// never holds a lone word.
[[nodiscard]] int BalancedWidth(const QString &text, const QFont &font, int width) {
	// The line count at full width is the limit that the search below must not exceed.
	const auto count = SplitText(text, width, font, true).size();
	if (count < 2) {
		return width;
	}
	auto low = width / 2;
	auto high = width;
	// Binary search in which high stays at a width known to give at most count lines. From 100 to
	// 200 the first probe is 150: if the count still holds, high becomes 150, otherwise low
	// becomes 151.
	while (low < high) {
		const auto middle = (low + high) / 2;
		if (SplitText(text, middle, font, true).size() <= count) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	return high;
}

} // namespace

Label::Label(QWidget *parent, const QString &text, const style::Label &st)
: RpWidget(parent)
, _text(text)
, _st(st) {
	_font = _st.font;
	const auto flags = _st.font->flags();
	// The semibold flag is tested first, so a style with both flags set gets QFont::Medium.
	_font.setWeight((flags & kSemiboldFlag)
		? QFont::Medium
		: (flags & kBoldFlag)
		? QFont::Bold
		: QFont::Normal);
	_font.setFamily(QStringLiteral("PingFang SC"));
	setFont(_font);

	_color = ColorOrBlack(_st.textFg);
	_appendColor = ColorOrBlack(_st.appendFg);

	setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	// Must come before resizeWidget(), which reads the minimum back from the widget.
	setMinimumSize(_st.minWidth, _st.minHeight);
	resizeWidget();
}

void Label::setText(const QString &text) {
	if (_text != text) {
		_text = text;
		resizeWidget();
		update();
	}
}

void Label::setAppendText(const QString &text) {
	if (_appendText != text) {
		_appendText = text;
		resizeWidget();
		update();
	}
}

void Label::setColor(QColor color) {
	// A colour does not affect the layout, so a repaint is enough.
	_color = color;
	update();
}

void Label::setAppendColor(QColor color) {
	_appendColor = color;
	update();
}

// Only stores the mode: it takes effect at the next resizeWidget() and the next paint.
void Label::setTextWrapMode(Qt::TextFlag mode) {
	_wrapMode = (mode == Qt::TextWordWrap)
		? Qt::TextWordWrap
		: Qt::TextWrapAnywhere;
}

void Label::resizeWidget() {
	const auto metrics = QFontMetrics(_font);
	const auto position = textPosition();
	const auto full = fullText();
	const auto contentMin = QSize(
		minimumWidth() - position.x(),
		minimumHeight() - position.y());
	// The maximum applies to the content, so padding comes off: a maxWidth of 200 with paddingX 10
	// leaves 190. Without a positive maximum the value stays 0, which skips the clamp further
	// down.
	const auto maxW = (_st.maxWidth > 0) ? (_st.maxWidth - position.x()) : 0;
	const auto maxH = (_st.maxHeight > 0) ? (_st.maxHeight - position.y()) : 0;

	_lineHeight = full.isEmpty()
		? metrics.height()
		: metrics.boundingRect(full).height();

	auto wrap = false;
	auto textSize = size();
	if (!full.isEmpty()) {
		// Whole lines that fit: a maxH of 50 with lines of 20 gives 2 and allows wrapping, while
		// 39 gives 1 and keeps the text on one line.
		const auto lines = (_lineHeight > 0) ? (maxH / _lineHeight) : 0;
		wrap = (maxW < metrics.horizontalAdvance(full)) && (lines > 1);
		textSize = metrics.boundingRect(
			QRect(0, 0, maxW, contentMin.height()),
			wrap ? _wrapMode : Qt::TextSingleLine,
			full).size();
	}

	auto width = textSize.width();
	auto height = textSize.height();
	if (contentMin.width() > 0 && contentMin.height() > 0) {
		width = std::max(contentMin.width(), width);
		height = std::max(contentMin.height(), height);
	}
	// Applied after the minimum, so the maximum wins if the two conflict.
	if (maxW > 0 && maxH > 0) {
		width = std::min(maxW, width);
		height = std::min(maxH, std::max(textSize.height(), height));
	}
	if (wrap && width > 0) {
		// The lines are painted _lineHeight apart: room for each of them,
		// also where a fallback face makes a line taller than Qt's.
		const auto count = int(SplitText(
			_text,
			width,
			_font,
			_wrapMode == Qt::TextWordWrap).size());
		// If Qt measured 36 for two lines of 20, the height becomes 40. That can pass the maximum
		// again, hence the second clamp.
		height = std::max(height, count * _lineHeight);
		if (maxH > 0) {
			height = std::min(maxH, height);
		}
	}

	if (size() != QSize(width, height)) {
		const auto outer = QSize(width + position.x(), height + position.y());
		// A wrapped label stays resizable between its bounds, while a single line is pinned to its
		// exact size.
		if (wrap) {
			setMinimumSize(contentMin);
			setMaximumSize(maxW, maxH);
			resize(outer);
		} else {
			setFixedSize(outer);
		}
	}
}

// Repeats the multi-line test of paintEvent(); the two must stay in step, or callers get other
// lines than those painted. Text that fits or gets elided comes back whole, as one entry.
QStringList Label::brokenLines() const {
	const auto r = QRect(textPosition(), rect().bottomRight());
	const auto metrics = QFontMetricsF(_font);
	// Rounding up counts a partly visible line: a height of 30 with lines of 20 gives 1.5, so 2,
	// and the text is broken.
	const auto multiLine = (metrics.horizontalAdvance(fullText()) > r.width())
		&& (std::ceil(r.height() / metrics.height()) > 1);
	if (!multiLine || _st.elide != Qt::ElideNone) {
		return { _text };
	} else if (_wrapMode != Qt::TextWordWrap) {
		return SplitText(_text, r.width(), _font, false);
	}
	return SplitText(_text, BalancedWidth(_text, _font, r.width()), _font, true);
}

void Label::resizeEvent(QResizeEvent *e) {
	resizeWidget();
	RpWidget::resizeEvent(e);
}

void Label::showEvent(QShowEvent *e) {
	resizeWidget();
	RpWidget::showEvent(e);
}

void Label::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	p.save();
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::TextAntialiasing
		| QPainter::SmoothPixmapTransform);

	auto inset = 0;
	if (_st.borderWidth <= 0) {
		p.setPen(Qt::NoPen);
	} else {
		const auto border = _st.borderFg
			? _st.borderFg->c
			: QColor(Qt::transparent);
		p.setPen(QPen(border, 1));
		// A fully transparent border takes no room, so the background then fills the whole widget.
		inset = (border.alpha() == 0) ? 0 : _st.borderWidth;
	}
	p.setBrush(_st.bg ? _st.bg->b : QBrush(Qt::transparent));
	const auto half = inset / 2;
	const auto background = rect().marginsRemoved(
		QMargins(half, half, half, half));
	if (_st.radius > 0) {
		p.drawRoundedRect(background, _st.radius, _st.radius);
	} else {
		p.drawRect(background);
	}

	p.setBrush(Qt::NoBrush);
	p.setPen(_color);
	p.setFont(_font);

	const auto r = QRect(textPosition(), rect().bottomRight());
	const auto metrics = QFontMetricsF(_font);
	const auto lineHeight = metrics.height();
	const auto multiLine = (metrics.horizontalAdvance(fullText()) > r.width())
		&& (std::ceil(r.height() / lineHeight) > 1);
	const auto byWords = multiLine && (_wrapMode == Qt::TextWordWrap);
	const auto breaking = (_st.elide == Qt::ElideNone) && multiLine;
	const auto align = Qt::Alignment(_st.align);
	const auto elideMode = Qt::TextElideMode(_st.elide);
	const auto singleLine = int(align | Qt::AlignVCenter) | Qt::TextSingleLine;

	const auto lineRect = [&](int x, int index, int width) {
		return QRect(x, index * _lineHeight, width, _lineHeight);
	};
	if (breaking) {
		const auto lines = brokenLines();
		for (auto i = 0; i != lines.size(); ++i) {
			p.drawText(lineRect(0, i, r.width()), int(align), lines[i]);
		}
		if (!_appendText.isEmpty()) {
			// The appended text continues on the last line of the main text, right where that line
			// ends.
			const auto last = std::max(int(lines.size()) - 1, 0);
			const auto x = lines.isEmpty()
				? 0
				: int(metrics.horizontalAdvance(lines.back()));
			p.setPen(_appendColor);
			const auto appended = SplitText(
				_appendText,
				r.width() - x,
				_font,
				byWords);
			// The first piece starts at x, later pieces at the left edge of the lines below.
			for (auto i = 0; i != appended.size(); ++i) {
				p.drawText(
					lineRect(i ? 0 : x, last + i, r.width()),
					int(align),
					appended[i]);
			}
		}
	} else if (_appendText.isEmpty()) {
		p.drawText(
			r,
			singleLine,
			metrics.elidedText(_text, elideMode, r.width()));
	} else {
		const auto b = int(std::ceil(metrics.boundingRect(_text).width()));
		// QRect::right() is left + width - 1, so this asks whether r is wider than b. If not, the
		// main text is elided and the appended text is not painted.
		if (r.right() > r.left() + b - 1) {
			p.drawText(QRect(r.left(), r.top(), b, r.height()), singleLine, _text);
			const auto rest = QRect(
				r.left() + b,
				r.top(),
				r.width() - b,
				r.height());
			p.setPen(_appendColor);
			p.drawText(
				rest,
				singleLine,
				metrics.elidedText(_appendText, elideMode, rest.width()));
		} else {
			p.drawText(
				r,
				singleLine,
				metrics.elidedText(_text, elideMode, r.width()));
		}
	}
	p.restore();
}

} // namespace Ui
