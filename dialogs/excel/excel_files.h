#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace Dialog {

// Spreadsheets of this size or more are refused.
inline constexpr auto kMaxExcelFileSize = qint64(5 * 1024 * 1024);

// The working copy's name in the Excel folder: 32 hexadecimal digits of a
// new UUID and the suffix of the name's last component ("xlsx" without).
[[nodiscard]] QString WorkingCopyPath(const QString &folder, const QString &name);

// Asks for a spreadsheet through the window's file dialog; empty when none
// was chosen.
[[nodiscard]] QString ChooseExcelFile(QWidget *widget);

// Copies a chosen file into the Excel folder and enters it into the
// import history; done gets the display name and the working copy 100 ms
// later, or an empty name at once when the file was refused (a toast says
// why over the parent).
void ImportExcelIntoHistory(
	QWidget *parent,
	const QString &chosen,
	std::function<void(QString name, QString copy)> done);

} // namespace Dialog
