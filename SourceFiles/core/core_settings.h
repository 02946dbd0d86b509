#pragma once

#include "base/options.h"
#include "rpl/variable.h"

#include <QtCore/QString>
#include <QtGui/QFont>

#include <functional>

namespace Core {

// Experimental switches, off unless turned on.
extern const char kOptionFreeType[];
extern const char kOptionFractionalScalingEnabled[];
extern base::options::option<bool> OptionFreeType;
extern base::options::option<bool> OptionFractionalScalingEnabled;

struct WindowPosition {
	qint32 moncrc = 0;
	qint32 maximized = 0;
	qint32 scale = 0;
	qint32 x = 0;
	qint32 y = 0;
	qint32 w = 0;
	qint32 h = 0;

	friend bool operator==(
		const WindowPosition &a,
		const WindowPosition &b) = default;
};

// Asks for the stored settings to be written; the storage installs it.
void SetSettingsWriter(std::function<void()> writer);
void WriteSettings();

// Every user and application setting as a reactive value; assigning an
// equal value changes nothing and fires nothing.
class Settings final {
public:
	enum class WorkMode {
		Normal = 0,
		TrayOnly = 1,
	};
	enum class Language {
		System = 0,
		Chinese = 1,
		English = 3,
		French = 4,
		Italian = 5,
		German = 6,
		Spanish = 7,
		Russian = 8,
		Japanese = 9,
		Korean = 10,
		Portuguese = 11,
		Indonesian = 12,
	};
	enum class UnitOfLength {
		ByLanguage = 0,
		Millimetre = 1,
		Inch = 2,
	};
	enum class ApiEnvironment {
		Auto = 0,
		Production = 1,
		Testing = 2,
		PreRelease = 3,
		Development = 4,
	};

	// The language name reported by the usage statistics.
	static QString LanguageName;

	// Where the system language comes from; Platform::SystemLanguage by
	// default.
	static void SetSystemLanguageSource(std::function<QString()> source);

	Settings();

#define KORVID_SETTING(Type, name, Name) \
	[[nodiscard]] Type name() const { return _##name.current(); } \
	void set##Name(Type value) { _##name = std::move(value); } \
	[[nodiscard]] rpl::producer<Type> name##Changes() const { \
		return _##name.changes(); \
	} \
	private: rpl::variable<Type> _##name; public:

	KORVID_SETTING(WindowPosition, windowPosition, WindowPosition)
	KORVID_SETTING(WorkMode, workMode, WorkMode)
	KORVID_SETTING(Language, storedLanguage, StoredLanguage)
	KORVID_SETTING(bool, locked, Locked)
	KORVID_SETTING(QString, lastImageFolder, LastImageFolder)
	KORVID_SETTING(QString, templateFolder, TemplateFolder)
	KORVID_SETTING(QString, excelFolder, ExcelFolder)
	KORVID_SETTING(QString, userFolder, UserFolder)
	KORVID_SETTING(QString, contactsFolder, ContactsFolder)
	KORVID_SETTING(QString, lastPrinterName, LastPrinterName)
	KORVID_SETTING(QString, printerImageFolder, PrinterImageFolder)
	KORVID_SETTING(QString, shareFolder, ShareFolder)
	KORVID_SETTING(QString, defaultLabelJson, DefaultLabelJson)
	KORVID_SETTING(QString, labelFolder, LabelFolder)
	KORVID_SETTING(QString, installedLabel, InstalledLabel)
	KORVID_SETTING(int, newLabelNumber, NewLabelNumber)
	KORVID_SETTING(int, newCableLabelNumber, NewCableLabelNumber)
	KORVID_SETTING(bool, skipCableLabelDialog, SkipCableLabelDialog)
	KORVID_SETTING(int, cloudLimitNoticeVisible, CloudLimitNoticeVisible)
	KORVID_SETTING(int, printRecordNoticeVisible, PrintRecordNoticeVisible)
	KORVID_SETTING(QString, updateFolder, UpdateFolder)
	KORVID_SETTING(bool, spareFlag, SpareFlag)
	KORVID_SETTING(QString, stickerVersion, StickerVersion)
	KORVID_SETTING(QString, fontFolder, FontFolder)
	KORVID_SETTING(QString, restartSettings, RestartSettings)
	KORVID_SETTING(QString, token, Token)
	KORVID_SETTING(int, userId, UserId)
	KORVID_SETTING(QString, userNickname, UserNickname)
	KORVID_SETTING(QString, userAvatar, UserAvatar)
	KORVID_SETTING(QString, userLocalAvatar, UserLocalAvatar)
	KORVID_SETTING(QString, userPhone, UserPhone)
	KORVID_SETTING(QString, userEmail, UserEmail)
	KORVID_SETTING(int, homePageGuideState, HomePageGuideState)
	KORVID_SETTING(int, viewGuideState, ViewGuideState)
	KORVID_SETTING(int, labelGuideState, LabelGuideState)
	KORVID_SETTING(QString, lastPrinterModel, LastPrinterModel)
	KORVID_SETTING(bool, customInputLabelName, CustomInputLabelName)
	KORVID_SETTING(bool, rfidTipShown, RfidTipShown)
	KORVID_SETTING(ApiEnvironment, apiEnvironment, ApiEnvironment)
	KORVID_SETTING(UnitOfLength, unitOfLength, UnitOfLength)
	KORVID_SETTING(QString, surveyUrl, SurveyUrl)
	KORVID_SETTING(bool, surveyAvailable, SurveyAvailable)
	KORVID_SETTING(bool, surveyEntryClosed, SurveyEntryClosed)
	KORVID_SETTING(bool, surveyPromptAnswered, SurveyPromptAnswered)
	KORVID_SETTING(int, printCount, PrintCount)
	KORVID_SETTING(int, cutterChoice, CutterChoice)
	KORVID_SETTING(QString, lastBluetoothPrinter, LastBluetoothPrinter)
	KORVID_SETTING(int, dataCollection, DataCollection)
	KORVID_SETTING(int, usagePolicyState, UsagePolicyState)

#undef KORVID_SETTING

	[[nodiscard]] const QFont &defaultFont() const {
		return _defaultFont;
	}

	// The stored language, or the one of the system when it is 0.
	[[nodiscard]] Language language() const;
	void setLanguage(Language value) {
		setStoredLanguage(value);
	}

	[[nodiscard]] bool isChinese() const;
	[[nodiscard]] bool isEnglish() const;
	[[nodiscard]] bool isItalian() const;
	[[nodiscard]] bool isFrench() const;
	[[nodiscard]] bool isGerman() const;
	[[nodiscard]] bool isSpanish() const;
	[[nodiscard]] bool isJapanese() const;
	[[nodiscard]] bool isPortugal() const;
	[[nodiscard]] bool isKorean() const;

	// The resource of the language file to load; a language without a file
	// is replaced by the system's (or English) and stored.
	[[nodiscard]] QString languageFile();
	[[nodiscard]] QString startLogo() const;

	// Millimetres, unless the unit follows the language and it is English.
	[[nodiscard]] bool isUnitsOfLengthMM() const;

	// Records an integer to apply at the next start ("language" or
	// "unitOfLength"); a key already pending keeps its value.
	void setRestartSetting(const QString &key, int value);
	void checkRestartSettings();

private:
	QFont _defaultFont;

};

} // namespace Core
