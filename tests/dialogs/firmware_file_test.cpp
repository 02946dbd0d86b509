// The firmware file the printer update reads: put in place whole, and
// offered only while it still holds the checked image.
#include "dialogs/firmware_download.h"
#include "support/kill_driver.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>

namespace {

using Dialog::FirmwareFileMatches;
using Dialog::WriteFirmwareFile;

// Repeatable bytes that differ by seed. The shifted term changes every 128 bytes and breaks the
// pattern, which would otherwise repeat every 256: with seed 1, byte 0 is 1 and byte 256 is 3.
QByteArray Image(int size, int seed) {
	auto result = QByteArray(size, '\0');
	for (auto i = 0; i != size; ++i) {
		result[i] = char((i * 37 + seed) ^ (i >> 7));
	}
	return result;
}

// A file that cannot be opened reads as empty, so callers that must tell missing from empty check
// for existence first.
QByteArray ReadAll(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes straight into the named file. A failed assertion leaves only this helper, and the calling
// test goes on.
void Put(const QString &path, const QByteArray &bytes) {
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
	file.write(bytes);
}

TEST(FirmwareFile, MatchesOnlyTheCheckedImage) {
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	const auto path = dir.filePath("fw.bin");
	const auto image = Image(20'000, 1);
	Put(path, "an older image");
	const auto check = WriteFirmwareFile(path, image);
	ASSERT_TRUE(check.has_value());
	EXPECT_EQ(ReadAll(path), image);
	EXPECT_TRUE(FirmwareFileMatches(path, *check));
	// No temporary file may stay behind next to the image.
	EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{ "fw.bin" });

	// Same length as the image, so only a check of the content can notice it.
	auto flipped = image;
	flipped[12'345] = char(flipped[12'345] ^ 1);
	const auto cases = std::vector<std::pair<const char*, QByteArray>>{
		{ "one byte changed", flipped },
		{ "one byte short", image.left(image.size() - 1) },
		{ "one byte more", image + 'x' },
		{ "empty", QByteArray() },
	};
	for (const auto &[name, bytes] : cases) {
		SCOPED_TRACE(name);
		Put(path, bytes);
		EXPECT_FALSE(FirmwareFileMatches(path, *check));
	}
	QFile::remove(path);
	EXPECT_FALSE(FirmwareFileMatches(path, *check));

	// A missing directory makes the write fail without a check value, and the directory is not
	// created.
	EXPECT_FALSE(WriteFirmwareFile(dir.filePath("missing/fw.bin"), image));
	EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
}

// Images written again and again over an older one, the writer killed at
// random: the name holds one whole image, never a part of one or none.
TEST(FirmwareFile, SurvivesKillsWhileWritten) {
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	const auto path = dir.filePath("fw.bin");
	// The images differ in both length and content, so a mixture or a cut-off copy equals neither.
	const auto images = std::vector<QByteArray>{
		Image(2 * 1024 * 1024, 1),
		Image(2 * 1024 * 1024 + 100, 2),
	};
	// A whole image is in place before the first kill, so a missing file always counts as a
	// failure.
	Put(path, images[1]);
	auto torn = 0;
	auto missing = 0;
	const auto report = test::KillAtRandom({ .rounds = 40, .maxDelay = 40'000 },
		[&](long long step) {
			(void)WriteFirmwareFile(path, images[step % 2]);
		}, [&](int) {
			// Leaves early so that a missing file, which would read as empty, is not counted as
			// torn too.
			if (!QFile::exists(path)) {
				++missing;
				return;
			}
			const auto bytes = ReadAll(path);
			if (bytes != images[0] && bytes != images[1]) {
				++torn;
			}
		});
	EXPECT_EQ(report.kills, 40);
	EXPECT_EQ(torn, 0);
	EXPECT_EQ(missing, 0);
	std::printf(
		"[   KILLS  ] firmware file: %d kills, %lld images written\n",
		report.kills,
		report.steps);
}

} // namespace
