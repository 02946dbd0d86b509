#pragma once

#include <QtCore/QDate>
#include <QtCore/QString>

namespace Lang {

// Key indices of the month and weekday names (1 = January, 1 = Monday).
[[nodiscard]] ushort Month(int month);
[[nodiscard]] ushort Weekday(int day);
[[nodiscard]] ushort WeekdaySmall(int day);

} // namespace Lang

// Names in the current language; "MONTH_ERR" and "DAY_ERR" out of range.
[[nodiscard]] QString langMonthFull(const QDate &date);
[[nodiscard]] QString langDayOfWeek(int day);
[[nodiscard]] QString langDayOfWeek(const QDate &date);

// Ready-made date texts in the current language.
[[nodiscard]] QString cmdy(const QDate &date); // March 05,2024
[[nodiscard]] QString cdmy(const QDate &date); // 05 March,2024
[[nodiscard]] QString cwmdy(const QDate &date); // Tuesday,March 05,2024
[[nodiscard]] QString cwdmy(const QDate &date); // Tuesday,05 March,2024
[[nodiscard]] QString yyyyMMddd(const QDate &date); // 2024,03,05,Tuesday
[[nodiscard]] QString yyyyMMdd(const QDate &date); // 2024,03,05

// The texts behind the two formats above with their tags written in braces
// ("{year},{month},{day},{week}"), for code that fills the tags by name.
[[nodiscard]] QString yyyyMMddPattern(bool withWeekday);
