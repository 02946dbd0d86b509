#include "base/platform/base_platform_file_utilities.h"

#include "base/assertion.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

namespace base::Platform {
namespace {

// An environment value used as the executable path must name a file.
[[nodiscard]] bool IsRegularFile(const QString &path) {
	const auto info = QFileInfo(path);
	return !path.isEmpty() && info.exists() && info.isFile();
}

// Inside an AppImage: the value of "APPIMAGE", or of "ARGV0" when
// "APPIMAGE" is the mount of a launcher that hides the real file.
[[nodiscard]] QString AppImagePath() {
	const auto appimage = qEnvironmentVariable("APPIMAGE");
	const auto parts = appimage.split('/');
	const auto hidden = (parts.size() >= 5)
		&& (parts[1] == "run")
		&& (parts[2] == "user")
		&& (parts[4] == "appimagelauncherfs");
	return (hidden && qEnvironmentVariableIsSet("ARGV0"))
		? qEnvironmentVariable("ARGV0")
		: appimage;
}

} // namespace

QString CurrentExecutablePath(int argc, char *argv[]) {
	if (qEnvironmentVariableIsSet("APPIMAGE")) {
		if (const auto result = AppImagePath(); IsRegularFile(result)) {
			return result;
		}
	}
	const auto exe = QString("/proc/%1/exe").arg(getpid());
	const auto info = QFileInfo(exe);
	if (info.exists() && info.isSymLink()) {
		return info.canonicalFilePath();
	}
	if (!argc) {
		return QString();
	}
	const auto first = QString::fromLocal8Bit(argv[0]);
	if (first.isEmpty() || QFileInfo::exists(first)) {
		return first;
	}
	const auto found = QStandardPaths::findExecutable(first);
	return found.isEmpty() ? first : found;
}

void RemoveQuarantine(const QString &) {
}

bool RenameWithOverwrite(const QString &from, const QString &to) {
	const auto fromPath = from.toLocal8Bit();
	const auto toPath = to.toLocal8Bit();
	return (rename(fromPath.constData(), toPath.constData()) == 0);
}

void FlushFileData(QFile &file) {
	file.flush();
	if (const auto descriptor = file.handle()) {
		fsync(descriptor);
	}
}

namespace {

std::mutex SyncObserverMutex;
std::function<void(const QString &path)> SyncObserver;

[[nodiscard]] bool IsStaleSaveSuffix(const QString &suffix) {
	if (suffix.size() != 6) {
		return false;
	}
	auto lowerOnly = true;
	for (const auto ch : suffix) {
		if (ch >= 'a' && ch <= 'z') {
			continue;
		} else if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
			lowerOnly = false;
		} else {
			return false;
		}
	}
	return !lowerOnly;
}

} // namespace

bool SyncDirectory(const QString &path) {
	{
		const auto lock = std::lock_guard(SyncObserverMutex);
		if (SyncObserver) {
			SyncObserver(QDir::cleanPath(path));
		}
	}
	const auto name = QFile::encodeName(path);
	const auto descriptor = open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (descriptor < 0) {
		return false;
	}
	const auto result = (fsync(descriptor) == 0);
	close(descriptor);
	return result;
}

bool SyncParentDirectory(const QString &filePath) {
	return SyncDirectory(QFileInfo(filePath).absolutePath());
}

void SetSyncDirectoryObserver(
		std::function<void(const QString &path)> observer) {
	const auto lock = std::lock_guard(SyncObserverMutex);
	SyncObserver = std::move(observer);
}

void RemoveStaleSaveFiles(const QString &filePath) {
	const auto info = QFileInfo(filePath);
	const auto prefix = info.fileName() + '.';
	const auto folder = QDir(info.absolutePath());
	const auto names = folder.entryList(QDir::Files | QDir::Hidden);
	for (const auto &name : names) {
		if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) {
			continue;
		}
		const auto path = folder.filePath(name);
		if (IsStaleSaveSuffix(name.mid(prefix.size()))
			&& !QFileInfo(path).isSymLink()) {
			QFile::remove(path);
		}
	}
}

QString BundledResourcesPath() {
	Unexpected("BundledResourcesPath not implemented.");
}

bool DeleteDirectory(QString path) {
	if (path.endsWith('/')) {
		path.chop(1);
	}
	const auto folder = QFile::encodeName(path);
	const auto d = opendir(folder.constData());
	if (!d) {
		return false;
	}
	while (const auto entry = readdir(d)) {
		if (!std::strcmp(entry->d_name, ".")
			|| !std::strcmp(entry->d_name, "..")) {
			continue;
		}
		const auto child = folder + '/' + QByteArray(entry->d_name);
		struct stat info;
		if (lstat(child.constData(), &info) != 0) {
			break;
		}
		const auto removed = S_ISDIR(info.st_mode)
			? DeleteDirectory(QFile::decodeName(child))
			: (unlink(child.constData()) == 0);
		if (!removed) {
			break;
		}
	}
	closedir(d);
	return (rmdir(folder.constData()) == 0);
}

} // namespace base::Platform
