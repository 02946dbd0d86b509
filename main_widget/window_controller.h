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

	// Replaces the file dialogs (tests).
	static void SetFileDialogs(
		std::function<QString(QString, QString, QString)> one,
		std::function<QStringList(QString, QString, QString)> many);

private:
	::MainWindow _window;
	rpl::lifetime _lifetime;

};

} // namespace Window
