/*
 * Checks the Linux platform layer: the executable path, file utilities and system information.
 * File tests work in a temporary folder of their own, while the system tests replace environment
 * variables, the machine name or the os-release content through scoped objects and then ask the
 * platform functions. Some answers are cached or depend on whether an application object exists,
 * so the order of steps matters there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/platform/base_platform_file_utilities.h"
#include "base/platform/linux/base_info_linux.h"
#include "support/system_seams.h"
#include "support/test_integration.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <csignal>
#include <optional>

namespace {

using ::testing::KilledBySignal;

// ASSERT_TRUE leaves only this helper, so a caller goes on after a failed open. The content is on
// disk once the QFile is destroyed on return.
void WriteFile(const QString &path, const QByteArray &content) {
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write(content);
}

// A file that can't be opened reads the same as an empty one, so tests compare with content that
// is not empty.
QByteArray ReadFile(const QString &path) {
	auto file = QFile(path);
	return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ExecutablePath, FromEnvironmentOnlyWhenItNamesAFile) {
	auto folder = QTemporaryDir();
	const auto tool = folder.filePath("Tool.AppImage");
	const auto other = folder.filePath("Other.AppImage");
	WriteFile(tool, "x");
	WriteFile(other, "x");
	const auto missing = folder.filePath("Missing.AppImage");
	const auto hidden = QString("/run/user/1000/appimagelauncherfs/0001.AppImage");
	// The expected fallback is the real path of the running test binary, with the /proc link
	// resolved.
	const auto self = QFileInfo("/proc/self/exe").canonicalFilePath();
	ASSERT_TRUE(self.endsWith("/test_lib_base"));

	struct Case {
		std::optional<QString> appimage;
		std::optional<QString> argv0;
		QString expected;
	};
	// ARGV0 counts only when APPIMAGE points into the appimagelauncherfs folder. With a usable
	// APPIMAGE it is ignored, and without any APPIMAGE it is not consulted, as the last row shows.
	const Case cases[] = {
		{ tool, std::nullopt, tool },
		{ tool, other, tool },
		{ hidden, tool, tool },
		// The value chosen must name an existing regular file.
		{ hidden, std::nullopt, self },
		{ hidden, missing, self },
		{ missing, std::nullopt, self },
		{ folder.path(), std::nullopt, self },
		{ std::nullopt, tool, self },
	};
	for (const auto &[appimage, argv0, expected] : cases) {
		// Both scoped variables have to live until the call below, so they are named objects and
		// not temporaries.
		const auto setAppImage = test::ScopedEnvironment(
			"APPIMAGE",
			appimage ? std::make_optional(appimage->toUtf8()) : std::nullopt);
		const auto setArgv0 = test::ScopedEnvironment(
			"ARGV0",
			argv0 ? std::make_optional(argv0->toUtf8()) : std::nullopt);
		EXPECT_EQ(base::Platform::CurrentExecutablePath(0, nullptr), expected)
			<< appimage.value_or("-").toStdString() << " "
			<< argv0.value_or("-").toStdString();
	}
}

TEST(FileUtilities, RenameWithOverwrite) {
	auto folder = QTemporaryDir();
	const auto from = folder.filePath("from");
	const auto to = folder.filePath("to");
	WriteFile(from, "new");
	WriteFile(to, "old");
	EXPECT_TRUE(base::Platform::RenameWithOverwrite(from, to));
	EXPECT_EQ(ReadFile(to), "new");
	EXPECT_FALSE(QFile::exists(from));

	// The target folder does not exist, so the rename fails, and the source has to survive that.
	const auto nowhere = folder.filePath("missing/to");
	EXPECT_FALSE(base::Platform::RenameWithOverwrite(to, nowhere));
	EXPECT_EQ(ReadFile(to), "new");
}

TEST(FileUtilities, FlushFileDataWritesTheBuffer) {
	auto folder = QTemporaryDir();
	const auto path = folder.filePath("data");
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	// These few bytes stay in the buffer of QFile. The file is still open when it is read back, so
	// the flush is what makes them visible.
	file.write("buffered");
	base::Platform::FlushFileData(file);
	EXPECT_EQ(ReadFile(path), "buffered");
}

TEST(FileUtilities, SyncDirectoryIsSeen) {
	auto folder = QTemporaryDir();
	auto seen = QStringList();
	// The observer holds a reference to the local list and has to be removed before the list goes
	// out of scope.
	base::Platform::SetSyncDirectoryObserver([&](const QString &path) {
		seen.push_back(path);
	});
	EXPECT_TRUE(base::Platform::SyncDirectory(folder.path()));
	EXPECT_TRUE(base::Platform::SyncParentDirectory(folder.filePath("file")));
	EXPECT_FALSE(base::Platform::SyncDirectory(folder.filePath("missing")));
	base::Platform::SetSyncDirectoryObserver(nullptr);
	// The second entry is the parent of "file", which need not exist itself. The missing folder is
	// reported too, although its sync failed.
	EXPECT_EQ(seen, (QStringList{
		QDir::cleanPath(folder.path()),
		QDir::cleanPath(folder.path()),
		QDir::cleanPath(folder.filePath("missing")),
	}));
}

// Only the temporary names of a save file of that very file go.
TEST(FileUtilities, StaleSaveFilesOfTheFileGo) {
	auto folder = QTemporaryDir();
	const auto target = folder.filePath("label.korvid");
	// Names that go consist of the full target name, a dot and six letters or digits. Five or
	// seven characters, a dash among them or another base name keep the file.
	const struct {
		const char *name;
		bool removed;
	} cases[] = {
		{ "label.korvid.aB3xY9", true },
		{ "label.korvid.QWERTY", true },
		{ "label.korvid.123456", true },
		{ "label.korvid.backup", false }, // a word: the user's
		{ "label.korvid.aB3xY", false },
		{ "label.korvid.aB3xY9z", false },
		{ "label.korvid.aB-xY9", false },
		{ "other.korvid.aB3xY9", false },
		{ "label.korvid", false },
	};
	for (const auto &c : cases) {
		WriteFile(folder.filePath(c.name), "x");
	}
	// The name of this link fits the pattern, but a link has to stay. The check below uses
	// isSymLink, as it looks at the link itself and not at its target.
	ASSERT_TRUE(QFile::link(folder.filePath("label.korvid"), folder.filePath("label.korvid.Lnk001")));
	base::Platform::RemoveStaleSaveFiles(target);
	for (const auto &c : cases) {
		EXPECT_EQ(QFile::exists(folder.filePath(c.name)), !c.removed) << c.name;
	}
	EXPECT_TRUE(QFileInfo(folder.filePath("label.korvid.Lnk001")).isSymLink());
}

TEST(FileUtilities, DeleteDirectoryKeepsLinkTargets) {
	auto folder = QTemporaryDir();
	const auto outside = folder.filePath("outside");
	ASSERT_TRUE(QDir().mkpath(outside));
	WriteFile(outside + "/kept", "x");

	const auto tree = folder.filePath("tree");
	ASSERT_TRUE(QDir().mkpath(tree + "/inner/deeper"));
	WriteFile(tree + "/a", "x");
	WriteFile(tree + "/inner/deeper/b", "x");
	// Following this link while deleting would empty the outside folder; only the link itself may
	// go.
	ASSERT_TRUE(QFile::link(outside, tree + "/inner/link"));

	// The trailing slash must not matter. A second call on the same tree returns false, as there
	// is nothing left to delete.
	EXPECT_TRUE(base::Platform::DeleteDirectory(tree + "/"));
	EXPECT_FALSE(QFileInfo::exists(tree));
	EXPECT_TRUE(QFileInfo::exists(outside + "/kept"));
	EXPECT_FALSE(base::Platform::DeleteDirectory(tree));
}

TEST(FileUtilitiesDeathTest, BundledResourcesPathIsUnexpected) {
	test::InstallIntegration().setEchoToStderr(true);
	EXPECT_EXIT(
		(void)base::Platform::BundledResourcesPath(),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! Unexpected: BundledResourcesPath not implemented. "
		"base_file_utilities_linux:[0-9]+\n$");
}

TEST(SystemInfo, CpuTypeFromMachineName) {
	struct Case {
		const char *machine;
		int expected;
	};
	// An unknown machine name and an empty one both give -1.
	const Case cases[] = {
		{ "x86_64", 10001 },
		{ "i686", 10001 },
		{ "aarch64", 10002 },
		{ "armv7l", 10002 },
		{ "riscv64", 10001 },
		{ "mips", -1 },
		{ "", -1 },
	};
	for (const auto &[machine, expected] : cases) {
		const auto seam = test::ScopedMachineName(machine);
		EXPECT_EQ(Platform::GetCpuType(), expected) << machine;
	}
}

TEST(SystemInfo, OsTypeFromOsRelease) {
	struct Case {
		QByteArray content;
		int expected;
	};
	// Lower case and longer words match as well: in the last row "kylin-ish" gives 6, although a
	// UOS line follows it.
	const Case cases[] = {
		{ "NAME=\"Kylin Linux Advanced Server\"\nVERSION=\"V10\"\n", 6 },
		{ "NAME=\"Deepin\"\nPRETTY_NAME=\"UOS Desktop 20\"\n", 7 },
		{ "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian\"\n", 0 },
		// Only lines that start with the two keys count.
		{ "ID=kylin\nNAME=Debian\n", 0 },
		{ " NAME=Kylin\nname=kylin\n", 0 },
		{ "NAME=Debian\nPRETTY_NAME=kylin-ish\nNAME=UOS\n", 6 },
	};
	for (const auto &[content, expected] : cases) {
		const auto seam = test::ScopedOsRelease(content);
		EXPECT_EQ(Platform::GetOsType(), expected) << content.toStdString();
	}
}

TEST(SystemInfo, OsTypeCachesOnlyAFoundCode) {
	// A result of 0 is not remembered, so the rewritten file is read again. The 6 found then
	// outlives both a rewrite and the removal of the file.
	auto seam = test::ScopedOsRelease("NAME=Debian\n");
	EXPECT_EQ(Platform::GetOsType(), 0);
	seam.rewrite("NAME=Kylin\n");
	EXPECT_EQ(Platform::GetOsType(), 6); // read again after a 0
	seam.rewrite("NAME=UOS\n");
	EXPECT_EQ(Platform::GetOsType(), 6); // cached
	seam.remove();
	EXPECT_EQ(Platform::GetOsType(), 6);

	// Removing the file did not clear the cached 6 above, so creating a new scoped object has to
	// do it for the 0 below.
	auto missing = test::ScopedOsRelease("");
	missing.remove();
	EXPECT_EQ(Platform::GetOsType(), 0);
}

TEST(SystemInfo, DisplayServerBeforeTheApplication) {
	// Without an application object the answers follow the environment, so this test can't run
	// while one exists in the process.
	ASSERT_EQ(QCoreApplication::instance(), nullptr);
	struct Case {
		std::optional<QByteArray> display;
		std::optional<QByteArray> wayland;
	};
	// The two answers are independent: with both variables set, both are true, and with neither,
	// both are false.
	const Case cases[] = {
		{ ":0", std::nullopt },
		{ std::nullopt, "wayland-0" },
		{ ":1", "wayland-1" },
		{ std::nullopt, std::nullopt },
	};
	for (const auto &[display, wayland] : cases) {
		const auto setDisplay = test::ScopedEnvironment("DISPLAY", display);
		const auto setWayland = test::ScopedEnvironment(
			"WAYLAND_DISPLAY",
			wayland);
		EXPECT_EQ(Platform::IsX11(), display.has_value());
		EXPECT_EQ(Platform::IsWayland(), wayland.has_value());
	}
}

} // namespace
