/*
 * Keeps crash record files in the tdata folder: lists the recent ones, writes and removes them,
 * and runs a repeating timer that calls a given pass. Writes and removals go through one
 * background queue in the order they are asked for, and WaitForCrashRecordWrites blocks until it
 * is empty. Listing reads the folder directly, so it can still show files whose removal is queued.
 * The keep flag and the watcher have no lock and belong to one thread.
 */
#include "Graphics/widgets/crash_records.h"

#include "base/timer.h"
#include "core/sandbox.h"
#include "core/settings_globals.h"
#include "crl/crl_queue.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <condition_variable>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Graphics {
namespace {

struct WriterQueue {
	crl::queue queue;
	std::mutex mutex;
	std::condition_variable idle;
	int pending = 0;

	template <typename Callable>
	void async(Callable &&callable) {
		{
			// Counted before the hand-over: a quick task could otherwise finish first, and wait()
			// could return with work still queued.
			const auto lock = std::lock_guard(mutex);
			++pending;
		}
		queue.async([this, callable = std::forward<Callable>(callable)]() mutable {
			// Runs outside the lock, so a slow disk does not hold up callers that queue more work.
			callable();
			const auto lock = std::lock_guard(mutex);
			if (!--pending) {
				idle.notify_all();
			}
		});
	}
	void wait() {
		// Must not be called from a queued task, which would wait for its own end.
		auto lock = std::unique_lock(mutex);
		idle.wait(lock, [&] { return !pending; });
	}
};

auto RecordsKept = false;

[[nodiscard]] WriterQueue &Writer() {
	static auto result = WriterQueue();
	return result;
}

struct Watcher {
	std::unique_ptr<base::Timer> timer;
	std::function<void()> pass;
};

[[nodiscard]] Watcher &CurrentWatcher() {
	static auto result = Watcher();
	return result;
}

void EnsureFolder(const QString &folder) {
	const auto path = QFile::encodeName(folder);
	// mkdir makes one level only; when a parent is missing, mkpath makes the chain and the chmod
	// below narrows the last folder.
	if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
		QDir().mkpath(folder);
	}
	::chmod(path.constData(), 0700);
}

// Writes the whole file, created or truncated, owner only.
void WriteWhole(const QString &path, const QByteArray &bytes) {
	EnsureFolder(QFileInfo(path).absolutePath());
	const auto name = QFile::encodeName(path);
	// The mode here applies only to a file being created; fchmod sets it on one that already
	// exists.
	const auto fd = ::open(
		name.constData(),
		O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
		0600);
	if (fd < 0) {
		return;
	}
	::fchmod(fd, 0600);
	auto written = qint64(0);
	while (written < bytes.size()) {
		const auto result = ::write(
			fd,
			bytes.constData() + written,
			size_t(bytes.size() - written));
		if (result < 0) {
			if (errno == EINTR) {
				continue;
			}
			break;
		}
		// A write may take fewer bytes than offered: if 60 of 100 are taken, the next round offers
		// the other 40.
		written += result;
	}
	::fsync(fd);
	::close(fd);
}

[[nodiscard]] bool InWindow(const QDateTime &time, const QDateTime &now) {
	// File systems without a creation time give an invalid one, and the modification time then
	// decides alone.
	if (!time.isValid()) {
		return false;
	}
	const auto cutoff = now.addSecs(-kCrashRecordWindowSeconds);
	return (time >= cutoff) && (time <= now);
}

[[nodiscard]] QFileInfoList RecordInfos() {
	const auto folder = CrashRecordFolder();
	if (!QDir(folder).exists()) {
		return {};
	}
	return QDir(folder).entryInfoList(
		QStringList{ "crash_*.korvid" },
		QDir::Files,
		QDir::Time);
}

[[nodiscard]] bool Stale(const QFileInfo &info, const QDateTime &now) {
	const auto cutoff = now.addSecs(-kCrashRecordWindowSeconds);
	const auto modified = info.lastModified().toUTC();
	// Not the opposite of recent: a file dated in the future is neither stale nor in the window.
	return modified.isValid() && (modified < cutoff);
}

} // namespace

QString CrashRecordFolder() {
	return gWorkingDir + "tdata/";
}

QString CrashRecordFileName(
		int editorKind,
		const QString &templateName,
		const QString &viewId) {
	auto name = templateName;
	// The underscore separates the fields and slashes would change the folder: kind 2, name
	// "A/B_1" and view "v" give crash_2_AB1_v.korvid.
	name.remove('/').remove('\\').remove('_');
	return QString("crash_%1_%2_%3.korvid").arg(editorKind).arg(name, viewId);
}

bool IsRecentCrashRecord(
		const QDateTime &born,
		const QDateTime &modified,
		const QDateTime &now) {
	const auto utc = now.toUTC();
	return InWindow(born.toUTC(), utc) || InWindow(modified.toUTC(), utc);
}

QStringList crashRecordFiles(const QDateTime &now) {
	auto result = QStringList();
	for (const auto &info : RecordInfos()) {
		if (IsRecentCrashRecord(info.birthTime(), info.lastModified(), now)) {
			result.push_back(info.absoluteFilePath());
		}
	}
	return result;
}

QStringList crashRecordFiles() {
	return crashRecordFiles(QDateTime::currentDateTimeUtc());
}

void removeStaleCrashRecords(const QDateTime &now) {
	const auto utc = now.toUTC();
	for (const auto &info : RecordInfos()) {
		if (Stale(info, utc)
			&& !IsRecentCrashRecord(info.birthTime(), info.lastModified(), utc)) {
			RemoveCrashRecord(info.absoluteFilePath());
		}
	}
}

void clearCrashRecordFiles() {
	const auto now = QDateTime::currentDateTimeUtc();
	// Both steps use the same time, so no file falls between the window and the stale check.
	for (const auto &path : crashRecordFiles(now)) {
		RemoveCrashRecord(path);
	}
	removeStaleCrashRecords(now);
}

void WriteCrashRecord(const QString &path, QByteArray bytes) {
	Writer().async([path, bytes = std::move(bytes)] {
		WriteWhole(path, bytes);
	});
}

void RemoveCrashRecord(const QString &path) {
	// Looked at when the call is made; removals already queued still run after the flag is set.
	if (RecordsKept) {
		return;
	}
	Writer().async([path] {
		QFile::remove(path);
	});
}

void WaitForCrashRecordWrites() {
	Writer().wait();
}

void SetCrashRecordsKept(bool kept) {
	RecordsKept = kept;
}

bool CrashRecordsKept() {
	return RecordsKept;
}

void StartCrashRecordWatcher(std::function<void()> pass, crl::time interval) {
	auto &watcher = CurrentWatcher();
	// A second start is ignored along with its pass and interval until the watcher is stopped.
	if (watcher.timer) {
		return;
	}
	watcher.pass = std::move(pass);
	watcher.timer = std::make_unique<base::Timer>([] {
		auto &watcher = CurrentWatcher();
		if (Core::Quitting()) {
			StopCrashRecordWatcher();
			return;
		}
		if (watcher.pass) {
			watcher.pass();
		}
	});
	// The first pass comes after one full interval, while stale records are removed right away.
	watcher.timer->start(
		interval,
		Qt::CoarseTimer,
		base::Timer::Repeat::Interval);
	removeStaleCrashRecords(QDateTime::currentDateTimeUtc());
}

void StopCrashRecordWatcher() {
	auto &watcher = CurrentWatcher();
	if (watcher.timer) {
		watcher.timer->cancel();
		// The timer may be running this very call.
		watcher.timer.release()->deleteLater();
	}
	watcher.pass = nullptr;
}

bool CrashRecordWatcherRunning() {
	return CurrentWatcher().timer != nullptr;
}

} // namespace Graphics
