/*
 * Checks the runtime switches twice: line by line through ApplyRuntimeFeatureLine, then through a
 * file in the working folder. Both paths end in the global gShowApiEnvironmentMenu, so the tests
 * set it before each step and clear it afterwards.
 */
#include "core/runtime_config.h"
#include "core/settings_globals.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace {

TEST(RuntimeConfigTest, LineTable) {
	// Lines apply in order: a later "off" overrides "on", but an unknown value such as "maybe"
	// leaves the earlier one standing.
	const struct {
		QStringList lines;
		bool shown;
	} cases[] = {
		{ { "  Show_API_Environment_Menu  =  ON " }, true },
		{ { "show_api_environment_menu=on", "show_api_environment_menu=maybe" }, true },
		{ { "show_api_environment_menu=on", "show_api_environment_menu=off" }, false },
		{ { "#show_api_environment_menu=on" }, false },
		{ { ";show_api_environment_menu=on" }, false },
		{ { "=show_api_environment_menu=on" }, false },
		{ { "show_api_environment_menu" }, false },
		{ { "other_key=on" }, false },
		{ { "" }, false },
	};
	for (const auto &c : cases) {
		gShowApiEnvironmentMenu = false;
		for (const auto &line : c.lines) {
			ApplyRuntimeFeatureLine(line);
		}
		EXPECT_EQ(gShowApiEnvironmentMenu, c.shown) << c.lines.join(" | ").toStdString();
	}
}

TEST(RuntimeConfigTest, FileInWorkingFolder) {
	QTemporaryDir dir;
	ASSERT_TRUE(dir.isValid());
	gWorkingDir = dir.path() + '/';
	EXPECT_EQ(cRuntimeFeatureConfigPath(), gWorkingDir + "korvid_connect_runtime.conf");

	// Starts as true to show that loading resets the switch even when the file does not exist.
	gShowApiEnvironmentMenu = true;
	LoadRuntimeFeatureConfig();
	EXPECT_FALSE(gShowApiEnvironmentMenu);

	auto file = QFile(cRuntimeFeatureConfigPath());
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	// Windows line ends are used on purpose: a "\r" left on the value would keep it from matching
	// "on".
	file.write("# features\r\nshow_api_environment_menu = on\r\n");
	file.close();
	LoadRuntimeFeatureConfig();
	EXPECT_TRUE(gShowApiEnvironmentMenu);
	gShowApiEnvironmentMenu = false;
	gWorkingDir = QString();
}

} // namespace
