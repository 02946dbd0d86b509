/*
 * Writes a text report when the process dies of a fatal signal and keeps a marker file that shows
 * whether the last run ended cleanly. Start prepares everything the signal handler will need ahead
 * of time: the annotation text and the dumps path sit in fixed buffers, and the earlier signal
 * actions are saved. ClaimRunMarker puts this process's id into the marker, and Finish deletes it
 * again. A marker found at the next start therefore means that Finish did not remove it. Atomic
 * flags make repeated calls of Start, ClaimRunMarker and Finish harmless.
 */
#include "core/crash_reports.h"

#include "base/logs.h"
#include "core/settings_globals.h"
#include "core/version.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace Core::LocalCrashReports {
namespace {

constexpr auto kAnnotationsSize = 49152;
constexpr auto kDumpsPathSize = 1024;
constexpr auto kReportSize = 65536;
constexpr auto kMaxFrames = 64;
constexpr int kSignals[] = { SIGABRT, SIGSEGV, SIGILL, SIGFPE, SIGBUS };

std::atomic<bool> Started = false;
std::atomic<bool> Finished = false;
std::atomic<bool> Claimed = false;
std::atomic<bool> MarkerKept = false;
std::atomic<bool> InHandler = false;
std::atomic<unsigned> ReportCounter = 0;
bool PreviousUnclean = false;

std::mutex AnnotationsMutex;
std::map<std::string, std::string> Annotations;
// Flat copy of Annotations, rebuilt on each change, because the handler can neither take the mutex
// nor walk a map that may be half updated.
char AnnotationsText[kAnnotationsSize] = { 0 };
char DumpsPath[kDumpsPathSize] = { 0 };
struct sigaction SavedActions[32];

QString Now() {
	return QDateTime::currentDateTime().toString("yyyy.MM.dd hh:mm:ss");
}

// The closing newline is part of the comparison in MarkerIsOurs: without it, "Pid: 12" could not
// be matched against a whole line as readLine returns it.
[[nodiscard]] QByteArray PidLine() {
	return "Pid: " + QByteArray::number(qint64(::getpid())) + '\n';
}

// Whether the marker on disk was written by this process.
[[nodiscard]] bool MarkerIsOurs() {
	auto marker = QFile(workingMarkerPath());
	if (!marker.open(QIODevice::ReadOnly)) {
		return false;
	}
	const auto pid = PidLine();
	while (!marker.atEnd()) {
		if (marker.readLine(4096) == pid) {
			return true;
		}
	}
	return false;
}

// Called with AnnotationsMutex held.
void RebuildAnnotationsText() {
	auto text = std::string();
	for (const auto &[key, value] : Annotations) {
		text += key + ": " + value + "\n";
	}
	// Longer text is cut at 49151 bytes, which leaves one for the terminator. The map is sorted by
	// key, so the last keys are lost first.
	const auto size = std::min(text.size(), std::size_t(kAnnotationsSize - 1));
	std::memcpy(AnnotationsText, text.data(), size);
	AnnotationsText[size] = '\0';
}

const char *SignalName(int signal) {
	switch (signal) {
	case SIGILL: return "SIGILL";
	case SIGABRT: return "SIGABRT";
	case SIGBUS: return "SIGBUS";
	case SIGFPE: return "SIGFPE";
	case SIGSEGV: return "SIGSEGV";
	}
	return "SIGNAL";
}

// write may take fewer bytes than asked for, so the rest is sent in further rounds. An error ends
// the loop and leaves a shortened report.
void WriteAll(int fd, const char *data, std::size_t size) {
	while (size > 0) {
		const auto written = ::write(fd, data, size);
		if (written <= 0) {
			return;
		}
		data += written;
		size -= std::size_t(written);
	}
}

// Runs on the crashing thread: no allocation and no lock from here on.
void FatalSignalHandler(int signal, siginfo_t *, void *) {
	// A second fatal signal while a report is being written ends the process at once, for example
	// with code 139 for signal 11, instead of recursing.
	if (InHandler.exchange(true)) {
		_exit(128 + signal);
	}
	const auto name = SignalName(signal);

	// DumpsPath gives at most 1023 characters and the file name at most 41, so the whole path fits
	// with its terminator.
	char path[1100];
	std::snprintf(
		path,
		sizeof(path),
		"%scrash-%lld-%u.txt",
		DumpsPath,
		static_cast<long long>(std::time(nullptr)),
		++ReportCounter);
	char reason[128];
	std::snprintf(reason, sizeof(reason), "Caught signal %d (%s)", signal, name);

	// Static, to keep 64 KB off the stack of a thread that may have little left.
	static char report[kReportSize];
	const auto length = std::snprintf(
		report,
		sizeof(report),
		"Korvid Local Crash Report\n"
		"Binary: Korvid Label Design\n"
		"Platform: Linux\n"
		"Reason: %s\n\n"
		"%s\n"
		"Backtrace:\n",
		reason,
		AnnotationsText);

	const auto fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (fd >= 0) {
		// snprintf returns the length it wanted, not the length it stored, so a cut report must be
		// limited to 65535 bytes. This part goes out before the stack is walked and so survives a
		// fault in the unwinding.
		WriteAll(fd, report, std::min(length, kReportSize - 1));
		void *frames[kMaxFrames];
		const auto count = backtrace(frames, kMaxFrames);
		backtrace_symbols_fd(frames, count, fd);
		::close(fd);
	}

	// With the earlier action back in place, the signal raised again gets the treatment it would
	// have had without this handler, such as a core dump.
	if (signal > 0 && signal < 32) {
		sigaction(signal, &SavedActions[signal], nullptr);
	}
	raise(signal);
}

} // namespace

void Start() {
	// Started is not reset anywhere, so the handlers are installed once per process and
	// SavedActions cannot end up holding our own handler.
	if (Started.exchange(true)) {
		return;
	}
	Finished = false;

	SetAnnotation("Launched", Now());
	SetAnnotation("Version", kAppVersionStr);
	SetAnnotation("Platform", "Linux");

	QDir().mkpath(gWorkingDir + "tdata");
	const auto dumps = dumpsPath();
	if (!QDir().mkpath(dumps)) {
		LOG(("LocalCrashReports: could not create dumps directory: %1"
			).arg(dumps));
	}
	// The handler needs a plain byte path in the file system's encoding, since it cannot convert a
	// QString.
	const auto encoded = QFile::encodeName(dumps);
	const auto size = std::min(int(encoded.size()), kDumpsPathSize - 1);
	std::memcpy(DumpsPath, encoded.constData(), size);
	DumpsPath[size] = '\0';

	// The marker belongs to the instance that runs the program: a start
	// that hands its files to a running instance leaves it alone.
	PreviousUnclean = QFile::exists(workingMarkerPath());

	// The first call may load the unwinder, which allocates.
	void *frames[1];
	backtrace(frames, 1);

	for (const auto signal : kSignals) {
		struct sigaction action = {};
		action.sa_sigaction = FatalSignalHandler;
		action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_RESETHAND;
		sigemptyset(&action.sa_mask);
		sigaction(signal, &action, &SavedActions[signal]);
	}
	LOG(("LocalCrashReports: started, dumps at %1").arg(dumps));
}

void ClaimRunMarker() {
	// Started is tested first, so a call made before Start does not use up the single claim.
	if (!Started || Claimed.exchange(true)) {
		return;
	}
	// Must be read before the open below, which creates the file and would make every previous run
	// look unclean.
	PreviousUnclean = QFile::exists(workingMarkerPath());
	auto marker = QFile(workingMarkerPath());
	if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
		const auto lock = std::lock_guard(AnnotationsMutex);
		marker.write(("Launched: " + Now() + "\n").toUtf8());
		marker.write(PidLine());
		marker.write(AnnotationsText);
	}
}

void Finish() {
	if (!Started || Finished.exchange(true)) {
		return;
	}
	// KeepRunMarker has to be called before Finish, as a later call no longer changes the outcome.
	if (MarkerKept) {
		LOG(("LocalCrashReports: finished, the run marker kept."));
		return;
	}
	// A restarted copy may already have claimed the marker as its own.
	if (Claimed && MarkerIsOurs()) {
		QFile::remove(workingMarkerPath());
	}
	LOG(("LocalCrashReports: finished cleanly."));
}

void KeepRunMarker() {
	MarkerKept = true;
}

void SetAnnotation(const std::string &key, const QString &value) {
	const auto lock = std::lock_guard(AnnotationsMutex);
	Annotations[key] = value.toStdString();
	RebuildAnnotationsText();
}

// Reads the remembered answer. Once the marker is claimed, the file on disk says nothing about the
// previous run.
bool previousLaunchUnclean() {
	return PreviousUnclean;
}

QString dumpsPath() {
	return gWorkingDir + "tdata/dumps/";
}

QString workingMarkerPath() {
	return gWorkingDir + "tdata/working";
}

} // namespace Core::LocalCrashReports
