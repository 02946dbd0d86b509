/*
 * Replaces the scroll bars of QScrollArea with painted ones, adds shadow strips at the top and
 * bottom, and scrolls by touch with a glide after release. Qt's own sliders stay hidden but hold
 * the scroll position, so wheel, keys, dragging, touch and code all end in a slider value. Its
 * change signal leads through ScrollBar to ScrollArea::scrolled(), which stores the value and
 * fires the streams, or puts the old value back while scrolling is disabled. After that the bar
 * recomputes its thumb and announces which shadows should show. Touch runs as a state machine of
 * finger drag, glide and boost, driven by touch events and a repeating timer.
 */
#include "ui/widgets/scroll_area.h"

#include "base/safe_round.h"
#include "crl/crl.h"
#include "styles/style_widgets.h"
#include "ui/painter.h"
#include "ui/style/style_core_scale.h"
#include "ui/ui_utility.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTouchEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace Ui {
namespace {

constexpr auto kGlideStep = crl::time(15);
constexpr auto kBoostWait = crl::time(40);
constexpr auto kMaxGlideSpeed = 4000;
constexpr auto kMaxFingerSpeed = 2500;
constexpr auto kSpeedThreshold = 3;

[[nodiscard]] QColor MixColors(QColor a, QColor b, double ratio) {
	// k runs from 1 to 256, so a ratio of 1 gives exactly b and the division by 256 needs no
	// special case.
	const auto k = std::clamp(int(base::SafeRound(ratio * 255)), 0, 255) + 1;
	const auto mix = [&](int first, int second) {
		return (first * (256 - k) + second * k) / 256;
	};
	return QColor(
		mix(a.red(), b.red()),
		mix(a.green(), b.green()),
		mix(a.blue(), b.blue()),
		mix(a.alpha(), b.alpha()));
}

[[nodiscard]] QColor WithOpacity(QColor color, double opacity) {
	// Scales the alpha the colour already has: 200 at an opacity of 0.5 becomes 100.
	color.setAlpha(int(base::SafeRound(color.alpha() * opacity)));
	return color;
}

// Treats a tiny speed as standing still: 3 becomes 0, while 4 is kept.
[[nodiscard]] int DropSlow(int speed) {
	return (std::abs(speed) <= kSpeedThreshold) ? 0 : speed;
}

// Takes one unit of speed off per millisecond and stops at zero without changing direction: 10
// after 15 ms is 0, not -5.
[[nodiscard]] int Decelerate(int speed, int elapsed) {
	if (speed > 0) {
		return std::max(0, speed - elapsed);
	} else if (speed < 0) {
		return std::min(0, speed + elapsed);
	}
	return 0;
}

} // namespace

namespace details {

// The thumb covers the same share of the bar as the area does of the content, but at least
// minLength. With a bar of 100, an area of 200, content of 1000 and a minimum of 30, the share is
// 20 and the length becomes 30. At value 400 of 800 the thumb then sits at 400 * 70 / 800 = 35.
ScrollThumb ComputeScrollThumb(
		int barLength,
		int areaLength,
		int scrollLength,
		int scrollMax,
		int scrollValue,
		int minLength) {
	auto length = scrollLength
		? int(std::int64_t(areaLength) * barLength / scrollLength)
		: 0;
	// Also keeps a scrollMax of zero away from the division below.
	if (length >= barLength || scrollMax == 0 || barLength < minLength) {
		return {};
	}
	length = std::max(length, minLength);
	const auto free = barLength - length;
	// The product is taken in 64 bits: a value of 5,000,000 times a free length of 600 would
	// overflow an int.
	const auto position = int(std::int64_t(scrollValue) * free / scrollMax);
	// The cap keeps the thumb on the track even if the value is above scrollMax.
	return {
		.position = std::min(position, free),
		.length = length,
		.hidden = false,
	};
}

// Maps a point on the track straight to a scroll value: 50 on a bar of 200 with a maximum of 800
// gives 200. A press beyond the ends counts as the nearest end.
int TrackPressValue(int position, int barLength, int scrollMax) {
	if (barLength <= 0) {
		return 0;
	}
	const auto clamped = std::clamp(position, 0, barLength);
	return int(std::int64_t(clamped) * scrollMax / barLength);
}

// Reverses the position formula of ComputeScrollThumb(): with a bar of 100, a thumb of 30 and a
// maximum of 800, a drag of 7 scrolls by 7 * 800 / 70 = 80. A thumb with no free room cannot be
// dragged.
int ThumbDragShift(int delta, int barLength, int thumbLength, int scrollMax) {
	const auto free = barLength - thumbLength;
	return (free <= 0)
		? 0
		: int(std::int64_t(delta) * scrollMax / free);
}

QPoint TouchSpeed(QPoint speed, QPoint moved, int elapsed, bool gliding) {
	// Guards the division below; two samples in the same millisecond say nothing about speed.
	if (!elapsed) {
		return speed;
	}
	// Turns a move per elapsed milliseconds into pixels per second by whole-number division: 16 ms
	// gives 62, so a move of 10 counts as 620.
	const auto factor = 1000 / elapsed;
	const auto newX = DropSlow(moved.x() * factor);
	const auto newY = DropSlow(moved.y() * factor);
	const auto oldX = speed.x();
	const auto oldY = speed.y();
	if (gliding) {
		if ((oldY <= 0 && newY <= 0)
			|| (oldY >= 0 && newY >= 0 && oldX <= 0 && newX <= 0)
			|| (oldX >= 0 && newX >= 0)) {
			// A quarter of the new speed is added to the old one: 800 and 400 give 900.
			const auto add = [](int old, int value) {
				return std::clamp(
					old + value / 4,
					-kMaxGlideSpeed,
					kMaxGlideSpeed);
			};
			return QPoint(add(oldX, newX), add(oldY, newY));
		}
		// An empty speed makes the next glide step end the movement.
		return QPoint();
	} else if (speed.isNull()) {
		// The first sample is taken whole, as blending it with zero would make the start too slow.
		return QPoint(newX, newY);
	}
	// Weighs the new sample three to one against the old speed, which evens out jitter: a new 800
	// and an old 400 give 700.
	const auto blend = [](int old, int value) {
		return std::clamp(
			3 * value / 4 + old / 4,
			-kMaxFingerSpeed,
			kMaxFingerSpeed);
	};
	return QPoint(blend(oldX, newX), blend(oldY, newY));
}

// The distance covered at this speed: 1000 pixels per second over 15 ms is 15 pixels.
QPoint GlideDelta(QPoint speed, int elapsed) {
	return QPoint(
		qRound(speed.x() * elapsed / 1000.),
		qRound(speed.y() * elapsed / 1000.));
}

QPoint DecelerateSpeed(QPoint speed, int elapsed) {
	return QPoint(
		Decelerate(speed.x(), elapsed),
		Decelerate(speed.y(), elapsed));
}

} // namespace details

ScrollShadow::ScrollShadow(ScrollArea *parent, const style::ScrollArea *st)
: QWidget(parent)
, _st(st) {
	// The style must have a shadow colour, since paintEvent() uses it unchecked.
	Expects(_st != nullptr);
	Expects(_st->shColor.v() != nullptr);

	hide();
}

void ScrollShadow::changeVisibility(bool shown) {
	setVisible(shown);
}

void ScrollShadow::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), _st->shColor->b);
}

ScrollBar::ScrollBar(
	ScrollArea *parent,
	bool vertical,
	const style::ScrollArea *st)
: TWidget(parent)
, _st(st)
, _vertical(vertical)
, _hiding(_st->autoHide != 0)
, _connected(vertical
	? parent->verticalScrollBar()
	: parent->horizontalScrollBar())
, _scrollMax(_connected->maximum())
, _hideTimer([=, this] { hideTimer(); }) {
	recountSize();

	// The area goes first: while scrolling is disabled it puts the old value back, and the thumb
	// is then computed from the final value.
	connect(_connected, &QAbstractSlider::valueChanged, this, [=, this] {
		area()->scrolled();
		updateBar();
	});
	connect(_connected, &QAbstractSlider::rangeChanged, this, [=, this] {
		area()->innerResized();
		updateBar();
	});

	updateBar();
}

// The cast relies on the bar staying a direct child of the area it was made for.
ScrollArea *ScrollBar::area() {
	return static_cast<ScrollArea*>(parentWidget());
}

// Places the bar along its edge, the vertical one at the left in right-to-left layouts. The skips
// shorten the track, and updateBar() measures the thumb against this shorter length.
void ScrollBar::recountSize() {
	const auto outer = area();
	const auto w = outer->width();
	const auto h = outer->height();
	if (_vertical) {
		setGeometry(
			style::RightToLeft() ? 0 : (w - _st->barWidth),
			_st->barStartSkip,
			_st->barWidth,
			h - _st->barStartSkip - _st->barEndSkip);
	} else {
		setGeometry(
			_st->barStartSkip,
			h - _st->barWidth,
			w - _st->barStartSkip - _st->barEndSkip,
			_st->barWidth);
	}
}

void ScrollBar::announceShadow(int side, bool &shown, bool now, bool force) {
	// Fires only on a change unless forced; the forced form brings a new subscriber up to date.
	if (shown != now || force) {
		shown = now;
		_shadowVisibilityChanged.fire({ .side = side, .visible = now });
	}
}

// Recomputes the thumb from the area's current sizes and scroll value, and hides the whole bar if
// nothing can scroll. Only the vertical bar drives the shadows.
void ScrollBar::updateBar(bool force) {
	if (_connected->maximum() != _scrollMax) {
		_scrollMax = _connected->maximum();
	}
	const auto outer = area();
	const auto thumb = _vertical
		? details::ComputeScrollThumb(
			height(),
			outer->height(),
			outer->scrollHeight(),
			outer->scrollTopMax(),
			outer->scrollTop(),
			_st->barMinLength)
		: details::ComputeScrollThumb(
			width(),
			outer->width(),
			outer->scrollWidth(),
			outer->scrollLeftMax(),
			outer->scrollLeft(),
			_st->barMinLength);
	if (thumb.hidden) {
		if (!isHidden()) {
			hide();
		}
		// Without scrolling, only shadows with a negative threshold remain, as those show at all
		// times.
		if (_vertical) {
			announceShadow(0, _topShadow, _st->topShadowAfter < 0, force);
			announceShadow(
				1,
				_bottomShadow,
				_st->bottomShadowAfter < 0,
				force);
		}
		return;
	}
	const auto inset = _st->barInset;
	const auto bar = _vertical
		? QRect(inset, thumb.position, width() - 2 * inset, thumb.length)
		: QRect(thumb.position, inset, thumb.length, height() - 2 * inset);
	if (bar != _bar) {
		_bar = bar;
		update();
	}
	if (_vertical) {
		const auto top = outer->scrollTop();
		// With a threshold of 10 the top shadow appears from a scroll top of 11. With the same
		// bottom threshold and a maximum of 800, the bottom shadow shows while the top is below
		// 790.
		const auto topShown = (_st->topShadowAfter < 0)
			|| (top > _st->topShadowAfter);
		const auto bottomShown = (_st->bottomShadowAfter < 0)
			|| (top < outer->scrollTopMax() - _st->bottomShadowAfter);
		announceShadow(0, _topShadow, topShown, force);
		announceShadow(1, _bottomShadow, bottomShown, force);
	}
	if (isHidden()) {
		show();
	}
}

// Callers pass 0 or 1 as the target, so 1 - to is the opposite end to start from.
void ScrollBar::animate(Animations::Simple &animation, double to) {
	animation.start(
		[=, this] { update(); },
		1. - to,
		to,
		_st->fadeDuration,
		anim::linear);
}

// A positive delay shows the bar and hides it after that time, while zero only schedules the
// hiding. During a drag the timer is not started, but the delay is kept for when the drag ends.
void ScrollBar::hideTimeout(crl::time delay) {
	if (_hiding && delay > 0) {
		_hiding = false;
		animate(_a_opacity, 1.);
	}
	_hideIn = delay;
	if (!_moving) {
		_hideTimer.callOnce(delay);
	}
}

void ScrollBar::hideTimer() {
	if (!_hiding) {
		_hiding = true;
		animate(_a_opacity, 0.);
	}
}

void ScrollBar::setOver(bool over) {
	if (_over == over) {
		return;
	}
	// Hovering and dragging count as one active state, so a pointer that slips off the bar in
	// mid-drag does not change the track colour.
	const auto wasActive = _over || _moving;
	_over = over;
	const auto nowActive = _over || _moving;
	if (wasActive != nowActive) {
		animate(_a_over, nowActive ? 1. : 0.);
	}
	if (nowActive && _hiding) {
		_hiding = false;
		animate(_a_opacity, 1.);
	}
}

void ScrollBar::setOverBar(bool overBar) {
	if (_overBar == overBar) {
		return;
	}
	const auto wasActive = _overBar || _moving;
	_overBar = overBar;
	const auto nowActive = _overBar || _moving;
	if (wasActive != nowActive) {
		animate(_a_barOver, nowActive ? 1. : 0.);
	}
}

void ScrollBar::setMoving(bool moving) {
	if (_moving == moving) {
		return;
	}
	const auto wasActive = _over || _moving;
	_moving = moving;
	const auto nowActive = _over || _moving;
	// With the pointer on the thumb, the highlight is already on and stays on after the drag.
	if (!_overBar) {
		animate(_a_barOver, _moving ? 1. : 0.);
	}
	if (wasActive != nowActive) {
		animate(_a_over, nowActive ? 1. : 0.);
	}
	// Restarts the wait that hideTimeout() held back during the drag, but not while the pointer is
	// still over the bar.
	if (!nowActive && _st->autoHide && !_hiding) {
		_hideTimer.callOnce(_hideIn);
	}
}

void ScrollBar::enterEventHook(QEnterEvent *e) {
	Q_UNUSED(e);
	// The bar must not fade out under the pointer; leaving it starts the wait again.
	_hideTimer.cancel();
	// Without tracking, moves with no button pressed would not arrive and the thumb could not
	// light up.
	setMouseTracking(true);
	setOver(true);
}

void ScrollBar::leaveEventHook(QEvent *e) {
	Q_UNUSED(e);
	// A drag still needs its moves, so mouseReleaseEvent() turns tracking off later if the pointer
	// has left by then.
	if (!_moving) {
		setMouseTracking(false);
	}
	setOver(false);
	setOverBar(false);
	if (_st->autoHide && !_hiding) {
		_hideTimer.callOnce(_hideIn);
	}
}

void ScrollBar::mousePressEvent(QMouseEvent *e) {
	if (!width() || !height()) {
		return;
	}
	_dragStart = e->globalPos();
	// Set before the value can change, so that handlers of the scroll already see the flag.
	area()->setMovingByScrollBar(true);
	setMoving(true);
	// A press on the thumb leaves the content where it is, while one on the track jumps there
	// first. Either way a drag continues from _startFrom.
	if (_bar.contains(e->pos())) {
		_startFrom = _connected->value();
	} else {
		const auto outer = area();
		_startFrom = details::TrackPressValue(
			_vertical ? e->pos().y() : e->pos().x(),
			_vertical ? height() : width(),
			_vertical ? outer->scrollTopMax() : outer->scrollLeftMax());
		_connected->setValue(_startFrom);
		setOverBar(true);
	}
}

void ScrollBar::mouseMoveEvent(QMouseEvent *e) {
	setOverBar(_bar.contains(e->pos()));
	if (!_moving) {
		return;
	}
	const auto outer = area();
	// The shift is counted from the press and not from the last move, so rounding errors do not
	// add up.
	const auto shift = _vertical
		? details::ThumbDragShift(
			e->globalPos().y() - _dragStart.y(),
			height(),
			_bar.height(),
			outer->scrollTopMax())
		: details::ThumbDragShift(
			e->globalPos().x() - _dragStart.x(),
			width(),
			_bar.width(),
			outer->scrollLeftMax());
	// The slider limits the value to its range, so dragging past an end is harmless.
	_connected->setValue(_startFrom + shift);
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *e) {
	Q_UNUSED(e);
	if (_moving) {
		area()->setMovingByScrollBar(false);
		setMoving(false);
	}
	if (!_over) {
		setMouseTracking(false);
	}
}

void ScrollBar::wheelEvent(QWheelEvent *e) {
	// Hands the wheel to the area, so that scrolling also works with the pointer on the bar.
	area()->viewportEvent(e);
}

void ScrollBar::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
	updateBar();
}

void ScrollBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	if (!_bar.width() && !_bar.height()) {
		hide();
		return;
	}
	const auto opacity = _a_opacity.value(_hiding ? 0. : 1.);
	// A faded bar paints nothing but stays a visible widget, so the pointer can still enter it and
	// bring it back.
	if (opacity == 0.) {
		return;
	}
	const auto inset = _st->barInset;
	const auto track = _vertical
		? rect().marginsRemoved(QMargins(inset, 0, inset, 0))
		: rect().marginsRemoved(QMargins(0, inset, 0, inset));
	const auto trackColor = WithOpacity(
		MixColors(
			_st->trackColor->c,
			_st->trackColorHover->c,
			_a_over.value((_over || _moving) ? 1. : 0.)),
		opacity);
	const auto barColor = WithOpacity(
		MixColors(
			_st->barColor->c,
			_st->barColorHover->c,
			_a_barOver.value((_overBar || _moving) ? 1. : 0.)),
		opacity);
	// A negative radius asks for fully round ends: half the narrower side, so 4 for a track 8
	// wide.
	const auto radius = (_st->barRadius >= 0)
		? double(_st->barRadius)
		: std::min(track.width(), track.height()) / 2.;

	auto p = QPainter(this);
	p.setPen(Qt::NoPen);
	if (radius == 0.) {
		p.fillRect(track, trackColor);
		p.fillRect(_bar, barColor);
	} else {
		PainterHighQualityEnabler hq(p);
		p.setBrush(trackColor);
		p.drawRoundedRect(track, radius, radius, Qt::AbsoluteSize);
		p.setBrush(barColor);
		p.drawRoundedRect(_bar, radius, radius, Qt::AbsoluteSize);
	}
}

ScrollArea::ScrollArea(
	QWidget *parent,
	const style::ScrollArea &st,
	bool handleTouch)
: RpWidgetBase<QScrollArea>(parent)
, _st(st)
, _touchEnabled(handleTouch)
, _touchTimer([=, this] { _touchRightButton = true; })
, _touchScrollTimer([=, this] { touchScrollTimer(); }) {
	_horizontalBar = object_ptr<ScrollBar>(new ScrollBar(this, false, &_st));
	_verticalBar = object_ptr<ScrollBar>(new ScrollBar(this, true, &_st));
	_topShadow = object_ptr<ScrollShadow>(new ScrollShadow(this, &_st));
	_bottomShadow = object_ptr<ScrollShadow>(new ScrollShadow(this, &_st));

	setLayoutDirection(style::RightToLeft()
		? Qt::RightToLeft
		: Qt::LeftToRight);
	setFocusPolicy(Qt::NoFocus);

	// Only the vertical bar is listened to, as the horizontal one announces no shadows.
	_verticalBar->shadowVisibilityChanged(
	) | rpl::start_with_next([=, this](ScrollBar::ShadowVisibility shadow) {
		const auto strip = shadow.side
			? _bottomShadow.data()
			: _topShadow.data();
		if (strip) {
			strip->changeVisibility(shadow.visible);
		}
	}, lifetime());
	// The bar already announced its shadows while being constructed, when nobody was subscribed;
	// forcing it repeats them.
	_verticalBar->updateBar(true);

	verticalScrollBar()->setSingleStep(
		style::ConvertScale(verticalScrollBar()->singleStep()));
	horizontalScrollBar()->setSingleStep(
		style::ConvertScale(horizontalScrollBar()->singleStep()));

	// Hides Qt's bars only; their sliders still hold range and value.
	setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setFrameStyle(int(QFrame::NoFrame) | int(QFrame::Plain));
	viewport()->setAutoFillBackground(false);

	// scrolled() compares against these, so they must start at the sliders' real values.
	_horizontalValue = horizontalScrollBar()->value();
	_verticalValue = verticalScrollBar()->value();

	if (_touchEnabled) {
		viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
	}
}

ScrollArea::~ScrollArea() {
	// The sliders outlive this part of the object; their signals must not
	// reach it any more.
	_horizontalBar.destroy();
	_verticalBar.destroy();
}

// Never less than the area itself, so scrollLeftMax() cannot go negative when the content is
// narrower.
int ScrollArea::scrollWidth() const {
	const auto inner = widget();
	return inner ? std::max(inner->width(), width()) : width();
}

int ScrollArea::scrollHeight() const {
	const auto inner = widget();
	return inner ? std::max(inner->height(), height()) : height();
}

int ScrollArea::scrollLeftMax() const {
	return scrollWidth() - width();
}

int ScrollArea::scrollTopMax() const {
	return scrollHeight() - height();
}

void ScrollArea::scrolled() {
	// Pending moves and resizes are delivered first, so that subscribers see the content where it
	// really is.
	if (const auto inner = widget()) {
		SendPendingMoveResizeEvents(inner);
	}
	auto changed = false;
	const auto horizontal = horizontalScrollBar()->value();
	if (_horizontalValue != horizontal) {
		// Putting the old value back sends the change signal again, but that nested call finds
		// equal values and ends there.
		if (_disabled) {
			horizontalScrollBar()->setValue(_horizontalValue);
		} else {
			_horizontalValue = horizontal;
			changed = true;
			if (_st.autoHide) {
				_horizontalBar->hideTimeout(_st.autoHide);
			}
		}
	}
	const auto vertical = verticalScrollBar()->value();
	if (_verticalValue != vertical) {
		if (_disabled) {
			verticalScrollBar()->setValue(_verticalValue);
		} else {
			_verticalValue = vertical;
			changed = true;
			if (_st.autoHide) {
				_verticalBar->hideTimeout(_st.autoHide);
			}
			_scrollTopUpdates.fire_copy(_verticalValue);
		}
	}
	// A move along both axes still fires this stream once.
	if (changed) {
		_scrolls.fire({});
	}
}

void ScrollArea::innerResized() {
	_innerResizes.fire({});
}

void ScrollArea::setMovingByScrollBar(bool movingByScrollBar) {
	_movingByScrollBar = movingByScrollBar;
}

void ScrollArea::updateBars() {
	_horizontalBar->updateBar(true);
	_verticalBar->updateBar(true);
}

void ScrollArea::scrollToWidget(gsl::not_null<QWidget*> widget) {
	const auto inner = this->widget();
	if (!inner) {
		return;
	}
	// Going through global coordinates works for a widget nested at any depth inside the content.
	const auto global = widget->mapToGlobal(QPoint(0, 0));
	const auto y = inner->mapFromGlobal(global).y();
	scrollToY(y, y + widget->height());
}

void ScrollArea::scrollTo(ScrollToRequest request) {
	scrollToY(request.top, request.bottom);
}

// Scrolls as little as needed to show the range from toTop to toBottom. With a negative toBottom,
// or a toTop above the current position, it goes straight to toTop.
void ScrollArea::scrollToY(int toTop, int toBottom) {
	if (const auto inner = widget()) {
		SendPendingMoveResizeEvents(inner);
	}
	// The limits below come from the current sizes, so pending resizes must be settled first.
	SendPendingMoveResizeEvents(this);

	toTop = std::clamp(toTop, 0, std::max(scrollTopMax(), 0));
	const auto current = scrollTop();
	if (toBottom >= 0 && toTop >= current) {
		toBottom = std::max(toBottom, toTop);
		if (current + height() >= toBottom) {
			return;
		}
		// At a height of 200 and a position of 100, the range 250 to 350 needs only 150. A range
		// taller than the area, such as 400 to 700, gives min(500, 400) = 400, so its start stays
		// visible.
		const auto top = std::min(toBottom - height(), toTop);
		if (top == current) {
			return;
		}
		toTop = top;
	}
	verticalScrollBar()->setValue(toTop);
}

void ScrollArea::disableScroll(bool disabled) {
	_disabled = disabled;
	if (_disabled && _st.autoHide) {
		_horizontalBar->hideTimeout(0);
		_verticalBar->hideTimeout(0);
	}
}

void ScrollArea::doSetOwnedWidget(object_ptr<QWidget> widget) {
	// Undoes what was done to the former widget below, leaving its touch attribute on if it was
	// set before.
	if (const auto current = this->widget(); current && _touchEnabled) {
		current->removeEventFilter(this);
		if (!_widgetAcceptsTouch) {
			current->setAttribute(Qt::WA_AcceptTouchEvents, false);
		}
	}
	_widget.destroy();
	_widget = std::move(widget);
	QScrollArea::setWidget(_widget.data());
	if (!_widget) {
		return;
	}
	_widget->setAutoFillBackground(false);
	if (_touchEnabled) {
		_widget->installEventFilter(this);
		// Has to be read before the next statement sets the attribute, or the widget's own choice
		// would be lost.
		_widgetAcceptsTouch = _widget->testAttribute(
			Qt::WA_AcceptTouchEvents);
		_widget->setAttribute(Qt::WA_AcceptTouchEvents);
	}
}

object_ptr<QWidget> ScrollArea::doTakeWidget() {
	// Qt lets go of the widget first, so that the returned pointer becomes its owner.
	QScrollArea::takeWidget();
	return std::move(_widget);
}

void ScrollArea::keyPressEvent(QKeyEvent *e) {
	const auto key = e->key();
	if ((key == Qt::Key_Up || key == Qt::Key_Down)
		&& (e->modifiers() & Qt::AltModifier)) {
		// Ignored so that the event goes on to the parent widget and does not scroll here.
		e->ignore();
	} else if (key == Qt::Key_Back || key == Qt::Key_Escape) {
		// These keys go straight to the content, which the area would otherwise not ask.
		if (const auto inner = widget()) {
			static_cast<QObject*>(inner)->event(e);
		} else {
			e->ignore();
		}
	} else {
		QAbstractScrollArea::keyPressEvent(e);
	}
}

void ScrollArea::resizeEvent(QResizeEvent *e) {
	QScrollArea::resizeEvent(e);
	_horizontalBar->recountSize();
	_verticalBar->recountSize();
	// The sign only says whether a shadow is permanent; its size is the plain number, so -3 gives
	// a strip of 3 pixels.
	const auto top = std::abs(_st.topShadowAfter);
	const auto bottom = std::abs(_st.bottomShadowAfter);
	_topShadow->setGeometry(0, 0, width(), top);
	_bottomShadow->setGeometry(0, height() - bottom, width(), bottom);
	_geometryChanged.fire({});
}

void ScrollArea::moveEvent(QMoveEvent *e) {
	QScrollArea::moveEvent(e);
	_geometryChanged.fire({});
}

bool ScrollArea::focusNextPrevChild(bool next) {
	// Bypasses QScrollArea, which would scroll to the newly focused child.
	return QWidget::focusNextPrevChild(next);
}

void ScrollArea::scrollContentsBy(int dx, int dy) {
	// Keeps the content still even for the moment before scrolled() puts the slider back.
	if (_disabled) {
		return;
	}
	QScrollArea::scrollContentsBy(dx, dy);
}

bool ScrollArea::isTouchScreenEvent(QEvent *e) const {
	switch (e->type()) {
	case QEvent::TouchBegin:
	case QEvent::TouchUpdate:
	case QEvent::TouchEnd:
	case QEvent::TouchCancel: {
		const auto device = static_cast<QTouchEvent*>(e)->device();
		// Touchpads send the same event types, and those are left to Qt.
		return device && (device->type() == QTouchDevice::TouchScreen);
	}
	default:
		return false;
	}
}

bool ScrollArea::viewportEvent(QEvent *e) {
	if (_touchEnabled && isTouchScreenEvent(e)) {
		touchEvent(static_cast<QTouchEvent*>(e));
		return true;
	}
	return QAbstractScrollArea::viewportEvent(e);
}

bool ScrollArea::eventFilter(QObject *obj, QEvent *e) {
	const auto result = QScrollArea::eventFilter(obj, e);
	// A touch on the content arrives here and not in viewportEvent(), because doSetOwnedWidget()
	// makes the content accept touches.
	if (_touchEnabled
		&& obj
		&& obj == widget()
		&& isTouchScreenEvent(e)) {
		touchEvent(static_cast<QTouchEvent*>(e));
		return true;
	}
	return result;
}

void ScrollArea::enterEventHook(QEnterEvent *e) {
	if (_disabled) {
		return;
	}
	if (_st.autoHide) {
		_horizontalBar->hideTimeout(_st.autoHide);
		_verticalBar->hideTimeout(_st.autoHide);
	}
	TWidgetHelper<QScrollArea>::enterEventHook(e);
}

void ScrollArea::leaveEventHook(QEvent *e) {
	if (_st.autoHide) {
		_horizontalBar->hideTimeout(0);
		_verticalBar->hideTimeout(0);
	}
	TWidgetHelper<QScrollArea>::leaveEventHook(e);
}

// A drag starts in FingerDrag, turns into Glide on release, and a new touch during a glide enters
// Boost, where the content keeps moving under the finger. A touch that never passes the drag
// distance ends as a tap. Moves and releases without a recorded press are ignored.
void ScrollArea::touchEvent(QTouchEvent *e) {
	const auto &points = e->touchPoints();
	if (!points.isEmpty()) {
		_touchPrevPos = _touchPos;
		_touchPos = points.cbegin()->screenPos().toPoint();
	}

	switch (e->type()) {
	case QEvent::TouchBegin: {
		if (_touchPress || points.isEmpty()) {
			return;
		}
		_touchPress = true;
		if (_touchScrollMode == TouchScrollMode::Glide) {
			_touchScrollMode = TouchScrollMode::Boost;
			_touchWaitingAcceleration = true;
			_touchAccelerationTime = crl::now();
			touchUpdateSpeed();
		} else {
			_touchScroll = false;
			// If the finger rests this long without dragging, the timer turns the tap into a right
			// click.
			_touchTimer.callOnce(QApplication::startDragTime());
		}
		_touchStart = _touchPrevPos = _touchPos;
		_touchRightButton = false;
	} break;

	case QEvent::TouchUpdate: {
		if (!_touchPress) {
			return;
		}
		// Below the drag distance the touch still counts as a tap, so a trembling finger does not
		// scroll.
		if (!_touchScroll
			&& ((_touchPos - _touchStart).manhattanLength()
				>= QApplication::startDragDistance())) {
			_touchTimer.cancel();
			_touchScroll = true;
			touchUpdateSpeed();
		}
		if (!_touchScroll) {
			return;
		}
		switch (_touchScrollMode) {
		case TouchScrollMode::FingerDrag:
			touchScrollUpdated(_touchPos);
			break;
		case TouchScrollMode::Boost:
			touchUpdateSpeed();
			_touchAccelerationTime = crl::now();
			// No speed is left to add to, so the content follows the finger directly again.
			if (_touchSpeed.isNull()) {
				_touchScrollMode = TouchScrollMode::FingerDrag;
			}
			break;
		case TouchScrollMode::Glide:
			break;
		}
	} break;

	case QEvent::TouchEnd: {
		if (!_touchPress) {
			return;
		}
		_touchPress = false;
		const auto weak = QPointer<ScrollArea>(this);
		if (_touchScroll) {
			switch (_touchScrollMode) {
			case TouchScrollMode::FingerDrag:
				_touchScrollMode = TouchScrollMode::Glide;
				// Only the sample is dropped: the next touch measures afresh, while _touchSpeed
				// lives on to drive the glide.
				_touchPrevPosValid = false;
				_touchScrollTimer.start(
					kGlideStep,
					Qt::PreciseTimer,
					base::Timer::Repeat::Interval);
				_touchTime = crl::now();
				break;
			case TouchScrollMode::Glide:
				_touchScrollMode = TouchScrollMode::FingerDrag;
				_touchScroll = false;
				touchResetSpeed();
				break;
			case TouchScrollMode::Boost:
				// The timer still runs from the first release, so only the mode has to change.
				_touchScrollMode = TouchScrollMode::Glide;
				_touchPrevPosValid = false;
				_touchWaitingAcceleration = false;
				break;
			}
		} else if (window()) {
			touchTap();
		}
		if (weak) {
			_touchTimer.cancel();
			_touchRightButton = false;
		}
	} break;

	// Resets the state without sending a tap, as the gesture did not complete.
	case QEvent::TouchCancel: {
		_touchPress = false;
		_touchScroll = false;
		_touchScrollMode = TouchScrollMode::FingerDrag;
		_touchTimer.cancel();
	} break;

	default:
		break;
	}
}

void ScrollArea::touchTap() {
	// The synthetic events may destroy the area.
	const auto weak = QPointer<ScrollArea>(this);
	// Copied before any event goes out, since the handlers may change these fields or destroy the
	// area.
	const auto start = _touchStart;
	const auto longPress = _touchRightButton;
	const auto button = longPress ? Qt::RightButton : Qt::LeftButton;
	// Moves the pointer there first, so that hover state is up to date before the press.
	SendSynteticMouseEvent(this, QEvent::MouseMove, Qt::NoButton, start);
	if (weak) {
		SendSynteticMouseEvent(this, QEvent::MouseButtonPress, button, start);
	}
	if (weak) {
		SendSynteticMouseEvent(
			this,
			QEvent::MouseButtonRelease,
			button,
			start);
	}
	if (!weak || !longPress) {
		return;
	}
	// A long press also asks the native window for a context menu.
	const auto top = window();
	if (const auto handle = top ? top->windowHandle() : nullptr) {
		auto event = QContextMenuEvent(
			QContextMenuEvent::Mouse,
			top->mapFromGlobal(start),
			start,
			QGuiApplication::keyboardModifiers());
		event.setTimestamp(ulong(crl::now()));
		QCoreApplication::sendEvent(handle, &event);
	}
}

void ScrollArea::touchScrollUpdated(const QPoint &screenPos) {
	_touchPos = screenPos;
	// Must run before touchUpdateSpeed(), which sets _touchPrevPos to _touchPos and would leave no
	// distance to scroll.
	touchScroll(_touchPos - _touchPrevPos);
	touchUpdateSpeed();
}

// The content follows the finger, so a move down by 30 takes the scroll top from 100 to 70.
// Returns false when nothing moved, which the glide takes as its end.
bool ScrollArea::touchScroll(const QPoint &delta) {
	const auto current = scrollTop();
	const auto top = std::clamp(
		current - delta.y(),
		0,
		std::max(scrollTopMax(), 0));
	if (top == current) {
		return false;
	}
	scrollToY(top, -1);
	return true;
}

void ScrollArea::touchUpdateSpeed() {
	const auto now = crl::now();
	// Speed needs two samples, so the first call after a reset only records the time and place.
	if (_touchPrevPosValid) {
		const auto elapsed = int(now - _touchSpeedTime);
		if (elapsed) {
			_touchSpeed = details::TouchSpeed(
				_touchSpeed,
				_touchPos - _touchPrevPos,
				elapsed,
				(_touchScrollMode == TouchScrollMode::Glide));
		}
	} else {
		_touchPrevPosValid = true;
	}
	_touchSpeedTime = now;
	_touchPrevPos = _touchPos;
}

void ScrollArea::touchResetSpeed() {
	_touchPrevPosValid = false;
	_touchSpeed = QPoint();
}

void ScrollArea::touchScrollTimer() {
	const auto now = crl::now();
	// A finger that rests after touching a gliding area stops the glide and takes hold of the
	// content.
	if (_touchScrollMode == TouchScrollMode::Boost
		&& _touchWaitingAcceleration
		&& (now - _touchAccelerationTime) > kBoostWait) {
		_touchScrollMode = TouchScrollMode::FingerDrag;
		touchResetSpeed();
		return;
	} else if (_touchScrollMode == TouchScrollMode::FingerDrag) {
		return;
	}
	const auto elapsed = int(now - _touchTime);
	const auto delta = details::GlideDelta(_touchSpeed, elapsed);
	const auto scrolled = touchScroll(delta);
	// The glide ends at an edge, at zero speed, or once a step rounds to nothing: 30 pixels per
	// second over 15 ms is 0.45, so 0.
	if (!_touchSpeed.isNull() && scrolled) {
		_touchTime = now;
	} else {
		_touchScroll = false;
		_touchScrollMode = TouchScrollMode::FingerDrag;
		_touchScrollTimer.cancel();
	}
	// Slowed only after the step, so each step uses the speed from the start of its interval: 600
	// after 15 ms becomes 585 for the next one.
	_touchSpeed = details::DecelerateSpeed(_touchSpeed, elapsed);
}

} // namespace Ui
