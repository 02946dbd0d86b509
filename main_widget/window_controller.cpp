/*
 * Opens the program's file dialogs and owns the main window. Each dialog call first looks for a
 * replacement function in one process-wide set and falls back to the Qt dialog when there is none.
 * The member functions give the main window as the dialog's parent, while the static ones give no
 * parent and so work without a Controller.
 */
#include "main_widget/window_controller.h"

#include <QtWidgets/QFileDialog>

namespace Window {
namespace {

struct FileDialogs {
	std::function<QString(QString, QString, QString)> one;
	std::function<QStringList(QString, QString, QString)> many;
	std::function<QString(QString, QString, QString)> save;
};

// Built on first use and shared by all controllers. Nothing locks it, so setting a replacement
// must not overlap with a dialog call on another thread.
FileDialogs &Dialogs() {
	static auto result = FileDialogs();
	return result;
}

} // namespace

void Controller::SetFileDialogs(
		std::function<QString(QString, QString, QString)> one,
		std::function<QStringList(QString, QString, QString)> many) {
	// Both are replaced together; passing an empty function brings the Qt dialog back for that
	// kind.
	Dialogs().one = std::move(one);
	Dialogs().many = std::move(many);
}

void Controller::SetSaveFileDialog(
		std::function<QString(QString, QString, QString)> save) {
	Dialogs().save = std::move(save);
}

QString Controller::RunFileDialog(
		const QString &caption,
		const QString &directory,
		const QString &filter) {
	if (Dialogs().one) {
		return Dialogs().one(caption, directory, filter);
	}
	return QFileDialog::getOpenFileName(nullptr, caption, directory, filter);
}

QString Controller::RunSaveFileDialog(
		const QString &caption,
		const QString &proposed,
		const QString &filter) {
	if (Dialogs().save) {
		return Dialogs().save(caption, proposed, filter);
	}
	return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter);
}

QString Controller::getSaveFileDialog(
		const QString &caption,
		const QString &proposed,
		const QString &filter) {
	// Differs from RunSaveFileDialog() just in the fallback, which has the main window as parent.
	if (Dialogs().save) {
		return Dialogs().save(caption, proposed, filter);
	}
	return QFileDialog::getSaveFileName(&_window, caption, proposed, filter);
}

// The window gets this pointer while the controller is still being built: _lifetime is declared
// after _window and does not exist yet. init() therefore waits for the constructor body, when both
// members are ready.
Controller::Controller() : _window(this) {
	_window.init();
}

Controller::~Controller() {
	// Ends what is bound to the lifetime while _window still exists.
	_lifetime.destroy();
}

::MainWindow *Controller::widget() {
	return &_window;
}

void Controller::finishFirstShow() {
	_window.finishFirstShow();
}

QString Controller::getFileDialog(
		const QString &caption,
		const QString &directory,
		const QString &filter) {
	if (Dialogs().one) {
		return Dialogs().one(caption, directory, filter);
	}
	return QFileDialog::getOpenFileName(&_window, caption, directory, filter);
}

QStringList Controller::getFilesDialog(
		const QString &caption,
		const QString &directory,
		const QString &filter) {
	if (Dialogs().many) {
		return Dialogs().many(caption, directory, filter);
	}
	return QFileDialog::getOpenFileNames(&_window, caption, directory, filter);
}

} // namespace Window
