/*
 * Checks the size and drawing of a caption widget, and the function that splits plain text into
 * lines. The label tests first measure the height of a line and build their bounds from it, so
 * they do not depend on the pixel size of the font. They then render the label on white and search
 * chosen rows for the text colour. The split tests need no widget and compare the returned lines
 * directly.
 */
#include "ui/widgets/label.h"

#include "ui/text_split.h"
#include "ui/style/style_palette.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using Ui::Label;

const auto kLong = QStringLiteral(
	"A rather long caption that needs far more room than one line gives");

// Padding, border and minimum are zeroed so that the label's size comes from its text and the
// given maximum alone, and can be compared with whole multiples of the line height.
style::Label Style(int maxWidth, int maxHeight, int elide) {
	auto result = st::defaultLabel;
	result.paddingX = result.paddingY = 0;
	result.minWidth = result.minHeight = 0;
	result.maxWidth = maxWidth;
	result.maxHeight = maxHeight;
	result.elide = elide;
	result.align = int(Qt::AlignLeft | Qt::AlignTop);
	result.bg = st::transparent;
	result.borderWidth = 0;
	return result;
}

int LineHeight(const style::Label &st) {
	auto probe = Label(nullptr, QString("x"), st);
	return probe.lineHeight();
}

// Whether any pixel of the rows holds a colour close to the given one.
bool HasColor(const QImage &image, QColor color, int fromY, int tillY) {
	// The rows are [fromY, tillY), clamped to the image; an empty range finds nothing.
	for (auto y = std::max(fromY, 0); y < std::min(tillY, image.height()); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			const auto pixel = image.pixelColor(x, y);
			if (std::abs(pixel.red() - color.red()) < 40
				&& std::abs(pixel.green() - color.green()) < 40
				&& std::abs(pixel.blue() - color.blue()) < 40
				&& pixel.alpha() > 200) {
				return true;
			}
		}
	}
	return false;
}

QImage Render(Label &label) {
	auto image = QImage(label.size(), QImage::Format_ARGB32_Premultiplied);
	// The style's background is transparent, so the image needs a defined colour that neither
	// black nor red text can be confused with.
	image.fill(Qt::white);
	label.render(&image);
	return image;
}

TEST(LabelTest, EmptyLabelKeepsItsRectangle) {
	auto st = Style(0, 0, Qt::ElideRight);
	st.minWidth = 30;
	st.minHeight = 12;
	auto label = Label(nullptr, QString(), st);
	EXPECT_EQ(label.lineHeight(), QFontMetrics(label.font()).height());
	// The maximum of 0 does not push the size below the minimum.
	EXPECT_EQ(label.size(), QSize(30, 12));
}

TEST(LabelTest, WrapsWithinTheBoundsOnlyWhenLinesAllowIt) {
	const auto lh = LineHeight(Style(0, 0, Qt::ElideNone));

	const auto twoLines = Style(200, 2 * lh, Qt::ElideNone);
	auto wrapped = Label(nullptr, kLong, twoLines);
	EXPECT_LE(wrapped.width(), 200);
	EXPECT_EQ(wrapped.height(), 2 * lh);

	const auto oneLine = Style(200, lh, Qt::ElideNone);
	auto single = Label(nullptr, kLong, oneLine);
	// Room for one line only, so the text can't wrap and the label takes the full permitted width.
	EXPECT_EQ(single.size(), QSize(200, lh));

	const auto advance = QFontMetrics(single.font()).horizontalAdvance("Hi");
	single.setText("Hi");
	// A new text resizes the label, and a short one must not be cut.
	EXPECT_GE(single.width(), advance);
}

TEST(LabelTest, ElideNoneDrawsSeveralLinesElideRightOne) {
	const auto lh = LineHeight(Style(0, 0, Qt::ElideNone));
	for (const auto elide : { Qt::ElideNone, Qt::ElideRight }) {
		const auto st = Style(200, 2 * lh, elide);
		auto label = Label(nullptr, kLong, st);
		label.setColor(Qt::black);
		// Gives both cases the same area, whatever size the label chose for itself.
		label.resize(200, 2 * lh);
		const auto image = Render(label);
		EXPECT_TRUE(HasColor(image, Qt::black, 0, lh));
		// The elided line is centred vertically: probe the last rows only.
		EXPECT_EQ(
			HasColor(image, Qt::black, 2 * lh - lh / 3, 2 * lh),
			elide == Qt::ElideNone);
	}
}

TEST(LabelTest, AppendedTextShowsOnlyWhenTheTextFits) {
	const auto lh = LineHeight(Style(0, 0, Qt::ElideRight));
	for (const auto &[text, shown] : {
			std::pair{ QString("Short"), true },
			std::pair{ kLong, false } }) {
		const auto st = Style(200, lh, Qt::ElideRight);
		auto label = Label(nullptr, text, st);
		label.setAppendText(" (9)");
		label.setColor(Qt::black);
		// The appended text has its own colour, so a red pixel proves that it was drawn.
		label.setAppendColor(Qt::red);
		label.resize(200, lh);
		EXPECT_EQ(HasColor(Render(label), Qt::red, 0, lh), shown);
	}
}

TEST(TextSplitTest, BreaksAtLineBreaksThenByWidth) {
	auto font = QFont();
	font.setPixelSize(14);
	const auto metrics = QFontMetricsF(font);
	const auto width = metrics.horizontalAdvance("alpha be");

	// A carriage return with a line feed is one break, a lone carriage return is one too, and the
	// empty line between two breaks is kept.
	EXPECT_EQ(
		Ui::PlainSplitText("a\r\nb\rc\n\nd", 0, font, true),
		(QStringList{ "a", "b", "c", "", "d" }));

	const auto byWords = Ui::PlainSplitText(
		"alpha beta gamma",
		width,
		font,
		true);
	// The width holds "alpha be", but words stay whole, so "beta" moves down. The space stays at
	// the end of the line before it.
	EXPECT_EQ(byWords, (QStringList{ "alpha ", "beta ", "gamma" }));

	const auto anywhere = Ui::PlainSplitText(
		"alpha beta gamma",
		width,
		font,
		false);
	ASSERT_GE(anywhere.size(), 2);
	EXPECT_EQ(anywhere[0], "alpha be");
	// Cutting inside words loses and adds nothing: the joined lines give the input back.
	EXPECT_EQ(anywhere.join(QString()), "alpha beta gamma");

	// A pair of surrogates stays on one line.
	const auto emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
	// A width of 1 is too narrow for any emoji, so each line must still take one whole character,
	// which is two UTF-16 units here.
	for (const auto &line : Ui::PlainSplitText(
			emoji + emoji + emoji,
			1,
			font,
			false)) {
		EXPECT_EQ(line, emoji);
	}
}

} // namespace
