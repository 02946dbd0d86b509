/*
 * Shows a tooltip bubble with an arrow, holding either painted text or an embedded widget, above
 * or below a point or a target widget. The content setters fix the size, so they belong before
 * showing, and the direction belongs before an embedded widget, whose margins depend on it.
 * Showing computes the place, starts an opacity animation and a repeating check that closes the
 * bubble once the mouse has left the target. Targets embedded in a graphics scene are found
 * through their proxy. Replaceable hooks supply text measuring, the allowed area and the scene
 * view, with Qt defaults for the first two.
 */
#include "ui/widgets/tooltip_widget.h"

#include "base/timer.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Ui {
namespace {

constexpr auto kTextMargin = 5;
constexpr auto kPlacementGap = 5;
constexpr auto kExtraTextHeight = 1;
constexpr auto kOutlineWidth = 1;
constexpr auto kAnimationDuration = 500;
constexpr auto kWatchInterval = crl::time(800);

ToolTipHooks &Hooks() {
	static auto result = ToolTipHooks();
	return result;
}

QSizeF MeasureText(const QString &text, const QFont &font, int width) {
	if (const auto &measure = Hooks().measureText) {
		return measure(text, font, width);
	}
	auto normalized = text;
	// Pairs go first: "a\r\nb" becomes "a\nb", whereas replacing lone returns first would make two
	// breaks out of it.
	normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
	normalized.replace('\r', '\n');
	return QFontMetricsF(font).boundingRect(
		QRectF(0., 0., width, 1e6),
		Qt::TextWrapAnywhere,
		normalized).size();
}

QRect BoundsRect() {
	if (const auto &bounds = Hooks().boundsRect) {
		return bounds();
	}
	const auto screen = QGuiApplication::primaryScreen();
	return screen ? screen->geometry() : QRect();
}

QGraphicsView *SceneView() {
	const auto &view = Hooks().sceneView;
	return view ? view() : nullptr;
}

} // namespace

void SetToolTipHooks(ToolTipHooks hooks) {
	Hooks() = std::move(hooks);
}

ToolTipWidget::ToolTipWidget(QWidget *parent)
: QWidget(parent ? parent : topLevelWidget()) {
	setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_ShowWithoutActivating);
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_NoSystemBackground);
	// The mouse acts on what lies below the bubble, so the bubble never takes the pointer from its
	// target.
	setAttribute(Qt::WA_TransparentForMouseEvents);
	setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
	setAttribute(Qt::WA_X11DoNotAcceptFocus);
	setAttribute(Qt::WA_MacAlwaysShowToolWindow);
	setFocusPolicy(Qt::NoFocus);

	// The sizes are scaled in place, once, and used as pixels from here on.
	_arrowHeight = style::ConvertScale(_arrowHeight);
	_arrowWidth = style::ConvertScale(_arrowWidth);
	_maxTextWidth = style::ConvertScale(_maxTextWidth);
	_fontPixelSize = style::ConvertScale(_fontPixelSize);
	_radius = style::ConvertScale(_radius);
	_font = font();
	_font.setPixelSize(_fontPixelSize);

	// Holds the embedded widget. For a text tip it has no items, and only its margins are used, by
	// setTipText() and paintEvent().
	_layout = new QVBoxLayout(this);
	_layout->setSpacing(0);
	initAnimation();
}

ToolTipWidget::~ToolTipWidget() {
	if (_tipWidget) {
		// A child goes with this widget anyway; this also covers a tip widget that has since been
		// moved to another parent.
		_tipWidget->deleteLater();
	}
}

void ToolTipWidget::initAnimation() {
	_animation = new QPropertyAnimation(this, "windowOpacity", this);
	_animation->setDuration(kAnimationDuration);
	// OutBack runs past its end value before settling, but window opacity is bounded to 0..1, so
	// the overshoot does not show.
	_animation->setEasingCurve(QEasingCurve::OutBack);
}

void ToolTipWidget::setTipText(const QString &text) {
	const auto margin = style::ConvertScale(kTextMargin);
	_layout->setContentsMargins(margin, margin, margin, margin);
	_layout->setSpacing(0);
	_text = text;

	const auto measured = MeasureText(_text, _font, _maxTextWidth);
	const auto margins = _layout->contentsMargins();
	// At least as wide as the arrow, so that its base fits on the body. At scale 100 a measured
	// 100.3 by 16.2 gives a width of 101 + 10 = 111 and a height of 18 + 10 = 28 plus the arrow.
	const auto width = std::max(int(std::ceil(measured.width())), _arrowWidth)
		+ margins.left()
		+ margins.right();
	const auto height = int(std::ceil(
		measured.height() + style::ConvertScale(kExtraTextHeight)))
		+ margins.top()
		+ margins.bottom()
		+ _arrowHeight;
	resize(width, height);
}

// The widget must not be null and becomes a child of the bubble. The direction is read now, and a
// later setTipDirection() does not update these margins.
void ToolTipWidget::setTipWidget(QWidget *widget) {
	_layout->setContentsMargins(
		0,
		(_direction == TipDirection::Down) ? _arrowHeight : 0,
		0,
		0);
	_layout->setSpacing(0);
	_tipWidget = widget;
	widget->setParent(this);
	_layout->addWidget(widget);
	resize(widget->width(), widget->height() + _arrowHeight);
}

void ToolTipWidget::setObjectWidget(QWidget *widget) {
	if (_objectWidget) {
		_objectWidget->removeEventFilter(_objectWidget);
	}
	_objectWidget = widget;
	if (_objectWidget) {
		_objectWidget->installEventFilter(_objectWidget);
	}
}

void ToolTipWidget::setTipDirection(TipDirection direction) {
	_direction = direction;
}

void ToolTipWidget::showToolTip(QPoint globalPoint) {
	// While the bubble is shown, a new point is only stored; the place is computed when it next
	// opens. A null point means that the target widget gives the anchor, so the global point (0,
	// 0) counts as no point.
	_showPoint = globalPoint;
	if (!_shown) {
		_shown = true;
		startAnimation();
	}
}

void ToolTipWidget::closeToolTip() {
	if (_shown) {
		_shown = false;
		stopAnimation();
	}
}

void ToolTipWidget::startAnimation() {
	if (!_animation) {
		initAnimation();
	}
	_animation->setStartValue(0.);
	_animation->setEndValue(1.);
	// Placed before show(), so the bubble does not first appear at its old position.
	updateShowPosition();
	show();
	raise();
	if (_animation->state() != QAbstractAnimation::Running) {
		_animation->start();
	}

	if (!_watch) {
		_watch = std::make_unique<base::Timer>([this] {
			// The visibility test makes ticks that follow an outside closeToolTip() do nothing.
			// Without a target widget isMouseInWidget() is false, so such a tip closes at the
			// first tick, after about 800 ms.
			if (isVisible() && !isMouseInWidget()) {
				closeToolTip();
				_watch->cancel();
			}
		});
	}
	_watch->start(
		kWatchInterval,
		Qt::CoarseTimer,
		base::Timer::Repeat::Interval);
}

void ToolTipWidget::stopAnimation() {
	if (_animation) {
		_animation->setStartValue(1.);
		_animation->setEndValue(0.);
		if (_animation->state() != QAbstractAnimation::Running) {
			_animation->start();
		}
	}
	hide();
}

// Finds the anchor, puts the bubble below it for Down and above it otherwise, then moves it into
// the allowed area. A 111 by 33 bubble at anchor (500, 300) with a gap of 5 gets x = 500 - 55 =
// 445, and y = 305 for Down or 262 for Up.
void ToolTipWidget::updateShowPosition() {
	const auto w = width();
	const auto h = height();
	auto anchor = _showPoint;
	if (anchor.isNull() && _objectWidget) {
		const auto object = _objectWidget.data();
		// The middle of the target's lower edge for Down, of its upper edge otherwise.
		auto x = object->width() / 2;
		auto y = (_direction == TipDirection::Down) ? object->height() : 0;
		if (widgetInSceneProxy(object)) {
			if (const auto view = SceneView()) {
				const auto transform = view->transform();
				const auto sx = transform.m11();
				const auto sy = transform.m22();
				// Both corrections are 0 at view scale 1. A target 100 wide gives 50 at scale 1.5,
				// and at scale 2 gives 100 halved to 50; a height of 30 at scale 2 gives 30 * 2 /
				// 3 = 20.
				auto dx = object->width() * (sx - 1.);
				if (sx >= 2.) {
					dx /= 2.;
				}
				auto dy = object->height() * (sy - 1.);
				if (sy >= 2.) {
					dy = dy * 2. / 3.;
				}
				x -= int(dx);
				y -= int(dy);
			}
		}
		anchor = object->mapToGlobal(QPoint(x, y));
	}
	const auto gap = style::ConvertScale(kPlacementGap);
	auto x = anchor.x() - w / 2;
	auto y = (_direction == TipDirection::Down)
		? (anchor.y() + gap)
		: (anchor.y() - h - gap);

	const auto bounds = BoundsRect();
	const auto left = bounds.x();
	const auto top = bounds.y();
	// The last pixel inside, not the first outside: an area 1920 wide from 0 gives 1919, and a 111
	// wide bubble then starts at 1808 at most.
	const auto right = left + bounds.width() - 1;
	const auto bottom = top + bounds.height() - 1;
	if (x + w > right) {
		x = right - w;
	}
	// The left edge is checked after the right one and wins for a bubble that is too wide.
	// Vertically the bottom is checked last and wins.
	if (x < left) {
		x = left;
	}
	if (y < top) {
		y = top;
	}
	if (y + h > bottom) {
		y = bottom - h;
	}
	move(x, y);
}

bool ToolTipWidget::isMouseInWidget() const {
	if (!_objectWidget) {
		return false;
	}
	const auto cursor = QCursor::pos();
	// In a scene the pointer is compared in scene coordinates, which takes the view's zoom and
	// scrolling into account. The area is that of the whole proxy, which can be larger than the
	// target inside it.
	if (const auto proxy = widgetInSceneProxy(_objectWidget)) {
		const auto view = SceneView();
		if (!view) {
			return false;
		}
		const auto scenePoint = view->mapToScene(view->mapFromGlobal(cursor));
		const auto area = proxy->mapToScene(
			proxy->boundingRect()).boundingRect();
		return area.contains(scenePoint);
	}
	return QRect(QPoint(), _objectWidget->size()).contains(
		_objectWidget->mapFromGlobal(cursor));
}

QWidget *ToolTipWidget::topLevelWidget() {
	if (const auto active = QApplication::activeWindow()) {
		return active;
	}
	const auto list = QApplication::topLevelWidgets();
	// Null when there are no top-level widgets; the tooltip is then created without a parent.
	return list.isEmpty() ? nullptr : list.front();
}

QGraphicsProxyWidget *ToolTipWidget::widgetInSceneProxy(QWidget *widget) {
	// Only the root of an embedded widget tree has the proxy, so the search climbs through the
	// parents.
	for (auto i = widget; i; i = i->parentWidget()) {
		if (const auto proxy = i->graphicsProxyWidget()) {
			return proxy;
		}
	}
	return nullptr;
}

void ToolTipWidget::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::TextAntialiasing
		| QPainter::SmoothPixmapTransform);

	const auto down = (_direction == TipDirection::Down);
	const auto bodyLeft = 0;
	const auto bodyRight = width() - 1;
	// Body edges are inclusive pixels. With height 33 and an arrow of 6 the body covers rows 6 to
	// 32 for Down and 0 to 26 for Up, 27 rows in both cases.
	const auto bodyTop = down ? _arrowHeight : 0;
	const auto bodyBottom = down ? (height() - 1) : (height() - 1 - _arrowHeight);
	const auto bodyWidth = bodyRight - bodyLeft + 1;
	const auto bodyHeight = bodyBottom - bodyTop + 1;

	const auto withWidget = !_tipWidget.isNull();
	const auto radius = withWidget ? (2 * _radius) : _radius;
	if (withWidget) {
		p.setPen(QPen(
			QColor(0xEE, 0xEE, 0xEE),
			style::ConvertScale(kOutlineWidth),
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin));
		p.setBrush(Qt::white);
	} else {
		p.setPen(Qt::NoPen);
		p.setBrush(QColor(0x1F, 0x21, 0x24, 163));
	}

	auto body = QPainterPath();
	body.addRoundedRect(
		QRectF(bodyLeft + 0.5, bodyTop + 0.5, bodyWidth - 1, bodyHeight - 1),
		radius,
		radius,
		Qt::AbsoluteSize);

	const auto centre = (bodyLeft + bodyRight) / 2;
	const auto half = _arrowWidth / 2;
	auto arrow = QPainterPath();
	if (down) {
		// The base of the arrow lies half a pixel inside the body outline, here as in the other
		// direction, so the two shapes overlap and can merge.
		arrow.moveTo(centre - half, bodyTop + 1);
		arrow.lineTo(centre + half, bodyTop + 1);
		arrow.lineTo(centre, bodyTop - _arrowHeight);
	} else {
		arrow.moveTo(centre - half, bodyBottom);
		arrow.lineTo(centre + half, bodyBottom);
		arrow.lineTo(centre, bodyBottom + _arrowHeight);
	}
	arrow.closeSubpath();
	// United into one path: the outline has no line across the arrow's base, and the translucent
	// fill is not laid twice where they overlap.
	p.drawPath(body.united(arrow));

	if (!_text.isEmpty()) {
		const auto margins = _layout->contentsMargins();
		p.save();
		p.setPen(Qt::white);
		p.setFont(_font);
		// Wraps in the same way and with the same font as the default measuring in MeasureText(),
		// so the lines fit the size set by setTipText().
		p.drawText(
			QRect(
				QPoint(bodyLeft + margins.left(), bodyTop + margins.top()),
				QPoint(bodyRight - margins.right(), bodyBottom - margins.bottom())),
			Qt::AlignCenter | Qt::TextWrapAnywhere,
			_text);
		p.restore();
	}
}

} // namespace Ui
