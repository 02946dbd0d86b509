/*
 * Sizes and paints a button with an icon above its caption. One width calculation serves
 * construction, the width queries and the compact switch, so a bar can ask what a button would
 * take before switching it. State changes only request a repaint, and painting then reads the
 * disabled, pressed and hovered state afresh.
 */
#include "editor_bars/tool_bar_button.h"

#include "ui/style/style_core_scale.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace ToolBar {
namespace {

constexpr auto kCornerRadius = 8.;
// Room on each side of the icon of a compact button (design pixels).
constexpr auto kCompactIconMargin = 4;
const auto kDownBg = QColor(0xEB, 0xEB, 0xEB);
const auto kOverBg = QColor(0xF7, 0xF7, 0xF7);

} // namespace

struct Button::Impl {
	QFont font;
	QString text;
	const style::ToolBarButton *st = nullptr;
	bool compact = false;

	[[nodiscard]] int calcContentLen(bool narrow) const {
		const auto advance = text.isEmpty()
			? 0
			: QFontMetrics(font).horizontalAdvance(text);
		// The caption's advance wins over either minimum. With a style width of 60, an icon 24
		// wide and a scaled margin of 4, the narrow minimum is min(60, 24 + 8) = 32, so a caption
		// of 40 gives 40 compact and 60 normally.
		const auto least = narrow
			? std::min(
				int(st->minWidth),
				st->icon.width() + 2 * style::ConvertScale(kCompactIconMargin))
			: int(st->minWidth);
		return std::max(advance, least);
	}
	[[nodiscard]] int calcContentLen() const {
		return calcContentLen(compact);
	}
};

Button::Button(
	QWidget *parent,
	const QString &text,
	const style::ToolBarButton &st)
: AbstractButton(parent)
, _impl(std::make_unique<Impl>())
, _st(st)
, _text(text) {
	_impl->font = QFont(st.font);
	_impl->font.setWeight(QFont::Normal);
	_impl->text = text;
	// Points at the button's own copy of the style, not at the constructor argument, so it stays
	// valid as long as the button does.
	_impl->st = &_st;
	setFixedSize(_impl->calcContentLen(), _st.height);
}

Button::~Button() = default;

int Button::contentWidth() const {
	return _impl->calcContentLen();
}

int Button::widthFor(bool compact) const {
	return _impl->calcContentLen(compact);
}

void Button::setCompact(bool compact) {
	if (_impl->compact == compact) {
		return;
	}
	_impl->compact = compact;
	setFixedSize(_impl->calcContentLen(), _st.height);
	update();
}

void Button::enterEventHook(QEnterEvent *e) {
	if (enterCallback) {
		enterCallback();
	}
	AbstractButton::enterEventHook(e);
}

void Button::onStateChanged(State was, StateChangeSource source) {
	Q_UNUSED(was);
	Q_UNUSED(source);
	update();
}

void Button::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::TextAntialiasing
		| QPainter::SmoothPixmapTransform);

	const auto disabled = isDisabled();
	const auto down = isDown();
	const auto over = isOver();
	const auto &icon = disabled
		? _st.iconDisabled
		: (down || over)
		? _st.iconOver
		: _st.icon;
	const auto &fg = disabled
		? _st.textFgDisabled
		: (down || over)
		? _st.textFgOver
		: _st.textFg;

	auto path = QPainterPath();
	path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
	// Pressed is tested before hovered, because a pressed button is usually hovered too. The
	// style's own backgrounds are painted only without a highlight, which includes the disabled
	// state.
	if (!disabled && down) {
		p.fillPath(path, kDownBg);
	} else if (!disabled && over) {
		p.fillPath(path, kOverBg);
	} else {
		if (_st.bg) {
			p.fillRect(rect(), _st.bg->c);
		}
		if (_st.fillBg) {
			p.fillRect(0, 0, width(), _st.fillHeight, _st.fillBg->c);
		}
	}

	const auto contentWidth = _impl->calcContentLen();
	const auto iconTop = _st.iconPosition.y();
	const auto iconHeight = icon.empty() ? 0 : icon.height();
	if (!icon.empty()) {
		icon.paint(p, (contentWidth - icon.width()) / 2, iconTop, width());
	}
	if (fg) {
		p.setPen(fg->c);
	}
	p.setFont(_impl->font);
	const auto lineHeight = QFontMetrics(_impl->font).height();
	// The caption row starts below the icon with the icon's top gap repeated: a gap of 6 and an
	// icon 24 high put it at 36.
	p.drawText(
		QRect(0, iconHeight + 2 * iconTop, width(), lineHeight),
		Qt::AlignCenter,
		_text);
}

} // namespace ToolBar
