/*
 * Checks how a {tag} in a language file becomes a four-unit marker in the stored value, and how
 * markers are found and replaced later. ConvertValue() returns the stored text, or no value after
 * logging the reason when a tag is malformed or not allowed for the key. The expected texts are
 * built with test::Marker(), so the layout of a marker is spelled out apart from the code under
 * test.
 */
#include "lang/lang_tag.h"
#include "lang_test_utils.h"

#include <gtest/gtest.h>

namespace {

using Lang::ConvertValue;
using Lang::ReplaceTag;
using test::Marker;

TEST(LangTags, ConvertsTagsToMarkers) {
	auto fixture = test::LangFixture();
	const auto stored = ConvertValue(
		QLatin1String("lng_month_year"),
		lng_month_year,
		"{month} {year}");
	// Must stop the test on failure, as the next lines dereference the optional.
	ASSERT_TRUE(stored.has_value());
	EXPECT_EQ(*stored, Marker(lngtag_month) + ' ' + Marker(lngtag_year));
	// Two markers of four units and the blank between them: 4 + 1 + 4 = 9.
	EXPECT_EQ(stored->size(), 9);

	// Text around tags is UTF-8, a lone "}" is text.
	EXPECT_EQ(
		ConvertValue(QLatin1String("lng_month_day"), lng_month_day, "\xE6\x97\xA5{day}}"),
		QString::fromUtf8("\xE6\x97\xA5") + Marker(lngtag_day) + '}');
	EXPECT_EQ(
		ConvertValue(QLatin1String("lng_ok"), lng_ok, "a}b"),
		QString("a}b"));
	// None of the conversions above may log anything, the lone "}" included.
	EXPECT_TRUE(fixture.log().mainLines().isEmpty());
}

TEST(LangTags, RefusesBadTagsWithTheirMessage) {
	// The message quotes the tag name as far as it could be read: "{mon th}" stops at the blank
	// and gives "mon". If no name follows the brace, as in "{}" or "{ month}", the message carries
	// the key alone.
	const struct {
		ushort key;
		const char *keyName;
		QByteArray value;
		const char *logged;
	} cases[] = {
		{ lng_month_day_year, "lng_month_day_year", "{month} {day}, {ye",
			"Lang Error: Expected '}' after tag name (key 'lng_month_day_year:ye')" },
		{ lng_month_day, "lng_month_day", "{mon th}",
			"Lang Error: Expected '}' after tag name (key 'lng_month_day:mon')" },
		{ lng_month_day, "lng_month_day", "{}",
			"Lang Error: Expected tag name (key 'lng_month_day')" },
		{ lng_month_day, "lng_month_day", "{ month}",
			"Lang Error: Expected tag name (key 'lng_month_day')" },
		{ lng_month_day, "lng_month_day", "{Month}",
			"Lang Error: Unknown tag (key 'lng_month_day:Month')" },
		{ lng_about_version, "lng_about_version", "{currentVersion}",
			"Lang Error: Unexpected tag (key 'lng_about_version:currentVersion')" },
		{ lng_ok, "lng_ok", "{count}",
			"Lang Error: Unexpected tag (key 'lng_ok:count')" },
		{ lng_ok, "lng_ok", "a{",
			"Lang Error: Expected tag name (key 'lng_ok')" },
		{ lng_month_day, "lng_month_day", "{month}{month}",
			"Lang Error: Repeated tag (key 'lng_month_day:month')" },
	};
	auto fixture = test::LangFixture();
	// "Unknown tag" means that no tag has this name, as with the capital in {Month}. "Unexpected
	// tag" means that the tag exists but this key doesn't take it, as with {count} in lng_ok.
	for (const auto &[key, keyName, value, logged] : cases) {
		SCOPED_TRACE(value.toStdString());
		// The fixture is shared by all rows, so the log is emptied to compare exactly one line per
		// row.
		fixture.log().clear();
		EXPECT_FALSE(ConvertValue(QLatin1String(keyName), key, value).has_value());
		EXPECT_EQ(fixture.log().mainLines(), QStringList(logged));
	}
}

TEST(LangTags, AllowedTagsFollowTheEnglishFile) {
	// The two date keys differ only in the weekday, so the week tag is allowed for one and refused
	// for the other.
	EXPECT_TRUE(Lang::IsTagReplaced(lng_time_date_format_zhcn_ymdw, lngtag_week));
	EXPECT_FALSE(Lang::IsTagReplaced(lng_time_date_format_zhcn_ymd, lngtag_week));
	EXPECT_TRUE(Lang::IsTagReplaced(lng_second__zero, lngtag_count));
	EXPECT_TRUE(Lang::IsTagReplaced(lng_second__other, lngtag_count));
	EXPECT_TRUE(Lang::IsTagReplaced(lng_switch_which, lngtag_lng));
	EXPECT_FALSE(Lang::IsTagReplaced(lng_ok, lngtag_count));
	// The counts lie one past the last valid index; such a key or tag gives false.
	EXPECT_FALSE(Lang::IsTagReplaced(Lang::kKeysCount, lngtag_month));
	EXPECT_FALSE(Lang::IsTagReplaced(lng_month_day, Lang::kTagsCount));

	EXPECT_EQ(Lang::GetTagIndex(QLatin1String("currentVersion")), lngtag_currentVersion);
	// Names are case-sensitive, and kTagsCount is the answer for a name that isn't found.
	EXPECT_EQ(Lang::GetTagIndex(QLatin1String("Month")), Lang::kTagsCount);
	EXPECT_EQ(Lang::GetTagIndex(QLatin1String("")), Lang::kTagsCount);
}

TEST(LangTags, FindsAndReplacesMarkers) {
	const auto value = Lang::GetOriginalValue(lng_time_date_format_zhcn_ymd);
	EXPECT_EQ(Lang::FindTagReplacementPosition(value, lngtag_year), 0);
	// The year marker fills units 0 to 3, a comma 4, the month marker 5 to 8 and a comma 9, so the
	// day starts at 10.
	EXPECT_EQ(Lang::FindTagReplacementPosition(value, lngtag_day), 10);
	EXPECT_EQ(Lang::FindTagReplacementPosition(value, lngtag_week), -1);

	// Replacing a tag the text doesn't contain gives the text back unchanged.
	EXPECT_EQ(
		ReplaceTag<QString>::Call(QString(value), lngtag_week, "x"),
		value);
	// A marker inside the replacement is left alone.
	const auto withMarker = "<" + Marker(lngtag_day) + ">";
	const auto replaced = ReplaceTag<QString>::Call(
		QString(value),
		lngtag_day,
		withMarker);
	EXPECT_EQ(
		replaced,
		Marker(lngtag_year) + ',' + Marker(lngtag_month) + ',' + withMarker);

	// Markers are found in any order, and a marker-like run of another tag is
	// skipped as a whole.
	const auto mixed = Marker(lngtag_week) + "-" + Marker(lngtag_day);
	// The week marker fills units 0 to 3 and the dash unit 4.
	EXPECT_EQ(Lang::FindTagReplacementPosition(mixed, lngtag_day), 5);
	// Values pair with the template arguments, not with positions in the text: "05" belongs to the
	// day and "Tue" to the week, although the week comes first.
	EXPECT_EQ(
		(Lang::details::ReplaceUnwrap<lngtag_day, lngtag_week>::Call(
			QString(mixed),
			"05",
			"Tue")),
		QString("Tue-05"));
}

} // namespace
