#include "lang/lang_instance.h"
#include "lang/lang_file_parser.h"
#include "lang/lang_tag.h"
#include "lang_test_utils.h"

#include <gtest/gtest.h>

namespace {

using Lang::details::Current;

[[nodiscard]] QString Stored(const char *text) {
	auto result = QString::fromUtf8(text);
	const auto replace = [&](const char *name, ushort tag) {
		result.replace(
			QString("{%1}").arg(name),
			test::Marker(tag));
	};
	replace("count", lngtag_count);
	replace("month", lngtag_month);
	replace("day", lngtag_day);
	replace("year", lngtag_year);
	return result;
}

TEST(LangKeyTable, EveryNameOfTheEnglishFileFindsItsIndex) {
	// The English file defines the order; the missing plural forms take
	// their places next to the one it defines.
	auto names = std::vector<QByteArray>();
	const auto parsed = test::Parse(test::ResourceBytes(":/langs/lang.strings"));
	ASSERT_TRUE(parsed.errors.isEmpty());
	for (const auto &[key, value] : parsed.pairs) {
		if (key == "lng_second#one") {
			for (const auto form : { "zero", "one", "two", "few", "many", "other" }) {
				names.push_back("lng_second#" + QByteArray(form));
			}
		} else {
			names.push_back(key);
		}
	}
	ASSERT_EQ(names.size(), Lang::kKeysCount);
	for (auto i = 0; i != int(names.size()); ++i) {
		EXPECT_EQ(Lang::GetKeyIndex(QLatin1String(names[i])), i) << names[i].constData();
	}
	EXPECT_EQ(Lang::GetKeyIndex(QLatin1String("lng_language_name")), 0);
	EXPECT_EQ(Lang::GetKeyIndex(QLatin1String("lng_second#one")), 55);
	EXPECT_EQ(Lang::GetKeyIndex(QLatin1String("lng_text_auto_font_size")), 774);
}

TEST(LangKeyTable, UnknownNames) {
	const char *names[] = {
		"",
		"lng_",
		"lng_x",
		"lng_second",
		"LNG_MONTH1",
		"lng_Month1",
		"lng_month1 ",
		"lng_month13",
		"xng_month1",
		"lng_second#One",
		"lng_text_auto_font_sizes",
	};
	for (const auto name : names) {
		EXPECT_EQ(Lang::GetKeyIndex(QLatin1String(name)), Lang::kKeysCount) << name;
	}
	// The length counts, not a terminator.
	EXPECT_EQ(Lang::GetKeyIndex(QLatin1String("lng_month12", 10)), lng_month1);
}

TEST(LangKeyTable, StartsWithTheBuiltInTexts) {
	auto fixture = test::LangFixture();
	EXPECT_EQ(Current(lng_language_name), "English");
	EXPECT_EQ(Current(lng_month1), "January");
	EXPECT_EQ(Current(lng_weekday1_small), "M");
	EXPECT_EQ(Current(lng_second__one), Stored("{count} second"));
	EXPECT_TRUE(Current(lng_second__zero).isEmpty());
	EXPECT_TRUE(Current(lng_homepae_login_message39).isEmpty());
	EXPECT_EQ(Current(lng_month_day_year), Stored("{month} {day}, {year}"));
	EXPECT_EQ(
		Current(lng_switch_UnitOfLength),
		"Unit switched to %1. \nRestart app to apply.");
	EXPECT_TRUE(fixture.instance().id().isEmpty());
}

TEST(LangKeyTable, LoadingEnglishChangesNothing) {
	auto fixture = test::LangFixture();
	EXPECT_TRUE(fixture.instance().loadFromCustomFile(":/langs/lang.strings"));
	for (auto i = ushort(0); i != Lang::kKeysCount; ++i) {
		EXPECT_EQ(Current(i), Lang::GetOriginalValue(i)) << i;
	}
	EXPECT_EQ(fixture.instance().id(), "#custom");
	EXPECT_TRUE(fixture.log().mainLines().isEmpty());
}

TEST(LangKeyTable, PartialFileKeepsEnglishElsewhere) {
	auto fixture = test::LangFixture();
	const auto path = fixture.writeFile("part.strings",
		"\"lng_ok\" = \"D'accord\";\r\n"
		"\"lng_cancel\" = \"\";\r\n"
		"\"lng_ok\" = \"Bien\";\r\n"
		"\"lng_month_day\" = \"{day} {month}\";\r\n"
		"\"lng_month_year\" = \"{month} {count}\";\r\n"
		"\"cloud_anything\" = \"x\";\r\n"
		"\"lng_unknown\" = \"x\";\r\n");
	EXPECT_TRUE(fixture.instance().loadFromCustomFile(path));
	EXPECT_EQ(Current(lng_ok), "Bien");
	EXPECT_TRUE(Current(lng_cancel).isEmpty());
	EXPECT_EQ(Current(lng_month_day), Stored("{day} {month}"));
	EXPECT_EQ(Current(lng_month_year), Stored("{month} {year}"));
	EXPECT_EQ(Current(lng_sure), "Confirm");
	EXPECT_EQ(fixture.log().mainLines(), QStringList(
		"Lang Error: Unexpected tag (key 'lng_month_year:count')"));
	ASSERT_EQ(fixture.log().debugLines().size(), 1);
	EXPECT_TRUE(fixture.log().debugLines()[0].startsWith(
		"Lang Warning: Unknown key 'lng_unknown'"));
}

TEST(LangKeyTable, ParseErrorKeepsTheEarlierPairs) {
	auto fixture = test::LangFixture();
	const auto path = fixture.writeFile("broken.strings",
		"\"lng_ok\" = \"Bien\";\n\"lng_cancel\" = \"Annuler\n\"lng_sure\" = \"S\";");
	EXPECT_TRUE(fixture.instance().loadFromCustomFile(path));
	EXPECT_EQ(Current(lng_ok), "Bien");
	EXPECT_EQ(Current(lng_cancel), "Cancel");
	EXPECT_EQ(Current(lng_sure), "Confirm");
	EXPECT_EQ(fixture.log().mainLines(), QStringList(
		"Lang load errors: Unexpected end of string in key 'lng_cancel'!"));
}

TEST(LangKeyTable, UnreadableFileLeavesTheTable) {
	auto fixture = test::LangFixture();
	const auto path = fixture.writeFile("fr.strings", "\"lng_ok\" = \"Bien\";");
	ASSERT_TRUE(fixture.instance().loadFromCustomFile(path));
	fixture.log().clear();

	EXPECT_FALSE(fixture.instance().loadFromCustomFile(fixture.writeFile("short", "ab")));
	EXPECT_FALSE(fixture.instance().loadFromCustomFile(":/langs/lang_xx.strings"));
	EXPECT_EQ(Current(lng_ok), "Bien");
	const auto lines = fixture.log().mainLines();
	ASSERT_EQ(lines.size(), 2);
	EXPECT_TRUE(lines[0].startsWith("Lang Error: Found bad file at"));
	EXPECT_EQ(lines[1], "Lang Error: Could not open file at "
		"':/langs/lang_xx.strings' (':/langs/lang_xx.strings')");
}

using LangKeyTableDeathTest = testing::Test;

TEST_F(LangKeyTableDeathTest, KeyOutOfRangeStops) {
	test::InstallIntegration().setEchoToStderr(true);
	EXPECT_DEATH((void)Lang::GetOriginalValue(Lang::kKeysCount), "key < kKeysCount");
	EXPECT_DEATH({
		auto fixture = test::LangFixture();
		(void)Current(Lang::kKeysCount);
	}, "key < _values.size()");
	EXPECT_DEATH((void)Current(lng_ok), "Assertion Failed");
	test::InstallIntegration().setEchoToStderr(false);
}

} // namespace
