#pragma once

#include <QtCore/QString>

class QFile;

namespace base::Platform {

// The running executable's absolute path, or an empty string.
[[nodiscard]] QString CurrentExecutablePath(int argc, char *argv[]);

void RemoveQuarantine(const QString &path);

// rename(2): replaces an existing target atomically on one file system.
[[nodiscard]] bool RenameWithOverwrite(const QString &from, const QString &to);

// Flushes the file's buffer and then fsync(2)s it; errors are ignored.
void FlushFileData(QFile &file);

[[nodiscard]] QString BundledResourcesPath();

// Removes a folder tree without following symbolic links; true when the
// folder itself is gone.
bool DeleteDirectory(QString path);

} // namespace base::Platform
