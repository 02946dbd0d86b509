#include "window/main_window.h"

#include "styles/style_window.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"
#include "ui/ui_utility.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <algorithm>

namespace Window {
namespace {

constexpr auto kFullBandWidth = 1440;
constexpr auto kMiddleBandWidth = 2560;
constexpr auto kMaxFirstHeight = 1000;

} // namespace

QRect FirstGeometry(
		QSize screenSize,
		QRect available,
		QMargins frame,
		int maxWidth,
		int maxHeight) {
	const auto inner = available.marginsRemoved(frame);
	const auto sw = screenSize.width();
	const auto sh = screenSize.height();
	auto width = sw;
	auto height = sh;
	if (sw > kMiddleBandWidth) {
		width = int(sw * 0.7);
		height = int(sh * 0.7);
	} else if (sw > kFullBandWidth) {
		width = int(sw * 0.8);
		height = int(sh * 0.75);
	}
	width = std::min({ width, maxWidth, inner.width() });
	height = std::min({ height, maxHeight, inner.height() });

	// Centred as Qt's integer rectangles compute a centre and a move to it.
	const auto left = std::int64_t(inner.left());
	const auto top = std::int64_t(inner.top());
	const auto right = left + inner.width() - 1;
	const auto bottom = top + inner.height() - 1;
	const auto cx = int((left + right) / 2);
	const auto cy = int((top + bottom) / 2);
	return QRect(
		cx - (width - 1) / 2,
		cy - (height - 1) / 2,
		width,
		height);
}

MainWindow::MainWindow() : RpWindow(nullptr) {
	construct();
}

MainWindow::MainWindow(gsl::not_null<Controller*> controller)
: RpWindow(nullptr)
, _controller(controller.get()) {
	construct();
}

MainWindow::~MainWindow() {
	hide();
}

void MainWindow::construct() {
	_body = object_ptr<Ui::RpWidget>(new Ui::RpWidget(body()));
	style::PaletteChanged(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		updatePalette();
	}, lifetime());
	body()->sizeValue(
	) | rpl::start_with_next([=, this](QSize) {
		updateControlsGeometry();
	}, lifetime());
}

Controller *MainWindow::controller() const {
	return _controller;
}

Ui::RpWidget *MainWindow::bodyWidget() const {
	return _body.data();
}

void MainWindow::init() {
	createWinId();
	initHook();
	if (const auto handle = windowHandle()) {
		QObject::connect(
			handle,
			&QWindow::activeChanged,
			this,
			[=, this] { handleActiveChanged(); },
			Qt::QueuedConnection);
		QObject::connect(
			handle,
			&QWindow::windowStateChanged,
			this,
			[=, this](Qt::WindowState state) { handleStateChanged(state); });
		QObject::connect(
			handle,
			&QWindow::screenChanged,
			this,
			[=, this](QScreen *) { updateMinimumSize(); });
		QObject::connect(
			handle,
			&QWindow::visibleChanged,
			this,
			[=, this](bool visible) { handleVisibleChanged(visible); });
	}
	updatePalette();
	refreshTitleWidget();
	initGeometry();
	updateWindowIcon();
}

void MainWindow::refreshTitleWidget() {
	setNativeFrame(false);
}

int MainWindow::computeMinWidth() const {
	return st::windowMinWidth;
}

int MainWindow::computeMinHeight() const {
	return st::windowMinHeight;
}

void MainWindow::updateMinimumSize() {
	const auto wanted = QSize(computeMinWidth(), computeMinHeight());
	setMinimumSize(wanted);
	if (!QGuiApplication::primaryScreen() || !fitsScreen()) {
		return;
	}

	// A screen smaller than the design's minimum (a high interface scale
	// on a small screen) still holds the whole window. The body's room is
	// the screen's less the frame, whether the frame is the system's or
	// our own title inside the window.
	const auto room = computeDesktopRect().marginsRemoved(
		frameMargins()).size();
	const auto fitted = QSize(
		std::min(wanted.width(), std::max(1, room.width())),
		std::min(wanted.height(), std::max(1, room.height())));
	if (fitted != wanted) {
		setMinimumSize(fitted);
	}
}

void MainWindow::initGeometry() {
	updateMinimumSize();
	if (initGeometryFromSystem()) {
		return;
	}
	const auto screen = QGuiApplication::primaryScreen();
	if (!screen) {
		return;
	}
	const auto available = computeDesktopRect();
	const auto first = FirstGeometry(
		screen->size(),
		available,
		frameMargins(),
		st::windowMaxWidth,
		style::ConvertScale(kMaxFirstHeight));
	setGeometry(first);

	// A minimum above the first size (a high interface scale) grows the
	// window from its corner: it then stands centred on the screen rather
	// than partly off it. The body is compared with the room for it; our
	// own title stands above the body inside the window.
	const auto area = available.marginsRemoved(frameMargins());
	const auto outer = QWidget::geometry();
	const auto above = QPoint(first.x() - outer.x(), first.y() - outer.y());
	const auto body = QRect(
		outer.topLeft() + above,
		outer.size() - QSize(above.x(), above.y()));
	if (fitsScreen() && !area.contains(body)) {
		const auto place = [](int start, int room, int size) {
			return start + std::max(0, room - size) / 2;
		};
		const auto to = QPoint(
			place(area.x(), area.width(), body.width()),
			place(area.y(), area.height(), body.height()));
		QWidget::move(QWidget::pos() + (to - body.topLeft()));
	}
}

void MainWindow::updatePalette() {
	Ui::ForceFullRepaint(this);
	auto p = palette();
	p.setBrush(QPalette::Window, QBrush(st::windowBg->c));
	setPalette(p);
}

void MainWindow::updateControlsGeometry() {
	if (_body) {
		_body->setGeometry(QRect(QPoint(), body()->size()));
	}
}

void MainWindow::handleStateChanged(Qt::WindowState state) {
	stateChangedHook(state);
	updateControlsGeometry();
}

void MainWindow::handleVisibleChanged(bool visible) {
	handleVisibleChangedHook(visible);
}

void MainWindow::handleActiveChanged() {
	checkActivation();
}

void MainWindow::activate() {
	setWindowState(windowState() & ~Qt::WindowMinimized);
	setVisible(true);
	raise();
	activateWindow();
}

bool MainWindow::isActiveForTrayMenu() {
	updateIsActive();
	return isHidden() ? false : _isActive;
}

void MainWindow::fixOrder() {
}

void MainWindow::setInnerFocus() {
	setFocus(Qt::OtherFocusReason);
}

void MainWindow::checkActivation() {
}

void MainWindow::initHook() {
}

void MainWindow::handleVisibleChangedHook(bool visible) {
	Q_UNUSED(visible);
}

void MainWindow::clearWidgetsHook() {
}

void MainWindow::stateChangedHook(Qt::WindowState state) {
	Q_UNUSED(state);
}

void MainWindow::unreadCounterChangedHook() {
}

void MainWindow::closeWithoutDestroy() {
	hide();
}

void MainWindow::updateGlobalMenuHook() {
}

void MainWindow::createGlobalMenu() {
}

void MainWindow::workmodeUpdated(Core::Settings::WorkMode mode) {
	Q_UNUSED(mode);
}

bool MainWindow::initGeometryFromSystem() {
	return false;
}

bool MainWindow::fitsScreen() const {
	// Off screen no one sees a screen the window could stand out of: it
	// keeps the design's size there.
	return QGuiApplication::platformName() != QLatin1String("offscreen");
}

QRect MainWindow::computeDesktopRect() const {
	const auto handle = windowHandle();
	const auto screen = handle ? handle->screen() : nullptr;
	return screen
		? screen->availableGeometry()
		: QGuiApplication::primaryScreen()->availableGeometry();
}

void MainWindow::updateIsActive() {
	_isActive = isActiveWindow()
		&& isVisible()
		&& !(windowState() & Qt::WindowMinimized);
}

rpl::producer<> MainWindow::leaveEvents() const {
	return _leaveEvents.events();
}

void MainWindow::leaveEventHook(QEvent *e) {
	RpWindow::leaveEventHook(e);
	_leaveEvents.fire({});
}

} // namespace Window
