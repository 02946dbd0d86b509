/*
 * Compares the embedded language files with the English one, which is the reference for keys,
 * their order, tags, numbered placeholders, links and line breaks. The parameterized tests run
 * once per entry of kLanguageFiles, English included. The main one checks the raw parsed pairs
 * first and then the values an installed instance holds after loading the same file. A separate
 * test pins exact Chinese texts.
 */
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "lang_test_utils.h"

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

// A set ignores order and repetition, so "%2 of %1" and "%1, %2, %1" both give %1 and %2 and a
// translation may reorder them.
[[nodiscard]] QSet<QString> Placeholders(const QString &text) {
	static const auto re = QRegularExpression("%[1-9]");
	auto result = QSet<QString>();
	for (auto i = re.globalMatch(text); i.hasNext();) {
		result.insert(i.next().captured());
	}
	return result;
}

[[nodiscard]] QSet<QString> Links(const QString &text) {
	static const auto re = QRegularExpression("href='([^']*)'");
	auto result = QSet<QString>();
	for (auto i = re.globalMatch(text); i.hasNext();) {
		// Capture 1 is the address alone, without the href and the quotes.
		result.insert(i.next().captured(1));
	}
	return result;
}

[[nodiscard]] QSet<ushort> Tags(const QString &stored) {
	auto result = QSet<ushort>();
	for (auto tag = ushort(0); tag != Lang::kTagsCount; ++tag) {
		// Only presence matters, as the position of a tag differs between languages.
		if (Lang::FindTagReplacementPosition(stored, tag) >= 0) {
			result.insert(tag);
		}
	}
	return result;
}

class LanguageFiles : public testing::TestWithParam<test::LanguageFile> {
};

TEST_P(LanguageFiles, DefineEveryKeyInOrderWithTheEnglishTagsAndArguments) {
	const auto english = test::Parse(test::ResourceBytes(":/langs/lang.strings"));
	const auto bytes = test::ResourceBytes(GetParam().path);
	// ResourceBytes() returns nothing for a file it can't open, so a missing resource stops the
	// test here.
	ASSERT_FALSE(bytes.isEmpty());
	EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

	const auto parsed = test::Parse(bytes);
	EXPECT_TRUE(parsed.errors.isEmpty()) << parsed.errors.toStdString();
	// Equal sizes are required before the loop, which indexes both lists with the same i.
	ASSERT_EQ(parsed.pairs.size(), english.pairs.size());
	for (auto i = 0; i != int(english.pairs.size()); ++i) {
		ASSERT_EQ(parsed.pairs[i].first, english.pairs[i].first) << i;
	}

	// Created before the load, so its freshly cleared log holds only what this load reports.
	auto fixture = test::LangFixture();
	ASSERT_TRUE(fixture.instance().loadFromCustomFile(GetParam().path));
	EXPECT_TRUE(fixture.log().mainLines().isEmpty())
		<< fixture.log().mainLines().join('\n').toStdString();
	EXPECT_TRUE(fixture.log().debugLines().isEmpty());
	for (const auto &[key, value] : english.pairs) {
		SCOPED_TRACE(key.toStdString());
		const auto index = Lang::GetKeyIndex(QLatin1String(key));
		const auto original = Lang::GetOriginalValue(index);
		const auto translated = Lang::details::Current(index);
		// A text is empty exactly where the English one is, except in Chinese, where every key
		// must have text.
		EXPECT_EQ(translated.isEmpty(), original.isEmpty() && GetParam().code != QString("zh"));
		if (!original.isEmpty()) {
			EXPECT_EQ(Tags(translated), Tags(original));
			EXPECT_EQ(Placeholders(translated), Placeholders(original));
			EXPECT_EQ(Links(translated), Links(original));
			EXPECT_EQ(translated.count('\n'), original.count('\n'));
		}
	}
	// Language names stay the same in every language.
	for (auto key = ushort(lng_title_settings_action_lang_en);
			key <= ushort(lng_title_settings_action_lang_ko);
			++key) {
		// Walking the range by number relies on the name keys standing next to each other.
		EXPECT_EQ(Lang::details::Current(key), Lang::GetOriginalValue(key));
	}
}

INSTANTIATE_TEST_SUITE_P(
	All,
	LanguageFiles,
	testing::ValuesIn(test::kLanguageFiles),
	[](const auto &info) { return std::string(info.param.code); });

// A sentence that ends right before the next begins has lost its blank
// ("here!Try").
TEST_P(LanguageFiles, SentencesAreSpacedApart) {
	const auto parsed = test::Parse(test::ResourceBytes(GetParam().path));
	// Needs a lower-case letter, one mark and an upper-case letter in a row: "here!Try" matches,
	// "here! Try" does not.
	static const auto joined = QRegularExpression("\\p{Ll}[!?.]\\p{Lu}");
	for (const auto &[key, value] : parsed.pairs) {
		EXPECT_FALSE(joined.match(value).hasMatch())
			<< key.toStdString() << ": " << value.toStdString();
	}
}

TEST(LanguageFiles, ChineseDatePatterns) {
	auto fixture = test::LangFixture();
	ASSERT_TRUE(fixture.instance().loadFromCustomFile(":/langs/lang_zh.strings"));
	const auto tag = test::Marker;
	const auto ymd = tag(lngtag_year) + QString::fromUtf8("年")
		+ tag(lngtag_month) + QString::fromUtf8("月")
		+ tag(lngtag_day) + QString::fromUtf8("日");
	EXPECT_EQ(Lang::details::Current(lng_time_date_format_zhcn_ymd), ymd);
	// The weekday pattern is the plain date with the week tag appended directly, without a blank.
	EXPECT_EQ(Lang::details::Current(lng_time_date_format_zhcn_ymdw), ymd + tag(lngtag_week));
	EXPECT_EQ(Lang::details::Current(lng_time_year), QString::fromUtf8("年"));
	EXPECT_EQ(Lang::details::Current(lng_homepae_login_message40), QString::fromUtf8("请输入图形验证码"));
}

} // namespace
