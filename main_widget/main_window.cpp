/*
 * Places the editor widget inside the window frame and passes save, load, shortcut and close
 * requests on to it. The constructor builds the stacked body, puts the editor in it and registers
 * the window as the dialog host, which the destructor undoes. Two process-wide hooks, replaced
 * through static setters, supply the scan run by finishFirstShow() and the tracking that starts
 * some time after a show and stops on a close request. Delayed callbacks test Closing() first, so
 * they do nothing once the program is quitting.
 */
#include "main_widget/main_window.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/sandbox.h"
#include "main_widget/main_widget.h"
#include "printing/usb_printer.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QStackedWidget>

namespace {

// In milliseconds, as QTimer::singleShot takes it: 10000 is ten seconds after the show event.
constexpr auto kEventTrackingDelay = 10000;

// Returns a reference to a function-local static, so SetFirstShowScan() replaces the default in
// place. It has to do so before finishFirstShow() reads it; an empty function turns the scan off.
std::function<void()> &FirstShowScan() {
	static auto result = std::function<void()>([] {
		Ui::Platform::UsbPrinter::getInstance()->scanBluetooth(0, true);
	});
	return result;
}

struct EventTracking {
	std::function<void(QWidget*)> start;
	std::function<void()> stop;
};

EventTracking &Tracking() {
	static auto result = EventTracking();
	return result;
}

[[nodiscard]] bool Closing() {
	return QCoreApplication::closingDown() || Core::Quitting();
}

} // namespace

void MainWindow::SetFirstShowScan(std::function<void()> scan) {
	FirstShowScan() = std::move(scan);
}

void MainWindow::SetEventTracking(
		std::function<void(QWidget*)> start,
		std::function<void()> stop) {
	Tracking() = { std::move(start), std::move(stop) };
}

MainWindow::MainWindow(gsl::not_null<Window::Controller*> controller)
: Platform::MainWindow(controller)
, _controller(controller.get())
, _body(new QStackedWidget(bodyWidget())) {
	_main = object_ptr<MainWidget>(new MainWidget(
		_body.data(),
		[=, this](Graphics::View *view) { updateTitleMenuBar(view); }));
	_body->addWidget(_main.data());
	Window::SetDialogWindow(this);
	updateControlsGeometry();
}

MainWindow::~MainWindow() {
	// The registration is cleared only if it still points here, so another window registered since
	// then keeps its place.
	if (Window::DialogWindow() == this) {
		Window::SetDialogWindow(nullptr);
	}
}

Window::Controller *MainWindow::windowController() const {
	return _controller;
}

void MainWindow::finishFirstShow() {
	createGlobalMenu();
	setAttribute(Qt::WA_NoSystemBackground, true);
	show();
	if (const auto &scan = FirstShowScan()) {
		scan();
	}
}

MainWidget *MainWindow::mainWidget() const {
	Expects(_main != nullptr);
	return _main.data();
}

void MainWindow::hideDialogsAndThen(std::function<void()> callback) {
	const auto weak = QPointer<MainWindow>(this);
	const auto run = [=] {
		// The window is the timer's context object, so the callback is dropped if the window is
		// destroyed before the event loop gets to it.
		QTimer::singleShot(0, weak.data(), [=] {
			if (!weak || Closing()) {
				return;
			}
			// repaint() draws at once, so the window is redrawn before the callback starts, even
			// if that callback blocks.
			weak->repaint();
			if (callback) {
				callback();
			}
		});
	};
	if (Window::DialogLayerShown()) {
		const auto once = std::make_shared<bool>(false);
		Window::HideDialogsAndThen([=] {
			// Lets only the first completion through: std::exchange returns false once and true
			// from then on, so a repeated call cannot run the callback twice.
			if (!std::exchange(*once, true)) {
				run();
			}
		});
	} else {
		run();
	}
}

QWidget *MainWindow::toastHostWidget() const {
	return Window::DialogLayerShown()
		? Window::DialogToastHostWidget()
		: nullptr;
}

rpl::producer<> MainWindow::windowSizeChanged() const {
	return _sizeChanges.events();
}

bool MainWindow::save(bool flag) {
	return mainWidget()->saveView(flag);
}

void MainWindow::loadTemplateFromFile(
		const QString &path,
		int templateId,
		QString cloudName,
		int unused) {
	Q_UNUSED(unused);
	mainWidget()->loadTemplateFromFile(path, templateId, cloudName);
}

void MainWindow::loadTemplateFromJson(
		const QString &templateName,
		const QString &json,
		int templateId) {
	mainWidget()->loadTemplateFromJson(templateName, json, templateId);
}

void MainWindow::updateControlsGeometry() {
	Platform::MainWindow::updateControlsGeometry();
	if (_body && bodyWidget()) {
		_body->setGeometry(QRect(QPoint(), bodyWidget()->size()));
	}
}

void MainWindow::keyPressEvent(QKeyEvent *e) {
	const auto main = mainWidget();
	if (main->tabWidgetCount() <= 0) {
		e->ignore();
		return;
	}
	// Print, redo and undo need a visible tab widget, while the close shortcut below works
	// whenever at least one tab exists.
	if (main->tabWidgetVisible()) {
		if (e->matches(QKeySequence::Print)) {
			main->doPrint();
			e->accept();
		}
		if (e->matches(QKeySequence::Redo)) {
			main->currentScene()->view()->redo();
			e->accept();
		}
		if (e->matches(QKeySequence::Undo)) {
			main->currentScene()->view()->undo();
			e->accept();
		}
	}
	if (e->matches(QKeySequence::Close)) {
		main->requestCloseTab();
		e->ignore();
	}
}

void MainWindow::resizeEvent(QResizeEvent *e) {
	Platform::MainWindow::resizeEvent(e);
	_sizeChanges.fire({});
}

void MainWindow::closeEvent(QCloseEvent *e) {
	// The event is always ignored, so the window does not close by itself; what follows is up to
	// requestQuitApp().
	e->ignore();
	if (Tracking().stop) {
		Tracking().stop();
	}
	if (_main) {
		_main->requestQuitApp();
	}
}

void MainWindow::showEvent(QShowEvent *e) {
	Platform::MainWindow::showEvent(e);
	// Each show event arms its own timer, so the start hook can be called again when the window is
	// shown again. Having this as context makes the raw capture valid, since destruction cancels
	// the timer.
	QTimer::singleShot(kEventTrackingDelay, this, [=, this] {
		if (!Closing() && Tracking().start) {
			Tracking().start(this);
		}
	});
}
