#pragma once

#include <QtCore/QString>

namespace Dialog {

// The model id of a printer's name in the back end's printer model list,
// with the serial-number prefix anywhere in the name; -1 for none.
[[nodiscard]] int getMachineTypeFromPrinterName(const QString &name);

} // namespace Dialog
