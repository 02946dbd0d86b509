/*
 * Checks the Linux side of start-up: the environment that Platform::start() leaves behind, the
 * name of the single-instance server and the search for a legacy data folder. The environment
 * belongs to the whole process, so the tests set or unset the variables they depend on before each
 * call instead of relying on inherited values. The folder test works in a temporary home
 * directory.
 */
#include "core/sandbox.h"
#include "platform/linux/specific_linux.h"
#include "support/test_integration.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QCryptographicHash>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// No value removes the variable, which is not the same as setting it to an empty text.
void SetOrUnset(const char *name, const std::optional<QByteArray> &value) {
	if (value) {
		qputenv(name, *value);
	} else {
		qunsetenv(name);
	}
}

TEST(PlatformStartTest, ActivationTokenAndSoundServerName) {
	struct Case {
		const char *name;
		std::optional<QByteArray> startupId;
		std::optional<QByteArray> token;
		std::optional<QByteArray> expected;
	};
	const auto cases = std::vector<Case>{
		{ "startup id copied", "launch-1", std::nullopt, "launch-1" },
		{ "own token kept", "launch-1", "own", "own" },
		{ "neither set", std::nullopt, std::nullopt, std::nullopt },
		{ "token alone kept", std::nullopt, "own", "own" },
	};
	for (const auto &[name, startupId, token, expected] : cases) {
		SCOPED_TRACE(name);
		SetOrUnset("DESKTOP_STARTUP_ID", startupId);
		SetOrUnset("XDG_ACTIVATION_TOKEN", token);
		// Starts from a different name, so the check below proves that start() overwrites an
		// existing value.
		qputenv("PULSE_PROP_application.name", "Other");
		Platform::start();
		// Presence is checked apart from the value: with neither variable set, start() must not
		// create a token at all.
		EXPECT_EQ(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"), expected.has_value());
		if (expected) {
			EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), *expected);
		}
		EXPECT_EQ(qgetenv("PULSE_PROP_application.name"), QByteArray("Editor"));
	}
	Platform::finish();
	const auto lines = test::InstallIntegration().mainLines();
	// Looks for one line among the others, as the log may hold more than this message.
	EXPECT_TRUE(lines.contains(QString("Launcher filename: %1").arg(
		QGuiApplication::desktopFileName())));
}

TEST(PlatformStartTest, SingleInstanceNameIsPerUserAndStable) {
	const auto hash = QString("0123456789abcdef0123456789abcdef");
	const auto name = Platform::SingleInstanceLocalServerName(hash);
	// The same hash must give the same name each time, or a second start could not find the first
	// one.
	EXPECT_EQ(name, Platform::SingleInstanceLocalServerName(hash));
	EXPECT_TRUE(name.startsWith(Core::SingleInstanceFolder() + '/' + hash + '-'));
	EXPECT_NE(name, Platform::SingleInstanceLocalServerName(QString(32, 'f')));
	// The name from Core is the platform name for the MD5 of the path, written as 32 hex digits
	// like the hash above.
	EXPECT_EQ(Core::SingleInstanceServerName("/opt/korvid/korvid"), Platform::SingleInstanceLocalServerName(
		QString::fromLatin1(QCryptographicHash::hash(
			QByteArray("/opt/korvid/korvid"),
			QCryptographicHash::Md5).toHex())));
}

TEST(PlatformStartTest, LegacyDataPathNeedsALegacySettingsFile) {
	auto home = QTemporaryDir();
	ASSERT_TRUE(home.isValid());
	const auto previous = qgetenv("HOME");
	// QDir::homePath() reads HOME on each call, so the temporary folder takes effect at once.
	qputenv("HOME", QFile::encodeName(home.path()));
	const auto folder = QDir(home.path()).filePath(".Korvid") + '/';

	// The folder is built up step by step: nothing, an empty tdata, then a file with another
	// suffix. The path stays empty each time.
	EXPECT_EQ(psAppDataPath(), QString());
	ASSERT_TRUE(QDir().mkpath(folder + "tdata"));
	EXPECT_EQ(psAppDataPath(), QString());
	auto other = QFile(folder + "tdata/settings2");
	ASSERT_TRUE(other.open(QIODevice::WriteOnly));
	other.close();
	EXPECT_EQ(psAppDataPath(), QString());

	// Any one of the three files is enough; each is removed before the next so that it is tested
	// alone.
	for (const auto suffix : { "s", "1", "0" }) {
		SCOPED_TRACE(suffix);
		auto file = QFile(folder + "tdata/settings" + suffix);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.close();
		EXPECT_EQ(psAppDataPath(), QDir::homePath() + "/.Korvid/");
		EXPECT_TRUE(psAppDataPath().endsWith('/'));
		file.remove();
	}
	qputenv("HOME", previous);
}

} // namespace
