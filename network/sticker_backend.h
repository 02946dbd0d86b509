#pragma once

namespace Net {

// Gives the sticker library client and the version check of the panels
// the back end: base URL, REST GET, reply envelope and printer models.
void InstallStickerBackend();

} // namespace Net
