#pragma once

#include <QtCore/QString>

#include <functional>

class QFile;

namespace base::Platform {

// The running executable's absolute path, or an empty string.
[[nodiscard]] QString CurrentExecutablePath(int argc, char *argv[]);

void RemoveQuarantine(const QString &path);

// rename(2): replaces an existing target atomically on one file system.
[[nodiscard]] bool RenameWithOverwrite(const QString &from, const QString &to);

// Flushes the file's buffer and then fsync(2)s it; errors are ignored.
void FlushFileData(QFile &file);

// fsync(2) of a folder, so that a file renamed into it survives a power
// cut; false when the folder cannot be opened or synced.
bool SyncDirectory(const QString &path);
// The folder of a file, synced after the file was renamed into place.
bool SyncParentDirectory(const QString &filePath);
// Sees every folder synced (the tests' seam); nullptr removes it.
void SetSyncDirectoryObserver(std::function<void(const QString &path)> observer);

// Removes what an interrupted save of the file through a save file left
// beside it: regular files named "<name>.XXXXXX", six letters and digits
// as the save file's temporary names have them (a suffix of lower-case
// letters alone, such as "backup", is taken as the user's own).
void RemoveStaleSaveFiles(const QString &filePath);

[[nodiscard]] QString BundledResourcesPath();

// Removes a folder tree without following symbolic links; true when the
// folder itself is gone.
bool DeleteDirectory(QString path);

} // namespace base::Platform
