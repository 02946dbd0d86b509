#include "platform/linux/main_window_linux.h"

#include "ui/image/image_prepare.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>

namespace Platform {
namespace details {

QIcon LoadWindowIcon(const QString &folder) {
	// A file beside the program, read like any picture from outside.
	const auto logo = Images::Read({ .path = folder + "/logo.png" }).image;
	return logo.isNull()
		? QIcon(":/App/app_icon.png")
		: QIcon(QPixmap::fromImage(logo));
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
