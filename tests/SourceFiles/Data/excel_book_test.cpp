/*
 * Checks the workbook helpers for serial dates, number formats, number texts and cell references,
 * and the text shown for a date. Most tests walk a table of inputs and expected results, with
 * values on both sides of each limit. Dates and cell references are also converted back, so both
 * directions must agree.
 */
#include "Data/data_excel_document.h"
#include "Data/excel_book.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

namespace {

using namespace Data::Excel;

TEST(ExcelBook, SerialDatesSplitByTheirSystem) {
	struct Case {
		double serial;
		bool date1904;
		std::optional<DateParts> parts;
	};
	// A serial counts days, its fraction being the time: 0.336909722222 * 86400 is 29109 seconds,
	// or 08:05:09. Below 1 there is no date, so year, month and day stay 0. The 1900 system keeps
	// a February 29, 1900 that never existed, as serial 60. The 1904 system starts 1462 days
	// later, so 43829 there and 45291 here are the same day.
	const auto cases = std::vector<Case>{
		{ 0., false, DateParts{} },
		{ 0.5, false, DateParts{ .hour = 12 } },
		{ 0.336909722222, false, DateParts{ .hour = 8, .minute = 5, .second = 9 } },
		{ 0.5, true, DateParts{ .hour = 12 } },
		{ 1., false, DateParts{ .year = 1900, .month = 1, .day = 1 } },
		{ 59., false, DateParts{ .year = 1900, .month = 2, .day = 28 } },
		{ 60., false, DateParts{ .year = 1900, .month = 2, .day = 29 } },
		{ 61., false, DateParts{ .year = 1900, .month = 3, .day = 1 } },
		{ 45291., false, DateParts{ .year = 2023, .month = 12, .day = 31 } },
		{ 45291.336909722222, false, DateParts{ 2023, 12, 31, 8, 5, 9, 0 } },
		// Rounded to the millisecond, carried into the next day.
		{ 45291.9999999999, false, DateParts{ .year = 2024, .month = 1, .day = 1 } },
		{ 45291.0000115741, false, DateParts{ 2023, 12, 31, 0, 0, 1, 0 } },
		{ 1., true, DateParts{ .year = 1904, .month = 1, .day = 2 } },
		{ 43829., true, DateParts{ .year = 2023, .month = 12, .day = 31 } },
		{ 2958465., false, DateParts{ .year = 9999, .month = 12, .day = 31 } },
		{ 2958466., false, std::nullopt },
		{ -0.5, false, std::nullopt },
		{ std::numeric_limits<double>::quiet_NaN(), false, std::nullopt },
		{ std::numeric_limits<double>::infinity(), true, std::nullopt },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(testing::Message() << entry.serial << (entry.date1904 ? " 1904" : ""));
		EXPECT_EQ(UnpackSerialDate(entry.serial, entry.date1904), entry.parts);
		// Parts are compared rather than serials, because rounding to the millisecond may change
		// the serial: 45291.9999999999 comes back as 45292.
		if (entry.parts && entry.serial > 0.) {
			const auto back = SerialDate(*entry.parts, entry.date1904);
			ASSERT_TRUE(back.has_value());
			EXPECT_EQ(UnpackSerialDate(*back, entry.date1904), entry.parts);
		}
	}
	// A day its month lacks, a year before 1900 and hour 24 give no serial instead of rolling
	// over.
	EXPECT_FALSE(SerialDate(DateParts{ .year = 2023, .month = 2, .day = 30 }, false));
	EXPECT_FALSE(SerialDate(DateParts{ .year = 1899, .month = 12, .day = 1 }, false));
	EXPECT_FALSE(SerialDate(DateParts{ .hour = 24 }, false));
}

TEST(ExcelBook, DateFormatsAreFoundOutsideQuotesAndBrackets) {
	for (const auto id : { 14, 18, 22, 45, 47 }) {
		EXPECT_TRUE(IsBuiltInDateFormat(id)) << id;
	}
	// 13, 23, 44 and 48 border the date ranges; 164 belongs to formats a book defines itself, so
	// the id alone tells nothing.
	for (const auto id : { 0, 2, 13, 23, 44, 48, 49, 164 }) {
		EXPECT_FALSE(IsBuiltInDateFormat(id)) << id;
	}
	// One date or time letter outside quotes and brackets is enough, in any section, as the last
	// code shows.
	const auto dates = {
		u"yyyy/mm/dd",
		u"[$-409]d-mmm-yy",
		u"[h]:mm:ss",
		u"h:mm AM/PM",
		u"yyyy\"年\"m\"月\"d\"日\"",
		u"[Red]dd.mm.yyyy",
		u"0.00;[Red]-0.00;yyyy",
	};
	for (const auto code : dates) {
		EXPECT_TRUE(IsDateFormatCode(code)) << QString::fromUtf16(code).toStdString();
	}
	// The d in "days" is quoted and the one in "0.0\\d" escaped, while "[h]" has its only letter
	// in brackets.
	const auto numbers = {
		u"General",
		u"0.00",
		u"#,##0 \"days\"",
		u"0.0\\d",
		u"[h]",
		u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
		u"0.00E+00",
		u"@",
		u"",
	};
	for (const auto code : numbers) {
		EXPECT_FALSE(IsDateFormatCode(code)) << QString::fromUtf16(code).toStdString();
	}
}

TEST(ExcelBook, NumberTextsIgnoreTheCLocale) {
	// Copied, since a later setlocale call may overwrite the returned string.
	const auto previous = std::string(std::setlocale(LC_NUMERIC, nullptr));
	// Where a comma locale is installed, "%.15g" would give "0,1".
	std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
	struct Case {
		double value;
		const char *text;
	};
	// Fifteen significant digits turn 0.1 + 0.2 into 0.3. 1e15 needs sixteen, so it switches to an
	// exponent, while 999999999999999 still fits.
	const auto cases = std::vector<Case>{
		{ 3., "3" },
		{ 0.1, "0.1" },
		{ 1234567890123456789., "1.23456789012346e+18" },
		{ 1e20, "1e+20" },
		{ 1e15, "1e+15" },
		{ 123456789012345., "123456789012345" },
		{ -2.5, "-2.5" },
		{ 1.5e-7, "1.5e-07" },
		{ 0.1 + 0.2, "0.3" },
		{ 999999999999999., "999999999999999" },
		{ -123., "-123" },
		{ -0., "-0" },
	};
	for (const auto &entry : cases) {
		EXPECT_EQ(NumberText(entry.value), entry.text);
	}
	// The locale is process-wide. The loop uses EXPECT, so a mismatch doesn't skip this.
	std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(ExcelBook, CellReferencesStayInsideTheLargestSheet) {
	struct Case {
		const char16_t *text;
		std::optional<std::pair<int, int>> cell;
	};
	// Pairs are row, then column, both from zero. Letters count in base 26 from A = 1: XFD is 24 *
	// 676 + 6 * 26 + 4 = 16384, index 16383, the last column.
	const auto cases = std::vector<Case>{
		{ u"A1", std::pair(0, 0) },
		{ u"C3", std::pair(2, 2) },
		{ u"aa10", std::pair(9, 26) },
		{ u"XFD1048576", std::pair(1048575, 16383) },
		{ u"XFE1", std::nullopt },
		{ u"A1048577", std::nullopt },
		{ u"A0", std::nullopt },
		{ u"A", std::nullopt },
		{ u"12", std::nullopt },
		{ u"AAAA1", std::nullopt },
		{ u"A1B", std::nullopt },
		{ u"A99999999999999999999", std::nullopt },
	};
	for (const auto &entry : cases) {
		const auto parsed = ParseCellReference(entry.text);
		SCOPED_TRACE(QString::fromUtf16(entry.text).toStdString());
		// Ends the test on a mismatch, before an empty expected cell could be read.
		ASSERT_EQ(parsed.has_value(), entry.cell.has_value());
		if (parsed) {
			EXPECT_EQ(std::pair(parsed->row, parsed->column), *entry.cell);
			EXPECT_EQ(ColumnName(parsed->column) + QString::number(parsed->row + 1),
				QString::fromUtf16(entry.text).toUpper());
		}
	}
}

TEST(ExcelBook, DateTextsByLanguage) {
	struct Case {
		DateParts parts;
		const char *english;
		const char *chinese;
	};
	// A zero year drops the date and a zero clock drops the time. Milliseconds are neither shown
	// nor rounded up, so 999 of them leave the date alone.
	const auto cases = std::vector<Case>{
		{ { 2023, 12, 31, 0, 0, 0, 0 }, "12/31/2023", "2023/12/31" },
		{ { 2023, 12, 31, 8, 5, 9, 0 }, "12/31/2023 08:05:09", "2023/12/31 08:05:09" },
		{ { 2023, 12, 31, 0, 0, 0, 999 }, "12/31/2023", "2023/12/31" },
		{ { 0, 0, 0, 8, 5, 9, 0 }, "08:05:09", "08:05:09" },
		{ { 0, 0, 0, 0, 0, 0, 0 }, "", "" },
		{ { 0, 0, 0, 0, 0, 0, 500 }, "", "" },
	};
	for (const auto &entry : cases) {
		EXPECT_EQ(Data::DateCellText(entry.parts, false), entry.english);
		EXPECT_EQ(Data::DateCellText(entry.parts, true), entry.chinese);
	}
}

} // namespace
