#pragma once

#include "support/settle.h"
#include "Data/data_login_state.h"
#include "dialogs/dialog_content.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/layer_widget.h"
#include "dialogs/window_layers.h"
#include "rpl/event_stream.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <memory>

namespace test::label {

// Delivers what is pending, deferred deletions among them, and then
// events until the windows' layouts stop changing.
inline void Flush() {
	for (auto i = 0; i != 5; ++i) {
		QCoreApplication::processEvents();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}
	test::SettleWindows();
}

inline bool WaitUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}
	return true;
}

// Lets the event loop run for a while, for answers that must not come.
inline void Spin(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
}

inline void Mouse(QWidget *widget, QEvent::Type type, QPoint local) {
	auto e = QMouseEvent(
		type,
		local,
		widget->mapToGlobal(local),
		Qt::LeftButton,
		(type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::LeftButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &e);
}

// A left click in the middle of the widget; it may be gone after.
inline void Click(QWidget *widget) {
	const auto local = widget->rect().center();
	auto move = QMouseEvent(
		QEvent::MouseMove,
		local,
		widget->mapToGlobal(local),
		Qt::NoButton,
		Qt::NoButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &move);
	Mouse(widget, QEvent::MouseButtonPress, local);
	Mouse(widget, QEvent::MouseButtonRelease, local);
}

// The body of the top dialog of the main window.
template <typename Body>
[[nodiscard]] Body *TopBody() {
	const auto stack = Dialog::WindowLayers::Instance().stack();
	const auto layer = stack
		? dynamic_cast<Dialog::DialogLayerWidget*>(stack->currentLayer())
		: nullptr;
	return layer ? dynamic_cast<Body*>(layer->content()) : nullptr;
}

// A login state with a token of the test's choice.
class FakeLogin final : public Data::LoginState {
public:
	QString token() const override {
		return _token;
	}
	void setToken(const QString &token) override {
		_token = token;
	}
	int userId() const override {
		return _token.isEmpty() ? -1 : 7;
	}
	rpl::producer<int> loginResEvent() const override {
		return _codes.events();
	}
	void fireLoginRes(int code) override {
		_codes.fire_copy(code);
	}

private:
	QString _token;
	rpl::event_stream<int> _codes;

};

// Installs a fake login state for a test.
class LoginGuard final {
public:
	LoginGuard() : login(std::make_shared<FakeLogin>()) {
		Data::SetLoginState(login);
	}
	~LoginGuard() {
		Data::SetLoginState(nullptr);
	}
	std::shared_ptr<FakeLogin> login;
};

} // namespace test::label
