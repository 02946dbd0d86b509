#pragma once

#include <memory>

namespace Dialog {
class FirmwareDownloader;
} // namespace Dialog

namespace Net {

// Firmware images over https through the network layer: at most five
// redirects, each to an https address; the body held in memory up to the
// limit the caller gives.
[[nodiscard]] std::shared_ptr<Dialog::FirmwareDownloader> CreateFirmwareDownloader();

// Installs it for the firmware update dialog.
void InstallFirmwareDownloader();

} // namespace Net
