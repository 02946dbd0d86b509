#pragma once

#include "rpl/producer.h"

#include <cstdint>

namespace Ui::Platform {

// The commands of the title menu bar; the main widget runs them.
enum class MenuActionType : std::int32_t {
	NewFile = 1,
	OpenFile = 2,
	Save = 3,
	SaveAs = 4,
	SaveAsCloud = 5,
	SaveAsLocal = 6,
	Print = 7,
	Quit = 8,
	Backout = 9,
	Recover = 10,
	Copy = 11,
	Paste = 12,
	Cut = 13,
	Remove = 14,
	SelectAll = 15,
	Reset = 16,
	Update = 17,
	Rule = 18,
	Subline = 19,
	LockLabel = 20,
	Inch = 21,
	Millimeter = 22,
	SetEnglish = 23,
	SetZhCn = 24,
	SetItalian = 25,
	SetFrench = 26,
	SetGerman = 27,
	SetSpanish = 28,
	SetJapanese = 29,
	SetPortugal = 30,
	SetKorean = 31,
	UnitOfLengthMM = 32,
	UnitOfLengthInch = 33,
	ApiEnvironmentAuto = 34,
	ApiEnvironmentProduction = 35,
	ApiEnvironmentTesting = 36,
	ApiEnvironmentPreRelease = 37,
	ApiEnvironmentDevelopment = 38,
	Raise = 39,
	Lower = 40,
	Top = 41,
	Bottom = 42,
	Left = 43,
	HorCenter = 44,
	Right = 45,
	AlignTop = 46,
	VerCenter = 47,
	AlignBottom = 48,
	Lock = 49,
	ZoomIn = 50,
	ZoomOut = 51,
	ActualSize = 52,
	AutoView = 53,
	UserTrain = 54,
	Unmapped = 55,
	About = 56,
	Purchase = 57,
	DriverDownload = 58,
	OperationGuide = 59,
	CopyEmail = 60,
	PrivacySettings = 61,
	AboutAgain = 62,
};

// What the main widget shows, for the menu bar's document commands.
inline constexpr auto kMenuOptionHomePage = 1;
inline constexpr auto kMenuOptionEditor = 2;

// Process-wide streams between the title menu bar and the main widget.
// Values are not kept: a subscriber sees only what is fired after it
// subscribed.
void NotifyTriggered(const MenuActionType &action);
[[nodiscard]] rpl::producer<MenuActionType> Triggered();

void setNotifyMenuOption(int option);
[[nodiscard]] rpl::producer<int> notifyMenuOption();

} // namespace Ui::Platform
