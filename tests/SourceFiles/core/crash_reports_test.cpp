/*
 * Forks a child for each simulated launch and checks from the parent what it leaves on disk. The
 * children inherit gWorkingDir, so successive launches share one temporary folder, and the run
 * marker one leaves or removes decides what the next reports. Results come back only through the
 * wait status and the files.
 */
#include "core/crash_reports.h"
#include "core/settings_globals.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace Reports = Core::LocalCrashReports;

// Runs the body in a child process (the reports start once per process)
// and returns its wait status.
template <typename Body>
int InChild(Body &&body) {
	const auto child = fork();
	if (child == 0) {
		// _exit skips the exit handlers and stdio buffers inherited from the parent, so the test
		// runner's state isn't flushed or torn down twice.
		_exit(body());
	}
	auto status = 0;
	waitpid(child, &status, 0);
	// This is the raw wait status: check WIFEXITED or WIFSIGNALED before taking a code or signal
	// from it.
	return status;
}

class CrashReportsTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		gWorkingDir = _dir.path() + '/';
	}
	void TearDown() override {
		gWorkingDir = QString();
	}
	// Exit code 1 means the previous launch was unclean. The child never claims the marker, so
	// asking leaves an existing one in place.
	int startAndTellUnclean() const {
		return InChild([] {
			Reports::Start();
			const auto unclean = Reports::previousLaunchUnclean();
			Reports::Finish();
			return unclean ? 1 : 0;
		});
	}
	QTemporaryDir _dir;
};

TEST_F(CrashReportsTest, CleanRunRemovesMarker) {
	const auto status = InChild([] {
		Reports::Start();
		// A repeated start must change nothing.
		Reports::Start();
		Reports::ClaimRunMarker();
		const auto marker = QFile::exists(Reports::workingMarkerPath());
		Reports::Finish();
		// A failed expectation in the child would not reach the parent's results, so the verdict
		// travels as the exit code.
		return (marker && !QFile::exists(Reports::workingMarkerPath())) ? 0 : 1;
	});
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	const auto next = startAndTellUnclean();
	ASSERT_TRUE(WIFEXITED(next));
	EXPECT_EQ(WEXITSTATUS(next), 0);
}

TEST_F(CrashReportsTest, FatalSignalWritesReport) {
	const auto status = InChild([] {
		Reports::Start();
		Reports::ClaimRunMarker();
		Reports::SetAnnotation("Zone", "canvas");
		std::raise(SIGSEGV);
		// Reached only if the signal did not end the process, and then WIFSIGNALED fails in the
		// parent.
		return 0;
	});
	ASSERT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(WTERMSIG(status), SIGSEGV);

	const auto reports = QDir(gWorkingDir + "tdata/dumps").entryList(QDir::Files);
	ASSERT_EQ(reports.size(), 1);
	EXPECT_TRUE(QRegularExpression("^crash-\\d+-1\\.txt$").match(reports[0]).hasMatch())
		<< reports[0].toStdString();
	auto file = QFile(gWorkingDir + "tdata/dumps/" + reports[0]);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto lines = QString::fromUtf8(file.readAll()).split('\n');
	ASSERT_GE(lines.size(), 10);
	EXPECT_EQ(lines[0], "Korvid Local Crash Report");
	EXPECT_EQ(lines[1], "Binary: Korvid Label Design");
	EXPECT_EQ(lines[2], "Platform: Linux");
	EXPECT_EQ(lines[3], "Reason: Caught signal 11 (SIGSEGV)");
	EXPECT_EQ(lines[4], "");
	EXPECT_TRUE(lines[5].startsWith("Launched: "));
	EXPECT_EQ(lines[6], "Platform: Linux");
	EXPECT_EQ(lines[7], "Version: 1.9.0");
	EXPECT_EQ(lines[8], "Zone: canvas");
	EXPECT_EQ(lines[10], "Backtrace:");

	// The crashed child never got to Finish(), so its marker is still there.
	const auto next = startAndTellUnclean();
	ASSERT_TRUE(WIFEXITED(next));
	EXPECT_EQ(WEXITSTATUS(next), 1);
}

// A start that hands its files to the running instance never claims the
// marker: the running instance's marker survives it, and a marker that a
// restarted copy claimed survives the end of the old process.
TEST_F(CrashReportsTest, OnlyTheClaimingProcessRemovesTheMarker) {
	QDir().mkpath(gWorkingDir + "tdata");
	// Writes a marker that carries another process's pid, replacing any content already there.
	const auto writeForeign = [] {
		auto marker = QFile(Reports::workingMarkerPath());
		ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
		marker.write("Launched: 2026.01.01 10:00:00\nPid: 999999999\n");
	};
	writeForeign();
	const auto handedOver = InChild([] {
		Reports::Start();
		Reports::Finish();
		return 0;
	});
	ASSERT_TRUE(WIFEXITED(handedOver));
	EXPECT_TRUE(QFile::exists(Reports::workingMarkerPath()));

	const auto restarted = InChild([&] {
		Reports::Start();
		Reports::ClaimRunMarker();
		// The verdict must survive the claim, which comes first here.
		const auto unclean = Reports::previousLaunchUnclean();
		// Plays the restarted copy claiming the marker before the old process ends, so Finish()
		// finds a pid that is not its own.
		writeForeign();
		Reports::Finish();
		return unclean ? 0 : 1;
	});
	ASSERT_TRUE(WIFEXITED(restarted));
	EXPECT_EQ(WEXITSTATUS(restarted), 0);
	EXPECT_TRUE(QFile::exists(Reports::workingMarkerPath()));

	const auto next = startAndTellUnclean();
	ASSERT_TRUE(WIFEXITED(next));
	EXPECT_EQ(WEXITSTATUS(next), 1);
}

} // namespace
