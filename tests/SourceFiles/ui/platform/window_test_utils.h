#pragma once


#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <functional>

namespace test::window {

inline bool Pump(const std::function<bool()> &done) {
	while (!done()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return done();
}

// Mouse events for a point of a window, delivered as the window system
// would: a press to the widget under the point, moves and the release to
// the pressed widget, and unaccepted ones on to the parents.
class Mouse final {
public:
	explicit Mouse(gsl::not_null<QWidget*> window) : _window(window) {
	}

	void press(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
		_pressed = under(point);
		_buttons |= button;
		send(_pressed, QEvent::MouseButtonPress, point, button);
	}
	void move(QPoint point) {
		send(
			_pressed ? _pressed.data() : under(point),
			QEvent::MouseMove,
			point,
			Qt::NoButton);
	}
	void release(QPoint point, Qt::MouseButton button = Qt::LeftButton) {
		_buttons &= ~button;
		send(
			_pressed ? _pressed.data() : under(point),
			QEvent::MouseButtonRelease,
			point,
			button);
		_pressed = nullptr;
	}
	void doubleClick(QPoint point) {
		press(point);
		release(point);
		_pressed = under(point);
		_buttons |= Qt::LeftButton;
		send(_pressed, QEvent::MouseButtonDblClick, point, Qt::LeftButton);
		release(point);
	}
	void drag(QPoint from, QPoint to) {
		press(from);
		move((from + to) / 2);
		move(to);
		release(to);
	}

private:
	[[nodiscard]] QWidget *under(QPoint point) const {
		const auto child = _window->childAt(point);
		return child ? child : _window.get();
	}
	void send(
			QWidget *target,
			QEvent::Type type,
			QPoint point,
			Qt::MouseButton button) {
		if (!target) {
			return;
		}
		auto e = QMouseEvent(
			type,
			QPointF(target->mapFrom(_window, point)),
			QPointF(point),
			QPointF(_window->mapToGlobal(point)),
			button,
			_buttons,
			Qt::NoModifier);
		QCoreApplication::sendEvent(target, &e);
	}

	const gsl::not_null<QWidget*> _window;
	QPointer<QWidget> _pressed;
	Qt::MouseButtons _buttons;

};

} // namespace test::window
