/*
 * Builds date texts from the current language's key table. Month and weekday numbers are turned
 * into key indices, looked up through Current(), and put either into fixed layouts or into a
 * layout that is itself a translated text with tags. An invalid QDate gives month 0 and weekday 0,
 * which the name functions catch before they reach the checked index functions.
 */
#include "lang/lang_dates.h"

#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "base/assertion.h"

namespace Lang {

ushort Month(int month) {
	Expects(month >= 1 && month <= 12);
	// Relies on the twelve month keys having consecutive indices: March is lng_month1 + 2.
	return ushort(lng_month1 + month - 1);
}

ushort Weekday(int day) {
	Expects(day >= 1 && day <= 7);
	return ushort(lng_weekday1 + day - 1);
}

ushort WeekdaySmall(int day) {
	Expects(day >= 1 && day <= 7);
	return ushort(lng_weekday1_small + day - 1);
}

} // namespace Lang

namespace {

[[nodiscard]] QString TwoDigits(int value) {
	// Pads to two places with zeros: 5 gives 05, 12 stays 12.
	return QString("%1").arg(value, 2, 10, QChar('0'));
}

[[nodiscard]] QString Year(const QDate &date) {
	return QString::number(date.year());
}

} // namespace

QString langMonthFull(const QDate &date) {
	const auto month = date.month();
	return (month >= 1 && month <= 12)
		? Lang::details::Current(Lang::Month(month))
		: QString("MONTH_ERR");
}

QString langDayOfWeek(int day) {
	return (day >= 1 && day <= 7)
		? Lang::details::Current(Lang::Weekday(day))
		: QString("DAY_ERR");
}

QString langDayOfWeek(const QDate &date) {
	return langDayOfWeek(date.dayOfWeek());
}

QString cmdy(const QDate &date) {
	// One arg() call with the three texts fills them in a single pass, so a percent sign in a
	// month name is not taken for a placeholder.
	return QString("%1 %2,%3").arg(
		langMonthFull(date),
		TwoDigits(date.day()),
		Year(date));
}

QString cdmy(const QDate &date) {
	return QString("%2 %1,%3").arg(
		langMonthFull(date),
		TwoDigits(date.day()),
		Year(date));
}

QString cwmdy(const QDate &date) {
	return QString("%1,%2 %3,%4").arg(
		langDayOfWeek(date),
		langMonthFull(date),
		TwoDigits(date.day()),
		Year(date));
}

QString cwdmy(const QDate &date) {
	return QString("%1,%3 %2,%4").arg(
		langDayOfWeek(date),
		langMonthFull(date),
		TwoDigits(date.day()),
		Year(date));
}

QString yyyyMMddd(const QDate &date) {
	using namespace Lang::details;
	// The replacements match the tags by position; the month goes in as a number here, not as a
	// name.
	return ReplaceUnwrap<lngtag_year, lngtag_month, lngtag_day, lngtag_week>::Call(
		Current(lng_time_date_format_zhcn_ymdw),
		Year(date),
		TwoDigits(date.month()),
		TwoDigits(date.day()),
		langDayOfWeek(date));
}

QString yyyyMMdd(const QDate &date) {
	using namespace Lang::details;
	return ReplaceUnwrap<lngtag_year, lngtag_month, lngtag_day>::Call(
		Current(lng_time_date_format_zhcn_ymd),
		Year(date),
		TwoDigits(date.month()),
		TwoDigits(date.day()));
}

QString yyyyMMddPattern(bool withWeekday) {
	using namespace Lang::details;
	// Loaded texts hold their tags as markers.
	const auto year = QStringLiteral("{year}");
	const auto month = QStringLiteral("{month}");
	const auto day = QStringLiteral("{day}");
	return withWeekday
		? ReplaceUnwrap<lngtag_year, lngtag_month, lngtag_day, lngtag_week>::Call(
			Current(lng_time_date_format_zhcn_ymdw),
			year,
			month,
			day,
			QStringLiteral("{week}"))
		: ReplaceUnwrap<lngtag_year, lngtag_month, lngtag_day>::Call(
			Current(lng_time_date_format_zhcn_ymd),
			year,
			month,
			day);
}
