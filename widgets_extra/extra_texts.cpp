/*
 * Supplies the texts of the extra widgets from one replaceable source shared by the whole process,
 * falling back to built-in English. Callers read through ExtraTexts(), and SetExtraTextSource()
 * swaps what it returns. Dates are assembled from the virtual name methods, so a source that
 * overrides the names changes the dates as well.
 */
#include "widgets_extra/extra_texts.h"

#include <array>

namespace Ui {
namespace {

// A function-local static exists from its first use, whatever the order in which other globals are
// initialized.
std::unique_ptr<ExtraTextSource> &Source() {
	static auto result = std::unique_ptr<ExtraTextSource>();
	return result;
}

// Pads 5 to "05"; longer numbers aren't cut.
QString TwoDigits(int value) {
	return QString("%1").arg(value, 2, 10, QChar('0'));
}

} // namespace

bool ExtraTextSource::isChinese() const {
	return false;
}

QString ExtraTextSource::text(ExtraText key) const {
	switch (key) {
	case ExtraText::Today: return "Today";
	case ExtraText::Now: return "Now";
	case ExtraText::Ok: return "OK";
	case ExtraText::Format: return "Format";
	case ExtraText::RealTimeTitle: return "Current Time Enabled";
	case ExtraText::RealTimeHint:
		return "Update to the current system time when printing";
	case ExtraText::ProgressIntro: return "Recognizing content...";
	case ExtraText::Search: return "Search";
	case ExtraText::Disconnect: return "Disconnect";
	case ExtraText::Year: return "Year";
	}
	// Reached by a value outside the enumeration; the switch has no default, so compilers can warn
	// about an unhandled key.
	return QString();
}

QString ExtraTextSource::monthName(int month) const {
	static const auto names = std::array<const char*, 12>{
		"January", "February", "March", "April", "May", "June", "July",
		"August", "September", "October", "November", "December",
	};
	// An invalid QDate reports month 0 and lands on the marker text instead of reading outside the
	// array.
	return (month >= 1 && month <= 12)
		? QString(names[month - 1])
		: QString("MONTH_ERR");
}

QString ExtraTextSource::weekdayName(int day) const {
	static const auto names = std::array<const char*, 7>{
		"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
		"Sunday",
	};
	return (day >= 1 && day <= 7) ? QString(names[day - 1]) : "DAY_ERR";
}

QString ExtraTextSource::weekdaySmall(int day) const {
	static const auto names = std::array<const char*, 7>{
		"M", "T", "W", "T", "F", "S", "S",
	};
	return (day >= 1 && day <= 7) ? QString(names[day - 1]) : QString();
}

QString ExtraTextSource::chineseDatePattern(bool withWeekday) const {
	return withWeekday
		? "{year},{month},{day},{week}"
		: "{year},{month},{day}";
}

// For May 5, 2026 the first kind gives "Tuesday,May 05,2026". The four-argument arg() fills its
// places in one pass, so a percent sign inside a name isn't taken for another place.
QString ExtraTextSource::date(ExtraDate kind, const QDate &date) const {
	const auto month = monthName(date.month());
	const auto weekday = weekdayName(date.dayOfWeek());
	const auto day = TwoDigits(date.day());
	const auto year = QString::number(date.year());
	switch (kind) {
	case ExtraDate::WeekdayMonthDayYear:
		return QString("%1,%2 %3,%4").arg(weekday, month, day, year);
	case ExtraDate::WeekdayDayMonthYear:
		return QString("%1,%3 %2,%4").arg(weekday, month, day, year);
	case ExtraDate::MonthDayYear:
		return QString("%1 %2,%3").arg(month, day, year);
	case ExtraDate::DayMonthYear:
		return QString("%2 %1,%3").arg(month, day, year);
	case ExtraDate::ChineseYearMonthDayWeekday:
	case ExtraDate::ChineseYearMonthDay: {
		const auto withWeekday
			= (kind == ExtraDate::ChineseYearMonthDayWeekday);
		auto result = chineseDatePattern(withWeekday);
		result.replace("{year}", year);
		// The month goes in as a number here, not as a name: the default pattern gives
		// "2026,05,05,Tuesday" with the weekday.
		result.replace("{month}", TwoDigits(date.month()));
		result.replace("{day}", day);
		if (withWeekday) {
			result.replace("{week}", weekday);
		}
		return result;
	}
	}
	return QString();
}

// Destroys the previous source, so references obtained earlier from ExtraTexts() must not be used
// afterwards.
void SetExtraTextSource(std::unique_ptr<ExtraTextSource> source) {
	Source() = std::move(source);
}

const ExtraTextSource &ExtraTexts() {
	static const auto english = ExtraTextSource();
	const auto &source = Source();
	return source ? *source : english;
}

} // namespace Ui
