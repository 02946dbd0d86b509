#pragma once

#include <QtCore/QByteArray>

namespace base::parse {

// Removes // and /* */ comments outside double-quoted strings, keeping
// the line breaks, so that line numbers stay. A text without comments is
// returned as it is, without a copy.
[[nodiscard]] QByteArray stripComments(const QByteArray &content);

// Advances from over spaces, tabs, carriage returns and line feeds; returns
// whether bytes remain.
bool skipWhitespaces(const char *&from, const char *end);

} // namespace base::parse
