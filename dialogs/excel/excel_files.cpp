/*
 * Turns a spreadsheet picked by the user into a working copy of its own and records that copy in
 * the import history. The chooser returns a path and touches no file. The import step then checks
 * the file, copies it under a fresh name and reports through its callback, so the caller goes on
 * with the copy and not with the user's file.
 */
#include "dialogs/excel/excel_files.h"

#include "Data/data_import.h"
#include "lang/lang_instance.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QUuid>

namespace Dialog {
namespace {

void Toast(QWidget *parent, ushort key) {
	Ui::Toast::showToast(
		parent ? parent : Window::DialogWindow(),
		Lang::details::Current(key),
		Ui::Toast::Fail,
		3000);
}

} // namespace

QString WorkingCopyPath(const QString &folder, const QString &name) {
	const auto last = name.section('/', -1);
	// Both "report" and "report." leave the suffix empty here and end as xlsx, while "a.b.xls"
	// gives xls.
	const auto dot = last.lastIndexOf('.');
	auto suffix = (dot >= 0) ? last.mid(dot + 1) : QString();
	if (suffix.isEmpty()) {
		suffix = QStringLiteral("xlsx");
	}
	const auto id = QString::fromLatin1(
		QUuid::createUuid().toRfc4122().toHex());
	auto base = folder;
	if (!base.endsWith('/')) {
		base += '/';
	}
	return base + id + '.' + suffix;
}

QString ChooseExcelFile(QWidget *widget) {
	const auto caption = Lang::details::Current(lng_excel_choose);
	const auto folder = QStandardPaths::writableLocation(
		QStandardPaths::DocumentsLocation);
	const auto filter = QStringLiteral("Excel File(*.xls *.xlsx)");
	const auto window = qobject_cast<::MainWindow*>(
		widget ? widget->window() : Window::DialogWindow());
	if (const auto controller = window ? window->windowController() : nullptr) {
		return controller->getFileDialog(caption, folder, filter);
	}
	// The widget may sit in a window of another class, so the dialog window is tried before the
	// call that needs no controller.
	const auto fallback = qobject_cast<::MainWindow*>(Window::DialogWindow());
	if (const auto controller = fallback ? fallback->windowController() : nullptr) {
		return controller->getFileDialog(caption, folder, filter);
	}
	return Window::Controller::RunFileDialog(caption, folder, filter);
}

void ImportExcelIntoHistory(
		QWidget *parent,
		const QString &chosen,
		std::function<void(QString name, QString copy)> done) {
	const auto info = QFileInfo(chosen);
	// An empty path, a folder or a vanished file all fail this test, and done then runs before the
	// function returns.
	if (!info.isFile()) {
		done(QString(), QString());
		return;
	} else if (info.size() >= kMaxExcelFileSize) {
		Toast(parent, lng_import_data_desc2);
		done(QString(), QString());
		return;
	}
	auto history = DataImport();
	QDir().mkpath(history.excelFolder());
	const auto copy = WorkingCopyPath(history.excelFolder(), info.fileName());
	if (!QFile::copy(chosen, copy)) {
		// Nothing is recorded for a file that could not be copied.
		QFile::remove(copy);
		Toast(parent, lng_import_data_upload_file_fail);
		done(QString(), QString());
		return;
	}
	// The lambda holds its own copies of done and copy because it runs after this function has
	// returned.
	history.addHistoryFile(chosen, copy, [=](const QString &name) {
		done(name, copy);
	}, false);
}

} // namespace Dialog
