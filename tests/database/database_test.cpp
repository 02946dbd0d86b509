/*
 * Checks the program's database on real files in temporary folders: where the file is placed, how
 * opening fails, how an older table is upgraded, and how rows behave under several threads. Most
 * tests build their own Database object, and an inner scope closes it before the same folder is
 * opened again. Failures are seen from two sides, the integration's main log for opening and the
 * captured Qt messages for single calls. The last test alone goes through the shared instance().
 */
#include "database_test_helpers.h"

#include "support/test_integration.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using namespace Database;

Dao::Label SampleLabel(std::string id) {
	auto row = Dao::Label();
	row.labelId = std::move(id);
	row.labelName = "K24-94";
	row.width = "50";
	return row;
}

TEST(DatabasePath, SeparatorIsInsertedOnce) {
	EXPECT_EQ(FilePath("/data/Editor/"), "/data/Editor/Korvid/db/editor.db");
	EXPECT_EQ(FilePath("/data/Editor"), "/data/Editor/Korvid/db/editor.db");

	// Both forms of the working folder open the same file.
	auto dir = QTemporaryDir();
	{
		// The scope closes this database before the second one opens the file, so the row found
		// below was read back from disk.
		auto database = ::Database::Database({ .workingDir = dir.path() });
		ASSERT_TRUE(database.database()->insertOrReplaceObject(
			SampleLabel("1"),
			kLabelTable));
	}
	EXPECT_TRUE(QFileInfo(dir.path() + "/Korvid/db/editor.db").isFile());
	auto database = ::Database::Database({ .workingDir = dir.path() + '/' });
	EXPECT_EQ(
		database.database()->getAllObjects<Dao::Label>(kLabelTable).size(),
		1u);
}

TEST(DatabaseOpen, WrongPassphraseFindsNothingAndTracesEachFailure) {
	auto &integration = test::InstallIntegration();
	auto dir = QTemporaryDir();
	{
		auto database = ::Database::Database({ .workingDir = dir.path() });
		ASSERT_TRUE(database.database()->insertOrReplaceObject(
			SampleLabel("1"),
			kLabelTable));
	}

	// Drops what the first, successful opening may have logged, so that the count of one below
	// belongs to the second opening alone.
	integration.clear();
	const auto messages = test::QtMessages();
	{
		auto database = ::Database::Database({
			.workingDir = dir.path(),
			.passphrase = "otherkey",
		});
		const auto opened = integration.mainLines();
		ASSERT_EQ(opened.size(), 1);
		EXPECT_TRUE(opened.front().contains("another passphrase"));
		EXPECT_FALSE(opened.front().contains("otherkey"));

		// Counted after the opening, so the four calls below must add exactly one traced line
		// each. The loop further down goes over all captured lines, those from the opening
		// included.
		const auto before = messages.lines().size();
		EXPECT_TRUE(database.database()->getAllObjects<Dao::Label>(
			kLabelTable).empty());
		EXPECT_FALSE(database.database()->getFirstObject<Dao::Label>(
			kLabelTable).has_value());
		EXPECT_FALSE(database.database()->insertOrReplaceObject(
			SampleLabel("2"),
			kLabelTable));
		auto record = Dao::TemplateRecord();
		EXPECT_FALSE(database.getTemplateRecord(1, record));

		const auto lines = messages.lines();
		ASSERT_EQ(lines.size(), before + 4);
		for (const auto &line : lines) {
			EXPECT_TRUE(line.startsWith("critical default WCDB fatal error: "))
				<< line.toStdString();
			EXPECT_FALSE(line.contains("otherkey"));
		}
		// Opening logged once; the failures went to the tracer only.
		EXPECT_EQ(integration.mainLines().size(), 1);
	}

	// The file was left as it was.
	auto database = ::Database::Database({ .workingDir = dir.path() });
	// Still one row under the default passphrase: the failed opening didn't recreate the file, and
	// label 2 was never written.
	EXPECT_EQ(
		database.database()->getAllObjects<Dao::Label>(kLabelTable).size(),
		1u);
}

TEST(DatabaseOpen, UnopenableFileIsLoggedAndEveryCallFails) {
	auto &integration = test::InstallIntegration();
	auto dir = QTemporaryDir();
	// A plain file where the "Korvid" folder should be.
	auto blocker = QFile(dir.path() + "/Korvid");
	// Opening for writing is what creates the file. With a plain file under that name the folder
	// can't be made, so the database has no place to go.
	ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
	blocker.close();

	integration.clear();
	const auto messages = test::QtMessages();
	auto database = ::Database::Database({ .workingDir = dir.path() });
	const auto opened = integration.mainLines();
	ASSERT_EQ(opened.size(), 1);
	EXPECT_TRUE(opened.front().contains("could not open")) << opened.front().toStdString();
	EXPECT_FALSE(database.database()->insertOrReplaceObject(
		SampleLabel("1"),
		kLabelTable));
	EXPECT_TRUE(database.database()->getAllObjects<Dao::Label>(
		kLabelTable).empty());
	EXPECT_FALSE(messages.lines().isEmpty());
}

// The label table as an older version of the program wrote it.
struct OldLabel : Orm::Object {
	// These names and types have to match columns that Dao::Label still has, or the old values
	// would not be found after the upgrade. The columns left out here are the ones the opening
	// must add.
	std::string labelId = "0";
	int typeId = 0;
	std::string width;
	std::string labelName;

	static const Orm::Binding<OldLabel> &getObjectRelationBinding() {
		static const auto result = Orm::Binding<OldLabel>()
			.column("labelId", &OldLabel::labelId, { .primaryKey = true })
			.column("typeId", &OldLabel::typeId)
			.column("width", &OldLabel::width)
			.column("labelName", &OldLabel::labelName);
		return result;
	}
};

TEST(DatabaseOpen, AddsMissingColumnsAndKeepsOldRows) {
	auto dir = QTemporaryDir();
	{
		// Goes to the ORM directly, since opening through the program's own Database would already
		// create the full table. Path and passphrase are the ones the program uses by default, so
		// the later opening finds this file.
		auto old = Orm::Database(FilePath(dir.path()).toStdString());
		ASSERT_TRUE(old.setCipherKey(DefaultPassphrase().toStdString(), 4096));
		ASSERT_TRUE(old.createTable<OldLabel>(kLabelTable));
		auto row = OldLabel();
		row.labelId = "304";
		row.typeId = 9;
		row.width = "38";
		row.labelName = "ZT-49O";
		ASSERT_TRUE(old.insertObject(row, kLabelTable));
	}
	const auto messages = test::QtMessages();
	auto database = ::Database::Database({ .workingDir = dir.path() });
	EXPECT_TRUE(messages.lines().isEmpty());
	const auto rows = database.database()->getAllObjects<Dao::Label>(
		kLabelTable);
	ASSERT_EQ(rows.size(), 1u);
	const auto &row = rows.front();
	EXPECT_EQ(row.labelId, "304");
	EXPECT_EQ(row.typeId, 9);
	EXPECT_EQ(row.width, "38");
	EXPECT_EQ(row.labelName, "ZT-49O");
	// The old row has no values for the added columns, so they must read as zero, false or an
	// empty string and not make the row fail to load.
	EXPECT_EQ(row.labelType, 0);
	EXPECT_EQ(row.editTop, 0.);
	EXPECT_FALSE(row.isCustom);
	EXPECT_EQ(row.previewLocalPath, "");
	EXPECT_EQ(row.sceneType, "");

	// The added columns take new values like the others.
	auto changed = row;
	changed.sceneType = "10";
	EXPECT_TRUE(database.database()->insertOrReplaceObject(
		changed,
		kLabelTable));
	EXPECT_EQ(
		database.database()->getFirstObject<Dao::Label>(
			kLabelTable)->sceneType,
		"10");
}

TEST(DatabaseRecords, GetTemplateRecord) {
	auto temp = test::TempDatabase();
	auto stored = Dao::TemplateRecord();
	stored.isAutoIncrement = true;
	stored.templateName = "Label1";
	stored.width = 50;
	ASSERT_TRUE(temp.database.database()->insertObject(
		stored,
		kTemplateRecordTable));
	// The database is fresh and holds just this row, so id + 1 below is certain to be missing.
	const auto id = int(*stored.lastInsertedRowID);

	auto record = Dao::TemplateRecord();
	// Marker values: a failed lookup must leave the caller's record alone. A successful one must
	// overwrite every field, so labelid goes from 7 to the stored 0.
	record.templateName = "untouched";
	record.labelid = 7;
	EXPECT_FALSE(temp.database.getTemplateRecord(id + 1, record));
	EXPECT_EQ(record.templateName, "untouched");
	EXPECT_EQ(record.labelid, 7);

	EXPECT_TRUE(temp.database.getTemplateRecord(id, record));
	EXPECT_EQ(record.id, id);
	EXPECT_EQ(record.templateName, "Label1");
	EXPECT_EQ(record.width, 50);
	EXPECT_EQ(record.labelid, 0);
}

TEST(DatabaseThreads, ConcurrentWritesAndTransactions) {
	auto temp = test::TempDatabase();
	auto &db = *temp.database.database();
	constexpr auto kPerThread = 100;

	// Each thread appends only to its own vector, so the ids need no lock; they are merged after
	// both threads are joined.
	auto ids = std::array<std::vector<std::int64_t>, 2>();
	auto threads = std::vector<std::thread>();
	for (auto t = 0; t != 2; ++t) {
		threads.emplace_back([&, t] {
			for (auto i = 0; i != kPerThread; ++i) {
				// True for i = 0, 10 and so on up to 90, which makes ten transactions of two rows
				// in each thread, on top of its 100 single rows.
				if (i % 10 == 0) {
					// A transaction of two rows from this thread only.
					db.runTransaction([&] {
						for (auto j = 0; j != 2; ++j) {
							auto row = Dao::EventTrackingRecord();
							row.isAutoIncrement = true;
							row.cType = "transaction";
							if (!db.insertObject(row, kEventTrackingRecordTable)) {
								// Returning false gives up the whole transaction, so its rows
								// would be missing from the totals below.
								return false;
							}
							ids[t].push_back(*row.lastInsertedRowID);
						}
						return true;
					});
				}
				auto row = Dao::EventTrackingRecord();
				row.isAutoIncrement = true;
				row.cModel = std::to_string(t);
				ASSERT_TRUE(db.insertObject(row, kEventTrackingRecordTable));
				ids[t].push_back(*row.lastInsertedRowID);
			}
		});
	}
	for (auto &thread : threads) {
		thread.join();
	}
	// 2 * (100 + 2 * 10) = 240 rows. Collecting the ids in a set also shows whether a row was
	// given an id that belongs to another: a repeated id would leave the set smaller than 240.
	const auto expected = 2 * (kPerThread + 2 * (kPerThread / 10));
	auto unique = std::set<std::int64_t>(begin(ids[0]), end(ids[0]));
	unique.insert(begin(ids[1]), end(ids[1]));
	EXPECT_EQ(int(unique.size()), expected);
	EXPECT_EQ(
		int(db.getAllObjects<Dao::EventTrackingRecord>(
			kEventTrackingRecordTable).size()),
		expected);
	// Only the single inserts of thread 1 carry this value, as the transaction rows leave cModel
	// unset, so 100 rows match and not 120.
	EXPECT_EQ(
		db.getAllObjects<Dao::EventTrackingRecord>(
			kEventTrackingRecordTable,
			Orm::Column("cModel") == "1").size(),
		std::size_t(kPerThread));
}

TEST(DatabaseInstance, OpensOnceWithTheInstalledSettings) {
	auto dir = QTemporaryDir();
	auto calls = 0;
	// Has to be installed before the first instance() call in the process, because the settings
	// are asked for only once. Four threads then race for that first call, and all must get the
	// same object.
	SetSettingsProvider([&] {
		++calls;
		return Settings{ .workingDir = dir.path() };
	});
	auto first = static_cast<::Database::Database*>(nullptr);
	auto threads = std::vector<std::thread>();
	auto seen = std::array<::Database::Database*, 4>();
	for (auto i = 0; i != 4; ++i) {
		threads.emplace_back([&, i] { seen[i] = ::Database::Database::instance(); });
	}
	for (auto &thread : threads) {
		thread.join();
	}
	first = ::Database::Database::instance();
	for (const auto instance : seen) {
		EXPECT_EQ(instance, first);
	}
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(first->database()->path(), FilePath(dir.path()).toStdString());
	EXPECT_TRUE(QFileInfo(FilePath(dir.path())).isFile());
	// The provider captures calls and dir by reference, so it must not stay installed after this
	// test returns.
	SetSettingsProvider(nullptr);
}

} // namespace
