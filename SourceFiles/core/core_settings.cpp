/*
 * Derives the values that cannot be read straight from one stored setting: the effective language,
 * its file and the unit of length. It also carries changes over a restart: setRestartSetting()
 * collects them as JSON text, and checkRestartSettings() moves them into the real settings, which
 * has to happen before languageFile() is asked. Saving goes through a writer installed from
 * outside; until there is one, WriteSettings() does nothing.
 */
#include "core/core_settings.h"

#include "base/platform/linux/base_info_linux.h"
#include "core/settings_globals.h"
#include "util/json_util.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <nlohmann/json.hpp>

namespace Core {
namespace {

using Language = Settings::Language;

std::function<void()> &SettingsWriter() {
	static auto result = std::function<void()>();
	return result;
}

std::function<QString()> &SystemLanguageSource() {
	static auto result = std::function<QString()>(Platform::SystemLanguage);
	return result;
}

struct LanguageFile {
	Language id;
	const char *prefix;
	const char *file;
	const char *name;
};

// In the order the language file is chosen.
const LanguageFile kLanguageFiles[] = {
	{ Language::Chinese, "zh", ":/langs/lang_zh.strings", "中文简体" },
	{ Language::English, "en", ":/langs/lang.strings", "英语" },
	{ Language::Italian, "it", ":/langs/lang_it.strings", "意大利语" },
	{ Language::French, "fr", ":/langs/lang_fr.strings", "法语" },
	{ Language::German, "de", ":/langs/lang_de.strings", "德语" },
	{ Language::Spanish, "es", ":/langs/lang_es.strings", "西班牙语" },
	{ Language::Japanese, "ja", ":/langs/lang_ja.strings", "日语" },
	{ Language::Portuguese, "pt", ":/langs/lang_pt.strings", "葡萄牙语" },
	{ Language::Korean, "ko", ":/langs/lang_ko.strings", "韩语" },
};

// In the order the system language is matched.
const std::pair<const char*, Language> kSystemPrefixes[] = {
	{ "zh", Language::Chinese },
	{ "en", Language::English },
	{ "it", Language::Italian },
	{ "fr", Language::French },
	{ "de", Language::German },
	{ "es", Language::Spanish },
	{ "ja", Language::Japanese },
	{ "ru", Language::Russian },
	{ "ko", Language::Korean },
	{ "pt", Language::Portuguese },
	{ "id", Language::Indonesian },
};

constexpr auto kUnknownLanguageName = "未知";

} // namespace

const char kOptionFreeType[] = "freetype";
const char kOptionFractionalScalingEnabled[] = "fractional-scaling-enabled";

base::options::option<bool> OptionFreeType({
	.id = kOptionFreeType,
	.name = "FreeType font engine",
	.description = "Use the font engine from Linux instead of the system one.",
	.restartRequired = true,
});

base::options::option<bool> OptionFractionalScalingEnabled({
	.id = kOptionFractionalScalingEnabled,
	.name = "Enable precise High DPI scaling",
	.description = "Follow system interface scale settings exactly.",
	.restartRequired = true,
});

QString Settings::LanguageName = kUnknownLanguageName;

void SetSettingsWriter(std::function<void()> writer) {
	SettingsWriter() = std::move(writer);
}

void WriteSettings() {
	if (const auto &writer = SettingsWriter()) {
		writer();
	}
}

void Settings::SetSystemLanguageSource(std::function<QString()> source) {
	// An empty function brings the platform's source back, so the callers can invoke the stored
	// one without a check.
	SystemLanguageSource() = source ? std::move(source) : Platform::SystemLanguage;
}

// The folder names are appended to gWorkingDir without a separator, so it must be set by now and
// end with a slash.
Settings::Settings()
: _templateFolder(gWorkingDir + "Korvid/File/Template")
, _excelFolder(gWorkingDir + "Korvid/File/Excel/")
, _userFolder(gWorkingDir + "Korvid/File/User/")
, _contactsFolder(gWorkingDir + "Korvid/File/Contacts/")
, _printerImageFolder(gWorkingDir + "Korvid/File/Printer/")
, _shareFolder(gWorkingDir + "Korvid/File/Share/")
, _defaultLabelJson(QString(
	"{\"labelId\": -1, \"labelType\": 2, \"labelTypeId\": 10, \"machineType\": 1}"))
, _labelFolder(gWorkingDir + "Korvid/File/Label/")
, _newLabelNumber(1)
, _newCableLabelNumber(1)
, _cloudLimitNoticeVisible(1)
, _printRecordNoticeVisible(1)
, _updateFolder(gWorkingDir + "Korvid/File/Update/")
, _fontFolder(gWorkingDir + "Korvid/File/Font/")
, _unitOfLength(UnitOfLength::Millimetre)
, _dataCollection(1)
, _usagePolicyState(-1) {
	// Creates the default folders with any missing parents; existing ones are left alone. A folder
	// chosen later through a setter is not created here.
	for (const auto &folder : {
		templateFolder(),
		excelFolder(),
		contactsFolder(),
		labelFolder(),
		updateFolder(),
		fontFolder(),
		userFolder(),
		printerImageFolder(),
		shareFolder(),
	}) {
		QDir().mkpath(folder);
	}
	_defaultFont.setFamily("Alibaba PuHuiTi 2.0");
	// The mere presence of this file turns the setting on; its contents are not read.
	setCustomInputLabelName(
		QFile::exists(gWorkingDir + "_customInputLabeName.txt"));
}

// Never returns System. It can return Russian or Indonesian, which have no entry in
// kLanguageFiles; languageFile() deals with those.
Language Settings::language() const {
	if (storedLanguage() != Language::System) {
		return storedLanguage();
	}
	const auto system = SystemLanguageSource()();
	for (const auto &[prefix, id] : kSystemPrefixes) {
		if (system.startsWith(prefix)) {
			return id;
		}
	}
	// A system language such as "pl_PL" matches no prefix and counts as English, which also makes
	// the unit inches when it follows the language.
	return Language::English;
}

bool Settings::isChinese() const {
	return language() == Language::Chinese;
}

bool Settings::isEnglish() const {
	return language() == Language::English;
}

bool Settings::isItalian() const {
	return language() == Language::Italian;
}

bool Settings::isFrench() const {
	return language() == Language::French;
}

bool Settings::isGerman() const {
	return language() == Language::German;
}

bool Settings::isSpanish() const {
	return language() == Language::Spanish;
}

bool Settings::isJapanese() const {
	return language() == Language::Japanese;
}

bool Settings::isPortugal() const {
	return language() == Language::Portuguese;
}

bool Settings::isKorean() const {
	return language() == Language::Korean;
}

// With Russian stored and a "de_DE" system, no entry fits the effective language, so the prefix
// search picks German, stores it and returns its file. With a "ru_RU" system no prefix fits
// either, and English is taken. The stored choice replaces System too, so later changes of the
// system language no longer count.
QString Settings::languageFile() {
	const auto effective = language();
	for (const auto &entry : kLanguageFiles) {
		if (entry.id == effective) {
			LanguageName = QString::fromUtf8(entry.name);
			return entry.file;
		}
	}
	LanguageName = kUnknownLanguageName;
	const auto system = SystemLanguageSource()();
	// Index 1 has to remain the English entry if the table is reordered.
	auto chosen = &kLanguageFiles[1];
	for (const auto &entry : kLanguageFiles) {
		if (system.startsWith(entry.prefix)) {
			chosen = &entry;
			break;
		}
	}
	setStoredLanguage(chosen->id);
	WriteSettings();
	return chosen->file;
}

QString Settings::startLogo() const {
	return ":/start/start_en@2x.png";
}

bool Settings::isUnitsOfLengthMM() const {
	switch (unitOfLength()) {
	case UnitOfLength::ByLanguage: return !isEnglish();
	case UnitOfLength::Millimetre: return true;
	// Takes in Inch and also numbers outside the enum, which checkRestartSettings() can bring in
	// by its cast.
	default: return false;
	}
}

// Changes only the pending text and does not call WriteSettings() itself. Pending text that is not
// a readable JSON object is discarded, and the record starts again with this key.
void Settings::setRestartSetting(const QString &key, int value) {
	if (key.isEmpty()) {
		return;
	}
	auto object = nlohmann::json::object();
	if (!restartSettings().isEmpty()) {
		const auto parsed = Util::JsonUtil::readJson(
			restartSettings().toUtf8());
		if (parsed && parsed->is_object()) {
			object = *parsed;
		}
	}
	// emplace() does not overwrite: with {"language":3} pending, a call with 6 leaves the 3.
	object.emplace(key.toStdString(), value);
	setRestartSettings(QString::fromStdString(object.dump()));
}

void Settings::checkRestartSettings() {
	if (restartSettings().isEmpty()) {
		return;
	}
	const auto read = Util::JsonUtil::readJson(restartSettings().toUtf8());
	if (!read) {
		setRestartSettings(QString());
		return;
	}
	const auto &parsed = *read;
	const auto integer = [&](const char *key) {
		// On a const JSON value operator[] requires the key to exist, which is why contains() is
		// tested before each use.
		const auto &value = parsed[key];
		// A value that is not a number becomes 0, which means Language::System or
		// UnitOfLength::ByLanguage.
		return value.is_number() ? value.get<int>() : 0;
	};
	if (parsed.is_object() && parsed.contains("language")) {
		setStoredLanguage(Language(integer("language")));
	}
	if (parsed.is_object() && parsed.contains("unitOfLength")) {
		setUnitOfLength(UnitOfLength(integer("unitOfLength")));
	}
	// Cleared and written at once, so {"language":6} switches to German a single time and does not
	// override a later choice at the next start. Other keys are dropped with it.
	setRestartSettings(QString());
	WriteSettings();
}

} // namespace Core
