#include "platform/linux/main_window_linux.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>

namespace Platform {
namespace details {

QIcon LoadWindowIcon(const QString &folder) {
	const auto logo = QIcon(folder + "/logo.png");
	// An icon of a missing or broken file is not null, it has no sizes.
	return logo.availableSizes().isEmpty()
		? QIcon(":/App/app_icon.png")
		: logo;
}

} // namespace details

MainWindow::MainWindow()
: _icon(details::LoadWindowIcon(QCoreApplication::applicationDirPath())) {
}

MainWindow::MainWindow(gsl::not_null<Window::Controller*> controller)
: Window::MainWindow(controller)
, _icon(details::LoadWindowIcon(QCoreApplication::applicationDirPath())) {
}

MainWindow::~MainWindow() = default;

void MainWindow::updateWindowIcon() {
	QApplication::setWindowIcon(_icon);
	setWindowIcon(_icon);
}

void MainWindow::createGlobalMenu() {
	// The visible menus are those of the title; this one stays empty.
	_globalMenuBar = new QMenuBar(this);
	_globalMenuBar->hide();
	updateGlobalMenuHook();
}

} // namespace Platform
