#include "cache_test_support.h"
#include "storage/storage_encrypted_file.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using namespace test::cache;

constexpr auto kDay = 24 * 60 * 60;

class CacheLimitsTest : public testing::Test {
protected:
	[[nodiscard]] std::unique_ptr<Engine> make(const Settings &settings) {
		return std::make_unique<Engine>(dir.filePath("cache"), settings, clock.clock());
	}
	[[nodiscard]] bool present(Engine &engine, const Key &key) {
		auto result = false;
		engine.sync([&](DatabaseObject &that) {
			result = !that.getManyRaw({ key }).empty();
		});
		return result;
	}

	QTemporaryDir dir;
	ManualClock clock;
	Storage::EncryptionKey key = MakeKey(1);
};

TEST_F(CacheLimitsTest, PruneByTime) {
	for (const auto &[age, removed] : {
			std::pair{ 31 * kDay - 1, false },
			std::pair{ 31 * kDay + 1, true },
	}) {
		SCOPED_TRACE(age);
		ASSERT_TRUE(QDir(dir.filePath("cache")).removeRecursively());
		const auto start = clock.seconds.load();
		auto engine = make(FastSettings());
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		ASSERT_EQ(engine->put(Key{ 1, 1 }, Bytes(10, 'o')).type, Error::Type::None);

		// The next use of the database finds the stale entry.
		clock.seconds = start + age;
		ASSERT_EQ(engine->put(Key{ 1, 2 }, Bytes(10, 'n')).type, Error::Type::None);
		if (removed) {
			EXPECT_TRUE(WaitFor([&] { return !present(*engine, Key{ 1, 1 }); }));
		} else {
			QThread::msleep(200);
			EXPECT_TRUE(present(*engine, Key{ 1, 1 }));
		}
		engine->close();
		clock.seconds = start;
	}
}

// A recorded use survives a replay and keeps the entry from the time limit.
TEST_F(CacheLimitsTest, UseTimeSurvivesReopen) {
	const auto start = clock.seconds.load();
	auto engine = make(FastSettings());
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	ASSERT_EQ(engine->put(Key{ 1, 1 }, Bytes(10, 'u')).type, Error::Type::None);
	ASSERT_EQ(engine->put(Key{ 1, 2 }, Bytes(10, 'o')).type, Error::Type::None);
	clock.seconds = start + 20 * kDay;
	EXPECT_EQ(engine->get(Key{ 1, 1 }).bytes, Bytes(10, 'u'));
	engine->close();

	clock.seconds = start + 32 * kDay;
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	EXPECT_TRUE(WaitFor([&] { return !present(*engine, Key{ 1, 2 }); }));
	EXPECT_TRUE(present(*engine, Key{ 1, 1 }));
}

// A wall clock that went back is anchored again by an empty access record;
// the use clock itself never goes back.
TEST_F(CacheLimitsTest, WallClockGoingBack) {
	const auto binlog = dir.filePath("cache/0/binlog");
	auto engine = make(FastSettings());
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	ASSERT_EQ(engine->put(Key{ 1, 1 }, Bytes(10, 'u')).type, Error::Type::None);
	engine->close();
	const auto size = QFile(binlog).size();

	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	engine->close();
	EXPECT_EQ(QFile(binlog).size(), size);

	clock.seconds -= kDay;
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	EXPECT_EQ(QFile(binlog).size(), size + 16);
	clock.seconds += 2 * 60 * 60;
	ASSERT_EQ(engine->put(Key{ 1, 2 }, Bytes(10, 'n')).type, Error::Type::None);
	engine->sync([&](DatabaseObject &that) {
		const auto entries = that.getManyRaw({ Key{ 1, 1 }, Key{ 1, 2 } });
		ASSERT_EQ(entries.size(), 2);
		EXPECT_EQ(
			entries[1].second.useTime - entries[0].second.useTime,
			2 * 60 * 60);
	});
}

// Entries put in the order given (oldest first): the size step removes
// the oldest entries that together cover the excess.
TEST_F(CacheLimitsTest, PruneBySize) {
	struct Case {
		std::int64_t limit;
		std::vector<int> sizes;
		std::vector<bool> removed;
	};
	for (const auto &[limit, sizes, removed] : {
			Case{ 1000, { 600, 500, 400 }, { true, false, false } },
			Case{ 700, { 300, 400, 500 }, { true, true, false } },
			Case{ 1000, { 400, 300, 300 }, { false, false, false } },
	}) {
		SCOPED_TRACE(limit);
		ASSERT_TRUE(QDir(dir.filePath("cache")).removeRecursively());
		auto settings = FastSettings();
		settings.maxDataSize = 600;
		settings.totalSizeLimit = limit;
		auto engine = make(settings);
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		for (auto i = 0; i != int(sizes.size()); ++i) {
			clock.seconds += 10; // one use-clock step at least
			ASSERT_EQ(engine->put(Key{ 2, std::uint64_t(i) }, Bytes(sizes[i], 'z')).type, Error::Type::None);
		}
		const auto expected = [&, &sizes = sizes, &removed = removed] {
			for (auto i = 0; i != int(sizes.size()); ++i) {
				if (present(*engine, Key{ 2, std::uint64_t(i) }) == removed[i]) {
					return false;
				}
			}
			return true;
		};
		EXPECT_TRUE(WaitFor(expected));
		QThread::msleep(50);
		EXPECT_TRUE(expected());
		engine->close();
	}
}

// More stale keys than one chunk, queued by tag, all go; others stay.
TEST_F(CacheLimitsTest, ClearByTagInChunks) {
	auto settings = FastSettings();
	settings.staleRemoveChunk = 2;
	auto engine = make(settings);
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	for (auto i = 0; i != 7; ++i) {
		const auto tag = std::uint8_t((i == 3) ? 2 : 1);
		ASSERT_EQ(engine->put(Key{ 3, std::uint64_t(i) }, Bytes(4, 't'), tag).type, Error::Type::None);
	}
	auto error = Error{ Error::Type::IO, {} };
	engine->sync([&](DatabaseObject &that) {
		that.clearByTag(9, [&](Error result) { error = result; });
	});
	EXPECT_EQ(error.type, Error::Type::None);
	EXPECT_EQ(engine->stats().overall.count, 7);

	engine->sync([&](DatabaseObject &that) {
		that.clearByTag(1, nullptr);
	});
	EXPECT_LE(engine->stats().overall.count, 5); // one chunk at once
	engine->waitForCleaner();
	const auto stats = engine->stats();
	EXPECT_EQ(stats.overall.count, 1);
	EXPECT_TRUE(present(*engine, Key{ 3, 3 }));
	EXPECT_EQ(stats.byTag.find(1)->second.count, 0);
	EXPECT_EQ(stats.byTag.find(2)->second.count, 1);
}

TEST_F(CacheLimitsTest, ChangesInOneStepGiveOnePush) {
	auto engine = make(FastSettings());
	ASSERT_EQ(engine->open(key).type, Error::Type::None);
	engine->waitForCleaner();
	auto pushes = std::make_shared<std::vector<Stats>>();
	auto lifetime = std::make_shared<rpl::lifetime>();
	engine->sync([&](DatabaseObject &that) {
		that.stats() | rpl::start_with_next([=](Stats &&stats) {
			pushes->push_back(std::move(stats));
		}, *lifetime);
		that.put(Key{ 4, 1 }, TaggedValue(Bytes(5, 'a'), 0), nullptr);
		that.put(Key{ 4, 2 }, TaggedValue(Bytes(6, 'b'), 0), nullptr);
	});
	engine->sync([](DatabaseObject &) {});
	ASSERT_EQ(pushes->size(), 2);
	EXPECT_EQ(pushes->front().overall.count, 0);
	EXPECT_EQ(pushes->back().overall.count, 2);
	EXPECT_EQ(pushes->back().overall.totalSize, 11);
	engine->sync([=](DatabaseObject &) { *lifetime = rpl::lifetime(); });
}

template <typename Record>
QByteArray Raw(const Record &record) {
	return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}

// A record whose time lies near the 64-bit limit is damaged: the replay
// stops at it, and the database opens and stores afterwards.
TEST_F(CacheLimitsTest, RecordTimeFarAheadIsDamaged) {
	const auto now = clock.seconds.load();
	const auto far = std::numeric_limits<std::uint64_t>::max() - 5;
	auto header = BasicHeader();
	header.flags.set(BasicHeader::kTrackEstimatedTime);
	header.systemTime = now;
	auto good = StoreWithTime();
	good.key = Key{ 1, 1 };
	good.setSize(10);
	good.setTime({ std::uint64_t(now), now });
	auto store = good;
	store.key = Key{ 1, 2 };
	store.relative = far;
	const auto access = MultiAccess({ far, now }, 1);
	const auto damaged = {
		Raw(store),
		Raw(access) + Raw(good.key),
	};
	const auto binlog = dir.filePath("cache/0/binlog");
	for (const auto &record : damaged) {
		ASSERT_TRUE(QDir(dir.filePath("cache")).removeRecursively());
		ASSERT_TRUE(QDir().mkpath(dir.filePath("cache/0")));
		{
			auto file = Storage::File();
			ASSERT_EQ(file.open(binlog, Storage::File::Mode::Write, key), Storage::File::Result::Success);
			auto data = Raw(header) + Raw(good) + record;
			ASSERT_TRUE(file.write(bytes::make_detached_span(data)));
		}
		auto engine = make(FastSettings());
		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		EXPECT_TRUE(present(*engine, Key{ 1, 1 }));
		EXPECT_FALSE(present(*engine, Key{ 1, 2 }));
		ASSERT_EQ(engine->put(Key{ 1, 3 }, Bytes(10, 'n')).type, Error::Type::None);
		engine->close();
		EXPECT_EQ(ReadBinlogData(binlog, key).size(), 16 + 48 + 48);

		ASSERT_EQ(engine->open(key).type, Error::Type::None);
		EXPECT_EQ(engine->get(Key{ 1, 3 }).bytes, Bytes(10, 'n'));
		engine->close();
	}
}

TEST(CompactorBackOffTest, DelayDoublesUpToADay) {
	auto wrap = DatabaseObject::CompactorWrap();
	auto now = crl::time(5000);
	auto expected = crl::time(10'000);
	for (auto failure = 1; failure != 20; ++failure) {
		wrap.failed(now);
		EXPECT_EQ(wrap.nextAttempt - now, expected) << failure;
		if (failure >= 15) {
			EXPECT_EQ(expected, 86'400'000);
		}
		expected = std::min(expected * 2, crl::time(86'400'000));
		now += 1000;
	}
}

} // namespace
