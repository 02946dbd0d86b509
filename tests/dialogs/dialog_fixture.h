#pragma once

#include "support/settle.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "dialogs/dialog_content.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/layer_widget.h"
#include "dialogs/window_layers.h"
#include "lang/lang_instance.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace test::dialogs {

// Delivers what is pending, deferred deletions among them, and then
// events until the windows' layouts stop changing.
inline void Flush() {
	for (auto i = 0; i != 5; ++i) {
		QCoreApplication::processEvents();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}
	test::SettleWindows();
}

// Runs the event loop until the condition holds.
inline bool WaitUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		QThread::msleep(1);
	}
	return true;
}

// Lets the event loop run for a while, for timers that must not fire.
inline void Spin(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
		QThread::msleep(1);
	}
}

inline void Mouse(
		QWidget *widget,
		QEvent::Type type,
		QPoint local,
		Qt::MouseButton button = Qt::LeftButton) {
	auto e = QMouseEvent(
		type,
		local,
		widget->mapToGlobal(local),
		button,
		(type == QEvent::MouseButtonRelease) ? Qt::NoButton : button,
		Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &e);
}

// A left click in the middle of the widget; the widget may be gone after.
inline void Click(QWidget *widget) {
	const auto local = widget->rect().center();
	Mouse(widget, QEvent::MouseMove, local, Qt::NoButton);
	Mouse(widget, QEvent::MouseButtonPress, local);
	Mouse(widget, QEvent::MouseButtonRelease, local);
}

// A left click at a point of the window, delivered to whatever child is
// on top there.
inline QWidget *ClickAt(QWidget *window, QPoint point) {
	auto target = window->childAt(point);
	if (!target) {
		target = window;
	}
	const auto local = target->mapFrom(window, point);
	Mouse(target, QEvent::MouseMove, local, Qt::NoButton);
	Mouse(target, QEvent::MouseButtonPress, local);
	Mouse(target, QEvent::MouseButtonRelease, local);
	return target;
}

inline void Key(QWidget *widget, int key) {
	auto press = QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &press);
}

// A body whose prepare() runs the given declarations.
class Body final : public Dialog::Content {
public:
	using Prepare = std::function<void(Body *body)>;

	explicit Body(Prepare prepare = nullptr, QSize size = { 300, 200 })
	: _prepare(std::move(prepare))
	, _size(size) {
	}

	int parentResizes = 0;

	void parentResized() override {
		++parentResizes;
	}

public:
	void prepare() override {
		if (_prepare) {
			_prepare(this);
		} else {
			setSize(_size);
		}
	}

private:
	Prepare _prepare;
	QSize _size;

};

// A shown window that dialogs go over, with the language texts and the
// settings the dialogs read.
class DialogsTest : public ::testing::Test {
public:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		gWorkingDir = _dir.path() + '/';
		Lang::SetInstance(&_lang);
		settings = std::make_unique<Core::Settings>();
		Dialog::SetSettingsSource([this]() -> Core::Settings& {
			return *settings;
		});
		Core::SetSettingsWriter([this] { ++settingsWrites; });
		window = std::make_unique<QWidget>();
		window->resize(800, 600);
		window->show();
		Window::SetDialogWindow(window.get());
		Flush();
	}
	void TearDown() override {
		Window::SetDialogWindow(nullptr);
		window = nullptr;
		Flush();
		Core::SetSettingsWriter(nullptr);
		Dialog::SetSettingsSource(nullptr);
		settings = nullptr;
		Lang::SetInstance(nullptr);
		gWorkingDir = QString();
	}

	[[nodiscard]] Dialog::LayerStackWidget *stack() const {
		return Dialog::WindowLayers::Instance().stack();
	}
	[[nodiscard]] std::vector<Dialog::LayerWidget*> layers() const {
		return stack() ? stack()->layers() : std::vector<Dialog::LayerWidget*>();
	}
	[[nodiscard]] Dialog::LayerWidget *top() const {
		return stack() ? stack()->currentLayer() : nullptr;
	}
	[[nodiscard]] Dialog::Content *topBody() const {
		const auto layer = dynamic_cast<Dialog::DialogLayerWidget*>(top());
		return layer ? layer->content() : nullptr;
	}

	// Shows a plain body and returns a guarded pointer to it.
	QPointer<Body> showBody(
			Dialog::LayerOptions options,
			Body::Prepare prepare = nullptr) {
		const auto body = new Body(std::move(prepare));
		const auto result = QPointer<Body>(body);
		EXPECT_EQ(Dialog::show(object_ptr<Dialog::Content>(body), options), 0);
		return result;
	}

	QTemporaryDir _dir;
	Lang::Instance _lang;
	std::unique_ptr<Core::Settings> settings;
	int settingsWrites = 0;
	std::unique_ptr<QWidget> window;

};

} // namespace test::dialogs
