/*
 * Checks that compaction shrinks a binlog to the live keys without losing what is written
 * meanwhile. The tests fill an engine, let it compact in the background or put a prepared file in
 * place, then compare the records, read directly by Records(), or the values after a reopen, which
 * replays the file. The engine works on a queue of its own, so tests poll with WaitFor() and call
 * sync() to let queued work finish before they look. CatchUp(), which appends the tail of one
 * encrypted file to another, is tested by itself.
 */
#include "cache_test_support.h"
#include "storage/cache/storage_cache_binlog_reader.h"
#include "storage/storage_encrypted_file.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using namespace test::cache;
using Storage::File;

// Record types and counts of a binlog, after its header.
[[nodiscard]] std::vector<std::pair<int, int>> Records(
		const QString &path,
		const Storage::EncryptionKey &key) {
	auto result = std::vector<std::pair<int, int>>();
	auto file = File();
	// A file that does not open or has a wrong header gives an empty list, which a test expecting
	// records then reports.
	if (file.open(path, File::Mode::Read, key) != File::Result::Success) {
		return result;
	}
	const auto settings = Settings();
	if (!BinlogWrapper::ReadHeader(file, settings)) {
		return result;
	}
	auto wrapper = BinlogWrapper(file, settings);
	ReadRecords(
		wrapper,
		&BinlogReader<StoreWithTime>::ReadRecordSize,
		[&](bytes::const_span record) {
			const auto type = int(record[0]);
			// Type 1 holds a single store. The other types start with a head that holds their part
			// count, read here through MultiRemove whichever type it is.
			const auto count = (type == 1)
				? 1
				: int(ReadFrom<MultiRemove>(record).count.get());
			result.emplace_back(type, count);
			return true;
		});
	return result;
}

[[nodiscard]] QByteArray Value(int round) {
	// The letter repeats after 26 rounds, so the number is what tells rounds apart: round 29 gives
	// twenty 'D' and "29".
	return Bytes(20, char('A' + round % 26)) + QByteArray::number(round);
}

class CacheCompactorTest : public testing::Test {
protected:
	[[nodiscard]] QString binlog() const {
		return dir.filePath("cache/0/binlog");
	}
	[[nodiscard]] Settings settings() const {
		auto result = FastSettings();
		// Small limits, so that a handful of keys already fills more than one bundle and chunk.
		result.maxBundledRecords = 4;
		result.compactChunkSize = 3;
		result.readBlockSize = 4096;
		result.compactExcessThreshold = 1; // lowered once filled
		return result;
	}

	QTemporaryDir dir;
	ManualClock clock;
	Storage::EncryptionKey key = MakeKey(1);
};

// Five live keys (one stored three times), one removed key: the new binlog
// holds one store per live key in records of at most four parts.
TEST_F(CacheCompactorTest, RewritesLiveKeys) {
	auto fill = settings();
	fill.compactExcessThreshold = 0;
	{
		auto engine = Engine(dir.filePath("cache"), fill, clock.clock());
		ASSERT_EQ(engine.open(key).type, Error::Type::None);
		for (auto round = 0; round != 3; ++round) {
			ASSERT_EQ(engine.put(Key{ 1, 0 }, Bytes(5, char('a' + round))).type, Error::Type::None);
		}
		for (auto i = 1; i != 6; ++i) {
			ASSERT_EQ(engine.put(Key{ 1, std::uint64_t(i) }, Bytes(5, 'v')).type, Error::Type::None);
		}
		ASSERT_EQ(engine.remove(Key{ 1, 5 }).type, Error::Type::None);
	}
	const auto before = QFile(binlog()).size();

	auto compact = settings();
	compact.compactExcessThreshold = 64;
	auto engine = Engine(dir.filePath("cache"), compact, clock.clock());
	ASSERT_EQ(engine.open(key).type, Error::Type::None);
	EXPECT_TRUE(WaitFor([&] { return QFile(binlog()).size() < before; }));
	engine.sync([](DatabaseObject &) {});

	const auto records = Records(binlog(), key);
	// Keys 0 to 4 are live: five stores, split into a bundle of four and one of one.
	const auto expected = std::vector<std::pair<int, int>>{ { 2, 4 }, { 2, 1 } };
	EXPECT_EQ(records, expected);
	EXPECT_FALSE(QFile::exists(dir.filePath("cache/0/binlog-temp")));
	EXPECT_FALSE(QFile::exists(dir.filePath("cache/0/binlog-ready")));

	engine.close();
	ASSERT_EQ(engine.open(key).type, Error::Type::None);
	EXPECT_EQ(engine.get(Key{ 1, 0 }).bytes, Bytes(5, 'c'));
	for (auto i = 1; i != 5; ++i) {
		EXPECT_EQ(engine.get(Key{ 1, std::uint64_t(i) }).bytes, Bytes(5, 'v'));
	}
	EXPECT_TRUE(engine.get(Key{ 1, 5 }).bytes.isEmpty());
}

// Values keep changing while compactions run: every key ends with its last
// value, and a replay agrees with the map.
TEST_F(CacheCompactorTest, AppendsDuringCompaction) {
	auto compact = settings();
	compact.compactExcessThreshold = 2048;
	auto engine = Engine(dir.filePath("cache"), compact, clock.clock());
	ASSERT_EQ(engine.open(key).type, Error::Type::None);

	constexpr auto kKeys = 40;
	constexpr auto kRounds = 30;
	auto compacted = 0;
	auto largest = qint64(0);
	for (auto round = 0; round != kRounds; ++round) {
		// Posted without waiting, so that they interleave with the
		// compactor's lookups on the engine's queue.
		for (auto i = 0; i != kKeys; ++i) {
			engine.async([=](DatabaseObject &that) {
				that.put(Key{ 7, std::uint64_t(i) }, TaggedValue(Value(round), 0), nullptr);
				// From key 3 on, every third key removes the one before it, so keys 2, 5 and so on
				// up to 38 end absent; 39, the last key, removes 38.
				if (i > 0 && i % 3 == 0) {
					that.remove(Key{ 7, std::uint64_t(i - 1) }, nullptr);
				}
			});
		}
		engine.sync([](DatabaseObject &) {});
		const auto size = QFile(binlog()).size();
		// Appends make the file grow, so a size below the largest seen means a replaced binlog.
		// The largest is never lowered, so later rounds may count the same compaction again: the
		// result tells whether one ran, not how many.
		if (size < largest) {
			++compacted;
		}
		largest = std::max(largest, size);
	}
	EXPECT_TRUE(WaitFor([&] {
		engine.sync([](DatabaseObject &) {});
		return !QFile::exists(dir.filePath("cache/0/binlog-temp"));
	}));
	EXPECT_GT(compacted, 0);

	const auto expected = [&](int i) {
		return (i % 3 == 2) ? QByteArray() : Value(kRounds - 1);
	};
	for (auto i = 0; i != kKeys; ++i) {
		EXPECT_EQ(engine.get(Key{ 7, std::uint64_t(i) }).bytes, expected(i)) << i;
	}
	engine.close();
	ASSERT_EQ(engine.open(key).type, Error::Type::None);
	for (auto i = 0; i != kKeys; ++i) {
		EXPECT_EQ(engine.get(Key{ 7, std::uint64_t(i) }).bytes, expected(i)) << i;
	}
}

// A finished compaction left as "binlog-ready" replaces the binlog when
// the version is opened next.
TEST_F(CacheCompactorTest, ReadyBinlogIsInstalledOnOpen) {
	const auto ready = dir.filePath("cache/0/binlog-ready");
	auto engine = Engine(dir.filePath("cache"), FastSettings(), clock.clock());
	ASSERT_EQ(engine.open(key).type, Error::Type::None);
	ASSERT_EQ(engine.put(Key{ 1, 1 }, Bytes(5, 'a')).type, Error::Type::None);
	engine.close();
	const auto saved = dir.filePath("saved");
	ASSERT_TRUE(QFile::copy(binlog(), saved));
	ASSERT_EQ(engine.open(key).type, Error::Type::None);
	ASSERT_EQ(engine.put(Key{ 1, 2 }, Bytes(5, 'b')).type, Error::Type::None);
	engine.close();
	// The copy was made before key 2 was written, so the loss of that key shows that the ready
	// file, not the binlog, was replayed.
	ASSERT_TRUE(QFile::rename(saved, ready));

	ASSERT_EQ(engine.open(key).type, Error::Type::None);
	EXPECT_FALSE(QFile::exists(ready));
	EXPECT_EQ(engine.get(Key{ 1, 1 }).bytes, Bytes(5, 'a'));
	EXPECT_TRUE(engine.get(Key{ 1, 2 }).bytes.isEmpty());
}

TEST_F(CacheCompactorTest, CatchUpCopiesTheTail) {
	const auto source = dir.filePath("source");
	const auto target = dir.filePath("target");
	auto file = File();
	ASSERT_EQ(file.open(source, File::Mode::Write, key), File::Result::Success);
	auto data = QByteArray(80, 's');
	ASSERT_TRUE(file.write(bytes::make_detached_span(data)));
	file.close();
	ASSERT_EQ(file.open(target, File::Mode::Write, key), File::Result::Success);
	auto head = QByteArray(16, 't');
	ASSERT_TRUE(file.write(bytes::make_detached_span(head)));
	file.close();

	// The number after the key is where in the source's data the copy begins, and the result is
	// how far it got: 80 is the end already, 96 lies behind it and gives 0. Starting at 32 appends
	// 80 - 32 = 48 bytes to the 16 present. The first two calls leave the target unchanged, as its
	// content shows.
	EXPECT_EQ(CatchUp(target, source, key, 80, 32), 80);
	EXPECT_EQ(CatchUp(target, source, key, 96, 32), 0);
	EXPECT_EQ(CatchUp(target, source, key, 32, 32), 80);
	EXPECT_EQ(ReadBinlogData(target, key), QByteArray(16, 't') + QByteArray(48, 's'));
	EXPECT_EQ(CatchUp(target, dir.filePath("missing"), key, 0, 32), 0);
}

} // namespace
