#pragma once

#include "crl/crl_time.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace Graphics {

// Records older than this are not listed and are removed.
inline constexpr auto kCrashRecordWindowSeconds = 86400;
inline constexpr auto kCrashRecordInterval = crl::time(10000);

// The folder of the records: the working folder's "tdata/".
[[nodiscard]] QString CrashRecordFolder();
// "crash_%1_%2_%3.korvid"; the template name loses "/", "\" and "_".
[[nodiscard]] QString CrashRecordFileName(
	int editorKind,
	const QString &templateName,
	const QString &viewId);

// Whether a record of the times is recent: its creation time, else its
// modification time, within the day before `now`.
[[nodiscard]] bool IsRecentCrashRecord(
	const QDateTime &born,
	const QDateTime &modified,
	const QDateTime &now);

// The recent records, newest first: those whose creation or modification
// time lies within the day before `now` (both ends included).
[[nodiscard]] QStringList crashRecordFiles(const QDateTime &now);
[[nodiscard]] QStringList crashRecordFiles();
// Removes the recent records and those older than the window.
void clearCrashRecordFiles();
// Removes the records older than the window.
void removeStaleCrashRecords(const QDateTime &now);

// The one writer queue of the records: every write and removal runs on it
// in order, off the GUI thread. A record is created 0600 in a 0700 folder.
void WriteCrashRecord(const QString &path, QByteArray bytes);
void RemoveCrashRecord(const QString &path);
// Blocks until the queued writes and removals are done.
void WaitForCrashRecordWrites();
// While kept, removals are dropped: a program that ends with unsaved
// labels leaves their records for the next start to offer.
void SetCrashRecordsKept(bool kept);
[[nodiscard]] bool CrashRecordsKept();

// The watcher: a timer on the GUI thread that runs the pass every interval
// until quitting begins. Started once; the first call wins.
void StartCrashRecordWatcher(
	std::function<void()> pass,
	crl::time interval = kCrashRecordInterval);
void StopCrashRecordWatcher();
[[nodiscard]] bool CrashRecordWatcherRunning();

} // namespace Graphics
