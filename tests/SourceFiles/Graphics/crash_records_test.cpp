/*
 * Checks how a view's crash records are named, written, removed and listed, using real files in a
 * temporary working folder. Writes and removals are queued, so the tests call
 * WaitForCrashRecordWrites() before they look at the disk. WorkingFolder swaps the global
 * gWorkingDir and is declared before any canvas, so that the view is gone before the folder is.
 */
#include "Graphics/widgets/crash_records.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/settings_globals.h"
#include "graphics_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <sys/stat.h>
#include <utime.h>

namespace {

struct WorkingFolder {
	QTemporaryDir folder;
	// Saved by the initialiser, before the constructor's body overwrites the global.
	QString previous = gWorkingDir;

	WorkingFolder() {
		gWorkingDir = folder.path() + '/';
	}
	~WorkingFolder() {
		// Has to come first: work still in the queue would otherwise run after the global is
		// restored and the temporary folder deleted.
		Graphics::WaitForCrashRecordWrites();
		gWorkingDir = previous;
	}
};

// The file is closed before its times are set, as a later flush would renew them. An ASSERT here
// leaves only this helper, not the calling test.
void Touch(const QString &path, qint64 secondsAgo) {
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("{}");
	file.close();
	const auto when = QDateTime::currentSecsSinceEpoch() - secondsAgo;
	auto times = utimbuf{ time_t(when), time_t(when) };
	ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

[[nodiscard]] int Mode(const QString &path) {
	// Zeroed, so a failed stat() gives mode 0, which matches none of the expected modes.
	struct stat info = {};
	::stat(QFile::encodeName(path).constData(), &info);
	return int(info.st_mode & 0777);
}

TEST(CrashRecordsTest, NamesAreSanitised) {
	// Underscores separate the parts of the name, so they are dropped from the middle part
	// together with the slashes. An empty middle part leaves two underscores in a row.
	EXPECT_EQ(
		Graphics::CrashRecordFileName(1, "a/b\\c_d", "00ff"),
		"crash_1_abcd_00ff.korvid");
	EXPECT_EQ(Graphics::CrashRecordFileName(2, "", "1"), "crash_2__1.korvid");
}

TEST(CrashRecordsTest, WrittenPrivatelyAndRemovedInOrder) {
	auto working = WorkingFolder();
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();

	// Nothing is unsaved yet, so even a request to write leaves no file.
	view->crashRecord(true);
	Graphics::WaitForCrashRecordWrites();
	EXPECT_TRUE(Graphics::crashRecordFiles().isEmpty());

	view->setSaved(false);
	view->crashRecord(true);
	const auto path = Graphics::CrashRecordFolder() + view->crashRecordName();
	// The removal queued right after the write wins.
	view->crashRecord(false);
	Graphics::WaitForCrashRecordWrites();
	EXPECT_FALSE(QFile::exists(path));

	view->crashRecord(true);
	Graphics::WaitForCrashRecordWrites();
	ASSERT_TRUE(QFile::exists(path));
	EXPECT_EQ(Mode(path), 0600);
	EXPECT_EQ(Mode(Graphics::CrashRecordFolder()), 0700);
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_TRUE(file.readAll().startsWith("{\"direct\":"));
	EXPECT_EQ(Graphics::crashRecordFiles(), QStringList{ path });

	// A view of kind 0 keeps no record.
	view->editorKind = 0;
	// The record was written while the kind was 1. With kind 0 the removal does nothing either, so
	// the file stays.
	view->crashRecord(false);
	Graphics::WaitForCrashRecordWrites();
	EXPECT_TRUE(QFile::exists(path));
	view->editorKind = 1;
}

// A record written before a save holds older content than the saved
// file: the save takes it away, so that no start offers it.
TEST(CrashRecordsTest, SavingRemovesTheRecordOfTheUnsavedContent) {
	auto working = WorkingFolder();
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();

	view->setSaved(false);
	view->crashRecord(true);
	Graphics::WaitForCrashRecordWrites();
	const auto path = Graphics::CrashRecordFolder() + view->crashRecordName();
	ASSERT_TRUE(QFile::exists(path));

	// Marking the view as saved is enough to queue the removal; crashRecord(false) is not called.
	view->setSaved(true);
	Graphics::WaitForCrashRecordWrites();
	EXPECT_FALSE(QFile::exists(path));
	EXPECT_TRUE(Graphics::crashRecordFiles().isEmpty());
	EXPECT_FALSE(view->needCrashRecord());

	// The next change writes a fresh one.
	view->setSaved(false);
	view->crashRecord(true);
	Graphics::WaitForCrashRecordWrites();
	EXPECT_TRUE(QFile::exists(path));

	// Kept records stay through every removal (an end with unsaved labels).
	Graphics::SetCrashRecordsKept(true);
	view->crashRecord(false);
	Graphics::clearCrashRecordFiles();
	// Waits before the flag is lifted, so that anything queued has run while records were still
	// kept.
	Graphics::WaitForCrashRecordWrites();
	Graphics::SetCrashRecordsKept(false);
	EXPECT_TRUE(QFile::exists(path));
	view->crashRecord(false);
	Graphics::WaitForCrashRecordWrites();
	EXPECT_FALSE(QFile::exists(path));
}

TEST(CrashRecordsTest, TheDayWindow) {
	const auto now = QDateTime::currentDateTimeUtc();
	// Negative seconds lie ahead: ago(-3600) is an hour from now.
	const auto ago = [&](qint64 seconds) { return now.addSecs(-seconds); };
	struct Case {
		QDateTime born;
		QDateTime modified;
		bool recent;
	};
	// A valid birth time decides alone, so one hour old is recent even with a change 30 hours ago.
	// Without one the modification time counts: 86400 seconds is still inside, 86401 is not. Times
	// in the future don't count as recent, nor does a record with neither time.
	const auto cases = std::vector<Case>{
		{ ago(60), ago(60), true },
		{ ago(25 * 3600), ago(25 * 3600), false },
		{ ago(-3600), ago(-3600), false },
		{ ago(3600), ago(-3600), true },
		{ ago(3600), ago(30 * 3600), true },
		{ QDateTime(), ago(60), true },
		{ QDateTime(), ago(86400), true },
		{ QDateTime(), ago(86401), false },
		{ QDateTime(), QDateTime(), false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Graphics::IsRecentCrashRecord(c.born, c.modified, now), c.recent)
			<< c.born.toString().toStdString() << " "
			<< c.modified.toString().toStdString();
	}

	auto working = WorkingFolder();
	QDir().mkpath(Graphics::CrashRecordFolder());
	const auto folder = Graphics::CrashRecordFolder();
	Touch(folder + "crash_1_new_a.korvid", 60);
	// Same age and suffix but no crash_ prefix, so it is neither listed nor cleared.
	Touch(folder + "other.korvid", 60);
	const auto listed = Graphics::crashRecordFiles();
	ASSERT_EQ(listed.size(), 1);
	EXPECT_TRUE(listed[0].endsWith("crash_1_new_a.korvid"));

	Graphics::clearCrashRecordFiles();
	Graphics::WaitForCrashRecordWrites();
	EXPECT_FALSE(QFile::exists(folder + "crash_1_new_a.korvid"));
	EXPECT_TRUE(QFile::exists(folder + "other.korvid"));
}

} // namespace
