#include "util/text_measure.h"
#include "util/text_util.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>

#include <gtest/gtest.h>

namespace {

using Util::FontDescription;
using Util::TextMeasureContext;
using Util::TextUtil;

QString U(const char16_t *text) {
	return QString::fromUtf16(text);
}

const auto kFaceEmoji = U(u"\U0001F600");
const auto kCoder = U(u"\U0001F469\u200D\U0001F4BB");

// A description in the pinned test face.
FontDescription Description(int wrap, int direction = 0, bool italic = false) {
	auto font = QFont("DejaVu Sans");
	font.setPixelSize(20);
	font.setItalic(italic);
	auto result = FontDescription();
	result.value = font;
	result.textDirection = direction;
	result.isItalic = italic;
	result.spacing = 1.5;
	result.lineFactor = 1.25;
	result.skewX = 0.2;
	result.wrap = wrap;
	return result;
}

QFont EmojiFont(const FontDescription &description) {
	auto result = description.font();
	result.setFamily("Noto Emoji");
	return result;
}

class TextMeasure : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(QFontDatabase().families().contains("DejaVu Sans"));
	}
};

// A font description of the label elements' shape converts implicitly.
struct ElementFont {
	const QFont &font() const { return held; }
	int direction() const { return 1; }
	bool italic() const { return false; }
	double letterSpacing() const { return 2.; }
	double lineSpacing() const { return 1.5; }
	double italicTextSkewX() const { return 0.3; }
	int textWrap() const { return 0; }
	QFont held = QFont("DejaVu Sans");
};

TEST_F(TextMeasure, ElementFontDescriptions) {
	const auto element = ElementFont();
	const auto description = FontDescription(element);
	EXPECT_EQ(description.font(), element.font());
	EXPECT_EQ(description.direction(), 1);
	EXPECT_EQ(description.letterSpacing(), 2.);
	EXPECT_EQ(description.lineSpacing(), 1.5);
	EXPECT_EQ(description.italicTextSkewX(), 0.3);
	EXPECT_EQ(description.textWrap(), 0);
	EXPECT_EQ(TextUtil::autoSplitText("ab", 0., element), QStringList({ "ab" }));
}

TEST_F(TextMeasure, HardLineBreaksAndNoWidth) {
	const auto font = Description(1);
	EXPECT_EQ(TextUtil::autoSplitText("a\r\nb\rc", 0., font), QStringList({ "a", "b", "c" }));
	EXPECT_EQ(TextUtil::autoSplitText("a\n\nb", 1000., font), QStringList({ "a", "", "b" }));
	EXPECT_EQ(TextUtil::autoSplitText("a very long line", -1., font), QStringList({ "a very long line" }));
	EXPECT_EQ(TextUtil::autoSplitText("", 10., font), QStringList({ "" }));
}

TEST_F(TextMeasure, WordWrapPlain) {
	const auto font = Description(1);
	const auto metrics = QFontMetricsF(font.font());
	const auto hello = metrics.horizontalAdvance("hello");
	const auto space = metrics.horizontalAdvance(" ");
	EXPECT_EQ(
		TextUtil::autoSplitText("hello world", hello + space + 0.01, font),
		QStringList({ "hello ", "world" }));
	EXPECT_EQ(
		TextUtil::autoSplitText("hello world", hello + 0.01, font),
		QStringList({ "hello", "world" }));
	// A word wider than the width stays whole.
	EXPECT_EQ(
		TextUtil::autoSplitText("a enormousword b", hello, font),
		QStringList({ "a ", "enormousword", " b" }));
	// Han characters are tokens of their own.
	const auto han = metrics.horizontalAdvance(U(u"\u4E2D"));
	EXPECT_EQ(
		TextUtil::autoSplitText(U(u"\u4E2D\u6587\u5B57"), 2 * han + 0.01, font),
		QStringList({ U(u"\u4E2D\u6587"), U(u"\u5B57") }));
	// Without emoji a piece of spaces alone is dropped.
	EXPECT_EQ(TextUtil::autoSplitText("a x", 0.5, font), QStringList({ "a", "x" }));
}

// Lines broken in a context the caller keeps, whole lines measured by the
// caller, are those broken in a context of their own.
TEST_F(TextMeasure, WrapInAKeptContext) {
	const auto texts = {
		QString("hello world, a enormousword b"),
		QString("two\nlines and\r\nthree"),
		"tea " + kFaceEmoji + " and " + kCoder + " code",
		U(u"\u4E2D\u6587\u5B57 mixed"),
	};
	for (const auto &font : {
			Description(1),
			Description(0),
			Description(1, 0, true),
			Description(0, 1) }) {
		auto context = TextMeasureContext(font);
		auto measured = QStringList();
		const auto plain = (font.direction() == 0) && !font.italic();
		const auto lineWidth = [&](const QString &line) {
			measured.push_back(line);
			return plain
				? context.measureHorizontalTextWidth(line)
				: context.measureText(line, false).width();
		};
		for (const auto &text : texts) {
			for (const auto width : { -1., 0.5, 40., 90., 1000. }) {
				EXPECT_EQ(
					TextUtil::autoSplitText(text, width, context, lineWidth),
					TextUtil::autoSplitText(text, width, font))
					<< text.toStdString() << ' ' << width;
			}
		}
		EXPECT_FALSE(measured.isEmpty());
	}
}

TEST_F(TextMeasure, EmojiWrapKeepsClusters) {
	const auto words = Description(1);
	const auto characters = Description(0);
	// With emoji a piece of spaces is a line of its own.
	EXPECT_EQ(
		TextUtil::autoSplitText(kFaceEmoji + " x", 0.5, words),
		QStringList({ kFaceEmoji, " ", "x" }));
	EXPECT_EQ(
		TextUtil::autoSplitText("ab" + kCoder + "c", 0.5, words),
		QStringList({ "ab", kCoder, "c" }));
	EXPECT_EQ(
		TextUtil::autoSplitText("a" + kCoder + "b", 0.5, characters),
		QStringList({ "a", kCoder, "b" }));
	// Without emoji a surrogate pair stays whole in character mode.
	EXPECT_EQ(
		TextUtil::autoSplitText(U(u"\U00020000\U00020001"), 0.5, characters),
		QStringList({ U(u"\U00020000"), U(u"\U00020001") }));
	EXPECT_EQ(
		TextUtil::autoSplitText("ab cd", 0.5, characters),
		QStringList({ "a", "b", "c", "d" }));
}

TEST_F(TextMeasure, WrapTokens) {
	const auto font = Description(1);
	auto context = TextMeasureContext(font);
	const auto tokens = Util::buildWrapTokens(
		"ab " + kFaceEmoji + U(u"\u4E2D") + "cd",
		font,
		context,
		true);
	auto texts = QStringList();
	for (const auto &token : tokens) {
		texts.push_back(token.text);
	}
	EXPECT_EQ(texts, QStringList({ "ab", " ", kFaceEmoji, U(u"\u4E2D"), "cd" }));
	EXPECT_DOUBLE_EQ(tokens[0].width, QFontMetricsF(font.font()).horizontalAdvance("ab"));
	EXPECT_DOUBLE_EQ(
		tokens[2].width,
		TextUtil::paintMeasureEmojiWidth(kFaceEmoji, EmojiFont(font)));
	EXPECT_TRUE(Util::buildWrapTokens("", font, context, false).empty());

	// Without emoji only single-unit Han characters break words: kana and
	// Han beyond the basic plane stay inside the word.
	const auto plainTokens = [&](const QString &line) {
		auto result = QStringList();
		for (const auto &token : Util::buildWrapTokens(line, font, context, false)) {
			result.push_back(token.text);
		}
		return result;
	};
	EXPECT_EQ(plainTokens(U(u"a𠀀b ひら")), QStringList({ U(u"a𠀀b"), " ", U(u"ひら") }));
	EXPECT_EQ(plainTokens(U(u"x中y")), QStringList({ "x", U(u"中"), "y" }));
}

TEST_F(TextMeasure, MeasureHorizontal) {
	const auto font = Description(1);
	const auto metrics = QFontMetricsF(font.font());
	auto context = TextMeasureContext(font);

	const auto empty = context.measureText("", false);
	EXPECT_DOUBLE_EQ(empty.width(), 0.);
	EXPECT_DOUBLE_EQ(empty.height(), 1.25 * metrics.lineSpacing());

	const auto line = context.measureText("Wide", true);
	const auto lineHeight = std::max(metrics.lineSpacing(), metrics.boundingRect("Wide").height());
	EXPECT_DOUBLE_EQ(line.width(), metrics.horizontalAdvance("Wide"));
	EXPECT_DOUBLE_EQ(line.height(), lineHeight);

	const auto content = context.measureContent("Wi");
	EXPECT_EQ(content.count, 2);
	EXPECT_DOUBLE_EQ(content.widestChar, metrics.horizontalAdvance('W'));

	// Emoji count as clusters and set the line height to the taller font.
	const auto mixed = context.measureContent("a" + kCoder);
	EXPECT_EQ(mixed.count, 2);
	EXPECT_DOUBLE_EQ(
		mixed.width,
		metrics.horizontalAdvance("a") + TextUtil::paintMeasureEmojiWidth(kCoder, EmojiFont(font)));
	EXPECT_GE(mixed.lineHeight, QFontMetricsF(EmojiFont(font)).lineSpacing());

	const auto lines = context.measureTextList({ "a", "b", "c" });
	const auto h = std::max(metrics.lineSpacing(), metrics.boundingRect("a").height());
	const auto hb = std::max(metrics.lineSpacing(), metrics.boundingRect("b").height());
	const auto hc = std::max(metrics.lineSpacing(), metrics.boundingRect("c").height());
	EXPECT_DOUBLE_EQ(lines.height(), 1.25 * h + 1.25 * hb + hc);
	EXPECT_DOUBLE_EQ(
		TextUtil::paintMeasureTextSize(QStringList{ "x" }, font).height(),
		TextUtil::paintMeasureTextSize("x", font, true).height());
	EXPECT_DOUBLE_EQ(TextUtil::paintMeasureEmojiWidth("", font.font()), 0.);
}

TEST_F(TextMeasure, MeasureItalicAndVertical) {
	const auto italic = Description(1, 0, true);
	const auto metrics = QFontMetricsF(italic.font());
	const auto lineHeight = std::max(metrics.lineSpacing(), metrics.boundingRect("abc").height());
	const auto slanted = TextUtil::paintMeasureTextSize("abc", italic, true);
	EXPECT_DOUBLE_EQ(slanted.width(), metrics.horizontalAdvance("abc") + 0.2 * lineHeight);

	const auto vertical = Description(1, 1);
	const auto upright = QFontMetricsF(vertical.font());
	const auto columnHeight = std::max(upright.lineSpacing(), upright.boundingRect("abc").height());
	const auto widest = std::max({
		upright.horizontalAdvance('a'),
		upright.horizontalAdvance('b'),
		upright.horizontalAdvance('c') });
	const auto size = TextUtil::paintMeasureTextSize("abc", vertical, false);
	EXPECT_DOUBLE_EQ(size.width(), 3 * (1.5 + columnHeight));
	EXPECT_DOUBLE_EQ(size.height(), 1.25 * widest);

	const auto verticalItalic = Description(1, 1, true);
	const auto tilted = TextUtil::paintMeasureTextSize("abc", verticalItalic, true);
	const auto tiltedMetrics = QFontMetricsF(verticalItalic.font());
	const auto tiltedWidest = std::max({
		tiltedMetrics.horizontalAdvance('a'),
		tiltedMetrics.horizontalAdvance('b'),
		tiltedMetrics.horizontalAdvance('c') });
	EXPECT_DOUBLE_EQ(tilted.height(), tiltedWidest * 1.2);

	const auto empty = TextUtil::paintMeasureTextSize("", vertical, false);
	EXPECT_DOUBLE_EQ(empty.width(), 0.);
	EXPECT_DOUBLE_EQ(empty.height(), 0.);
}

TEST_F(TextMeasure, VerticalWrapMeasuresTheGrowingLine) {
	const auto font = Description(0, 1);
	const auto three = TextUtil::paintMeasureTextSize("abc", font, false).width();
	EXPECT_EQ(
		TextUtil::autoSplitText("abcdefg", three + 0.01, font),
		QStringList({ "abc", "def", "g" }));
	const auto italic = Description(1, 0, true);
	const auto helloWidth = TextUtil::paintMeasureTextSize("hello ", italic, false).width();
	EXPECT_EQ(
		TextUtil::autoSplitText("hello world", helloWidth + 0.01, italic),
		QStringList({ "hello ", "world" }));
}

} // namespace
