#pragma once

#include "util/font_description.h"

#include <QtCore/QByteArray>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>

namespace Util {

class TextMeasureContext;

// An inclusive range of code points.
struct Range {
	uint32_t first = 0;
	uint32_t last = 0;
};

[[nodiscard]] bool isEmojiChar(uint32_t codePoint);

class TextUtil {
public:
	// The code point at a UTF-16 index; `length` gets 2 for a surrogate
	// pair, 1 for any other unit and 0 outside the text.
	[[nodiscard]] static uint32_t getCodePointAt(
		const QString &text,
		int index,
		int &length);

	[[nodiscard]] static bool isEmojiDividerChar(uint32_t codePoint);
	[[nodiscard]] static bool isEmojiLinkChar(uint32_t codePoint);
	[[nodiscard]] static bool isEmojiVariantChar(uint32_t codePoint);
	[[nodiscard]] static bool isAsciiModifierChar(uint32_t codePoint);
	[[nodiscard]] static bool isEmojiModifierChar(uint32_t codePoint);
	[[nodiscard]] static bool isContainsEmoji(const QString &text);

	// User-visible characters with emoji sequences kept whole; sets
	// `hasEmoji` when an emoji cluster is found, never clears it.
	[[nodiscard]] static QStringList splitToCharacters(
		const QString &text,
		bool &hasEmoji);

	[[nodiscard]] static QString stringToHex(const QString &text, bool spaced);
	[[nodiscard]] static QString stringToAscii(const QString &text);
	[[nodiscard]] static bool hasInvalidAscii(const QString &text);
	[[nodiscard]] static bool hasInvalidHex(const QString &text);

	[[nodiscard]] static bool isLikelyGarbledText(const QString &text);
	[[nodiscard]] static bool isValidUtf8(const QByteArray &bytes);
	// Text whose bytes were GBK but was read as Latin-1, decoded again;
	// Latin-1 text that cannot be such bytes stays as it is.
	[[nodiscard]] static QString decodeChineseContent(const QString &text);

	// Measuring and wrapping in a text element's font.
	[[nodiscard]] static QStringList autoSplitText(
		const QString &text,
		double maxWidth,
		const FontDescription &font);
	// The same lines, measured in the context (made for the font); a line
	// is as wide as lineWidth tells, which gives what the context does:
	// measureHorizontalTextWidth for upright horizontal text, else the
	// width of measureText(line, false).
	[[nodiscard]] static QStringList autoSplitText(
		const QString &text,
		double maxWidth,
		TextMeasureContext &context,
		const std::function<double(const QString &line)> &lineWidth);
	[[nodiscard]] static QSizeF paintMeasureTextSize(
		const QString &line,
		const FontDescription &font,
		bool lastLine);
	[[nodiscard]] static QSizeF paintMeasureTextSize(
		const QStringList &lines,
		const FontDescription &font);
	[[nodiscard]] static double paintMeasureEmojiWidth(
		const QString &text,
		const QFont &font);

};

} // namespace Util
