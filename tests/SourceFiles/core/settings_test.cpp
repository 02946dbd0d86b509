#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace {

using Core::Settings;
using Language = Settings::Language;
using Unit = Settings::UnitOfLength;

class SettingsTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		gWorkingDir = _dir.path() + '/';
		Core::SetSettingsWriter([=, this] { ++_writes; });
	}
	void TearDown() override {
		Core::SetSettingsWriter(nullptr);
		Settings::SetSystemLanguageSource(nullptr);
		gWorkingDir = QString();
	}
	void system(const QString &language) {
		Settings::SetSystemLanguageSource([=] { return language; });
	}

	QTemporaryDir _dir;
	int _writes = 0;
};

TEST_F(SettingsTest, DefaultsAndFolders) {
	Settings settings;
	EXPECT_EQ(settings.templateFolder(), gWorkingDir + "Korvid/File/Template");
	EXPECT_EQ(settings.labelFolder(), gWorkingDir + "Korvid/File/Label/");
	for (const auto name : { "Template", "Excel", "Contacts", "Label",
			"Update", "Font", "User", "Printer", "Share" }) {
		EXPECT_TRUE(QDir(gWorkingDir + "Korvid/File/" + name).exists()) << name;
	}
	EXPECT_EQ(settings.unitOfLength(), Unit::Millimetre);
	EXPECT_EQ(settings.usagePolicyState(), -1);
	EXPECT_EQ(settings.cloudLimitNoticeVisible(), 1);
	EXPECT_EQ(settings.defaultFont().family(), "Alibaba PuHuiTi 2.0");
	EXPECT_FALSE(settings.customInputLabelName());
	EXPECT_EQ(settings.startLogo(), ":/start/start_en@2x.png");
}

TEST_F(SettingsTest, LanguageFileFromSystemLanguage) {
	const struct {
		const char *system;
		const char *file;
		const char *name;
		Language stored;
		int writes;
	} cases[] = {
		{ "fr-FR", ":/langs/lang_fr.strings", "法语", Language::System, 0 },
		{ "zh-CN", ":/langs/lang_zh.strings", "中文简体", Language::System, 0 },
		{ "xx", ":/langs/lang.strings", "英语", Language::System, 0 },
		{ "ru-RU", ":/langs/lang.strings", "未知", Language::English, 1 },
		{ "id", ":/langs/lang.strings", "未知", Language::English, 1 },
	};
	for (const auto &c : cases) {
		system(c.system);
		_writes = 0;
		Settings settings;
		EXPECT_EQ(settings.languageFile(), c.file) << c.system;
		EXPECT_EQ(Settings::LanguageName, QString::fromUtf8(c.name)) << c.system;
		EXPECT_EQ(settings.storedLanguage(), c.stored) << c.system;
		EXPECT_EQ(_writes, c.writes) << c.system;
	}
	system("de");
	Settings settings;
	EXPECT_EQ(settings.language(), Language::German);
	settings.setStoredLanguage(Language::Japanese);
	EXPECT_TRUE(settings.isJapanese());
	EXPECT_EQ(settings.languageFile(), ":/langs/lang_ja.strings");
}

TEST_F(SettingsTest, RestartSettings) {
	Settings settings;
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	settings.storedLanguageChanges() | rpl::start_with_next([&](Language) {
		++changes;
	}, lifetime);

	settings.setRestartSetting("unitOfLength", 2);
	settings.setRestartSetting("unitOfLength", 1);
	settings.setRestartSetting(QString(), 5);
	EXPECT_EQ(settings.restartSettings(), "{\"unitOfLength\":2}");
	settings.checkRestartSettings();
	EXPECT_EQ(settings.unitOfLength(), Unit::Inch);
	EXPECT_EQ(changes, 0);
	EXPECT_TRUE(settings.restartSettings().isEmpty());
	EXPECT_EQ(_writes, 1);

	settings.setRestartSetting("unitOfLength", 1);
	settings.setRestartSetting("language", 6);
	EXPECT_EQ(settings.restartSettings(), "{\"language\":6,\"unitOfLength\":1}");
	settings.checkRestartSettings();
	EXPECT_EQ(settings.storedLanguage(), Language::German);
	EXPECT_EQ(changes, 1);

	settings.setRestartSettings("{not json");
	_writes = 0;
	settings.checkRestartSettings();
	EXPECT_TRUE(settings.restartSettings().isEmpty());
	EXPECT_EQ(_writes, 0);

	settings.setRestartSettings("{\"language\":\"x\"}");
	settings.checkRestartSettings();
	EXPECT_EQ(settings.storedLanguage(), Language::System);
}

TEST_F(SettingsTest, UnitsFollowLanguage) {
	const struct {
		Unit unit;
		const char *system;
		bool mm;
	} cases[] = {
		{ Unit::ByLanguage, "en-US", false },
		{ Unit::ByLanguage, "de-DE", true },
		{ Unit::Millimetre, "en-US", true },
		{ Unit::Inch, "de-DE", false },
	};
	for (const auto &c : cases) {
		system(c.system);
		Settings settings;
		settings.setUnitOfLength(c.unit);
		EXPECT_EQ(settings.isUnitsOfLengthMM(), c.mm) << c.system;
	}
}

TEST(LabelSizeTest, InchesConversion) {
	const struct {
		const char *size;
		bool mm;
		const char *result;
	} cases[] = {
		{ "50*20mm", false, "1.97*0.79in" },
		{ "50*20mm", true, "50*20mm" },
		{ "2*1in", false, "2*1in" },
		{ "50x20mm", false, "50x20mm" },
		{ "12mm*5m", false, "0.47*196.85in" },
		{ "abc*def", false, "abc*def" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Core::labelSizeToInch(c.size, c.mm), c.result) << c.size;
	}
	EXPECT_EQ(Core::mmToInch(25.4), "1.00");
	EXPECT_EQ(Core::mmToInch(0), "0.00");
	EXPECT_EQ(Core::mmToInch(1), "0.04");
}

} // namespace
