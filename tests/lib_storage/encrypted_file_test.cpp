/*
 * Checks that encrypted files read back correctly under their own key, and that short, missing,
 * damaged or wrongly keyed ones are refused. The fixture writes a file through File in a temporary
 * folder; the cases then reopen it through File or look at its raw bytes through QFile, which pins
 * the layout on disk as well as the interface. Data follows a header of File::kDataOffset bytes
 * and is kept in whole 16-byte blocks. The last tests use no files and check the counter
 * arithmetic that lets encryption start at a block offset.
 */
#include "cache_test_support.h"
#include "base/platform/base_platform_file_utilities.h"
#include "storage/storage_encrypted_file.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

using Storage::CtrState;
using Storage::File;
using test::cache::MakeKey;

[[nodiscard]] QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so no old tail survives a shorter write. A failed
// assertion leaves only this helper; the calling test goes on.
void WriteAll(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	ASSERT_EQ(file.write(bytes), bytes.size());
}

// The span points into the array and is usable only while the array lives and keeps its size.
[[nodiscard]] bytes::span Span(QByteArray &bytes) {
	return bytes::make_detached_span(bytes);
}

class EncryptedFileTest : public testing::Test {
protected:
	// Writes data in Write mode and returns the file path.
	QString make(const QString &name, QByteArray data) {
		const auto path = dir.filePath(name);
		auto file = File();
		// EXPECT is used because ASSERT needs a function that returns void.
		EXPECT_EQ(file.open(path, File::Mode::Write, key), File::Result::Success);
		// Writing encrypts the buffer in place, so data is taken by value to keep the caller's
		// plain text intact for later comparison.
		EXPECT_TRUE(file.writeWithPadding(Span(data)));
		file.close();
		return path;
	}

	QTemporaryDir dir;
	Storage::EncryptionKey key = MakeKey(1);
};

TEST_F(EncryptedFileTest, RoundTripAndOwnSaltPerFile) {
	const auto plain = QByteArray("0123456789abcdef0123456789ABCDEF");
	const auto first = make("a", plain);
	const auto second = make("b", plain);

	const auto onDisk = ReadAll(first);
	ASSERT_EQ(onDisk.size(), File::kDataOffset + 32);
	EXPECT_EQ(onDisk.left(4), QByteArray("RVLF"));
	// Key and plain text are equal in both files, so past the four magic bytes the difference can
	// only come from what is chosen per file.
	EXPECT_NE(onDisk.mid(4), ReadAll(second).mid(4));
	EXPECT_EQ(onDisk.indexOf(plain), -1);

	auto file = File();
	ASSERT_EQ(file.open(first, File::Mode::Read, key), File::Result::Success);
	EXPECT_EQ(file.size(), 32);
	auto buffer = QByteArray(32, 0);
	EXPECT_EQ(file.read(Span(buffer)), 32);
	EXPECT_EQ(buffer, plain);
}

TEST_F(EncryptedFileTest, WrongKeyAndIgnoredMagic) {
	const auto path = make("a", QByteArray(16, 'x'));
	auto file = File();
	EXPECT_EQ(file.open(path, File::Mode::Read, MakeKey(2)), File::Result::WrongKey);
	EXPECT_FALSE(file.isOpen());
	EXPECT_EQ(file.open(path, File::Mode::ReadAppend, MakeKey(2)), File::Result::WrongKey);

	auto bytes = ReadAll(path);
	// The magic is written but not checked on opening: with the first four bytes replaced, the
	// right key still opens the file.
	bytes.replace(0, 4, "XXXX");
	WriteAll(path, bytes);
	EXPECT_EQ(file.open(path, File::Mode::Read, key), File::Result::Success);

	// A damaged check value reads as a wrong key too.
	bytes[File::kDataOffset - 1] = char(bytes[File::kDataOffset - 1] ^ 1);
	WriteAll(path, bytes);
	EXPECT_EQ(file.open(path, File::Mode::Read, key), File::Result::WrongKey);
}

TEST_F(EncryptedFileTest, FileLengths) {
	// 48 bytes of data after a 116-byte header make a full file of 164 bytes.
	const auto path = make("a", QByteArray(48, 'x'));
	const auto full = ReadAll(path);
	struct Case {
		int length;
		File::Result result;
		std::int64_t size;
	};
	// One byte short of the header fails. Beyond it a partial block is dropped: 131 leaves 15
	// bytes and size 0, 156 leaves 40 bytes and size 32.
	for (const auto &[length, result, size] : {
			Case{ 115, File::Result::Failed, 0 },
			Case{ 116, File::Result::Success, 0 },
			Case{ 131, File::Result::Success, 0 },
			Case{ 156, File::Result::Success, 32 },
			Case{ 164, File::Result::Success, 48 },
	}) {
		SCOPED_TRACE(length);
		WriteAll(path, full.left(length));
		auto file = File();
		EXPECT_EQ(file.open(path, File::Mode::Read, key), result);
		EXPECT_EQ(file.size(), size);
	}
	// Read mode does not create a missing file, unlike ReadAppend in the next test.
	auto file = File();
	EXPECT_EQ(
		file.open(dir.filePath("missing"), File::Mode::Read, key),
		File::Result::Failed);
}

TEST_F(EncryptedFileTest, ReadAppendCreatesAndKeepsPosition) {
	// Neither x nor x/y exists yet, so opening has to create the folders too.
	const auto path = dir.filePath("x/y/z");
	auto file = File();
	ASSERT_EQ(file.open(path, File::Mode::ReadAppend, key), File::Result::Success);
	EXPECT_EQ(file.size(), 0);
	auto data = QByteArray(32, 'q');
	ASSERT_TRUE(file.write(Span(data)));
	EXPECT_NE(data, QByteArray(32, 'q')); // ciphertext stays in the buffer
	file.close();
	EXPECT_EQ(QFile(path).size(), File::kDataOffset + 32);

	ASSERT_EQ(file.open(path, File::Mode::ReadAppend, key), File::Result::Success);
	// Reopening starts at offset 0 despite the mode's name. Without the seek below, the write
	// would replace the first block instead of adding a third.
	EXPECT_EQ(file.offset(), 0);
	EXPECT_EQ(file.size(), 32);
	ASSERT_TRUE(file.seek(file.size()));
	auto more = QByteArray(16, 'r');
	ASSERT_TRUE(file.write(Span(more)));
	file.close();

	// One pass decrypts what two sessions wrote, which works only if the second write took its
	// counter from offset 32 and not from zero.
	ASSERT_EQ(file.open(path, File::Mode::Read, key), File::Result::Success);
	auto all = QByteArray(48, 0);
	EXPECT_EQ(file.read(Span(all)), 48);
	EXPECT_EQ(all, QByteArray(32, 'q') + QByteArray(16, 'r'));
}

TEST_F(EncryptedFileTest, PaddingAndSeek) {
	// 20 bytes are padded up to two blocks, and the reported size counts the padding.
	const auto path = make("a", QByteArray(20, 'p'));
	EXPECT_EQ(QFile(path).size(), File::kDataOffset + 32);

	auto file = File();
	ASSERT_EQ(file.open(path, File::Mode::Read, key), File::Result::Success);
	EXPECT_EQ(file.size(), 32);
	auto buffer = QByteArray(20, 0);
	// The result counts the bytes asked for, while the offset moves past the padding to 32.
	EXPECT_EQ(file.readWithPadding(Span(buffer)), 20);
	EXPECT_EQ(buffer, QByteArray(20, 'p'));
	EXPECT_EQ(file.offset(), 32);

	// Short data: the whole blocks come back, the tail stays untouched.
	const auto shortPath = make("b", QByteArray(16, 's'));
	ASSERT_EQ(file.open(shortPath, File::Mode::Read, key), File::Result::Success);
	buffer = QByteArray(20, '-');
	EXPECT_EQ(file.readWithPadding(Span(buffer)), 16);
	EXPECT_EQ(buffer, QByteArray(16, 's') + QByteArray(4, '-'));

	// The end itself is a valid position, as appending needs it; a block further or a negative
	// offset is refused.
	EXPECT_TRUE(file.seek(file.size()));
	EXPECT_FALSE(file.seek(file.size() + 16));
	EXPECT_FALSE(file.seek(-16));
	EXPECT_TRUE(file.seek(0));
	auto block = QByteArray(16, 0);
	EXPECT_EQ(file.read(Span(block)), 16);
	EXPECT_EQ(block, QByteArray(16, 's'));
	EXPECT_EQ(file.read(Span(block)), 0);
}

TEST_F(EncryptedFileTest, TruncateHereDropsTheTail) {
	const auto path = make("a", QByteArray(64, 't'));
	auto file = File();
	ASSERT_EQ(file.open(path, File::Mode::ReadAppend, key), File::Result::Success);
	// The cut is made at the current offset: two of the four blocks stay, on disk as well as in
	// size().
	ASSERT_TRUE(file.seek(32));
	ASSERT_TRUE(file.truncateHere());
	EXPECT_EQ(file.size(), 32);
	EXPECT_EQ(file.offset(), 32);
	file.close();
	EXPECT_EQ(QFile(path).size(), File::kDataOffset + 32);
}

TEST_F(EncryptedFileTest, Move) {
	const auto from = make("from", QByteArray(16, 'f'));
	const auto to = make("to", QByteArray(32, 't'));
	auto synced = QStringList();
	// The observer is global and holds a reference to synced, so it is removed right after the
	// move, before synced goes out of scope.
	base::Platform::SetSyncDirectoryObserver([&](const QString &path) {
		synced.push_back(path);
	});
	EXPECT_TRUE(File::Move(from, to));
	base::Platform::SetSyncDirectoryObserver(nullptr);
	// The folder is synced, so that the binlog swap survives a power cut.
	EXPECT_EQ(synced, QStringList{ QFileInfo(to).absolutePath() });
	EXPECT_FALSE(QFile::exists(from));
	EXPECT_EQ(QFile(to).size(), File::kDataOffset + 16);

	// The source is gone by now; the failed move must leave the target as it was.
	EXPECT_FALSE(File::Move(from, to));
	EXPECT_EQ(QFile(to).size(), File::kDataOffset + 16);
}

TEST(CtrStateTest, IncrementedIvCarries) {
	const auto key = std::vector<bytes::type>(32, bytes::type(7));
	struct Case {
		std::vector<int> tail; // last bytes of the IV, the rest zeros
		std::int64_t index;
		std::vector<int> expected; // last bytes of the result
	};
	// The index is added to the IV as one big-endian number: 0x00FFFF + 1 gives 0x010000, and 0xFE
	// + 0x102 gives 0x0200.
	for (const auto &[tail, index, expected] : {
			Case{ { 0x00, 0xFF, 0xFF }, 1, { 0x01, 0x00, 0x00 } },
			Case{ { 0x00, 0x00, 0x00 }, 0, { 0x00, 0x00, 0x00 } },
			Case{ { 0x00, 0x00, 0xFE }, 0x102, { 0x00, 0x02, 0x00 } },
	}) {
		auto iv = std::vector<bytes::type>(16, bytes::type(0));
		for (auto i = 0; i != int(tail.size()); ++i) {
			// Right-aligns the tail: three bytes land at positions 13 to 15.
			iv[16 - tail.size() + i] = bytes::type(tail[i]);
		}
		const auto result = CtrState(key, iv).incrementedIv(index);
		for (auto i = 0; i != int(expected.size()); ++i) {
			EXPECT_EQ(int(result[16 - expected.size() + i]), expected[i]);
		}
	}
	// With every bit set, adding one wraps to zero and the carry out of the top byte is lost.
	const auto full = std::vector<bytes::type>(16, bytes::type(0xFF));
	const auto wrapped = CtrState(key, full).incrementedIv(1);
	for (const auto byte : wrapped) {
		EXPECT_EQ(int(byte), 0);
	}
}

// One pass over several blocks equals block-by-block processing at their
// offsets, also where the counter carries over a byte or wraps.
TEST(CtrStateTest, CounterCarriesAcrossBlocks) {
	const auto key = std::vector<bytes::type>(32, bytes::type(9));
	for (const auto last : { 0x00, 0xFE, 0xFF }) {
		auto iv = std::vector<bytes::type>(16, bytes::type(0xFF));
		// Offset 32 adds 2 to the counter. An IV ending in 0xFE or 0xFF then carries through the
		// 0xFF bytes into byte 0, making it 0x11; one ending in 0x00 does not carry.
		iv[15] = bytes::type(last);
		iv[0] = bytes::type(0x10);
		const auto state = CtrState(key, iv);
		auto whole = std::vector<bytes::type>(64, bytes::type(0x5A));
		// Copied before encrypting, since encrypt() overwrites its input.
		auto blockwise = whole;
		state.encrypt(whole, 32);
		for (auto i = 0; i != 4; ++i) {
			// Each call gets the block's absolute offset, 32 to 80, not its offset within the
			// buffer.
			state.encrypt(bytes::span(blockwise).subspan(i * 16, 16), 32 + i * 16);
		}
		EXPECT_EQ(whole, blockwise) << "iv ending " << last;
		state.decrypt(whole, 32);
		EXPECT_EQ(whole, std::vector<bytes::type>(64, bytes::type(0x5A)));
	}
}

} // namespace
