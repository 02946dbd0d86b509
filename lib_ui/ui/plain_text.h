#pragma once

#include <QtCore/QString>

class QApplication;
class QWidget;

namespace Ui {

// A style sheet that names pictures only among the program's own
// resources: each url() of another name is emptied, so that no picture is
// read from outside through it.
[[nodiscard]] QString ResourceOnlyStyleSheet(const QString &sheet);
void SetStyleSheet(QWidget *widget, const QString &sheet);
void SetStyleSheet(QApplication *application, const QString &sheet);

} // namespace Ui
