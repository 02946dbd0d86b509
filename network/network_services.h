#pragma once

namespace Net {

// Installs the back-end client into the seams that lower layers declared:
// the web fetcher of the data objects, the recent-images reader and the
// object uploader of the file utilities. Call once, before the
// application starts.
void InstallServices();

} // namespace Net
