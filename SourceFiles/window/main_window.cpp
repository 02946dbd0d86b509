#include "window/main_window.h"

namespace Window {

MainWindow::MainWindow() : RpWidget(nullptr) {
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

void MainWindow::handleVisibleChangedHook(bool visible) {
	Q_UNUSED(visible);
}

void MainWindow::clearWidgetsHook() {
}

void MainWindow::stateChangedHook(Qt::WindowState state) {
	Q_UNUSED(state);
}

void MainWindow::closeWithoutDestroy() {
	hide();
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
