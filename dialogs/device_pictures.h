#pragma once

#include "ui/widgets/plain_label.h"

#include <QtCore/QString>


namespace Dialog {

// Sets the interface picture (a resource name without its ".png") on the
// label at the label's size, prepared at 2 or 3 times that size for the
// label's screen.
void SetPreparedPicture(Ui::PlainLabel &label, const QString &resource);

// Sets the printer picture file on the label, fitted into the label's
// size with its aspect ratio kept.
void SetPrinterPicture(Ui::PlainLabel &label, const QString &path);

} // namespace Dialog
