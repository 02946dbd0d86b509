#pragma once

#include <QtCore/QString>

class QLabel;

namespace Dialog {

// Sets the interface picture (a resource name without its ".png") on the
// label at the label's size, prepared at 2 or 3 times that size for the
// label's screen.
void SetPreparedPicture(QLabel &label, const QString &resource);

// Sets the printer picture file on the label, fitted into the label's
// size with its aspect ratio kept.
void SetPrinterPicture(QLabel &label, const QString &path);

} // namespace Dialog
