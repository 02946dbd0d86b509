/*
 * Writes timestamped lines to one of ten files, reusing the oldest when all exist. Lines written
 * before start() wait in LogsInMemory; start() picks the working folder, opens the file, logs the
 * launch facts and writes out the queue. finish() drops both the file and the queue, after which
 * writeMain discards its lines. The mutex covers the writes, so threads can log side by side.
 */
#include "logs.h"

#include "base/assertion.h"
#include "base/logs.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "core/version.h"
#include "platform/linux/specific_linux.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Logs {
namespace {

constexpr auto kStartLogs = 10;

struct Data {
	QFile main;
};

// Guards LogsData and the main file; any thread may log.
std::mutex LogsMutex;
std::unique_ptr<Data> LogsData;

// Lines that arrive before start(); nullopt once queueing has ended.
std::optional<std::vector<QString>> LogsInMemory = std::vector<QString>();

QString StartLogPath(const QString &folder, const QString &index) {
	return folder + "log_start" + index + ".txt";
}

bool OpenMain() {
	// start() calls this up to twice; a file opened by the first call is kept.
	if (LogsData->main.isOpen()) {
		return true;
	}
	const auto index = ChooseStartIndex(gWorkingDir);
	LogsData->main.setFileName(
		StartLogPath(gWorkingDir, QString::number(index)));
	return LogsData->main.open(
		QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

// Called with LogsMutex held.
void WriteToFile(const QString &line) {
	if (LogsData && LogsData->main.isOpen()) {
		LogsData->main.write(line.toUtf8());
		// Without the flush, lines still buffered would be lost in a crash.
		LogsData->main.flush();
	}
}

QString DefaultWorkingDir() {
	const auto data = qEnvironmentVariable("XDG_DATA_HOME");
	if (!data.isEmpty()) {
		// The trailing slash matters: file names are appended to the folder directly.
		return QDir::cleanPath(data + "/Editor") + '/';
	}
	const auto home = QDir::homePath();
	if (!home.isEmpty()) {
		return QDir::cleanPath(home + "/.local/share/Editor") + '/';
	}
	return QString();
}

} // namespace

QString MainLine(const QDateTime &time, const QString &text) {
	const auto date = time.date();
	const auto clock = time.time();
	const auto two = [](int value) {
		return QString("%1").arg(value, 2, 10, QChar('0'));
	};
	return QString("[%1.%2.%3 %4:%5:%6] %7\n").arg(
		QString::number(date.year()),
		two(date.month()),
		two(date.day()),
		two(clock.hour()),
		two(clock.minute()),
		two(clock.second()),
		text);
}

int ChooseStartIndex(const QString &folder) {
	auto oldest = -1;
	auto oldestTime = QDateTime();
	for (auto i = 0; i != kStartLogs; ++i) {
		const auto info = QFileInfo(StartLogPath(folder, QString::number(i)));
		if (!info.exists()) {
			return i;
		}
		const auto modified = info.lastModified();
		// Strictly earlier, so the lowest index wins a tie.
		if (oldest < 0 || modified < oldestTime) {
			oldest = i;
			oldestTime = modified;
		}
	}
	return oldest;
}

void start(gsl::not_null<Core::Launcher*> launcher) {
	Assert(LogsData == nullptr);

	// Taken before cForceWorkingDir changes the folder, for the log line below.
	const auto initial = QDir(gWorkingDir).absolutePath() + '/';
	auto chosen = false;
	if (!gWorkingDir.isEmpty()) {
		cForceWorkingDir(gWorkingDir);
		chosen = true;
	} else {
		cForceWorkingDir(DefaultWorkingDir());
		chosen = !gWorkingDir.isEmpty();
	}
	LogsData = std::make_unique<Data>();
	if (!chosen) {
		cForceWorkingDir(gExeDir);
		// With no folder given or found, the executable's folder is tried first; if a log can't be
		// opened there, psAppDataPath() is used.
		if (!OpenMain()) {
			cForceWorkingDir(psAppDataPath());
		}
	}
	// Relative paths resolve against the current folder from here on, so it is set to the chosen
	// one.
	QDir::setCurrent(gWorkingDir);
	QDir().mkpath(gWorkingDir + "Korvid");
	if (!OpenMain()) {
		LogsData = nullptr;
	}

	LOG(("Launched version: %1, debug mode: %2"
		).arg(Core::kAppVersion
		).arg(DebugEnabled() ? "[TRUE]" : "[FALSE]"));
	LOG(("Executable dir: %1, name: %2").arg(gExeDir, gExeName));
	LOG(("Initial working dir: %1").arg(initial));
	LOG(("Working dir: %1").arg(gWorkingDir));
	LOG(("Command line: %1").arg(launcher->argumentsString()));

	auto queued = LogsInMemory
		? std::move(*LogsInMemory)
		: std::vector<QString>();
	// nullopt ends the queueing; an empty vector would go on collecting.
	LogsInMemory = std::nullopt;
	if (LogsData) {
		const auto lock = std::lock_guard(LogsMutex);
		for (const auto &line : queued) {
			WriteToFile(line);
		}
	}
	if (LogsData) {
		LOG(("Logs started"));
	} else {
		LOG(("FATAL: Could not open '%1' for writing log!"
			).arg(gWorkingDir + "log_startXX.txt"));
	}
}

void finish() {
	const auto lock = std::lock_guard(LogsMutex);
	LogsData = nullptr;
	LogsInMemory = std::nullopt;
}

bool started() {
	return LogsData != nullptr;
}

bool DebugEnabled() {
	return false;
}

void writeMain(const QString &text) {
	// Stamped before the lock is taken, so waiting for another thread does not shift the time.
	const auto line = MainLine(QDateTime::currentDateTime(), text);
	const auto lock = std::lock_guard(LogsMutex);
	if (LogsData) {
		WriteToFile(line);
	} else if (LogsInMemory) {
		LogsInMemory->push_back(line);
	}
}

void writeDebug(const QString &) {
}

} // namespace Logs
