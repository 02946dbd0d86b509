/*
 * Checks the cache engine against its files: a version folder holds a binlog and the value files
 * its records name, and an open replays the binlog to rebuild the keys. The tests write with one
 * engine, close it, change files by hand where needed, and open again. Sizes are checked to the
 * byte: a 16 byte header follows File::kDataOffset, then come 48 bytes for a store with time
 * tracking or 32 without, and 16 plus 16 per key for a removal. Old version folders are deleted by
 * a background cleaner, so tests wait for it before looking for them.
 */
#include "cache_test_support.h"
#include "storage/storage_encrypted_file.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace {

using namespace test::cache;
using Storage::File;

constexpr auto kA = Key{ 0x10, 1 };
constexpr auto kB = Key{ 0x20, 2 };
constexpr auto kC = Key{ 0x30, 3 };

class CacheEngineTest : public testing::Test {
protected:
	// Another engine on the same folder. In "engine = make()" the new one is built before the old
	// one is destroyed, so tests close the old one first.
	[[nodiscard]] std::unique_ptr<Engine> make(Settings settings = Settings()) {
		return std::make_unique<Engine>(path(), settings, clock.clock());
	}
	[[nodiscard]] QString path() const {
		return dir.filePath("cache");
	}
	[[nodiscard]] QString version(int number) const {
		return path() + '/' + QString::number(number) + '/';
	}
	[[nodiscard]] QString binlog(int number = 0) const {
		return version(number) + "binlog";
	}

	QTemporaryDir dir;
	ManualClock clock;
	Storage::EncryptionKey key = MakeKey(1);
};

// The value files of a version folder, to put back when a test replays an
// earlier binlog again (an open removes the values its binlog does not name).
[[nodiscard]] QMap<QString, QByteArray> ValueFiles(const QString &folder) {
	auto result = QMap<QString, QByteArray>();
	auto i = QDirIterator(folder, QDir::Files, QDirIterator::Subdirectories);
	while (i.hasNext()) {
		const auto path = i.next();
		// Skips files directly in the folder, such as the binlog, and keeps those in its
		// subfolders.
		if (QFileInfo(path).dir() != QDir(folder)) {
			auto file = QFile(path);
			EXPECT_TRUE(file.open(QIODevice::ReadOnly));
			result.insert(path, file.readAll());
		}
	}
	return result;
}

void PutBack(const QMap<QString, QByteArray> &files) {
	for (auto i = files.begin(); i != files.end(); ++i) {
		QDir().mkpath(QFileInfo(i.key()).absolutePath());
		auto file = QFile(i.key());
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(i.value());
	}
}

TEST_F(CacheEngineTest, PutGetRemoveSurviveReopen) {
	auto engine = make();
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	EXPECT_TRUE(QFile::exists(binlog()));
	// A first open works in version 0 without writing a version file.
	EXPECT_FALSE(QFile::exists(path() + "/version"));

	EXPECT_EQ(engine->put(kA, Bytes(100, 'a'), 5).type, Error::Type::None);
	EXPECT_EQ(engine->put(kB, Bytes(16, 'b')).type, Error::Type::None);
	EXPECT_EQ(engine->put(kC, Bytes(1, 'c')).type, Error::Type::None);
	EXPECT_EQ(engine->remove(kC).type, Error::Type::None);
	EXPECT_EQ(engine->remove(kC).type, Error::Type::None); // absent
	EXPECT_EQ(CountValueFiles(version(0)), 2);

	const auto a = engine->get(kA);
	EXPECT_EQ(a.bytes, Bytes(100, 'a'));
	EXPECT_EQ(a.tag, 5);
	engine->close();

	engine = make();
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	EXPECT_EQ(engine->get(kA).bytes, Bytes(100, 'a'));
	EXPECT_EQ(engine->get(kA).tag, 5);
	EXPECT_EQ(engine->get(kB).bytes, Bytes(16, 'b'));
	EXPECT_TRUE(engine->get(kC).bytes.isEmpty());
	const auto stats = engine->stats();
	EXPECT_EQ(stats.overall.count, 2);
	// 100 of kA plus 16 of kB; the removed kC no longer counts.
	EXPECT_EQ(stats.overall.totalSize, 116);
	ASSERT_TRUE(stats.byTag.contains(5));
	EXPECT_EQ(stats.byTag.find(5)->second.count, 1);
	// kB has tag 0, yet no entry of its own: untagged values count in the overall numbers alone.
	EXPECT_FALSE(stats.byTag.contains(0));
}

// A value file whose store record never reached the binlog (the program
// was killed between the two) is removed at the next open; the named ones
// and files of other names stay.
TEST_F(CacheEngineTest, OrphanValueFilesGoAtOpen) {
	auto engine = make();
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	ASSERT_EQ(engine->put(kA, Bytes(100, 'a')).type, Error::Type::None);
	ASSERT_EQ(engine->put(kB, Bytes(16, 'b')).type, Error::Type::None);
	// The file stays and changes its key, so the replay must follow the move to know that it is
	// still named.
	ASSERT_EQ(engine->move(kB, kC).type, Error::Type::None);
	engine->close();
	ASSERT_EQ(CountValueFiles(version(0)), 2);

	const auto valueFolder = QDir(version(0)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).front();
	const auto named = QDir(version(0) + valueFolder).entryList(QDir::Files).front();
	const auto orphans = QStringList{
		version(0) + valueFolder + "/0123456789AB",
		version(0) + "FF/00112233AAFF",
	};
	// Neither has the form of a value file's name: the orphans have twelve upper case hex digits,
	// these are lower case or no hex at all.
	const auto others = QStringList{
		version(0) + valueFolder + "/notes.txt",
		version(0) + "FF/0123456789ab",
	};
	ASSERT_TRUE(QDir().mkpath(version(0) + "FF"));
	for (const auto &file : orphans + others) {
		// A copy of a real value file, so it is the missing record and not the content that marks
		// the orphans.
		ASSERT_TRUE(QFile::copy(version(0) + valueFolder + '/' + named, file));
	}

	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	for (const auto &file : orphans) {
		EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
	}
	for (const auto &file : others) {
		EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
	}
	EXPECT_EQ(engine->get(kA).bytes, Bytes(100, 'a'));
	EXPECT_EQ(engine->get(kC).bytes, Bytes(16, 'b'));
	EXPECT_TRUE(engine->get(kB).bytes.isEmpty());
}

TEST_F(CacheEngineTest, PutWritesOnlyWhatChanged) {
	auto engine = make();
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	const auto binlogSize = [&] { return QFile(binlog()).size(); };
	const auto start = binlogSize();

	// Empty value under an absent key: nothing written, no error.
	EXPECT_EQ(engine->put(kA, QByteArray()).type, Error::Type::None);
	EXPECT_EQ(binlogSize(), start);

	ASSERT_EQ(engine->put(kA, Bytes(40, 'x')).type, Error::Type::None);
	// One store record of 48 bytes; the same value and tag put again adds nothing.
	EXPECT_EQ(binlogSize(), start + 48);
	ASSERT_EQ(engine->put(kA, Bytes(40, 'x')).type, Error::Type::None);
	EXPECT_EQ(binlogSize(), start + 48);
	EXPECT_EQ(CountValueFiles(version(0)), 1);

	// Another tag or other bytes: a new file at a new place.
	ASSERT_EQ(engine->put(kA, Bytes(40, 'x'), 3).type, Error::Type::None);
	ASSERT_EQ(engine->put(kA, Bytes(40, 'y'), 3).type, Error::Type::None);
	// Three stores so far: the first, the new tag and the new bytes. The file of a replaced value
	// is deleted, so one remains.
	EXPECT_EQ(binlogSize(), start + 3 * 48);
	EXPECT_EQ(CountValueFiles(version(0)), 1);
	EXPECT_EQ(engine->get(kA).bytes, Bytes(40, 'y'));

	// An empty value removes.
	ASSERT_EQ(engine->put(kA, QByteArray()).type, Error::Type::None);
	EXPECT_TRUE(engine->get(kA).bytes.isEmpty());
	EXPECT_EQ(CountValueFiles(version(0)), 0);

	// putIfEmpty keeps a present value.
	auto error = Error{ Error::Type::IO, {} };
	ASSERT_EQ(engine->put(kB, Bytes(8, 'b')).type, Error::Type::None);
	// error starts as IO, so None shows that the callback ran. sync() waits for the call, so the
	// references it captures stay valid.
	engine->sync([&](DatabaseObject &that) {
		that.putIfEmpty(kB, TaggedValue(Bytes(8, 'n'), 0), [&](Error result) {
			error = result;
		});
	});
	EXPECT_EQ(error.type, Error::Type::None);
	EXPECT_EQ(engine->get(kB).bytes, Bytes(8, 'b'));
}

TEST_F(CacheEngineTest, ValueLimitAndDamagedValueFiles) {
	auto settings = Settings();
	settings.maxDataSize = 1000;
	settings.totalSizeLimit = 0;
	auto engine = make(settings);
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	EXPECT_EQ(engine->put(kA, Bytes(1000, 'm')).type, Error::Type::None);
	// The limit is inclusive: 1000 bytes pass, 1001 do not.
	EXPECT_EQ(engine->put(kB, Bytes(1001, 'm')).type, Error::Type::IO);
	EXPECT_TRUE(engine->get(kB).bytes.isEmpty());

	// A value file deleted or changed behind the database's back.
	ASSERT_EQ(engine->put(kB, Bytes(10, 'b')).type, Error::Type::None);
	ASSERT_EQ(CountValueFiles(version(0)), 2);
	auto files = QStringList();
	for (const auto &folder : QDir(version(0)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
		for (const auto &name : QDir(version(0) + folder).entryList(QDir::Files)) {
			files.push_back(version(0) + folder + '/' + name);
		}
	}
	ASSERT_EQ(files.size(), 2);
	for (const auto &file : files) {
		auto value = QFile(file);
		ASSERT_TRUE(value.open(QIODevice::ReadWrite));
		// Shortens the file by 16 bytes, so it no longer holds the whole value.
		ASSERT_TRUE(value.resize(value.size() - 16));
	}
	// A failed read gives an empty value and also drops the key, which is why no entry is left in
	// the statistics.
	EXPECT_TRUE(engine->get(kA).bytes.isEmpty());
	EXPECT_TRUE(engine->get(kB).bytes.isEmpty());
	EXPECT_EQ(engine->stats().overall.count, 0);
}

// Copy and move: {target present, source present} -> what each key holds.
TEST_F(CacheEngineTest, CopyAndMove) {
	// The fields in order: the call, whether kA and kB hold a value before it, and what they hold
	// after it, with an empty array for none.
	struct Case {
		bool move;
		bool fromPresent;
		bool toPresent;
		QByteArray from;
		QByteArray to;
	};
	const auto source = Bytes(30, 's');
	const auto target = Bytes(20, 't');
	// A present target wins: copy and move then change nothing, and the move keeps its source. An
	// absent source is no error.
	for (const auto &[move, fromPresent, toPresent, from, to] : {
			Case{ false, true, false, source, source },
			Case{ false, true, true, source, target },
			Case{ false, false, false, QByteArray(), QByteArray() },
			Case{ true, true, false, QByteArray(), source },
			Case{ true, true, true, source, target },
			Case{ true, false, false, QByteArray(), QByteArray() },
	}) {
		SCOPED_TRACE(testing::Message() << move << fromPresent << toPresent);
		// The engine of the previous case has been destroyed at the end of its round, so the
		// folder can go.
		ASSERT_TRUE(QDir(path()).removeRecursively());
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		if (fromPresent) {
			ASSERT_EQ(engine->put(kA, source, 7).type, Error::Type::None);
		}
		if (toPresent) {
			ASSERT_EQ(engine->put(kB, target).type, Error::Type::None);
		}
		const auto files = CountValueFiles(version(0));
		const auto error = move ? engine->move(kA, kB) : engine->copy(kA, kB);
		EXPECT_EQ(error.type, Error::Type::None);
		// Only a copy that takes place adds a file; a move hands the existing one to the other
		// key.
		const auto copied = !move && fromPresent && !toPresent;
		EXPECT_EQ(CountValueFiles(version(0)), files + (copied ? 1 : 0));

		// The result holds after a replay as well.
		for (auto reopen = 0; reopen != 2; ++reopen) {
			EXPECT_EQ(engine->get(kA).bytes, from);
			const auto value = engine->get(kB);
			EXPECT_EQ(value.bytes, to);
			if (!to.isEmpty()) {
				// The tag travels with the value: 7 from the source, 0 for the target's own.
				EXPECT_EQ(value.tag, (to == source) ? 7 : 0);
			}
			engine->close();
			ASSERT_EQ(engine->open(key).type, Error::Type::None);
		}
	}
}

TEST_F(CacheEngineTest, ClosedDatabaseReportsErrors) {
	auto engine = make();
	const auto versionFile = ComputeBasePath(path()) + "version";
	// The list is evaluated in full, all four calls in order, before the first check.
	for (const auto &error : {
			engine->put(kA, Bytes(4, 'a')),
			engine->remove(kA),
			engine->copy(kA, kB),
			engine->move(kA, kB),
	}) {
		EXPECT_EQ(error.type, Error::Type::IO);
		EXPECT_EQ(error.path, versionFile);
	}
	EXPECT_TRUE(engine->get(kA).bytes.isEmpty());

	// clear while closed writes a new version and reports no error.
	EXPECT_EQ(engine->clear().type, Error::Type::None);
	// Nothing was there before, so the first version is 0; clearing an open version 0 gives 1, as
	// another test shows.
	EXPECT_EQ(ReadVersionValue(ComputeBasePath(path())), 0);
}

TEST_F(CacheEngineTest, WrongKey) {
	{
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		ASSERT_EQ(engine->put(kA, Bytes(4, 'a')).type, Error::Type::None);
	}
	{
		auto engine = make();
		const auto error = engine->open(MakeKey(2));
		EXPECT_EQ(error.type, Error::Type::WrongKey);
		EXPECT_EQ(error.path, ComputeBasePath(path()) + "0/binlog");
		// The failed open leaves the engine closed, so a put fails like on one never opened.
		EXPECT_EQ(engine->put(kA, Bytes(4, 'a')).type, Error::Type::IO);
	}
	auto settings = Settings();
	settings.resetOnWrongKey = true;
	auto engine = make(settings);
	ASSERT_EQ(engine->open(MakeKey(2)).type, Error::Type::None);
	// The old values are given up: the engine moves to version 1 and leaves folder 0 to the
	// cleaner.
	EXPECT_EQ(ReadVersionValue(ComputeBasePath(path())), 1);
	EXPECT_TRUE(engine->get(kA).bytes.isEmpty());
	ASSERT_EQ(engine->put(kB, Bytes(4, 'b')).type, Error::Type::None);
	engine->waitForCleaner();
	EXPECT_FALSE(QDir(version(0)).exists());

	engine->close();
	ASSERT_EQ(engine->open(MakeKey(2)).type, Error::Type::None);
	EXPECT_EQ(engine->get(kB).bytes, Bytes(4, 'b'));
}

// A binlog only opens with the time tracking it was written with.
TEST_F(CacheEngineTest, TimeTrackingMustMatch) {
	auto untracked = Settings();
	untracked.trackEstimatedTime = false;
	struct Case {
		bool writeTracked;
		bool readTracked;
	};
	for (const auto &[writeTracked, readTracked] : {
			Case{ false, false },
			Case{ true, false },
			Case{ false, true },
	}) {
		SCOPED_TRACE(testing::Message() << writeTracked << readTracked);
		ASSERT_TRUE(QDir(path()).removeRecursively());
		auto engine = make(writeTracked ? Settings() : untracked);
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		ASSERT_EQ(engine->put(kA, Bytes(9, 'a')).type, Error::Type::None);
		ASSERT_EQ(engine->remove(kA).type, Error::Type::None);
		ASSERT_EQ(engine->put(kB, Bytes(9, 'b')).type, Error::Type::None);
		// With time tracking this read is written to the binlog as an access record, at the latest
		// on close, and is counted below.
		EXPECT_EQ(engine->get(kB).bytes, Bytes(9, 'b'));
		engine->close();
		// Two stores, a removal and, with tracking, the access of the get.
		const auto record = writeTracked ? 48 : 32;
		const auto access = writeTracked ? 32 : 0;
		// Behind kDataOffset: with tracking 16 + 96 + 32 + 32 = 176 bytes, without it 16 + 64 + 32
		// = 112.
		EXPECT_EQ(
			QFile(binlog()).size(),
			File::kDataOffset + 16 + 2 * record + 32 + access);

		engine = make(readTracked ? Settings() : untracked);
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		const auto same = (writeTracked == readTracked);
		// A mismatch does not fail the open but starts version 1, empty. Without one no version
		// file exists, which value_or() turns into 0.
		EXPECT_EQ(engine->get(kB).bytes, same ? Bytes(9, 'b') : QByteArray());
		EXPECT_TRUE(engine->get(kA).bytes.isEmpty());
		EXPECT_EQ(ReadVersionValue(ComputeBasePath(path())).value_or(0), same ? 0 : 1);
		// The cleaner must not run on while the next round deletes the folder.
		engine->waitForCleaner();
		engine->close();
	}
}

// The cleaner deletes every version folder but the current one, and
// nothing without a version file.
TEST_F(CacheEngineTest, CleanerKeepsTheCurrentVersion) {
	for (const auto withVersion : { true, false }) {
		SCOPED_TRACE(withVersion);
		ASSERT_TRUE(QDir(path()).removeRecursively());
		for (const auto name : { "0", "2", "7", "x" }) {
			// The inner folder makes the deletion recursive, and "x" shows that names which are no
			// numbers go as well.
			ASSERT_TRUE(QDir().mkpath(path() + '/' + name + "/AB"));
		}
		if (withVersion) {
			ASSERT_TRUE(WriteVersionValue(ComputeBasePath(path()), 2));
		}
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		engine->waitForCleaner();
		auto left = QDir(path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
		left.sort();
		const auto expected = withVersion
			? QStringList{ "2" }
			: QStringList{ "0", "2", "7", "x" };
		EXPECT_EQ(left, expected);
	}
}

// Each round opens a new engine, whose first cleaner may end while the
// clear's own one runs: that end must not stand for the clear's cleaner.
TEST_F(CacheEngineTest, ClearStartsAnEmptyVersion) {
	for (auto round = 0; round != 100; ++round) {
		SCOPED_TRACE(round);
		ASSERT_TRUE(QDir(path()).removeRecursively());
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		ASSERT_EQ(engine->put(kA, Bytes(4, 'a')).type, Error::Type::None);
		ASSERT_EQ(engine->clear().type, Error::Type::None);
		EXPECT_EQ(ReadVersionValue(ComputeBasePath(path())), 1);
		EXPECT_TRUE(engine->get(kA).bytes.isEmpty());
		// Written right after the clear, so it must land in folder 1 and survive the cleaner
		// deleting folder 0.
		ASSERT_EQ(engine->put(kB, Bytes(4, 'b')).type, Error::Type::None);
		engine->waitForCleaner();
		ASSERT_FALSE(QDir(version(0)).exists());
		EXPECT_TRUE(QDir(version(1)).exists());
		EXPECT_EQ(engine->get(kB).bytes, Bytes(4, 'b'));
	}
}

TEST_F(CacheEngineTest, FullRemovalBundleIsWrittenAtOnce) {
	auto settings = Settings();
	settings.maxBundledRecords = 4;
	auto engine = make(settings);
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	for (auto i = 0; i != 5; ++i) {
		ASSERT_EQ(engine->put(Key{ 1, std::uint64_t(i) }, Bytes(4, 'r')).type, Error::Type::None);
	}
	const auto before = QFile(binlog()).size();
	// Removals are collected in memory: three leave the binlog as it was, the fourth fills the
	// bundle, which is written at once as 16 + 64 = 80 bytes.
	for (auto i = 0; i != 3; ++i) {
		ASSERT_EQ(engine->remove(Key{ 1, std::uint64_t(i) }).type, Error::Type::None);
	}
	EXPECT_EQ(QFile(binlog()).size(), before);
	ASSERT_EQ(engine->remove(Key{ 1, 3 }).type, Error::Type::None);
	EXPECT_EQ(QFile(binlog()).size(), before + 16 + 4 * 16);

	const auto data = ReadBinlogData(binlog(), key);
	// ReadBinlogData() returns the data without what lies before kDataOffset, so a file size
	// becomes an index by subtracting that.
	const auto head = data.mid(before - File::kDataOffset, 16);
	EXPECT_EQ(int(head[0]), 3);
	EXPECT_EQ(int(head[1]), 4);
}

// A binlog cut at every length: the whole records before the cut stay,
// the next write goes where the cut record began, and a later replay
// finds exactly what was written.
TEST_F(CacheEngineTest, TornBinlogAtEveryLength) {
	constexpr auto kRecords = 3;
	{
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		for (auto i = 0; i != kRecords; ++i) {
			ASSERT_EQ(engine->put(Key{ 5, std::uint64_t(i) }, Bytes(10, char('0' + i))).type, Error::Type::None);
		}
	}
	// The raw encrypted file, so that the cuts below fall at any byte, not just between blocks.
	const auto full = [&] {
		auto file = QFile(binlog());
		EXPECT_TRUE(file.open(QIODevice::ReadOnly));
		return file.readAll();
	}();
	ASSERT_EQ(full.size(), File::kDataOffset + 16 + kRecords * 48);
	const auto values = ValueFiles(version(0));

	for (auto length = File::kDataOffset; length <= full.size(); ++length) {
		SCOPED_TRACE(length);
		{
			auto file = QFile(binlog());
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(full.left(length));
		}
		PutBack(values);
		// Without a whole header the binlog counts as empty.
		const auto data = (length - File::kDataOffset) / 16 * 16;
		// Whole 16 byte blocks are counted, then whole records. For 130 bytes behind kDataOffset
		// data is 128 and (128 - 16) / 48 = 2 records stay.
		const auto kept = std::max((data - 16) / 48, 0);

		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		for (auto i = 0; i != kRecords; ++i) {
			EXPECT_EQ(engine->get(Key{ 5, std::uint64_t(i) }).bytes.isEmpty(), i >= kept);
		}
		ASSERT_EQ(engine->put(Key{ 6, 0 }, Bytes(3, 'n')).type, Error::Type::None);
		// The new record follows the kept ones directly; the remains of the cut one are not in
		// between.
		EXPECT_EQ(QFile(binlog()).size(), File::kDataOffset + 16 + (kept + 1) * 48);
		engine->close();

		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		EXPECT_EQ(engine->get(Key{ 6, 0 }).bytes, Bytes(3, 'n'));
		EXPECT_EQ(engine->stats().overall.count, kept + 1);
		engine->close();
	}
}

// Any one byte of the records changed: no crash, every record before the
// changed one stays, and what is written afterwards replays.
TEST_F(CacheEngineTest, DamagedByteAtEveryPosition) {
	constexpr auto kRecords = 3;
	{
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		for (auto i = 0; i != kRecords; ++i) {
			ASSERT_EQ(engine->put(Key{ 5, std::uint64_t(i) }, Bytes(10, char('0' + i))).type, Error::Type::None);
		}
	}
	const auto read = [&](const QString &name) {
		auto file = QFile(name);
		EXPECT_TRUE(file.open(QIODevice::ReadOnly));
		return file.readAll();
	};
	const auto full = read(binlog());
	const auto values = ValueFiles(version(0));

	for (auto position = 16; position != 16 + kRecords * 48; ++position) {
		SCOPED_TRACE(position);
		{
			auto damaged = full;
			const auto at = File::kDataOffset + position;
			damaged[at] = char(damaged[at] ^ 0x5A); // flips the plain byte
			auto file = QFile(binlog());
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(damaged);
		}
		PutBack(values);
		// The record hit, by integer division: position 70 gives (70 - 16) / 48 = 1, so key 0 must
		// stay. What becomes of the keys from there on is left open.
		const auto record = (position - 16) / 48;
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		for (auto i = 0; i != record; ++i) {
			EXPECT_EQ(engine->get(Key{ 5, std::uint64_t(i) }).bytes, Bytes(10, char('0' + i)));
		}
		ASSERT_EQ(engine->put(Key{ 6, 0 }, Bytes(3, 'n')).type, Error::Type::None);
		engine->close();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		EXPECT_EQ(engine->get(Key{ 6, 0 }).bytes, Bytes(3, 'n'));
		// Checked again after the write: the new record must not have gone over the ones that
		// stayed.
		for (auto i = 0; i != record; ++i) {
			EXPECT_EQ(engine->get(Key{ 5, std::uint64_t(i) }).bytes, Bytes(10, char('0' + i)));
		}
		engine->close();
	}
}

// After a replay stopped at a torn record, its stale bytes behind the next
// record must not be read as a record later (here: a removal of that key).
TEST_F(CacheEngineTest, StaleTailIsNotReplayed) {
	// The third key's bytes read as a removal head of one key, the fourth.
	const auto keys = std::vector<Key>{
		{ 1, 0 },
		{ 2, 0 },
		{ 0x0103, 0 },
		kC,
		{ 0x0300, 0 },
	};
	// Where the bundle of removals begins. They stay in memory until close writes them as one
	// record: a 16 byte head and five keys.
	std::int64_t removalStart = 0;
	{
		auto engine = make();
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		for (const auto &key : keys) {
			ASSERT_EQ(engine->put(key, Bytes(8, 'k')).type, Error::Type::None);
		}
		removalStart = QFile(binlog()).size();
		for (const auto &key : keys) {
			ASSERT_EQ(engine->remove(key).type, Error::Type::None);
		}
		engine->close();
		ASSERT_EQ(QFile(binlog()).size(), removalStart + 16 + 5 * 16);
	}
	{
		auto file = QFile(binlog());
		ASSERT_TRUE(file.open(QIODevice::ReadWrite));
		ASSERT_TRUE(file.resize(removalStart + 80)); // the last key is torn off
	}
	auto engine = make();
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	// The bundle lacks its last key, so none of it is applied, not even the four whole keys.
	EXPECT_EQ(engine->stats().overall.count, 5);
	// This store covers bytes 0 to 47 of the old bundle. The third key lay at 48 to 63 and its
	// first bytes, 3 and 1, read as a removal of one key, the kC behind it at 64 to 79. Left in
	// the file, they would undo this put. The value differs from the stored one because an equal
	// one would write nothing.
	ASSERT_EQ(engine->put(kC, Bytes(8, 'C')).type, Error::Type::None);
	engine->close();

	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	EXPECT_EQ(engine->get(kC).bytes, Bytes(8, 'C'));
}

} // namespace
