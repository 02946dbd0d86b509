#pragma once

#include "base/timer.h"
#include "crl/crl.h"
#include "styles/style_widgets.h"
#include "ui/effects/animations.h"
#include "ui/style/style_core_color.h"
#include "ui/ui_utility.h"
#include "ui/widgets/scroll_area.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTouchDevice>
#include <QtGui/QTouchEvent>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace test::scroll {

// crl::now() runs with the monotonic clock plus an offset that tests move
// forward. Never taken back, so the time never goes back; installed again
// by each fixture, since other tests of the binary swap their own in.
class Clock final {
public:
	Clock() {
		crl::details::set_clock_source(Read);
	}

	void advance(crl::time milliseconds) {
		Offset += milliseconds * 1'000'000;
	}

	// Moves the time forward and lets every base::Timer see it.
	void advanceTimers(crl::time milliseconds) {
		advance(milliseconds);
		base::Timer::Adjust();
	}

private:
	static std::int64_t Read() {
		return crl::details::monotonic_nanoseconds() + Offset.load();
	}

	static inline std::atomic<std::int64_t> Offset = 0;

};

// Runs the event loop until the condition holds.
inline bool Pump(const std::function<bool()> &done) {
	while (!done()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return done();
}

// Runs the event loop for a few turns.
inline void Turn(int milliseconds = 30) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < milliseconds) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
}

// A scroll area style with plain colours and square fills; the hover
// colours are darker shades of the same ones.
struct Style {
	explicit Style(int autoHide) {
		st = st::defaultScrollArea;
		st.trackColor = track.color();
		st.trackColorHover = trackOver.color();
		st.barColor = bar.color();
		st.barColorHover = barOver.color();
		st.shColor = shadow.color();
		st.barRadius = 0;
		st.autoHide = autoHide;
	}

	style::internal::OwnedColor track = style::internal::OwnedColor(
		QColor(0, 0, 255));
	style::internal::OwnedColor trackOver = style::internal::OwnedColor(
		QColor(0, 0, 180));
	style::internal::OwnedColor bar = style::internal::OwnedColor(
		QColor(255, 0, 0));
	style::internal::OwnedColor barOver = style::internal::OwnedColor(
		QColor(180, 0, 0));
	style::internal::OwnedColor shadow = style::internal::OwnedColor(
		QColor(0, 0, 0));
	style::ScrollArea st;
};

// White content that records what reaches it.
class Content final : public QWidget {
public:
	struct Mouse {
		QEvent::Type type = QEvent::None;
		Qt::MouseButton button = Qt::NoButton;
		QPoint position;
	};
	struct Menu {
		QContextMenuEvent::Reason reason = QContextMenuEvent::Other;
		QPoint position;
		QPoint globalPosition;
	};

	Content() {
		setMouseTracking(true);
	}

	std::vector<Mouse> mouse;
	std::vector<Menu> menus;
	std::vector<int> keys;

protected:
	void paintEvent(QPaintEvent *e) override {
		Q_UNUSED(e);
		QPainter(this).fillRect(rect(), Qt::white);
	}
	void mousePressEvent(QMouseEvent *e) override {
		record(e);
	}
	void mouseReleaseEvent(QMouseEvent *e) override {
		record(e);
	}
	void mouseMoveEvent(QMouseEvent *e) override {
		record(e);
	}
	void contextMenuEvent(QContextMenuEvent *e) override {
		menus.push_back({ e->reason(), e->pos(), e->globalPos() });
	}
	void keyPressEvent(QKeyEvent *e) override {
		keys.push_back(e->key());
	}

private:
	void record(QMouseEvent *e) {
		mouse.push_back({ e->type(), e->button(), e->pos() });
	}

};

// A shown window with an area and its content; the vertical bar is at
// x = width - 10, from y = 3, as long as the area's height less 6.
struct Fixture {
	explicit Fixture(
			int autoHide,
			QSize areaSize = QSize(100, 200),
			QSize contentSize = QSize(100, 400),
			bool touch = true)
	: style(autoHide)
	, area(new Ui::ScrollArea(&window, style.st, touch)) {
		window.resize(areaSize + QSize(20, 20));
		area->setGeometry(QRect(QPoint(10, 10), areaSize));
		content = area->setOwnedWidget(object_ptr<Content>(new Content()));
		content->resize(contentSize);
		window.show();
		Ui::SendPendingMoveResizeEvents(&window);
	}

	[[nodiscard]] std::vector<Ui::ScrollBar*> bars() const {
		auto result = std::vector<Ui::ScrollBar*>();
		for (const auto child : area->children()) {
			if (const auto bar = dynamic_cast<Ui::ScrollBar*>(child)) {
				result.push_back(bar);
			}
		}
		return result;
	}
	[[nodiscard]] Ui::ScrollBar *horizontal() const {
		return bars().at(0);
	}
	[[nodiscard]] Ui::ScrollBar *vertical() const {
		return bars().at(1);
	}

	[[nodiscard]] QImage grab() const {
		return area->grab().toImage();
	}

	void mouse(
			QWidget *target,
			QEvent::Type type,
			QPoint local,
			Qt::MouseButton button = Qt::LeftButton) {
		const auto buttons = (type == QEvent::MouseButtonRelease)
			? Qt::MouseButtons()
			: Qt::MouseButtons(button);
		auto e = QMouseEvent(
			type,
			QPointF(local),
			QPointF(target->mapToGlobal(local)),
			(type == QEvent::MouseMove) ? Qt::NoButton : button,
			buttons,
			Qt::NoModifier);
		QCoreApplication::sendEvent(target, &e);
	}

	// One touch point at a position in the area's coordinates.
	void touch(
			QEvent::Type type,
			QPoint local,
			QTouchDevice *device = ScreenDevice(),
			QWidget *target = nullptr) {
		const auto receiver = target ? target : area->viewport();
		const auto state = (type == QEvent::TouchBegin)
			? Qt::TouchPointPressed
			: (type == QEvent::TouchUpdate)
			? Qt::TouchPointMoved
			: Qt::TouchPointReleased;
		const auto global = area->mapToGlobal(local);
		auto point = QTouchEvent::TouchPoint(0);
		point.setState(state);
		point.setScreenPos(QPointF(global));
		point.setPos(QPointF(receiver->mapFromGlobal(global)));
		auto e = QTouchEvent(
			type,
			device,
			Qt::NoModifier,
			Qt::TouchPointStates(state),
			{ point });
		QCoreApplication::sendEvent(receiver, &e);
	}

	static QTouchDevice *ScreenDevice() {
		static const auto result = [] {
			const auto device = new QTouchDevice();
			device->setType(QTouchDevice::TouchScreen);
			return device;
		}();
		return result;
	}
	static QTouchDevice *PadDevice() {
		static const auto result = [] {
			const auto device = new QTouchDevice();
			device->setType(QTouchDevice::TouchPad);
			return device;
		}();
		return result;
	}

	// Destroyed last: the bars' animations stop before it goes.
	Ui::Animations::Manager manager;
	Clock clock;
	Style style;
	QWidget window;
	Ui::ScrollArea *area = nullptr;
	QPointer<Content> content;
};

// Colour checks by the strongest channel, so that mixes and edges of
// 1/256 do not matter.
[[nodiscard]] inline bool IsWhite(QColor c) {
	return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}
[[nodiscard]] inline bool IsThumb(QColor c) {
	return c.red() > 150 && c.green() < 50 && c.blue() < 50;
}
[[nodiscard]] inline bool IsTrack(QColor c) {
	return c.red() < 50 && c.green() < 50 && c.blue() > 150;
}

} // namespace test::scroll
