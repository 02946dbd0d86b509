#pragma once

#include <QtCore/QString>

namespace base {

// Every character with a code of 31 or less becomes a blank, then the
// text is simplified.
[[nodiscard]] QString CleanAndSimplify(QString text);

} // namespace base
