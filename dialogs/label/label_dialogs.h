#pragma once

namespace Core {
struct Label;
} // namespace Core

namespace Dialog {

// The custom label dialog on a label record; with `closeOnCancel` false
// its Cancel returns to the label picker.
void ShowCreateLabel(const Core::Label &label, bool closeOnCancel);

// Puts the label and template dialogs behind the seams of the lower
// layers: the saver's save dialog and the custom label dialog.
void InstallLabelDialogs();

} // namespace Dialog
