#pragma once

#include "base/timer.h"
#include "crl/crl_time.h"
#include "ui/effects/animations.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QScrollArea>

class QScrollBar;
class QTouchEvent;

namespace style {
struct ScrollArea;
} // namespace style

namespace Ui {

class ScrollArea;

namespace details {

// Where the thumb of a bar of length barLength sits.
struct ScrollThumb {
	int position = 0;
	int length = 0;
	bool hidden = true;
};
[[nodiscard]] ScrollThumb ComputeScrollThumb(
	int barLength,
	int areaLength,
	int scrollLength,
	int scrollMax,
	int scrollValue,
	int minLength);

// The value a press on the track at position (bar coordinates) jumps to;
// the pointer then lies inside the thumb at the same share of its length
// as of the bar's.
[[nodiscard]] int TrackPressValue(int position, int barLength, int scrollMax);

// The change of value for a thumb dragged by delta pixels: the thumb moves
// with the pointer over the free part of the bar.
[[nodiscard]] int ThumbDragShift(
	int delta,
	int barLength,
	int thumbLength,
	int scrollMax);

// Touch speeds are in pixels per second, elapsed times in milliseconds.
[[nodiscard]] QPoint TouchSpeed(
	QPoint speed,
	QPoint moved,
	int elapsed,
	bool gliding);
[[nodiscard]] QPoint GlideDelta(QPoint speed, int elapsed);
[[nodiscard]] QPoint DecelerateSpeed(QPoint speed, int elapsed);

} // namespace details

// A strip along the top or the bottom edge of an area.
class ScrollShadow final : public QWidget {
public:
	ScrollShadow(ScrollArea *parent, const style::ScrollArea *st);

	void changeVisibility(bool shown);

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	const style::ScrollArea *_st = nullptr;

};

// An overlay bar following one of the area's hidden Qt sliders.
class ScrollBar final : public TWidget {
public:
	struct ShadowVisibility {
		int side = 0; // 0 the top strip, 1 the bottom strip.
		bool visible = false;
	};

	ScrollBar(ScrollArea *parent, bool vertical, const style::ScrollArea *st);

	void recountSize();
	void updateBar(bool force = false);
	void hideTimeout(crl::time delay);

	[[nodiscard]] auto shadowVisibilityChanged() const
	-> rpl::producer<ShadowVisibility> {
		return _shadowVisibilityChanged.events();
	}

	[[nodiscard]] ScrollArea *area();

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void wheelEvent(QWheelEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;

private:
	void setOver(bool over);
	void setOverBar(bool overBar);
	void setMoving(bool moving);
	void hideTimer();
	void animate(Animations::Simple &animation, double to);
	void announceShadow(int side, bool &shown, bool now, bool force);

	const style::ScrollArea *_st = nullptr;
	bool _vertical = true;
	bool _hiding = false;
	bool _over = false;
	bool _overBar = false;
	bool _moving = false;
	bool _topShadow = false;
	bool _bottomShadow = false;
	QPoint _dragStart;
	QPointer<QScrollBar> _connected;
	int _startFrom = 0;
	int _scrollMax = 0;
	crl::time _hideIn = 0;
	base::Timer _hideTimer;
	Animations::Simple _a_over;
	Animations::Simple _a_barOver;
	Animations::Simple _a_opacity;
	QRect _bar;
	rpl::event_stream<ShadowVisibility> _shadowVisibilityChanged;

};

enum class TouchScrollMode {
	FingerDrag = 0,
	Glide = 1,
	Boost = 2,
};

// A vertical range of the inner widget; a negative bottom asks for the
// top exactly.
struct ScrollToRequest {
	int top = 0;
	int bottom = -1;
};

class ScrollArea : public RpWidgetBase<QScrollArea> {
public:
	ScrollArea(
		QWidget *parent,
		const style::ScrollArea &st,
		bool handleTouch);
	~ScrollArea();

	[[nodiscard]] int scrollWidth() const;
	[[nodiscard]] int scrollHeight() const;
	[[nodiscard]] int scrollLeftMax() const;
	[[nodiscard]] int scrollTopMax() const;
	[[nodiscard]] int scrollLeft() const {
		return _horizontalValue;
	}
	[[nodiscard]] int scrollTop() const {
		return _verticalValue;
	}

	void scrollToWidget(gsl::not_null<QWidget*> widget);
	void scrollTo(ScrollToRequest request);
	void scrollToY(int toTop, int toBottom = -1);

	void disableScroll(bool disabled);

	template <typename Widget>
	QPointer<Widget> setOwnedWidget(object_ptr<Widget> widget) {
		auto result = QPointer<Widget>(widget.data());
		doSetOwnedWidget(std::move(widget));
		return result;
	}
	template <typename Widget>
	object_ptr<Widget> takeWidget() {
		return object_ptr<Widget>(
			static_cast<Widget*>(doTakeWidget().release()));
	}
	void doSetOwnedWidget(object_ptr<QWidget> widget);
	[[nodiscard]] object_ptr<QWidget> doTakeWidget();

	void updateBars();

	// Called by the bars.
	void scrolled();
	void innerResized();
	void setMovingByScrollBar(bool movingByScrollBar);

	[[nodiscard]] rpl::producer<> scrolls() const {
		return _scrolls.events();
	}
	[[nodiscard]] rpl::producer<> innerResizes() const {
		return _innerResizes.events();
	}
	[[nodiscard]] rpl::producer<> geometryChanged() const {
		return _geometryChanged.events();
	}
	[[nodiscard]] rpl::producer<int> scrollTopUpdates() const {
		return _scrollTopUpdates.events();
	}

	// Public: the bars hand their wheel events to it.
	bool viewportEvent(QEvent *e) override;

protected:
	void keyPressEvent(QKeyEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void moveEvent(QMoveEvent *e) override;
	bool focusNextPrevChild(bool next) override;
	void scrollContentsBy(int dx, int dy) override;
	bool eventFilter(QObject *obj, QEvent *e) override;

	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;

private:
	[[nodiscard]] bool isTouchScreenEvent(QEvent *e) const;
	void touchEvent(QTouchEvent *e);
	void touchScrollTimer();
	void touchScrollUpdated(const QPoint &screenPos);
	bool touchScroll(const QPoint &delta);
	void touchUpdateSpeed();
	void touchResetSpeed();
	void touchTap();

	bool _disabled = false;
	bool _movingByScrollBar = false;

	const style::ScrollArea &_st;
	object_ptr<ScrollBar> _horizontalBar = { nullptr };
	object_ptr<ScrollBar> _verticalBar = { nullptr };
	object_ptr<ScrollShadow> _topShadow = { nullptr };
	object_ptr<ScrollShadow> _bottomShadow = { nullptr };
	int _horizontalValue = 0;
	int _verticalValue = 0;

	bool _touchEnabled = false;
	base::Timer _touchTimer;
	bool _touchScroll = false;
	bool _touchPress = false;
	bool _touchRightButton = false;
	QPoint _touchStart;
	QPoint _touchPrevPos;
	QPoint _touchPos;
	TouchScrollMode _touchScrollMode = TouchScrollMode::FingerDrag;
	bool _touchPrevPosValid = false;
	bool _touchWaitingAcceleration = false;
	QPoint _touchSpeed;
	crl::time _touchSpeedTime = 0;
	crl::time _touchAccelerationTime = 0;
	crl::time _touchTime = 0;
	base::Timer _touchScrollTimer;

	bool _widgetAcceptsTouch = false;
	object_ptr<QWidget> _widget = { nullptr };

	rpl::event_stream<int> _scrollTopUpdates;
	rpl::event_stream<> _scrolls;
	rpl::event_stream<> _innerResizes;
	rpl::event_stream<> _geometryChanged;

};

} // namespace Ui
