#include "util/text_util.h"

#include <QtCore/QTextCodec>

#include <gtest/gtest.h>

namespace {

using Util::TextUtil;

QString U(const char16_t *text) {
	return QString::fromUtf16(text);
}

QString FromCodePoints(std::initializer_list<char32_t> codePoints) {
	auto result = QString();
	for (const auto codePoint : codePoints) {
		result += QString::fromUcs4(&codePoint, 1);
	}
	return result;
}

TEST(TextUtil, EmojiCodePoints) {
	const struct {
		uint32_t codePoint;
		bool emoji;
	} cases[] = {
		{ '5', true }, { '#', true }, { '*', true }, { 'A', false },
		{ 0x1F, false }, { 0xA9, false }, { 0x2122, true }, { 0x2660, true },
		{ 0x1F600, true }, { 0xE0063, false }, { 0xE0062, true },
		{ 0x1F1E6, true }, { 0x200D, true }, { 0xFE0F, true },
		{ 0x1F3FB, true }, { 0x110000, false }, { 0x4E2D, false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Util::isEmojiChar(c.codePoint), c.emoji) << std::hex << c.codePoint;
	}
}

TEST(TextUtil, CodePointAt) {
	const auto text = FromCodePoints({ 'a', 0x1F600 }) + QChar(0xD83D);
	auto length = -1;
	EXPECT_EQ(TextUtil::getCodePointAt(text, 0, length), 'a');
	EXPECT_EQ(length, 1);
	EXPECT_EQ(TextUtil::getCodePointAt(text, 1, length), 0x1F600u);
	EXPECT_EQ(length, 2);
	EXPECT_EQ(TextUtil::getCodePointAt(text, 3, length), 0xD83Du);
	EXPECT_EQ(length, 1);
	EXPECT_EQ(TextUtil::getCodePointAt(text, 4, length), 0u);
	EXPECT_EQ(length, 0);
	EXPECT_EQ(TextUtil::getCodePointAt(text, -1, length), 0u);
	EXPECT_EQ(length, 0);
}

TEST(TextUtil, ContainsEmoji) {
	EXPECT_FALSE(TextUtil::isContainsEmoji(""));
	EXPECT_FALSE(TextUtil::isContainsEmoji("123"));
	EXPECT_FALSE(TextUtil::isContainsEmoji("#"));
	EXPECT_TRUE(TextUtil::isContainsEmoji(U(u"1\u20E3")));
	EXPECT_TRUE(TextUtil::isContainsEmoji(U(u"1\uFE0F\u20E3")));
	EXPECT_TRUE(TextUtil::isContainsEmoji(FromCodePoints({ 'a', 0x1F600 })));
	EXPECT_TRUE(TextUtil::isContainsEmoji(U(u"x\u2122")));
	EXPECT_FALSE(TextUtil::isContainsEmoji(U(u"\u4E2D\u6587\u00A9")));
}

TEST(TextUtil, SplitToCharacters) {
	const struct {
		const char *name;
		QString text;
		QStringList entries;
		bool hasEmoji;
	} cases[] = {
		{ "plain", "ab", { "a", "b" }, false },
		{ "digits", "12", { "1", "2" }, false },
		{ "keycap", U(u"1\uFE0F\u20E3x"), { U(u"1\uFE0F\u20E3"), "x" }, true },
		{ "zwj", FromCodePoints({ 0x1F469, 0x200D, 0x1F4BB }),
			{ FromCodePoints({ 0x1F469, 0x200D, 0x1F4BB }) }, true },
		{ "family", FromCodePoints({ 0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467 }),
			{ FromCodePoints({ 0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467 }) }, true },
		{ "skin tone", FromCodePoints({ 0x1F44D, 0x1F3FD }),
			{ FromCodePoints({ 0x1F44D, 0x1F3FD }) }, true },
		{ "skin tone in zwj", FromCodePoints({ 0x1F469, 0x1F3FD, 0x200D, 0x1F4BB, 'a' }),
			{ FromCodePoints({ 0x1F469, 0x1F3FD, 0x200D, 0x1F4BB }), "a" }, true },
		{ "flag splits", FromCodePoints({ 0x1F1E9, 0x1F1EA }),
			{ FromCodePoints({ 0x1F1E9 }), FromCodePoints({ 0x1F1EA }) }, true },
		{ "two faces", FromCodePoints({ 0x1F600, 0x1F600 }),
			{ FromCodePoints({ 0x1F600 }), FromCodePoints({ 0x1F600 }) }, true },
		{ "england tag flag", FromCodePoints({ 0x1F3F4, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F }),
			{ FromCodePoints({ 0x1F3F4, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F }) }, true },
		{ "keycap base ends a cluster", FromCodePoints({ 0x1F600, 0x200D, '1' }),
			{ FromCodePoints({ 0x1F600, 0x200D }), "1" }, true },
		{ "variant", U(u"\u2764\uFE0Fa"), { U(u"\u2764\uFE0F"), "a" }, true },
		{ "mixed", FromCodePoints({ 'H', 0x4E2D, ' ', 0x1F600, '\n', 0x0301 }),
			{ "H", U(u"\u4E2D"), " ", FromCodePoints({ 0x1F600 }), "\n", U(u"\u0301") }, true },
		{ "lone high surrogate", QString(QChar(0xD83D)) + "a",
			{ QString(QChar(0xD83D)), "a" }, false },
	};
	for (const auto &c : cases) {
		auto hasEmoji = false;
		EXPECT_EQ(TextUtil::splitToCharacters(c.text, hasEmoji), c.entries) << c.name;
		EXPECT_EQ(hasEmoji, c.hasEmoji) << c.name;
	}
	// The flag is only ever raised.
	auto hasEmoji = true;
	EXPECT_TRUE(TextUtil::splitToCharacters("", hasEmoji).isEmpty());
	EXPECT_EQ(TextUtil::splitToCharacters("ab", hasEmoji).size(), 2);
	EXPECT_TRUE(hasEmoji);
}

TEST(TextUtil, HexAndAscii) {
	EXPECT_EQ(TextUtil::stringToHex(U(u"A\u4E2D"), false), "41e4b8ad");
	EXPECT_EQ(TextUtil::stringToHex(U(u"A\u4E2D"), true), "41 e4 b8 ad");
	EXPECT_EQ(TextUtil::stringToHex("", true), "");
	EXPECT_EQ(TextUtil::stringToAscii("abc"), "abc");
	EXPECT_EQ(TextUtil::stringToAscii(U(u"\u00E9")), U(u"\uFFFD"));
	EXPECT_EQ(TextUtil::stringToAscii(U(u"ab\u0000cd")), "ab");
	EXPECT_EQ(TextUtil::stringToAscii(U(u"a\u4E2D")), "a?");

	EXPECT_TRUE(TextUtil::hasInvalidAscii(""));
	EXPECT_FALSE(TextUtil::hasInvalidAscii("AZ~ "));
	EXPECT_TRUE(TextUtil::hasInvalidAscii("a\tb"));
	EXPECT_TRUE(TextUtil::hasInvalidAscii(U(u"\u007F")));
	EXPECT_FALSE(TextUtil::hasInvalidHex("0aF"));
	EXPECT_TRUE(TextUtil::hasInvalidHex("0g"));
	EXPECT_TRUE(TextUtil::hasInvalidHex(""));
	EXPECT_TRUE(TextUtil::hasInvalidHex("0a "));
}

TEST(TextUtil, GarbledTextRepair) {
	EXPECT_FALSE(TextUtil::isLikelyGarbledText(""));
	EXPECT_FALSE(TextUtil::isLikelyGarbledText("abc"));
	EXPECT_TRUE(TextUtil::isLikelyGarbledText(U(u"\u00D6\u00D0\u00CE\u00C4")));
	EXPECT_TRUE(TextUtil::isLikelyGarbledText(U(u"abcdefgh\u0001\u0002")));
	EXPECT_FALSE(TextUtil::isLikelyGarbledText(U(u"abcdefghi\u0001")));
	EXPECT_FALSE(TextUtil::isLikelyGarbledText("abcd\r\n\r\nef"));

	EXPECT_TRUE(TextUtil::isValidUtf8(QString(U(u"\u4E2D")).toUtf8()));
	EXPECT_FALSE(TextUtil::isValidUtf8(QByteArray("\xE4\xB8")));
	EXPECT_FALSE(TextUtil::isValidUtf8(QByteArray("\xD6\xD0")));

	ASSERT_NE(QTextCodec::codecForName("GBK"), nullptr);
	const auto gbk = QTextCodec::codecForName("GBK")->fromUnicode(U(u"\u4E2D\u6587"));
	ASSERT_EQ(gbk, QByteArray("\xD6\xD0\xCE\xC4"));
	EXPECT_EQ(TextUtil::decodeChineseContent(QString::fromLatin1(gbk)), U(u"\u4E2D\u6587"));
	EXPECT_EQ(TextUtil::decodeChineseContent("abc"), "abc");
	// UTF-8 bytes read as Latin-1 are left alone.
	const auto utf8 = QString::fromLatin1(QString(U(u"\u4E2D")).toUtf8());
	EXPECT_EQ(TextUtil::decodeChineseContent(utf8), utf8);
	// Latin-1 text stays: an accented letter before ASCII or at the end
	// makes no GBK character of common text.
	for (const auto &latin : { U(u"Gr\u00FC\u00DFe caf\u00E9"), U(u"M\u00FCller"),
			U(u"caf\u00E9"), U(u"\u00C0 la") }) {
		EXPECT_EQ(TextUtil::decodeChineseContent(latin), latin);
	}
}

} // namespace
