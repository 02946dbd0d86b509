/*
 * Checks the format of a log line, the choice among the ten start log files, and a whole start and
 * finish of the logs. The first two need only a time or a folder of prepared files. The last one
 * changes the integration, the environment and the working folder, then reads the written file
 * back.
 */
#include "logs.h"

#include "base/logs.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "own_process.h"
#include "process_launcher.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

// The time is padded to two digits, and only the first line of a text with line breaks gets the
// prefix.
TEST(LogsTest, MainLineFormat) {
	const auto time = QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7));
	EXPECT_EQ(Logs::MainLine(time, "x"), "[2025.03.03 09:05:07] x\n");
	EXPECT_EQ(Logs::MainLine(time, "a\nb"), "[2025.03.03 09:05:07] a\nb\n");
}

class StartLogTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
	}
	// Opening truncates an existing file and the time is set anew, so a test can call this again
	// to give the same index another age.
	void create(int index, const QDateTime &modified) const {
		auto file = QFile(name(index));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
	}
	QString name(int index) const {
		return _dir.path() + QString("/log_start%1.txt").arg(index);
	}
	QString folder() const {
		return _dir.path() + '/';
	}
	QTemporaryDir _dir;
	QDateTime _base = QDateTime(QDate(2025, 1, 1), QTime(12, 0));
};

TEST_F(StartLogTest, FirstMissingIndexIsTaken) {
	EXPECT_EQ(Logs::ChooseStartIndex(folder()), 0);
	for (auto i = 0; i != 3; ++i) {
		create(i, _base);
	}
	EXPECT_EQ(Logs::ChooseStartIndex(folder()), 3);
	// Index 4 now exists beyond the gap, yet 3 is still the first one missing.
	create(4, _base);
	EXPECT_EQ(Logs::ChooseStartIndex(folder()), 3);
}

TEST_F(StartLogTest, OldestOfTenIsReused) {
	for (auto i = 0; i != 10; ++i) {
		create(i, _base.addSecs(i == 7 ? -100 : i));
	}
	EXPECT_EQ(Logs::ChooseStartIndex(folder()), 7);
	// Indexes 3 and 6 are now equally old, five seconds before the rest; the lower one wins.
	for (auto i = 0; i != 10; ++i) {
		create(i, (i == 3 || i == 6) ? _base.addSecs(-5) : _base);
	}
	EXPECT_EQ(Logs::ChooseStartIndex(folder()), 3);
}

// The logs start once per process: the test runs in a fresh one.
TEST(LogsStartTest, ChoosesFolderAndWritesQueuedLinesInOrder) {
	test::InOwnProcess([&] {
		QTemporaryDir dir;
		ASSERT_TRUE(dir.isValid());
		auto &previous = test::InstallIntegration();
		const auto previousFolder = QDir::currentPath();

		// The launcher installs its integration.
		const auto launcher = test::ProcessLauncher();
		qputenv("XDG_DATA_HOME", (dir.path() + "/data//").toUtf8());
		gWorkingDir = QString();

		// Logged before there is a file, so it is kept and must appear after the header lines but
		// before "Logs started". The line logged after finish must not appear.
		LOG(("early line"));
		Logs::start(launcher);
		LOG(("late line"));
		Logs::finish();
		LOG(("after finish"));

		base::Integration::Set(&previous);
		qunsetenv("XDG_DATA_HOME");
		QDir::setCurrent(previousFolder);

		EXPECT_EQ(gWorkingDir, dir.path() + "/data/Editor/");
		EXPECT_TRUE(QDir(gWorkingDir + "Korvid").exists());
		auto file = QFile(gWorkingDir + "log_start0.txt");
		ASSERT_TRUE(file.open(QIODevice::ReadOnly));
		auto lines = QStringList();
		for (const auto &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
			ASSERT_TRUE(line.startsWith('[')) << line.toStdString();
			// The prefix "[yyyy.MM.dd hh:mm:ss] " has 22 characters; cutting it leaves text that
			// does not depend on the clock.
			lines.push_back(line.mid(22));
		}
		EXPECT_EQ(lines, QStringList({
			"Launched version: 1009000, debug mode: [FALSE]",
			QString("Executable dir: %1, name: %2").arg(gExeDir, gExeName),
			"Initial working dir: " + previousFolder + "/",
			"Working dir: " + gWorkingDir,
			"Command line: ",
			"early line",
			"Logs started",
			"late line",
		}));
		gWorkingDir = QString();
	});
}

} // namespace
