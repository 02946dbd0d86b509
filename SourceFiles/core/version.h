/*
 * Holds the version as a number and as text, which must change together.
 */
#pragma once

#include <QtCore/QtGlobal>

namespace Core {

inline constexpr qint32 kAppVersion = 1009000;
inline constexpr auto kAppVersionStr = "1.9.0";

} // namespace Core
