#include "cache_test_support.h"
#include "storage/cache/storage_cache_binlog_reader.h"
#include "storage/storage_encrypted_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace {

using namespace test::cache;
using Storage::File;

TEST(CacheFormatTest, PlaceNames) {
	EXPECT_EQ(
		PlaceFromId({ 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD }),
		QString("10/32547698BADC"));
	EXPECT_EQ(
		PlaceFromId({ 0xF0, 0x00, 0x0F, 0xFF, 0x10, 0x01, 0xA5 }),
		QString("0F/00F0FF01105A"));
}

TEST(CacheFormatTest, AvailableVersion) {
	struct Case {
		QStringList folders;
		int expected;
	};
	for (const auto &[folders, expected] : {
			Case{ {}, 0 },
			Case{ { "0", "1", "3" }, 2 },
			Case{ { "1", "2" }, 0 },
			Case{ { "abc", "1" }, 2 },
			Case{ { "0", "00", "1" }, 2 },
	}) {
		SCOPED_TRACE(folders.join(',').toStdString());
		auto dir = QTemporaryDir();
		for (const auto &folder : folders) {
			ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
		}
		// A plain file never counts as a version.
		QFile(dir.filePath("2")).open(QIODevice::WriteOnly);
		EXPECT_EQ(FindAvailableVersion(ComputeBasePath(dir.path())), expected);
	}
}

TEST(CacheFormatTest, VersionFile) {
	auto dir = QTemporaryDir();
	const auto base = ComputeBasePath(dir.filePath("db"));
	EXPECT_TRUE(base.endsWith('/'));
	EXPECT_FALSE(ReadVersionValue(base).has_value());
	ASSERT_TRUE(WriteVersionValue(base, 0x01020304));
	EXPECT_EQ(ReadVersionValue(base), 0x01020304);

	auto file = QFile(VersionFilePath(base));
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	EXPECT_EQ(file.readAll(), QByteArray("\x04\x03\x02\x01", 4));
	file.close();

	ASSERT_TRUE(file.resize(3));
	EXPECT_FALSE(ReadVersionValue(base).has_value());
}

TEST(CacheFormatTest, RecordLayouts) {
	auto store = Store();
	store.setSize(10485760);
	const auto bytes = AsBytes(store);
	EXPECT_EQ(int(bytes[2]), 0x00);
	EXPECT_EQ(int(bytes[3]), 0x00);
	EXPECT_EQ(int(bytes[4]), 0xA0);

	auto access = MultiAccess({ 0x1122334455667788ULL, 0x0A0B0C0D }, 2);
	const auto head = AsBytes(access);
	EXPECT_EQ(int(head[0]), 4);
	EXPECT_EQ(int(head[1]), 2);
	EXPECT_EQ(int(head[4]), 0x88);
	EXPECT_EQ(int(head[11]), 0x11);
	EXPECT_EQ(int(head[12]), 0x0D);
}

// Length rule for each record kind: {bytes available} -> length.
TEST(CacheFormatTest, RecordSizes) {
	auto settings = Settings();
	settings.maxBundledRecords = 4;
	auto dir = QTemporaryDir();
	auto file = File();
	ASSERT_EQ(
		file.open(dir.filePath("f"), File::Mode::Write, MakeKey(1)),
		File::Result::Success);
	const auto wrapper = BinlogWrapper(file, settings);

	struct Case {
		std::vector<int> bytes;
		bool timed;
		std::int64_t expected;
	};
	const auto head = [](int type, int count) {
		auto result = std::vector<int>(16, 0);
		result[0] = type;
		result[1] = count;
		return result;
	};
	for (const auto &[data, timed, expected] : {
			Case{ {}, true, -1 },
			Case{ { 1 }, false, 32 },
			Case{ { 1 }, true, 48 },
			Case{ { 2, 1 }, true, -1 },
			Case{ head(2, 1), false, 48 },
			Case{ head(2, 2), true, 112 },
			Case{ head(2, 0), true, -2 },
			Case{ head(3, 2), false, 48 },
			Case{ head(3, 0), false, -2 },
			Case{ head(3, 5), false, -2 },
			Case{ head(4, 0), true, 16 },
			Case{ head(4, 3), true, 64 },
			Case{ head(4, 0), false, -2 },
			Case{ { 5 }, true, -2 },
			Case{ { 0 }, false, -2 },
	}) {
		auto bytes = std::vector<bytes::type>();
		for (const auto value : data) {
			bytes.push_back(bytes::type(value));
		}
		const auto size = timed
			? BinlogReader<StoreWithTime>::ReadRecordSize(wrapper, bytes)
			: BinlogReader<Store>::ReadRecordSize(wrapper, bytes);
		EXPECT_EQ(size, expected) << "type " << (data.empty() ? -1 : data[0])
			<< " timed " << timed;
	}
}

// Writes a binlog whose data is the given plain bytes.
void WriteBinlog(const QString &path, QByteArray data) {
	auto file = File();
	ASSERT_EQ(
		file.open(path, File::Mode::Write, MakeKey(1)),
		File::Result::Success);
	ASSERT_TRUE(file.write(bytes::make_detached_span(data)));
}

QByteArray Header(bool timed, int format = 0, std::int32_t time = 100) {
	auto header = BasicHeader();
	header.format = format;
	header.flags.set(timed ? BasicHeader::kTrackEstimatedTime : 0);
	header.systemTime = timed ? time : 0;
	return QByteArray(reinterpret_cast<const char*>(&header), sizeof(header));
}

TEST(CacheFormatTest, ReadHeader) {
	auto dir = QTemporaryDir();
	const auto path = dir.filePath("binlog");
	auto settings = Settings();
	struct Case {
		QByteArray data;
		bool valid;
	};
	for (const auto &[data, valid] : {
			Case{ Header(true), true },
			Case{ Header(false), false },
			Case{ Header(true, 1), false },
			Case{ Header(true, 0, -1), false }, // no time before 1970
			Case{ QByteArray(), false },
	}) {
		WriteBinlog(path, data);
		auto file = File();
		ASSERT_EQ(file.open(path, File::Mode::Read, MakeKey(1)), File::Result::Success);
		EXPECT_EQ(BinlogWrapper::ReadHeader(file, settings).has_value(), valid);
	}
	// Not at the start of the data.
	WriteBinlog(path, Header(true) + Header(true));
	auto file = File();
	ASSERT_EQ(file.open(path, File::Mode::Read, MakeKey(1)), File::Result::Success);
	ASSERT_TRUE(file.seek(16));
	EXPECT_FALSE(BinlogWrapper::ReadHeader(file, settings).has_value());
}

QByteArray StoreBytes(std::uint64_t high, int size) {
	auto record = StoreWithTime();
	record.setSize(size);
	record.key = { high, 0 };
	return QByteArray(reinterpret_cast<const char*>(&record), sizeof(record));
}

// What the reader hands out and where it leaves the position.
TEST(CacheFormatTest, ReaderEnds) {
	auto dir = QTemporaryDir();
	const auto path = dir.filePath("binlog");
	auto settings = Settings();
	settings.readBlockSize = 64; // records straddle blocks
	const auto records = StoreBytes(1, 5) + StoreBytes(2, 5) + StoreBytes(3, 5);
	auto badType = StoreBytes(9, 5);
	badType[0] = 5;
	struct Case {
		const char *name;
		QByteArray data;
		int handed;
		std::int64_t position;
		bool failed;
	};
	for (const auto &[name, data, handed, position, failed] : {
			Case{ "header only", Header(true), 0, 16, false },
			Case{ "three", Header(true) + records, 3, 160, false },
			Case{ "cut", Header(true) + records + StoreBytes(4, 5).left(32), 3, 160, false },
			Case{ "bad type", Header(true) + records.left(48) + badType + records, 1, 64, true },
	}) {
		SCOPED_TRACE(name);
		WriteBinlog(path, data);
		auto file = File();
		ASSERT_EQ(file.open(path, File::Mode::Read, MakeKey(1)), File::Result::Success);
		ASSERT_TRUE(BinlogWrapper::ReadHeader(file, settings).has_value());
		auto wrapper = BinlogWrapper(file, settings);
		auto keys = std::vector<std::uint64_t>();
		ReadRecords(
			wrapper,
			&BinlogReader<StoreWithTime>::ReadRecordSize,
			[&](bytes::const_span record) {
				EXPECT_EQ(record.size(), sizeof(StoreWithTime));
				keys.push_back(ReadFrom<StoreWithTime>(record).key.high);
				return true;
			});
		EXPECT_EQ(int(keys.size()), handed);
		for (auto i = 0; i != int(keys.size()); ++i) {
			EXPECT_EQ(keys[i], std::uint64_t(i + 1));
		}
		EXPECT_EQ(file.offset(), position);
		EXPECT_EQ(wrapper.failed(), failed);
	}
}

TEST(CacheFormatTest, ReaderRollback) {
	auto dir = QTemporaryDir();
	const auto path = dir.filePath("binlog");
	WriteBinlog(path, Header(true) + StoreBytes(1, 5) + StoreBytes(2, 5));
	auto file = File();
	ASSERT_EQ(file.open(path, File::Mode::Read, MakeKey(1)), File::Result::Success);
	ASSERT_TRUE(BinlogWrapper::ReadHeader(file, Settings()).has_value());
	auto wrapper = BinlogWrapper(file, Settings());
	auto count = 0;
	ReadRecords(
		wrapper,
		&BinlogReader<StoreWithTime>::ReadRecordSize,
		[&](bytes::const_span) { return (++count < 2); });
	EXPECT_EQ(count, 2);
	EXPECT_TRUE(wrapper.failed());
	EXPECT_EQ(file.offset(), 64);

	// Giving back an unconsumed part moves back over all of it.
	ASSERT_TRUE(file.seek(16));
	auto again = BinlogWrapper(file, Settings());
	ASSERT_TRUE(again.readPart());
	EXPECT_EQ(file.offset(), 112);
	again.finish();
	EXPECT_EQ(file.offset(), 16);
	EXPECT_FALSE(again.failed());
}

} // namespace
