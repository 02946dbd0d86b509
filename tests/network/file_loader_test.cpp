#include "Data/data_session.h"
#include "Storage/file_download/file_download.h"
#include "Storage/file_download/web_load_manager.h"
#include "core/application.h"
#include "network_test_support.h"
#include "storage/cache/storage_cache_database.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace {

Storage::Cache::Database &Cache() {
	return dynamic_cast<Data::Session*>(Core::App().session())->cache();
}

Storage::Cache::Key NextKey() {
	static auto counter = std::uint64_t(0);
	return { 0x51, ++counter };
}

void Put(const Storage::Cache::Key &key, QByteArray value) {
	auto stored = std::atomic<bool>(false);
	Cache().put(key, Storage::Cache::TaggedValue(std::move(value), 2), [&](
			Storage::Cache::Error) {
		stored = true;
	});
	ASSERT_TRUE(test::WaitUntil([&] { return stored.load(); }));
}

QByteArray Get(const Storage::Cache::Key &key) {
	auto result = std::optional<QByteArray>();
	auto mutex = std::mutex();
	Cache().get(key, [&](QByteArray &&value) {
		const auto lock = std::lock_guard(mutex);
		result = std::move(value);
	});
	test::WaitUntil([&] {
		const auto lock = std::lock_guard(mutex);
		return result.has_value();
	});
	return result.value_or("(no answer)");
}

// A loader whose transfer the test drives.
class TestLoader final : public FileLoader {
public:
	TestLoader(
		Storage::Cache::Key key,
		const QString &toFile = QString(),
		std::int64_t loadSize = 0,
		std::int64_t fullSize = 0,
		LoadToCacheSetting toCache = LoadToCacheAsWell,
		LoadFromCloudSetting fromCloud = LoadFromCloudOrLocal)
	: FileLoader(toFile, loadSize, fullSize, UnknownFileLocation, toCache, fromCloud, false, 2)
	, _key(key) {
		lifetime().add(updates().start([=, this](rpl::empty_value) {
			++values;
		}, [=, this](const Error &error) {
			failure = error;
		}, [=, this] {
			done = true;
		}));
	}
	~TestLoader() {
		if (!finished()) {
			cancel();
		}
	}

	bool write(std::int64_t offset, QByteArray bytes) {
		return writeResultPart(offset, std::move(bytes));
	}
	bool finalize() {
		return finalizeResult();
	}
	void fail(FailureReason reason) {
		cancel(reason);
	}
	[[nodiscard]] bool ended() const {
		return done || failure.has_value();
	}

	int values = 0;
	int started = 0;
	std::optional<QByteArray> partial;
	bool done = false;
	std::optional<Error> failure;

private:
	Storage::Cache::Key cacheKey() const override {
		return _key;
	}
	std::optional<FileLocationKey> fileLocationKey() const override {
		return std::nullopt;
	}
	void cancelHook() override {
	}
	void startLoading() override {
		++started;
	}
	void startLoadingWithPartial(const QByteArray &data) override {
		partial = data;
		startLoading();
	}

	Storage::Cache::Key _key;

};

bool WaitStarted(const TestLoader &loader) {
	return test::WaitUntil([&] { return loader.started > 0 || loader.ended(); });
}

QByteArray Png() {
	auto image = QImage(3, 2, QImage::Format_ARGB32);
	image.fill(Qt::red);
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

TEST(FileLoader, CacheHitFinishesWithoutATransfer) {
	const auto key = NextKey();
	Put(key, Png());
	auto loader = TestLoader(key);
	loader.start();
	EXPECT_EQ(loader.values, 1);
	ASSERT_TRUE(test::WaitUntil([&] { return loader.ended(); }));
	EXPECT_TRUE(loader.done);
	EXPECT_EQ(loader.started, 0);
	EXPECT_EQ(loader.loadedBytes(), Png());
	EXPECT_EQ(loader.imageData().size(), QSize(3, 2));
	EXPECT_FALSE(loader.wasCancelled());
}

TEST(FileLoader, MissTransfersAndStoresTheResult) {
	const auto key = NextKey();
	auto loader = TestLoader(key);
	loader.start();
	ASSERT_TRUE(WaitStarted(loader));
	EXPECT_EQ(loader.values, 1);
	EXPECT_TRUE(loader.write(0, "abc"));
	EXPECT_TRUE(loader.write(5, "fg"));
	EXPECT_TRUE(loader.write(3, "de"));
	EXPECT_EQ(loader.currentOffset(), 7);
	EXPECT_EQ(loader.readLoadedPartBack(2, 3), "cde");
	EXPECT_TRUE(loader.finalize());
	EXPECT_TRUE(loader.done);
	EXPECT_EQ(Get(key), "abcdefg");
}

struct StoreCase {
	const char *name;
	std::int64_t fullSize;
	QByteArray data;
	QByteArray stored;
};

class StoredValueTest : public ::testing::TestWithParam<StoreCase> {
};

TEST_P(StoredValueTest, PartialPrefixWhenTheFullSizeDiffers) {
	const auto &param = GetParam();
	const auto key = NextKey();
	auto loader = TestLoader(key, QString(), 0, param.fullSize);
	loader.start();
	ASSERT_TRUE(WaitStarted(loader));
	loader.write(0, param.data);
	loader.finalize();
	EXPECT_EQ(Get(key), param.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredValueTest, ::testing::Values(
	StoreCase{ "UnknownSize", 0, "abc", "abc" },
	StoreCase{ "SizeMatches", 3, "abc", "abc" },
	StoreCase{ "Shorter", 5, "abc", "partial:abc" },
	StoreCase{ "Longer", 2, "abc", "partial:abc" },
	StoreCase{ "AboveTheLimit", 0,
		QByteArray(int(Storage::kMaxFileInMemory) + 1, 'z'), QByteArray() }
), [](const auto &info) { return std::string(info.param.name); });

TEST(FileLoader, PartialValues) {
	// Behind the prefix is the whole result for a loader without a size.
	const auto complete = NextKey();
	Put(complete, "partial:rest");
	auto whole = TestLoader(complete);
	whole.start();
	ASSERT_TRUE(test::WaitUntil([&] { return whole.ended(); }));
	EXPECT_EQ(whole.loadedBytes(), "rest");
	EXPECT_EQ(whole.started, 0);

	// Fewer bytes than the load size: the transfer resumes from them.
	const auto shorter = NextKey();
	Put(shorter, "partial:abc");
	auto resumed = TestLoader(shorter, QString(), 10, 10);
	resumed.start();
	ASSERT_TRUE(WaitStarted(resumed));
	EXPECT_EQ(resumed.partial, QByteArray("partial:abc"));
	EXPECT_FALSE(resumed.ended());
}

TEST(FileLoader, LocalOnlyMissEndsWithoutResult) {
	auto loader = TestLoader(NextKey(), QString(), 0, 0, LoadToCacheAsWell, LoadFromLocalOnly);
	loader.start();
	ASSERT_TRUE(test::WaitUntil([&] { return loader.ended(); }));
	EXPECT_TRUE(loader.done);
	EXPECT_TRUE(loader.wasCancelled());
	EXPECT_EQ(loader.started, 0);
}

TEST(FileLoader, FailedFileIsRemovedAndReportsStarted) {
	auto folder = QTemporaryDir();
	const auto path = folder.filePath("target.bin");
	auto loader = TestLoader(NextKey(), path, 0, 0, LoadToFileOnly);
	loader.start();
	ASSERT_TRUE(WaitStarted(loader));
	EXPECT_TRUE(loader.write(0, QByteArray(100, 'a')));
	EXPECT_TRUE(QFile::exists(path));
	loader.fail(FileLoader::FailureReason::FileWriteFailure);
	ASSERT_TRUE(loader.failure.has_value());
	EXPECT_EQ(loader.failure->failureReason, FileLoader::FailureReason::FileWriteFailure);
	EXPECT_TRUE(loader.failure->started);
	EXPECT_FALSE(QFile::exists(path));
	EXPECT_TRUE(loader.fileName().isEmpty());
}

TEST(FileLoader, PlainCancelCompletesAndDropsTheData) {
	auto loader = TestLoader(NextKey());
	loader.start();
	ASSERT_TRUE(WaitStarted(loader));
	loader.write(0, "held");
	loader.cancel();
	EXPECT_TRUE(loader.done);
	EXPECT_FALSE(loader.failure.has_value());
	EXPECT_TRUE(loader.loadedBytes().isEmpty());
	EXPECT_TRUE(loader.wasCancelled());
}

TEST(FileLoader, AnswerForADestroyedLoaderIsDropped) {
	const auto key = NextKey();
	Put(key, Png());
	auto values = 0;
	{
		auto loader = std::make_unique<TestLoader>(key);
		loader->start();
		values = loader->values;
	}
	// The cache answer and the decode still run; nothing reaches the gone
	// loader (the sanitizer would report it).
	test::WaitForBackgroundWork();
	EXPECT_EQ(values, 1);
}

TEST(UrlCacheKey, DigestBytesInTheirPlaces) {
	const auto key = Storage::UrlCacheKey("https://a.example/x.png");
	EXPECT_EQ(key.high, 0x7775e4afd05cULL);
	EXPECT_EQ(key.low, 0x0e3b02d62781204bULL);
	const auto empty = Storage::UrlCacheKey(QString());
	EXPECT_EQ(empty.high, 0x6f9942c4b0e3ULL);
	EXPECT_EQ(empty.low, 0xc8f4fb9a141cfc98ULL);
	EXPECT_EQ(key.high >> 48, 0u);
	EXPECT_EQ((key.high >> 40) & 3, 3u);
}

} // namespace
