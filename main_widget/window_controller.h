#pragma once

#include "base/weak_ptr.h"
#include "main_widget/main_window.h"
#include "rpl/lifetime.h"

namespace Window {

// Holds the program's one main window; every dialog and file dialog goes
// through it.
class Controller final : public base::has_weak_ptr {
public:
	Controller();
	~Controller();

	[[nodiscard]] ::MainWindow *widget();
	void finishFirstShow();

	[[nodiscard]] QString getFileDialog(
		const QString &caption,
		const QString &directory,
		const QString &filter);
	[[nodiscard]] QStringList getFilesDialog(
		const QString &caption,
		const QString &directory,
		const QString &filter);

	// A save dialog: the chosen path, or empty.
	[[nodiscard]] QString getSaveFileDialog(
		const QString &caption,
		const QString &proposed,
		const QString &filter);

	// Replaces the file dialogs (tests).
	static void SetFileDialogs(
		std::function<QString(QString, QString, QString)> one,
		std::function<QStringList(QString, QString, QString)> many);
	static void SetSaveFileDialog(
		std::function<QString(QString, QString, QString)> save);
	// The open dialog without a window: the replacement when one is set,
	// else a plain dialog.
	[[nodiscard]] static QString RunFileDialog(
		const QString &caption,
		const QString &directory,
		const QString &filter);
	[[nodiscard]] static QString RunSaveFileDialog(
		const QString &caption,
		const QString &proposed,
		const QString &filter);

private:
	::MainWindow _window;
	rpl::lifetime _lifetime;

};

} // namespace Window
