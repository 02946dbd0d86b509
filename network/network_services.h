#pragma once

namespace Net {

// Installs the back-end client into the seams that lower layers declared:
// the data hub's members (label stock, templates, fonts, font cache), the
// web fetcher of the data objects, the recent-images reader, the
// object uploader of the file utilities and the sticker library's back end. Call once, before the
// application starts.
void InstallServices();

} // namespace Net
