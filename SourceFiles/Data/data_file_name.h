#pragma once

#include <QtCore/QString>

namespace Data {

// The local file name for a download: the last segment of the URL's path,
// fully decoded, when that is a safe base name; otherwise a hash of the
// URL keeping a plain suffix of that segment. Empty for an empty URL.
[[nodiscard]] QString SafeFileName(const QString &url);

// The file name of a downloaded preview picture in a folder that also
// holds other files (the user folder's list caches): SafeFileName with a
// prefix no other file of that folder has. Empty for an empty URL.
[[nodiscard]] QString PreviewFileName(const QString &url);

// Whether the name stays inside its folder as a plain file name.
[[nodiscard]] bool IsSafeFileName(const QString &name);

} // namespace Data
