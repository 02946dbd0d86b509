#pragma once

#include <QtCore/QString>

namespace Data {

// The local file name for a download: the last segment of the URL's path,
// fully decoded, when that is a safe base name; otherwise a hash of the
// URL keeping a plain suffix of that segment. Empty for an empty URL.
[[nodiscard]] QString SafeFileName(const QString &url);

// Whether the name stays inside its folder as a plain file name.
[[nodiscard]] bool IsSafeFileName(const QString &name);

} // namespace Data
