/*
 * Checks the signed container files that the storage code writes and reads. A FileWriteDescriptor
 * collects records and completes the file when its scope ends, either at once or through a queue,
 * and ReadFile then checks the file and opens a stream on its payload. Tests with queued writes
 * must call WaitForWrites before they read. Expected bytes are put together here by hand, so
 * damaged variants can be made from a valid file.
 */
#include "Storage/storage_file.h"

#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

namespace {

using namespace Storage::details;

class ContainerTest : public ::testing::Test {
protected:
	void SetUp() override {
		_log = &test::InstallIntegration();
		// Reader failures are checked through the debug lines, so these have to be recorded.
		_log->setSkipDebug(false);
		_log->clear();
		ASSERT_TRUE(_dir.isValid());
		_base = _dir.path() + '/';
	}

	// A file that cannot be opened and an empty file both give empty bytes.
	QByteArray readBytes(const QString &name) const {
		auto file = QFile(_base + name);
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}

	void writeBytes(const QString &name, const QByteArray &bytes) const {
		auto file = QFile(_base + name);
		// A failed assertion leaves only this helper, not the test that called it.
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
	}

	bool lastDebugContains(const QString &text) const {
		const auto lines = _log->debugLines();
		return !lines.isEmpty() && lines.back().contains(text);
	}

	test::Integration *_log = nullptr;
	QTemporaryDir _dir;
	QString _base;
};

// The file holds magic, version, payload and digest, but the digest is taken over payload, payload
// length, version and magic, in that order. With 7 bytes of magic, 4 of version and 16 of digest,
// an empty payload gives 27 bytes.
QByteArray Signed(const QByteArray &payload, const QByteArray &version) {
	auto tail = QByteArray(4, '\0');
	qToLittleEndian(qint32(payload.size()), tail.data());
	auto md5 = HashMd5(payload.constData(), payload.size());
	const auto all = tail + version + QByteArray(kMagic, kMagicSize);
	md5.feed(all.constData(), all.size());
	return QByteArray(kMagic, kMagicSize)
		+ version
		+ payload
		+ QByteArray(reinterpret_cast<const char*>(md5.result()), 16);
}

QByteArray Version(qint32 value) {
	auto result = QByteArray(4, '\0');
	qToLittleEndian(value, result.data());
	return result;
}

TEST_F(ContainerTest, EmptyContainerIs27Bytes) {
	{
		// The inner scope matters: the file is complete only after the descriptor is destroyed.
		FileWriteDescriptor file("empty", _base, true);
	}
	const auto bytes = readBytes("empty");
	EXPECT_EQ(bytes, Signed(QByteArray(), Version(kVersion)));
	EXPECT_EQ(bytes.size(), 27);
	// The version is little-endian: 68 65 0f 00 is 0x000f6568, or 1009000.
	EXPECT_EQ(bytes.mid(7, 4), QByteArray::fromHex("68650f00"));
	EXPECT_FALSE(QFile::exists(_base + "empty0"));
	EXPECT_FALSE(QFile::exists(_base + "empty1"));
	EXPECT_FALSE(QFile::exists(_base + "emptys"));

	FileReadDescriptor read;
	ASSERT_TRUE(ReadFile(read, _base + "empty"));
	EXPECT_EQ(read.version, kVersion);
	EXPECT_TRUE(read.data.isEmpty());
}

TEST_F(ContainerTest, RecordsRoundTripWithNullAndEmpty) {
	// Files with the suffixes 0 and 1 that are already there must be gone after a write.
	writeBytes("data0", "stale");
	writeBytes("data1", "old");
	{
		FileWriteDescriptor file(_base + "data", true);
		file.writeData("first");
		// QDataStream stores a null array with length 0xffffffff and an empty one with length 0,
		// so the reader can tell them apart.
		file.writeData(QByteArray());
		file.writeData(QByteArray(""));
	}
	EXPECT_FALSE(QFile::exists(_base + "data0"));
	EXPECT_FALSE(QFile::exists(_base + "data1"));

	FileReadDescriptor read;
	ASSERT_TRUE(ReadFile(read, _base + "data"));
	QByteArray first, null, empty;
	read.stream >> first >> null >> empty;
	ASSERT_TRUE(CheckStreamStatus(read.stream));
	EXPECT_EQ(first, "first");
	EXPECT_TRUE(null.isNull());
	EXPECT_FALSE(empty.isNull());
	EXPECT_TRUE(empty.isEmpty());
	EXPECT_TRUE(read.stream.atEnd());
}

TEST_F(ContainerTest, ReaderChecks) {
	// Two records in 11 bytes: length 3 with "abc", then length 0.
	const auto payload = QByteArray::fromHex("0000000361626300000000");
	const auto good = Signed(payload, Version(kVersion));
	auto flippedPayload = good;
	// The payload starts at offset 11, so this changes its second byte.
	flippedPayload[12] = char(flippedPayload[12] ^ 1);
	auto flippedVersion = good;
	// Offset 8 is the second version byte. 0x65 becomes 0x64 and the version 1008744, still below
	// the limit, so the reader gets as far as the signature.
	flippedVersion[8] = char(flippedVersion[8] ^ 1);
	auto badMagic = good;
	badMagic[0] = 'k';
	const auto emptyGood = Signed(QByteArray(), Version(kVersion));

	// A cut to 26 bytes leaves 15 after the header, one too few for a digest. The version has only
	// an upper bound: 1009000 passes and 1009001 does not, while 0 and -5 are accepted.
	const struct {
		const char *name;
		QByteArray bytes;
		bool ok;
		const char *logged;
	} cases[] = {
		{ "good", good, true, nullptr },
		{ "noSign", good.left(11 + 15), false, "could not read sign part" },
		{ "emptyPayload", emptyGood, true, nullptr },
		{ "payloadByte", flippedPayload, false, "signature did not match" },
		{ "versionByte", flippedVersion, false, "signature did not match" },
		{ "magic", badMagic, false, "bad magic 6B 6F 72 76 69 64 24 in" },
		{ "shortMagic", "Korv", false, "failed to read magic" },
		{ "shortVersion", QByteArray(kMagic, 7) + "ab", false,
			"failed to read version" },
		{ "maxVersion", Signed(payload, Version(1009000)), true, nullptr },
		{ "tooNew", Signed(payload, Version(1009001)), false,
			"version too big 1009001" },
		{ "zero", Signed(payload, Version(0)), true, nullptr },
		{ "negative", Signed(payload, Version(-5)), true, nullptr },
	};
	for (const auto &c : cases) {
		writeBytes(c.name, c.bytes);
		// Clearing the log first ties the last debug line to the current case.
		_log->clear();
		FileReadDescriptor read;
		EXPECT_EQ(ReadFile(read, _base + c.name), c.ok) << c.name;
		if (c.logged) {
			EXPECT_TRUE(lastDebugContains(c.logged)) << c.name;
			EXPECT_TRUE(read.data.isEmpty()) << c.name;
		}
	}
	FileReadDescriptor missing;
	EXPECT_FALSE(ReadFile(missing, _base + "missing"));
	EXPECT_TRUE(lastDebugContains("failed to open"));
	_log->clear();
	// An empty path is refused without a log line, unlike a missing file.
	EXPECT_FALSE(ReadFile(missing, QString()));
	EXPECT_TRUE(_log->debugLines().isEmpty());
}

TEST_F(ContainerTest, QueuedWritesOfOnePathMerge) {
	// Each descriptor ends with its loop pass, so "two" is handed over after "one" and has to be
	// what remains.
	for (const auto text : { "one", "two" }) {
		FileWriteDescriptor file("merged", _base, false);
		file.writeData(text);
	}
	WaitForWrites();
	FileReadDescriptor read;
	ASSERT_TRUE(ReadFile(read, _base + "merged"));
	QByteArray value;
	read.stream >> value;
	EXPECT_EQ(value, "two");
}

TEST_F(ContainerTest, SynchronousWriteReplacesQueuedOne) {
	{
		FileWriteDescriptor file("both", _base, false);
		file.writeData("async");
	}
	{
		FileWriteDescriptor file("both", _base, true);
		file.writeData("sync");
	}
	// If the queued write were still alive it would land by now and put "async" back.
	WaitForWrites();
	FileReadDescriptor read;
	ASSERT_TRUE(ReadFile(read, _base + "both"));
	QByteArray value;
	read.stream >> value;
	EXPECT_EQ(value, "sync");
}

TEST_F(ContainerTest, MissingFolderIsCreated) {
	const auto base = _base + "a/b/";
	{
		FileWriteDescriptor file("deep", base, true);
		file.writeData("x");
	}
	FileReadDescriptor read;
	EXPECT_TRUE(ReadFile(read, base + "deep"));
}

TEST_F(ContainerTest, FailedSaveFileFallsBackToReadablePath) {
	// A folder at the save name makes the save file fail.
	ASSERT_TRUE(QDir().mkpath(_base + "blocked" + "s"));
	{
		// The save goes through the name with an "s" added, which the folder now occupies. The
		// value must still end up where ReadFile finds it, with no "blocked0" left over.
		FileWriteDescriptor file("blocked", _base, true);
		file.writeData("value");
	}
	EXPECT_TRUE(_log->mainLines().join('\n').contains(
		"Storage Error: Could not open '" + _base + "blockeds' for writing."));
	EXPECT_FALSE(QFile::exists(_base + "blocked0"));
	FileReadDescriptor read;
	ASSERT_TRUE(ReadFile(read, _base + "blocked"));
	QByteArray value;
	read.stream >> value;
	EXPECT_EQ(value, "value");
}

} // namespace
