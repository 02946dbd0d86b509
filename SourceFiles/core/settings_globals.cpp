/*
 * Defines the process-wide settings and the setters for the working folder and the paths to open.
 */
#include "core/settings_globals.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

QString gExeDir;
QString gExeName;
QString gWorkingDir;
QStringList gSendPaths;
QString gStartUrl;
bool gQuit = false;
int gConfigScale = 0;
bool gManyInstance = false;
int gScreenScale = 100;
QStringList gRestartArguments;

void cForceWorkingDir(const QString &path) {
	gWorkingDir = path;
	if (gWorkingDir.isEmpty()) {
		return;
	}
	gWorkingDir = QDir(gWorkingDir).absolutePath() + '/';
	QDir().mkpath(gWorkingDir);
	// Applied after mkpath(), which leaves an existing folder's permissions alone, so such a
	// folder is narrowed too.
	QFile::setPermissions(
		gWorkingDir,
		QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

void cSetSendPaths(const QStringList &paths) {
	gSendPaths = paths;
}
