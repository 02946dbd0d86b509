/*
 * Checks how program arguments become paths, a folder, a URL, a scale and flags, and which
 * argument lists are rebuilt from them for a restart, the log and Qt. The tables pass plain string
 * lists to ParseCommandLine, so they need no launcher, and the restart table feeds its result on
 * to RestartArguments. The later tests change process-wide state (environment variables, the
 * current folder, gWorkingDir), so their steps depend on their order.
 */
#include "core/launcher.h"
#include "core/settings_globals.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

using Core::ParseCommandLine;

// Bare paths are checked against the disk, so the table needs real files: "missing.korvid" is not
// made and must be left out, while "c.json" exists and is left out for its suffix.
class CommandLineTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		for (const auto name : { "a.korvid", "b.KORVID", "c.json", "x.korvid" }) {
			auto file = QFile(path(name));
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		}
	}
	QString path(const QString &name) const {
		return _dir.path() + '/' + name;
	}
	QTemporaryDir _dir;
};

TEST_F(CommandLineTest, OptionTable) {
	const auto a = path("a.korvid");
	const auto b = path("b.KORVID");
	const auto x = path("x.korvid");
	// Longer than the 8192 characters that a path or a start URL keeps, so both must come back
	// cut.
	const auto longValue = QString(9000, 'v');
	// A scale of 0 means that none was accepted: 50 and 300 pass, while 49, 301 and "125abc" give
	// 0. The first argument is the program's name, so { a, b } yields b alone. "-key" swallows the
	// next argument even when that is an existing path, and "-quit" still counts after the URL.
	const struct {
		QStringList arguments;
		QStringList sendPaths;
		QString workingDir;
		QString startUrl;
		int scale;
		bool quit;
	} cases[] = {
		// "-sendpath" takes every following argument, options included.
		{ { "korvid", "-sendpath", "a.korvid", "-workdir", "/x" },
			{ "a.korvid", "-workdir", "/x" }, "", "", 0, false },
		{ { "korvid", b, path("c.json"), path("missing.korvid"), "-" + a },
			{ b }, "", "", 0, false },
		{ { "korvid", "-key", "abc", x }, { x }, "", "", 0, false },
		{ { "korvid", "-key", x }, {}, "", "", 0, false },
		{ { "korvid", "-sendpath", a, b }, { a, b }, "", "", 0, false },
		{ { "korvid", "-sendpath", a }, { a }, "", "", 0, false },
		{ { a, b }, { b }, "", "", 0, false },
		{ { "korvid", "-workdir", "w", "--", "url", "-quit" },
			{}, "w", "url", 0, true },
		{ { "korvid", "-workdir", "w", "-workdir", "z" }, {}, "z", "", 0, false },
		{ { "korvid", "-workdir" }, {}, "", "", 0, false },
		{ { "korvid", "-scale", "49" }, {}, "", "", 0, false },
		{ { "korvid", "-scale", "50" }, {}, "", "", 50, false },
		{ { "korvid", "-scale", "300" }, {}, "", "", 300, false },
		{ { "korvid", "-scale", "301" }, {}, "", "", 0, false },
		{ { "korvid", "-scale", "125abc" }, {}, "", "", 0, false },
		{ { "korvid", "-scale" }, {}, "", "", 0, false },
		{ { "korvid", "-debug", "-autostart", "-fixprevious", "-cleanup",
			"-noupdate", "-tosettings", "-startintray", "-quit" },
			{}, "", "", 0, true },
		{ { "korvid", "--", longValue }, {}, "", longValue.left(8192), 0, false },
		{ { "korvid", "-sendpath", longValue }, { longValue.left(8192) },
			"", "", 0, false },
	};
	for (const auto &c : cases) {
		const auto parsed = ParseCommandLine(c.arguments);
		const auto shown = c.arguments.join(' ').left(80).toStdString();
		EXPECT_EQ(parsed.sendPaths, c.sendPaths) << shown;
		EXPECT_EQ(parsed.workingDir, c.workingDir) << shown;
		EXPECT_EQ(parsed.startUrl, c.startUrl) << shown;
		EXPECT_EQ(parsed.configScale, c.scale) << shown;
		EXPECT_EQ(parsed.quit, c.quit) << shown;
	}
}

// A restart comes back in the same working folder, at the same scale and
// with "-debug"; files, the start URL and "-key" are not passed on again.
TEST(LauncherTest, RestartKeepsWorkdirScaleAndDebug) {
	// Plays the folder already made absolute: "labels" goes in and this path comes out after
	// "-workdir", so a restart does not depend on the current folder.
	const auto absolute = QStringLiteral("/home/u/labels/");
	const struct {
		QStringList arguments;
		QStringList restart;
	} cases[] = {
		{ { "korvid" }, {} },
		{ { "korvid", "-workdir", "labels", "-scale", "150", "-debug" },
			{ "-workdir", absolute, "-scale", "150", "-debug" } },
		{ { "korvid", "-debug", "-key", "secret", "--", "url", "-quit" },
			{ "-debug" } },
		{ { "korvid", "-scale", "20", "-workdir" }, {} },
		{ { "korvid", "-sendpath", "-workdir", "x" }, {} },
	};
	for (const auto &c : cases) {
		const auto parsed = ParseCommandLine(c.arguments);
		// Without a parsed folder the restart gets no "-workdir". In the fourth row 20 is out of
		// range and "-workdir" has no value, so nothing is passed on.
		const auto dir = parsed.workingDir.isEmpty() ? QString() : absolute;
		EXPECT_EQ(Core::RestartArguments(parsed, dir), c.restart)
			<< c.arguments.join(' ').toStdString();
	}
}

TEST(LauncherTest, HelpIsAskedForByItsUsualSpellings) {
	for (const auto &spelling : { "--help", "-help", "-h" }) {
		EXPECT_TRUE(ParseCommandLine({ "korvid", "-quit", spelling }).help);
	}
	EXPECT_FALSE(ParseCommandLine({ "korvid", "help" }).help);
	// The value of another option is not a request for help.
	EXPECT_FALSE(ParseCommandLine({ "korvid", "-workdir", "-h" }).help);
	EXPECT_TRUE(Core::UsageText().startsWith("Usage: korvid"));
}

TEST(LauncherTest, KeyValueIsHiddenFromLogs) {
	EXPECT_EQ(
		Core::LoggableArguments({ "korvid", "-key", "secret", "-quit" }),
		QStringList({ "korvid", "-key", "***", "-quit" }));
	EXPECT_EQ(
		Core::LoggableArguments({ "korvid", "-key" }),
		QStringList({ "korvid", "-key" }));
}

TEST(LauncherTest, FromUtf8SafeFallsBackToLocalEncoding) {
	EXPECT_EQ(Core::FromUtf8Safe("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
	// A lone 0xE9 begins a UTF-8 sequence that is never completed, so the bytes are read in the
	// local encoding.
	EXPECT_EQ(Core::FromUtf8Safe("caf\xe9"), QString::fromLocal8Bit("caf\xe9"));
	EXPECT_TRUE(Core::FromUtf8Safe(nullptr).isEmpty());
	EXPECT_TRUE(Core::FromUtf8Safe("abc", 0).isEmpty());
}

TEST(LauncherTest, QtGetsOnlyTheProgramAndThePlatform) {
	const auto saved = qgetenv("QT_QPA_PLATFORM");
	qputenv("QT_QPA_PLATFORM", "offscreen");
	qputenv("WAYLAND_DISPLAY", "wayland-0");
	EXPECT_EQ(Core::QtArguments("korvid"), std::vector<QByteArray>{ "korvid" });

	qunsetenv("QT_QPA_PLATFORM");
	EXPECT_EQ(Core::QtArguments("korvid"),
		(std::vector<QByteArray>{ "korvid", "-platform", "wayland" }));
	qunsetenv("WAYLAND_DISPLAY");
	// With no Wayland display named, the session type decides: "x11" adds nothing, "wayland" adds
	// two arguments to the program's name, three in all.
	qputenv("XDG_SESSION_TYPE", "x11");
	EXPECT_EQ(Core::QtArguments("korvid"), std::vector<QByteArray>{ "korvid" });
	qputenv("XDG_SESSION_TYPE", "wayland");
	EXPECT_EQ(Core::QtArguments("korvid").size(), 3U);
	qunsetenv("XDG_SESSION_TYPE");
	qputenv("QT_QPA_PLATFORM", saved);
}

TEST(LauncherTest, ForcedWorkingDirIsAbsoluteAndPrivate) {
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	const auto previous = QDir::currentPath();
	QDir::setCurrent(dir.path());
	cForceWorkingDir("rel/dir");
	// Put back before the checks: the result must keep the folder that was current during the
	// call.
	QDir::setCurrent(previous);

	EXPECT_EQ(gWorkingDir, dir.path() + "/rel/dir/");
	EXPECT_TRUE(QDir(gWorkingDir).exists());
	// The mask drops Qt's separate owner bits (0x7000) and keeps those of user, group and others,
	// so equality also proves that the last two have no access.
	EXPECT_EQ(QFile::permissions(gWorkingDir) & 0x0FFF,
		QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

	cForceWorkingDir(QString());
	EXPECT_TRUE(gWorkingDir.isEmpty());
}

} // namespace
