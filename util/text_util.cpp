/*
 * Classifies code points as emoji, cuts text into clusters that keep emoji sequences whole, and
 * converts or repairs text. No state is kept between calls: getCodePointAt turns UTF-16 units into
 * code points, isEmojiChar and the narrower tests judge them, and splitToCharacters uses both to
 * decide where a cluster ends. decodeChineseContent goes through isLikelyGarbledText, isValidUtf8
 * and LooksLikeGbk, and decodes again only when all three point to GBK bytes.
 */
#include "util/text_util.h"

#include <QtCore/QTextCodec>

#include <algorithm>
#include <array>

namespace Util {
namespace {

// Bytes that are GBK throughout, every two-byte character of them in
// the common GB2312 rows (both bytes 0xA1..0xFE). Latin-1 letters next
// to ASCII do not pass: their second byte is below 0x80.
[[nodiscard]] bool LooksLikeGbk(const QByteArray &bytes) {
	const auto size = bytes.size();
	for (auto i = 0; i < size; ++i) {
		const auto lead = uchar(bytes[i]);
		if (lead < 0x80) {
			continue;
		} else if (lead < 0xA1 || lead > 0xFE || i + 1 == size) {
			return false;
		}
		// Moves i onto the trail byte, so the loop's own step lands on the next character: D6 D0
		// 41 reads D6 with D0, then 41 alone.
		const auto trail = uchar(bytes[++i]);
		if (trail < 0xA1 || trail > 0xFE) {
			return false;
		}
	}
	return true;
}

constexpr auto kDivider = uint32_t(0x200C);
constexpr auto kLink = uint32_t(0x200D);
constexpr auto kKeycapMark = uint32_t(0x20E3);

// Parts of sequences count as emoji themselves. splitToCharacters stops at the first code point
// isEmojiChar rejects, so each modifier below has to be in this table or in kEmojiRanges.
constexpr auto kEmojiComponents = std::array<uint32_t, 20>{
	0x200C, 0x200D, 0xFE0E, 0xFE0F,
	0x1F3FB, 0x1F3FC, 0x1F3FD, 0x1F3FE, 0x1F3FF,
	0x1F9B0, 0x1F9B1, 0x1F9B2, 0x1F9B3,
	0x2640, 0x2642, 0x2695, 0x20E3,
	0xE0062, 0xE0065, 0xE006E,
};

constexpr auto kEmojiSingles = std::array<uint32_t, 11>{
	0x2122, 0x2139, 0x2328, 0x23CF, 0x23F0, 0x23F3, 0x24C2, 0x25B6, 0x25C0,
	0x2B50, 0x1F3F4,
};

constexpr auto kEmojiRanges = std::array<Range, 35>{ {
	{ 0x203C, 0x2049 }, { 0x2194, 0x2199 }, { 0x21A9, 0x21AA },
	{ 0x231A, 0x231B }, { 0x23E9, 0x23EF }, { 0x23F8, 0x23FA },
	{ 0x25AA, 0x25AB }, { 0x25FB, 0x25FE }, { 0x2600, 0x26FF },
	{ 0x2648, 0x2653 }, { 0x2700, 0x27BF }, { 0x2795, 0x2797 },
	{ 0x2B00, 0x2BFF }, { 0x1F000, 0x1F003 }, { 0x1F017, 0x1F017 },
	{ 0x1F080, 0x1F080 }, { 0x1F0CF, 0x1F0CF }, { 0x1F170, 0x1F17F },
	{ 0x1F191, 0x1F19A }, { 0x1F1E6, 0x1F1FF }, { 0x1F300, 0x1F3FA },
	{ 0x1F400, 0x1F5FF }, { 0x1F600, 0x1F64F }, { 0x1F680, 0x1F6FF },
	{ 0x1F900, 0x1F9AF }, { 0x1F9B4, 0x1F9FF }, { 0x1FA00, 0x1FAFF },
	{ 0x1FAA0, 0x1FAA2 }, { 0x1FAE0, 0x1FAF4 }, { 0x1FB00, 0x1FBFF },
	{ 0x1FC00, 0x1FCFF }, { 0x1FD00, 0x1FDFF }, { 0x1FE00, 0x1FEFF },
	{ 0x1FF00, 0x1FFFF }, { 0xE0067, 0xE007F },
} };

// The stated size has to match the list: a larger one pads the array with zeros, and
// isEmojiModifierChar(0) would then be true.
constexpr auto kModifierSingles = std::array<uint32_t, 7>{
	0x20E3, 0x2640, 0x2642, 0x2695, 0xE0062, 0xE0065, 0xE006E,
};

constexpr auto kModifierRanges = std::array<Range, 3>{ {
	{ 0x1F3FB, 0x1F3FF }, { 0x1F9B0, 0x1F9B3 }, { 0xE0067, 0xE007F },
} };

template <typename Container>
[[nodiscard]] bool Contains(const Container &values, uint32_t value) {
	return std::find(begin(values), end(values), value) != end(values);
}

template <typename Container>
[[nodiscard]] bool InRanges(const Container &ranges, uint32_t value) {
	return std::any_of(begin(ranges), end(ranges), [&](const Range &r) {
		return value >= r.first && value <= r.last;
	});
}

[[nodiscard]] bool IsKeycapBase(uint32_t codePoint) {
	return (codePoint >= '0' && codePoint <= '9')
		|| codePoint == '#'
		|| codePoint == '*';
}

} // namespace

// Digits, '#' and '*' pass because they can open a keycap sequence, so true does not yet mean an
// emoji for them; isContainsEmoji and splitToCharacters look at what follows.
bool isEmojiChar(uint32_t codePoint) {
	if (codePoint < 0x20 || codePoint > 0x10FFFF) {
		return false;
	} else if (codePoint < 0x80) {
		return IsKeycapBase(codePoint);
	} else if (Contains(kEmojiComponents, codePoint)
		|| Contains(kEmojiSingles, codePoint)) {
		return true;
	}
	return InRanges(kEmojiRanges, codePoint);
}

uint32_t TextUtil::getCodePointAt(
		const QString &text,
		int index,
		int &length) {
	if (index < 0 || index >= text.size()) {
		length = 0;
		return 0;
	}
	const auto unit = text[index];
	if (unit.isHighSurrogate()
		&& index + 1 < text.size()
		&& text[index + 1].isLowSurrogate()) {
		length = 2;
		return QChar::surrogateToUcs4(unit, text[index + 1]);
	}
	// A surrogate without its partner comes back as its own value with length 1, so a loop that
	// steps by length still moves on.
	length = 1;
	return unit.unicode();
}

bool TextUtil::isEmojiDividerChar(uint32_t codePoint) {
	return codePoint == kDivider;
}

bool TextUtil::isEmojiLinkChar(uint32_t codePoint) {
	return codePoint == kLink;
}

bool TextUtil::isEmojiVariantChar(uint32_t codePoint) {
	return codePoint == 0xFE0E || codePoint == 0xFE0F;
}

bool TextUtil::isAsciiModifierChar(uint32_t codePoint) {
	return codePoint == kKeycapMark;
}

bool TextUtil::isEmojiModifierChar(uint32_t codePoint) {
	return Contains(kModifierSingles, codePoint)
		|| InRanges(kModifierRanges, codePoint);
}

bool TextUtil::isContainsEmoji(const QString &text) {
	auto length = 0;
	for (auto i = 0; i < text.size(); i += length) {
		const auto codePoint = getCodePointAt(text, i, length);
		if (!isEmojiChar(codePoint)) {
			continue;
		} else if (!IsKeycapBase(codePoint)) {
			// Variant characters end the search here too, which is how '1' U+FE0F U+20E3 is found:
			// the digit is passed over, then U+FE0F matches.
			return true;
		} else if (i + length < text.size()
			&& text[i + length].unicode() == kKeycapMark) {
			return true;
		}
	}
	return false;
}

QStringList TextUtil::splitToCharacters(const QString &text, bool &hasEmoji) {
	auto result = QStringList();
	if (text.isEmpty()) {
		return result;
	}
	result.reserve(std::min(text.size() / 2 + 1, text.size()));
	auto length = 0;
	for (auto i = 0; i < text.size();) {
		const auto start = i;
		const auto first = getCodePointAt(text, i, length);
		i += length;
		if (isEmojiChar(first)) {
			const auto keycap = IsKeycapBase(first);
			auto afterLink = false;
			// Grows the cluster while the next code point joins. U+1F469 U+200D U+1F4BB gives one
			// cluster of 5 units: the link joins by itself, and afterLink lets in the emoji behind
			// it, which would otherwise start a new cluster. '1' U+20E3 gives one cluster, "12"
			// gives two.
			while (i < text.size()) {
				const auto next = getCodePointAt(text, i, length);
				if (!isEmojiChar(next) || IsKeycapBase(next)) {
					break;
				}
				const auto joins = keycap
					? (isAsciiModifierChar(next) || isEmojiVariantChar(next))
					: (isEmojiModifierChar(next)
						|| isEmojiVariantChar(next)
						|| isEmojiDividerChar(next)
						|| isEmojiLinkChar(next)
						|| afterLink);
				if (!joins) {
					break;
				}
				afterLink = isEmojiLinkChar(next);
				i += length;
			}
			// A lone digit, '#' or '*' is one unit long and leaves hasEmoji as it was.
			if (!keycap || i - start > 1) {
				hasEmoji = true;
			}
		}
		result.push_back(text.mid(start, i - start));
	}
	return result;
}

QString TextUtil::stringToHex(const QString &text, bool spaced) {
	if (text.isEmpty()) {
		return QString();
	}
	// A '\0' separator makes toHex put nothing between the bytes: U+00E9 gives "c3a9", or "c3 a9"
	// when spaced.
	return QString::fromLatin1(text.toUtf8().toHex(spaced ? ' ' : '\0'));
}

QString TextUtil::stringToAscii(const QString &text) {
	if (text.isEmpty()) {
		return QString();
	}
	auto bytes = text.toLatin1();
	const auto zero = bytes.indexOf('\0');
	if (zero >= 0) {
		bytes.truncate(zero);
	}
	return QString::fromUtf8(bytes);
}

bool TextUtil::hasInvalidAscii(const QString &text) {
	return text.isEmpty()
		|| std::any_of(text.begin(), text.end(), [](QChar ch) {
			return ch.unicode() < 0x20 || ch.unicode() > 0x7E;
		});
}

bool TextUtil::hasInvalidHex(const QString &text) {
	return text.isEmpty()
		|| std::any_of(text.begin(), text.end(), [](QChar ch) {
			const auto u = ch.unicode();
			return !((u >= '0' && u <= '9')
				|| (u >= 'a' && u <= 'f')
				|| (u >= 'A' && u <= 'F'));
		});
}

bool TextUtil::isLikelyGarbledText(const QString &text) {
	if (text.isEmpty()) {
		return false;
	}
	const auto controls = std::count_if(text.begin(), text.end(), [](QChar ch) {
		const auto u = ch.unicode();
		return u < 0x20 && u != 0x0A && u != 0x0D;
	});
	// More than a tenth, without fractions: one control character in 9 is enough (10 > 9), one in
	// 10 is not. Tabs count as controls, line breaks do not.
	if (controls * 10 > text.size()) {
		return true;
	}
	return std::any_of(text.begin(), text.end(), [](QChar ch) {
		return ch.unicode() >= 0x80 && ch.unicode() <= 0xFF;
	});
}

bool TextUtil::isValidUtf8(const QByteArray &bytes) {
	const auto codec = QTextCodec::codecForName("UTF-8");
	auto state = QTextCodec::ConverterState();
	codec->toUnicode(bytes.constData(), bytes.size(), &state);
	// remainingChars catches a sequence cut off at the end, which the converter holds back instead
	// of counting it as invalid.
	return !state.invalidChars && !state.remainingChars;
}

QString TextUtil::decodeChineseContent(const QString &text) {
	if (!isLikelyGarbledText(text)) {
		return text;
	}
	// Latin-1 maps U+0000..U+00FF to equal byte values, so U+00D6 U+00D0 becomes D6 D0. That is
	// not valid UTF-8, passes LooksLikeGbk and decodes as U+4E2D.
	const auto bytes = text.toLatin1();
	if (isValidUtf8(bytes)) {
		return text;
	}
	if (!LooksLikeGbk(bytes)) {
		// Latin-1 text (accented letters): taken as GBK it would lose
		// characters or become rare ideographs.
		return text;
	}
	if (const auto gbk = QTextCodec::codecForName("GBK")) {
		return gbk->toUnicode(bytes);
	}
	return QString::fromLatin1(bytes);
}

} // namespace Util
