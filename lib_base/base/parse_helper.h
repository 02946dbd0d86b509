#pragma once

#include <QtCore/QByteArray>

namespace base::parse {

// Removes // and /* */ comments outside double-quoted strings, keeping
// the line breaks, so that line numbers stay. A text without comments is
// returned as it is, without a copy.
[[nodiscard]] QByteArray stripComments(const QByteArray &content);

} // namespace base::parse
