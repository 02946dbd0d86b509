#pragma once

#include <QtCore/QStringList>

namespace gallery {

// The warnings and errors logged since the last call.
[[nodiscard]] QStringList TakeMessages();

} // namespace gallery
