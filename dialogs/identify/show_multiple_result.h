#pragma once

#include "dialogs/identify/decoder_thread.h"

#include <vector>

namespace Dialog {

// Shows the table of the codes over the main window in place of the
// dialog shown.
void ShowMultipleResultPage(const std::vector<BarcodeResult> &results);

} // namespace Dialog
