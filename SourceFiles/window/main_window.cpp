#include "window/main_window.h"

namespace Window {

MainWindow::MainWindow() : RpWindow(nullptr) {
}

void MainWindow::init() {
	createWinId();
	initHook();
	setNativeFrame(false);
	updateWindowIcon();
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

void MainWindow::updateIsActive() {
	_isActive = isActiveWindow()
		&& isVisible()
		&& !(windowState() & Qt::WindowMinimized);
}

} // namespace Window
