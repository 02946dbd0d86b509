#pragma once

#include <QtCore/QString>

namespace Platform {

// Called once the application object exists, and as it goes.
void start();
void finish();

// The name of the single-instance socket and its lock file for the hash
// of the executable's path, in the per-user folder of the channel.
[[nodiscard]] QString SingleInstanceLocalServerName(const QString &hash);

} // namespace Platform

// The data folder of earlier installations: only a folder that still holds
// one of their settings files, else empty.
[[nodiscard]] QString psAppDataPath();
