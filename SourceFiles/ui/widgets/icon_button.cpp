/*
 * Draws two kinds of icon buttons from the state that AbstractButton tracks. At each paint
 * IconButton turns that state and its own checked flag into one image state, which picks the
 * background and the image; a replacement pixmap takes precedence over the text and the image. Its
 * mouse handlers and setChecked() also fire streams, and as a subscriber may delete the button
 * there, a QPointer is tested before the object is used again. IconButtonOld blends two icons by
 * the progress of a hover animation.
 */
#include "ui/widgets/icon_button.h"

#include "ui/style/style_core_scale.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace Ui {
namespace {

constexpr auto kMouseLeave = 0;
constexpr auto kMouseEnter = 1;
constexpr auto kMouseRelease = 2;

// Left and Right leave the path open on the side without round corners: filling closes it, but the
// pen draws no line there. arcTo() counts degrees counter-clockwise from three o'clock, so 270
// with a sweep of -90 runs from the bottom of the corner circle to its left.
[[nodiscard]] QPainterPath BorderPath(
		const QRectF &rect,
		qreal r,
		RadiusPosition position) {
	const auto x = rect.x();
	const auto y = rect.y();
	const auto w = rect.width();
	const auto h = rect.height();
	auto result = QPainterPath();
	result.setFillRule(Qt::WindingFill);
	switch (position) {
	case RadiusPosition::Left:
		result.moveTo(x + w, y + h);
		result.lineTo(x + r, y + h);
		result.arcTo(QRectF(x, y + h - 2 * r, 2 * r, 2 * r), 270, -90);
		result.lineTo(x, y + r);
		result.arcTo(QRectF(x, y, 2 * r, 2 * r), 180, -90);
		result.lineTo(x + w, y);
		break;
	case RadiusPosition::Right:
		result.moveTo(x, y);
		result.lineTo(x + w - r, y);
		result.arcTo(QRectF(x + w - 2 * r, y, 2 * r, 2 * r), 90, -90);
		result.lineTo(x + w, y + h - r);
		result.arcTo(
			QRectF(x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r),
			0,
			-90);
		result.lineTo(x, y + h);
		break;
	case RadiusPosition::Bottom:
		result.addRect(QRectF(x, y + h - r, w, r));
		break;
	case RadiusPosition::Top:
		result.addRect(QRectF(x, y, w, r));
		break;
	default:
		result.addRoundedRect(rect, r, r);
		break;
	}
	return result;
}

} // namespace

IconButton::IconButton(
	QWidget *parent,
	const style::IconButton &st,
	const QString &text,
	Qt::AlignmentFlag align,
	RadiusPosition radius)
: AbstractButton(parent)
, _radius(radius)
, _align(align)
, _st(st)
, _text(text)
, _font(_st.font ? _st.font->font : QFont()) {
	resize(calcSize());
}

// Horizontal paddings are added even to a width fixed by the style, and negative ones count as 0.
// Without a fixed width, an image area of 20, a skip of 6, a text 41.3 wide and paddings of 10 and
// 10 give 20 + 6 + 42 + 20 = 88.
QSize IconButton::calcSize() const {
	const auto metrics = QFontMetricsF(_font);
	auto width = (_st.width > 0)
		? _st.width
		: (_st.imageAreaWidth
			+ _st.imageSkip
			+ int(std::ceil(metrics.horizontalAdvance(_text))));
	const auto height = (_st.height > 0)
		? _st.height
		: std::max(int(metrics.height()), _st.minContentHeight);
	width += std::max(_st.padding.left(), 0);
	width += std::max(_st.padding.right(), 0);
	return QSize(width, height);
}

QSize IconButton::sizeHint() const {
	return calcSize();
}

void IconButton::setChecked(bool checked) {
	const auto weak = QPointer<IconButton>(this);
	AbstractButton::setChecked(checked);
	if (!weak) {
		return;
	}

	// The own flag follows the base flag and the group even while the
	// button is disabled; only a release of a disabled button is refused.
	if (_checked == checked) {
		return;
	}
	_checked = checked;
	update();
	// Fired after the flag is stored, so a subscriber that asks isChecked() gets the new value.
	if (_toggleOnRelease && !signalsBlocked()) {
		_status.fire_copy(checked);
	}
}

void IconButton::setButtonImage(const QPixmap &pixmap) {
	if (pixmap.isNull()) {
		return;
	}
	_pixmap = pixmap;
	// The cache is matched by area and pixel ratio alone, so without this reset the old picture
	// would stay after a change of pixmap.
	_pixmapScaled = QPixmap();
	update();
}

void IconButton::enterEventHook(QEnterEvent *e) {
	// With hover events off the base hook is skipped too, not just the stream.
	if (!_hoverEventsEnabled) {
		return;
	}
	const auto weak = QPointer<IconButton>(this);
	_mouseEvents.fire_copy(kMouseEnter);
	if (weak) {
		AbstractButton::enterEventHook(e);
	}
}

void IconButton::leaveEventHook(QEvent *e) {
	if (!_hoverEventsEnabled) {
		return;
	}
	const auto weak = QPointer<IconButton>(this);
	_mouseEvents.fire_copy(kMouseLeave);
	if (weak) {
		AbstractButton::leaveEventHook(e);
	}
}

void IconButton::mouseReleaseEvent(QMouseEvent *e) {
	const auto weak = QPointer<IconButton>(this);
	const auto inside = rect().marginsRemoved(getMargins()).contains(
		e->pos());
	// Toggling comes before the release event and the base handler, so both find the new checked
	// value. A release outside the margins still fires the event but toggles nothing.
	if (_toggleOnRelease && inside && !isDisabled()) {
		setChecked(!isChecked());
		if (!weak) {
			return;
		}
	}
	_mouseEvents.fire_copy(kMouseRelease);
	if (weak) {
		AbstractButton::mouseReleaseEvent(e);
	}
}

void IconButton::onStateChanged(State was, StateChangeSource source) {
	Q_UNUSED(was);
	Q_UNUSED(source);
	update();
}

// Qt's isEnabled() is also false while a parent widget is disabled.
bool IconButton::disabledLook() const {
	return isDisabled() || !isEnabled();
}

// The order sets the priority: a checked button under the mouse shows the Down image. _forceOver
// acts here alone; the border and the text colour ask isOver().
IconButton::ImageState IconButton::chosenState() const {
	if (disabledLook()) {
		return ImageState::Disabled;
	} else if (_checked || isDown()) {
		return ImageState::Down;
	} else if (isOver() || _forceOver) {
		return ImageState::Over;
	}
	return ImageState::Normal;
}

const style::internal::Image &IconButton::imageFor(ImageState state) const {
	const auto &chosen = (state == ImageState::Disabled)
		? _st.imageDisabled
		: (state == ImageState::Down)
		? _st.imageChecked
		: (state == ImageState::Over)
		? _st.imageHover
		: _st.image;

	// A state without its own image shows the normal one.
	return chosen.empty() ? _st.image : chosen;
}

// Unlike imageFor(), this has no fallback to the normal colour: an unset one makes
// paintBackground() fill nothing.
const style::internal::Color &IconButton::backgroundFor(
		ImageState state) const {
	return (state == ImageState::Disabled)
		? _st.bgDisabled
		: (state == ImageState::Down)
		? _st.bgChecked
		: (state == ImageState::Over)
		? _st.bgHover
		: _st.bg;
}

void IconButton::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	const auto state = chosenState();
	if (_pixmap.isNull() && imageFor(state).empty()) {
		// Nothing at all, not even the background.
		return;
	}
	auto p = QPainter(this);
	p.save();
	p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	p.setPen(Qt::NoPen);

	paintBackground(p, backgroundFor(state));
	if (!_pixmap.isNull()) {
		paintReplacement(p);
	} else if (!_text.isEmpty()) {
		paintTextWithImage(p, state);
	} else {
		paintImageAlone(p, state);
	}
	p.restore();
}

void IconButton::paintBackground(
		QPainter &p,
		const style::internal::Color &bg) {
	const auto b = _st.borderWidth;
	const auto r = qreal(_st.radius);
	// The pen is centred on the path, hence the inset of half the border: at width 100 and border
	// 2 the path runs from 1 to 99 and the stroke from 0 to 100.
	const auto background = QRectF(
		b / 2.,
		b / 2.,
		width() - b,
		height() - b);
	p.setBrush(bg ? bg->b : QBrush(Qt::NoBrush));
	if (b > 0 && _st.borderFg) {
		const auto &border = (_checked && _st.borderFgChecked)
			? _st.borderFgChecked
			: (isOver() && _st.borderFgHover)
			? _st.borderFgHover
			: _st.borderFg;
		p.setPen(QPen(
			border->c,
			b,
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin));
		p.drawPath(BorderPath(background, r, _radius));
		p.setPen(Qt::NoPen);
	} else {
		// Without a border _radius has no effect and all four corners are rounded.
		p.drawRoundedRect(background, r, r);
	}
	p.setBrush(Qt::NoBrush);
}

void IconButton::paintReplacement(QPainter &p) {
	const auto inset = std::max(_st.borderWidth, 0);
	const auto area = rect().marginsRemoved(
		QMargins(inset, inset, inset, inset));
	const auto ratio = devicePixelRatioF();
	if (_pixmapScaled.isNull()
		|| _pixmapScaledFor != area.size()
		|| _pixmapScaledRatio != ratio) {
		// Scaled in device pixels, then tagged with the ratio. For an area of 40x20 at ratio 2, a
		// square pixmap becomes 40x40 within 80x40, which is 20x20 logical, drawn 10 from the
		// area's left edge.
		_pixmapScaled = _pixmap.scaled(
			QSize(
				int(std::round(area.width() * ratio)),
				int(std::round(area.height() * ratio))),
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
		_pixmapScaled.setDevicePixelRatio(ratio);
		_pixmapScaledFor = area.size();
		_pixmapScaledRatio = ratio;
	}
	const auto logical = QSize(
		int(_pixmapScaled.width() / ratio),
		int(_pixmapScaled.height() / ratio));
	p.drawPixmap(
		area.topLeft() + QPoint(
			(area.width() - logical.width()) / 2,
			(area.height() - logical.height()) / 2),
		_pixmapScaled);
}

// Each state fills its slot at its first use and keeps it, as _st is a const copy. The enum value
// is the index, so a new ImageState needs a larger array.
const QPixmap &IconButton::scaledImage(ImageState state) const {
	auto &result = _imagesScaled[int(state)];
	if (result.isNull()) {
		const auto ratio = style::DevicePixelRatio();
		const auto source = imageFor(state).ensureImage();
		result = QPixmap::fromImage(source.scaled(
			_st.imageAreaWidth * ratio,
			_st.minContentHeight * ratio,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation));
		result.setDevicePixelRatio(ratio);
	}
	return result;
}

void IconButton::paintImageAlone(QPainter &p, ImageState state) {
	const auto &image = imageFor(state);
	if (image.empty()) {
		return;
	} else if (_st.imageAreaWidth > 0 && _st.minContentHeight > 0) {
		p.drawPixmap(0, 0, scaledImage(state));
	} else {
		image.paint(
			p,
			(width() - image.width()) / 2,
			(height() - image.height()) / 2,
			width());
	}
}

void IconButton::paintTextWithImage(QPainter &p, ImageState state) {
	p.setFont(_font);
	const auto active = _checked
		|| isOver()
		|| (isDown() && _iconPositionSet);
	const auto &fg = (active && _st.textFgActive)
		? _st.textFgActive
		: _st.textFg;
	if (fg) {
		p.setPen(fg->p);
	}

	const auto bounds = p.boundingRect(rect(), Qt::AlignLeft, _text);
	const auto tw = bounds.width();
	const auto th = bounds.height();
	const auto &image = imageFor(state);
	const auto imageSize = image.empty() ? QSize(0, 0) : image.size();
	auto skip = _st.imageSkip;
	// A negative skip puts all free space between image and text: width 200, image 20, text 80 and
	// paddings of 10 and 10 leave a gap of 80.
	if (skip < 0) {
		skip = width()
			- imageSize.width()
			- tw
			- _st.padding.left()
			- _st.padding.right();
	}
	const auto content = tw + imageSize.width() + skip;
	const auto b = _st.borderWidth;
	const auto w = qreal(width() - b);
	const auto h = qreal(height() - b);

	auto imagePosition = QPoint();
	auto textRect = QRect();
	// _align tells on which side of the image the text stands. Other values leave textRect empty,
	// so no text is drawn.
	if (_align == Qt::AlignRight) {
		if (_iconPositionSet && _iconPosition != QPoint(-1, -1)) {
			imagePosition = _iconPosition;
		} else {
			// Content wider than the button would give a negative start; max() holds the image at
			// the border, and the text is elided to the room left.
			imagePosition = QPoint(
				std::max(std::max(b, 0), int((w - content) / 2)),
				int((h - imageSize.height()) / 2));
		}
		const auto left = imagePosition.x() + imageSize.width() + skip;
		textRect = QRect(left, 0, int(w - left), int(h));
	} else if (_align == Qt::AlignLeft) {
		const auto left = int((w - content) / 2);
		textRect = QRect(left, int((h - th) / 2), tw, th);
		imagePosition = QPoint(
			left + tw + skip,
			int((h - imageSize.height()) / 2));
	}

	if (!image.empty()) {
		image.paint(p, imagePosition, width());
	}
	if (!textRect.isEmpty()) {
		p.drawText(
			textRect,
			Qt::AlignLeft | Qt::AlignVCenter,
			QFontMetricsF(p.font()).elidedText(
				_text,
				Qt::ElideRight,
				textRect.width()));
	}
}

// The style is held by reference and must outlive the button, while IconButton keeps a copy.
IconButtonOld::IconButtonOld(
	QWidget *parent,
	const style::IconButtonOld &st)
: AbstractButton(parent)
, _st(st) {
	resize(_st.width, _st.height);
}

// The pointers are kept but not owned, so the icons must live as long as they are set here.
void IconButtonOld::setIconOverride(
		const style::internal::Icon *icon,
		const style::internal::Icon *iconOver) {
	_iconOverride = icon;
	_iconOverrideOver = iconOver;
	update();
}

const style::internal::Icon &IconButtonOld::normalIcon() const {
	return _iconOverride ? *_iconOverride : _st.icon;
}

// An override set without a hover icon still gives way to the style's iconHover, if there is one.
const style::internal::Icon &IconButtonOld::overIcon() const {
	if (_iconOverrideOver) {
		return *_iconOverrideOver;
	} else if (!_st.iconHover.empty()) {
		return _st.iconHover;
	}
	return normalIcon();
}

double IconButtonOld::iconOverOpacity() const {
	if (isDown()) {
		return 1.;
	}
	return _overAnimation.value(isOver() ? 1. : 0.);
}

void IconButtonOld::onStateChanged(State was, StateChangeSource source) {
	Q_UNUSED(source);

	const auto over = isOver();
	// Other state changes leave a running fade alone.
	if (bool(was & StateFlag::Over) == over) {
		return;
	} else if (_st.duration <= 0) {
		update();
		return;
	}
	_overAnimation.start(
		[this] { update(); },
		over ? 0. : 1.,
		over ? 1. : 0.,
		_st.duration);
}

void IconButtonOld::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	const auto opacity = iconOverOpacity();
	const auto &over = overIcon();
	const auto &icon = (opacity == 1.) ? over : normalIcon();
	const auto size = icon.empty() ? QSize(0, 0) : icon.size();
	auto position = _st.iconPosition;
	// A negative coordinate centres the icon on that axis: width 40 and icon 24 give 8. Both icons
	// of a fade share this position.
	if (position.x() < 0) {
		position.setX((width() - size.width()) / 2);
	}
	if (position.y() < 0) {
		position.setY((height() - size.height()) / 2);
	}
	auto p = QPainter(this);
	if (!icon.empty()) {
		icon.paint(p, position, width());
	}
	// The addresses are equal when overIcon() fell back to the normal icon, which then needs no
	// second layer.
	if (opacity > 0. && opacity < 1. && &over != &icon && !over.empty()) {
		p.setOpacity(opacity);
		over.paint(p, position, width());
	}
}

} // namespace Ui
