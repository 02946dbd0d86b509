#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// Process-wide values read from the command line and the executable.
extern QString gExeDir;
extern QString gExeName;
extern QString gWorkingDir;
extern QStringList gSendPaths;
extern QString gStartUrl;
extern bool gQuit;
extern int gConfigScale;
extern bool gManyInstance;
extern int gScreenScale;
// What a restart of the program passes on of its command line.
extern QStringList gRestartArguments;

// Makes path absolute with a trailing "/", creates it for the owner only
// and stores it in gWorkingDir; an empty path only clears gWorkingDir.
void cForceWorkingDir(const QString &path);
void cSetSendPaths(const QStringList &paths);
