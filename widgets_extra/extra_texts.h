#pragma once

#include <QtCore/QDate>
#include <QtCore/QString>

#include <memory>

namespace Ui {

// The interface texts of the extra widgets.
enum class ExtraText {
	Today,
	Now,
	Ok,
	Format,
	RealTimeTitle,
	RealTimeHint,
	ProgressIntro,
	Search,
	Disconnect,
	Year,
};

// The language-pack date texts the date popup offers.
enum class ExtraDate {
	WeekdayMonthDayYear, // Tuesday,May 05,2026
	WeekdayDayMonthYear, // Tuesday,05 May,2026
	MonthDayYear, // May 05,2026
	DayMonthYear, // 05 May,2026
	ChineseYearMonthDayWeekday,
	ChineseYearMonthDay,
};

// What the extra widgets read of the language packs. The application
// installs a source over its language packs; the default one gives the
// English texts.
class ExtraTextSource {
public:
	virtual ~ExtraTextSource() = default;

	[[nodiscard]] virtual bool isChinese() const;
	[[nodiscard]] virtual QString text(ExtraText key) const;
	// 1 = January.
	[[nodiscard]] virtual QString monthName(int month) const;
	// 1 = Monday.
	[[nodiscard]] virtual QString weekdayName(int day) const;
	[[nodiscard]] virtual QString weekdaySmall(int day) const;
	// The texts behind the Chinese formats, with the tags {year}, {month},
	// {day} and {week}.
	[[nodiscard]] virtual QString chineseDatePattern(bool withWeekday) const;

	// Built from the names above.
	[[nodiscard]] QString date(ExtraDate kind, const QDate &date) const;

};

// Null restores the English texts.
void SetExtraTextSource(std::unique_ptr<ExtraTextSource> source);
[[nodiscard]] const ExtraTextSource &ExtraTexts();

} // namespace Ui
