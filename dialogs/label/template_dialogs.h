#pragma once

namespace Dialog {

// Installs the log-in prompt, the rename box, the save-as box and the
// share box into the services of the main widget and the document tabs.
void InstallTemplateDialogs();

} // namespace Dialog
