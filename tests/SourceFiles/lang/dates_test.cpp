#include "lang/lang_dates.h"
#include "lang_test_utils.h"

#include <gtest/gtest.h>

namespace {

struct DateCase {
	const char *code;
	const char *path;
	// 2000-01-01, a Saturday.
	const char *month;
	const char *weekday;
	const char *ymdw;
	const char *ymd;

	friend void PrintTo(const DateCase &value, std::ostream *os) {
		*os << value.code;
	}
};

class Dates : public testing::TestWithParam<DateCase> {
};

TEST_P(Dates, FirstOfJanuary2000) {
	const auto &param = GetParam();
	auto fixture = test::LangFixture();
	ASSERT_TRUE(fixture.instance().loadFromCustomFile(param.path));
	const auto date = QDate(2000, 1, 1);
	const auto month = QString::fromUtf8(param.month);
	const auto weekday = QString::fromUtf8(param.weekday);
	EXPECT_EQ(langMonthFull(date), month);
	EXPECT_EQ(langDayOfWeek(date), weekday);
	EXPECT_EQ(cmdy(date), month + " 01,2000");
	EXPECT_EQ(cdmy(date), "01 " + month + ",2000");
	EXPECT_EQ(cwmdy(date), weekday + "," + month + " 01,2000");
	EXPECT_EQ(cwdmy(date), weekday + ",01 " + month + ",2000");
	EXPECT_EQ(yyyyMMddd(date), QString::fromUtf8(param.ymdw));
	EXPECT_EQ(yyyyMMdd(date), QString::fromUtf8(param.ymd));

	// Filled by tag name, the brace patterns give the same texts.
	const auto fill = [&](QString pattern) {
		return pattern.replace("{year}", "2000").replace("{month}", "01")
			.replace("{day}", "01").replace("{week}", weekday);
	};
	EXPECT_EQ(fill(yyyyMMddPattern(true)), QString::fromUtf8(param.ymdw));
	EXPECT_EQ(fill(yyyyMMddPattern(false)), QString::fromUtf8(param.ymd));
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, Dates, testing::Values(
	DateCase{ "en", ":/langs/lang.strings", "January", "Saturday", "2000,01,01,Saturday", "2000,01,01" },
	DateCase{ "zh", ":/langs/lang_zh.strings", "1月", "星期六", "2000年01月01日星期六", "2000年01月01日" },
	DateCase{ "fr", ":/langs/lang_fr.strings", "janvier", "samedi", "2000,01,01,samedi", "2000,01,01" },
	DateCase{ "it", ":/langs/lang_it.strings", "gennaio", "sabato", "2000,01,01,sabato", "2000,01,01" },
	DateCase{ "de", ":/langs/lang_de.strings", "Januar", "Samstag", "2000,01,01,Samstag", "2000,01,01" },
	DateCase{ "es", ":/langs/lang_es.strings", "enero", "sábado", "2000,01,01,sábado", "2000,01,01" },
	DateCase{ "ja", ":/langs/lang_ja.strings", "1月", "土曜日", "2000年01月01日土曜日", "2000年01月01日" },
	DateCase{ "ko", ":/langs/lang_ko.strings", "1월", "토요일", "2000년 01월 01일 토요일", "2000년 01월 01일" },
	DateCase{ "pt", ":/langs/lang_pt.strings", "janeiro", "sábado", "2000,01,01,sábado", "2000,01,01" }
), [](const auto &info) { return std::string(info.param.code); });

TEST(DateTexts, EnglishFormatsAndErrors) {
	auto fixture = test::LangFixture();
	const auto date = QDate(2024, 3, 5);
	EXPECT_EQ(cmdy(date), "March 05,2024");
	EXPECT_EQ(cdmy(date), "05 March,2024");
	EXPECT_EQ(cwmdy(date), "Tuesday,March 05,2024");
	EXPECT_EQ(cwdmy(date), "Tuesday,05 March,2024");
	EXPECT_EQ(yyyyMMddd(date), "2024,03,05,Tuesday");
	EXPECT_EQ(yyyyMMdd(date), "2024,03,05");
	EXPECT_EQ(cmdy(QDate(987, 12, 31)), "December 31,987");

	EXPECT_EQ(langMonthFull(QDate()), "MONTH_ERR");
	EXPECT_TRUE(cmdy(QDate()).startsWith("MONTH_ERR "));
	EXPECT_EQ(langDayOfWeek(0), "DAY_ERR");
	EXPECT_EQ(langDayOfWeek(8), "DAY_ERR");
	EXPECT_EQ(langDayOfWeek(7), "Sunday");

	EXPECT_EQ(Lang::Month(12), lng_month12);
	EXPECT_EQ(Lang::Weekday(1), 37);
	EXPECT_EQ(Lang::WeekdaySmall(7), 50);
}

TEST(DateTexts, ChineseYearMonthDay) {
	auto fixture = test::LangFixture();
	ASSERT_TRUE(fixture.instance().loadFromCustomFile(":/langs/lang_zh.strings"));
	EXPECT_EQ(yyyyMMdd(QDate(2024, 3, 5)), QString::fromUtf8("2024年03月05日"));
}

TEST(DateTexts, PatternWithoutATagLacksThatField) {
	auto fixture = test::LangFixture();
	const auto path = fixture.writeFile("p.strings",
		"\"lng_time_date_format_zhcn_ymdw\" = \"{week} {day}.{month}\";");
	ASSERT_TRUE(fixture.instance().loadFromCustomFile(path));
	EXPECT_EQ(yyyyMMddd(QDate(2024, 3, 5)), "Tuesday 05.03");
}

using DateTextsDeathTest = testing::Test;

TEST_F(DateTextsDeathTest, KeyOutOfRangeStops) {
	EXPECT_DEATH((void)Lang::Month(13), "");
	EXPECT_DEATH((void)Lang::Weekday(0), "");
	EXPECT_DEATH((void)Lang::WeekdaySmall(8), "");
}

} // namespace
