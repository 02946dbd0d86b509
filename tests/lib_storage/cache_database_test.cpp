/*
 * Drives the cache from outside its own queue. Database calls post their work and return, with
 * results arriving in callbacks; sync() waits until what was posted before it has run, which is
 * when the tests read what the callbacks stored. The end of the statistics stream tells that the
 * engine behind a database has been destroyed, which happens some time after its owner let go. The
 * last test follows databases handed out by Storage::Databases through release and reuse.
 */
#include "cache_test_support.h"
#include "storage/cache/storage_cache_database.h"
#include "storage/storage_databases.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace test::cache;
using Storage::Cache::Database;

class CacheDatabaseTest : public testing::Test {
protected:
	// A database finishes closing on the thread pool after its owner has
	// gone; the test's folder must outlive that.
	void TearDown() override {
		QThreadPool::globalInstance()->waitForDone();
	}

	[[nodiscard]] std::unique_ptr<Database> make() {
		auto result = std::make_unique<Database>(dir.filePath("cache"), FastSettings(), clock.clock());
		// Nobody waits for the open: later calls are queued behind it.
		result->open(MakeKey(1), nullptr);
		return result;
	}

	QTemporaryDir dir;
	ManualClock clock;
};

TEST_F(CacheDatabaseTest, CallsRunInPostingOrder) {
	auto database = make();
	database->put(Key{ 1, 1 }, QByteArray("first"), nullptr);
	// Shared with the callbacks by value, so these never write into a variable that has gone.
	auto bytes = std::make_shared<QByteArray>();
	auto tag = std::make_shared<int>(-1);
	database->get(Key{ 1, 1 }, [=](QByteArray &&value) { *bytes = value; });
	database->getWithTag(Key{ 1, 1 }, [=](TaggedValue &&value) { *tag = value.tag; });
	// The optional tells a callback that never ran from one that got an empty value.
	auto missing = std::make_shared<std::optional<QByteArray>>();
	database->get(Key{ 9, 9 }, [=](QByteArray &&value) { *missing = value; });
	database->get(Key{ 1, 1 }, nullptr);
	database->sync();
	EXPECT_EQ(*bytes, QByteArray("first"));
	EXPECT_EQ(*tag, 0);
	ASSERT_TRUE(missing->has_value());
	EXPECT_TRUE((*missing)->isEmpty());

	// Destroyed right after a put: the value is still stored.
	auto lifetime = rpl::lifetime();
	auto ended = false;
	database->statsOnMain() | rpl::start_with_next_done(
		[](Stats &&) {},
		[&] { ended = true; },
		lifetime);
	database->put(Key{ 1, 2 }, QByteArray("last"), nullptr);
	database = nullptr;
	// The old engine must have finished with the folder before another one opens it.
	ASSERT_TRUE(WaitFor([&] { return ended; }));
	database = make();
	database->get(Key{ 1, 2 }, [=](QByteArray &&value) { *bytes = value; });
	database->sync();
	EXPECT_EQ(*bytes, QByteArray("last"));
}

TEST_F(CacheDatabaseTest, StatsArriveOnMain) {
	auto database = make();
	auto lifetime = rpl::lifetime();
	auto counts = std::vector<std::int64_t>();
	auto onMain = true;
	database->statsOnMain() | rpl::start_with_next([&](Stats &&stats) {
		// Once false it stays false, so one delivery on another thread is enough to fail.
		onMain = onMain && (QThread::currentThread() == QCoreApplication::instance()->thread());
		counts.push_back(stats.overall.count);
	}, lifetime);
	database->put(Key{ 2, 1 }, QByteArray("x"), nullptr);
	// Statistics from before the put may come first, so the wait looks at the newest count.
	EXPECT_TRUE(WaitFor([&] { return !counts.empty() && counts.back() == 1; }));
	EXPECT_TRUE(onMain);
	lifetime.destroy();
	database->sync();
}

// Several threads put and read their own keys through the asynchronous
// interface at once.
TEST_F(CacheDatabaseTest, ManyThreads) {
	auto database = make();
	constexpr auto kThreads = 6;
	constexpr auto kKeys = 60;
	auto errors = std::atomic<int>();
	auto matches = std::atomic<int>();
	auto threads = std::vector<std::thread>();
	for (auto t = 0; t != kThreads; ++t) {
		threads.emplace_back([&, t] {
			for (auto i = 0; i != kKeys; ++i) {
				// The thread number is part of the key, so threads never overwrite each other and
				// a get, posted behind its own put, must find exactly that value.
				const auto key = Key{ std::uint64_t(t + 1), std::uint64_t(i) };
				const auto value = QByteArray::number(t) + ':' + QByteArray::number(i);
				database->put(key, QByteArray(value), [&](Error error) {
					if (error.type != Error::Type::None) {
						++errors;
					}
				});
				database->get(key, [&, value](QByteArray &&bytes) {
					if (bytes == value) {
						++matches;
					}
				});
				if (i % 10 == 0) {
					database->sync();
				}
			}
		});
	}
	for (auto &thread : threads) {
		thread.join();
	}
	// The callbacks refer to the counters above, so all of them must have run before the test
	// returns. 6 * 60 = 360 matches are expected.
	database->sync();
	EXPECT_EQ(errors, 0);
	EXPECT_EQ(matches, kThreads * kKeys);
}

TEST_F(CacheDatabaseTest, RegistryKeepsClosingDatabases) {
	auto databases = std::make_unique<Storage::Databases>();
	const auto path = dir.filePath("cache");
	auto pointer = databases->get(path, FastSettings());
	// Kept just to compare addresses later.
	const auto first = pointer.get();
	pointer->open(MakeKey(1), nullptr);

	// The statistics stream ends when the engine is destroyed.
	auto lifetime = rpl::lifetime();
	auto ended = false;
	pointer->statsOnMain() | rpl::start_with_next_done(
		[](Stats &&) {},
		[&] { ended = true; },
		lifetime);

	auto moved = std::move(pointer);
	EXPECT_FALSE(pointer);
	EXPECT_EQ(moved.get(), first);
	// Moving an empty pointer onto itself releases nothing.
	auto &same = pointer;
	pointer = std::move(same);

	// Released and asked for again before the removal ran: the same one,
	// with the new settings.
	moved = Storage::DatabasePointer(std::move(moved));
	{
		auto released = std::move(moved);
	}
	auto settings = FastSettings();
	// The 200 bytes put below exceed this limit, so the IO error shows that the kept database took
	// the new settings.
	settings.maxDataSize = 100;
	auto again = databases->get(path, settings);
	EXPECT_EQ(again.get(), first);
	again->open(MakeKey(1), nullptr);
	auto error = std::make_shared<Error>();
	again->put(Key{ 3, 3 }, QByteArray(200, 'l'), [=](Error result) {
		*error = result;
	});
	again->sync();
	EXPECT_EQ(error->type, Error::Type::IO);
	// Time for the removal asked for by the release; the database taken back must survive it.
	QThread::msleep(20);
	QCoreApplication::processEvents();
	EXPECT_FALSE(ended);

	// After the cleaner and the removal task the database is gone.
	{
		auto released = std::move(again);
	}
	EXPECT_TRUE(WaitFor([&] { return ended; }));
	auto fresh = databases->get(path, FastSettings());
	fresh->open(MakeKey(1), nullptr);
	auto bytes = std::make_shared<QByteArray>();
	fresh->get(Key{ 3, 3 }, [=](QByteArray &&value) { *bytes = value; });
	fresh->sync();
	EXPECT_TRUE(bytes->isEmpty());

	// Destroying the registry while a database closes is safe.
	{
		auto released = std::move(fresh);
	}
	databases = nullptr;
	QThread::msleep(20);
	QCoreApplication::processEvents();
}

} // namespace
