// The text element's lines, size, fit and drawing.
#include "graphics_fixture.h"
#include "code_pages.h"
#include "text_fixture.h"

#include "Graphics/Item/item_text_fit.h"
#include "util/text_measure.h"
#include "util/text_util.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

constexpr auto kLong = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod";

double WidestLine(const Text &text) {
	auto result = 0.;
	for (const auto &line : text.textList()) {
		result = std::max(
			result,
			Util::TextUtil::paintMeasureTextSize(line, text.getFont(), true).width());
	}
	return result;
}

TEST(TextLayout, FreeTextWrapsAtTheLabelWidth) {
	auto canvas = Canvas(QSizeF(400., 240.));
	auto owned = MakeText(kLong);
	const auto text = owned.get();
	canvas.scene()->addItem(owned.release());
	text->refreshSize();
	EXPECT_GT(text->textList().size(), 1);
	EXPECT_LE(WidestLine(*text), 400. + 0.5);
	EXPECT_LE(text->contentRect().width(), 400.);
	EXPECT_FALSE(text->isFixedWidth());

	// A continuous label whose length follows its content does not cap.
	canvas.scene()->setNeededAdaptiveContinousLabel(true);
	text->refreshSize();
	EXPECT_EQ(text->textList().size(), 1);
	EXPECT_GT(text->contentRect().width(), 400.);
}

TEST(TextLayout, FixedWidthWrapsInsideWords) {
	auto text = MakeText("Abcdefghijklmnopqrstuvwxyz");
	text->setIsFixedWidth(true);
	text->setTextWidth(100.);
	text->refreshSize();
	ASSERT_GT(text->textList().size(), 2);
	EXPECT_EQ(text->textList().join(QString()), "Abcdefghijklmnopqrstuvwxyz");
	EXPECT_LE(WidestLine(*text), 100. + 0.5);
	EXPECT_DOUBLE_EQ(text->contentRect().width(), 100.);
}

// The character widths kept for all texts are those of each one's own
// font: a text of the same face as one measured before, but with letter
// spacing, gets a minimum of its own.
TEST(TextLayout, TheMinimumWidthIsTheTextsOwnWhateverWasMeasuredBefore) {
	auto plain = MakeText("WMQ");
	auto spaced = MakeText("WMQ");
	spaced->setLetterSpacing(8.);
	const auto narrow = plain->minimumSize().width();
	EXPECT_GT(spaced->minimumSize().width(), narrow);
	EXPECT_EQ(MakeText("WMQ")->minimumSize().width(), narrow);
}

TEST(TextLayout, EmptyTextHasTheMinimumSize) {
	const auto text = MakeText("");
	const auto metrics = QFontMetricsF(text->getFont().font());
	const auto s = Base::stretchSize().width();
	EXPECT_EQ(text->minimumSize(), QSizeF(s + metrics.maxWidth(), metrics.height()));
	EXPECT_EQ(text->rect().size(), text->minimumSize());
}

TEST(TextLayout, SearchFindsTheLargestPassingSize) {
	// Monotone tests passing up to a threshold, from several starts.
	for (const auto threshold : { 0, 1, 2, 37, 149, 150 }) {
		for (const auto start : { -4, 1, 34, 150, 400 }) {
			auto calls = 0;
			const auto found = SearchLargestPassing(start, [&](int size) {
				++calls;
				return size <= threshold;
			});
			EXPECT_EQ(found, std::max(threshold, 1)) << threshold << " from " << start;
			EXPECT_LE(calls, 20) << threshold << " from " << start;
		}
	}
}

TEST(TextLayout, FitEdges) {
	auto font = Font();
	font.setFamily(kFixtureFamily);
	font.setPixelSize(34);
	struct Case {
		const char *text;
		QSizeF box;
		int expected;
	};
	for (const auto &[text, box, expected] : {
			Case{ "A", QSizeF(5000., 5000.), 150 },
			Case{ "Hello world", QSizeF(2., 2.), 1 },
		}) {
		auto fit = PixelSizeFit(text, font, box.width(), box.height());
		EXPECT_EQ(fit.run(34).pixelSize, expected) << text;
	}

	// A middle size: passes, and one more does not.
	auto fit = PixelSizeFit(kLong, font, 384., 104.);
	const auto result = fit.run(34);
	EXPECT_GT(result.pixelSize, 1);
	EXPECT_LT(result.pixelSize, 150);
	EXPECT_LE(result.size.width(), 384.5);
	EXPECT_LE(result.size.height(), 104.5);
	EXPECT_TRUE(fit.exact(result.pixelSize));
	EXPECT_FALSE(fit.exact(result.pixelSize + 1));
	// The estimate leaves a handful of wraps, not a scan.
	auto counted = PixelSizeFit(kLong, font, 384., 104.);
	(void)counted.run(34);
	EXPECT_LE(counted.exactRuns(), 8);

	// An empty text fits as a single space.
	auto empty = PixelSizeFit("", font, 200., 40.);
	auto space = PixelSizeFit(" ", font, 200., 40.);
	EXPECT_EQ(empty.run(34).pixelSize, space.run(34).pixelSize);
}

TEST(TextLayout, BoundTextFitsItsBox) {
	auto text = MakeText(kLong);
	text->setBoundLayoutEnabled(true);
	text->setRect(QRectF(0., 0., 384., 104.), false);
	text->setAutoPixelSize(true);
	const auto fitted = text->pixelSize();
	auto font = Font(text->getFont());
	auto fit = PixelSizeFit(kLong, font, 384., 104.);
	EXPECT_EQ(fitted, fit.run(34).pixelSize);
	const auto size = Util::TextUtil::paintMeasureTextSize(text->textList(), text->getFont());
	EXPECT_LE(size.height(), 104.5);

	// Too thin or too flat a box changes nothing.
	for (const auto box : { QSizeF(1., 50.), QSizeF(50., 1.) }) {
		text->setRect(QRectF(QPointF(), box), false);
		text->fitPixelSizeToRect();
		EXPECT_EQ(text->pixelSize(), fitted);
	}
}

TEST(TextLayout, EditingReportLosesTheLastLineSpacing) {
	auto canvas = Canvas();
	auto owned = MakeText("Edit me");
	const auto text = owned.get();
	canvas.scene()->addItem(owned.release());
	text->setRowSpacing(1.5);
	text->setEditStart(true);
	const auto height = QFontMetricsF(text->document()->defaultFont()).height();
	Q_EMIT text->document()->documentLayout()->documentSizeChanged(QSizeF(80., 100.));
	ASSERT_TRUE(PumpUntil([&] {
		return std::abs(text->rect().height() - (100. - 0.5 * height)) < 1e-9;
	}));
	EXPECT_DOUBLE_EQ(text->rect().width(), 80. + Base::stretchSize().width());
}

TEST(TextLayout, StoredLinesStayUntilTheFontChanges) {
	auto record = TextRecord("abcd");
	record["stringList"] = { "ab", "cd" };
	auto context = ReadContext();
	auto built = BuildFromRecord(record, context);
	const auto text = dynamic_cast<Text*>(built.get());
	ASSERT_NE(text, nullptr);
	(void)PaintElement(text);
	EXPECT_EQ(text->textList(), QStringList({ "ab", "cd" }));
	text->setBold(true);
	EXPECT_EQ(text->textList(), QStringList({ "abcd" }));
}

TEST(TextLayout, HighlightCutsTheTextOutOfABlock) {
	auto text = MakeText("Highlight");
	text->setHighlightText(true);
	const auto content = text->contentRect().size();
	const auto area = int(content.width() * content.height());
	const auto edited = DarkPixels(PaintElement(text.get()));
	EXPECT_GT(edited, area * 6 / 10);

	// A placeholder with highlight is drawn normally, in gray.
	text->setIsEdited(false);
	const auto placeholder = PaintElement(text.get());
	EXPECT_LT(DarkPixels(placeholder), area / 10);
	auto grays = 0;
	for (auto y = 0; y != placeholder.height(); ++y) {
		for (auto x = 0; x != placeholder.width(); ++x) {
			const auto color = QColor(placeholder.pixel(x, y));
			grays += (color == QColor(Qt::gray)) ? 1 : 0;
		}
	}
	EXPECT_GT(grays, 0);
}

TEST(TextLayout, PrintDrawsWholeDotsWithoutAntialiasing) {
	const auto levels = [](const QImage &image) {
		auto result = std::set<int>();
		for (auto y = 0; y != image.height(); ++y) {
			for (auto x = 0; x != image.width(); ++x) {
				result.insert(qGray(image.pixel(x, y)));
			}
		}
		return result;
	};
	auto record = TextRecord("Print 123 qg", 20);
	record["x"] = 10.3;
	record["y"] = 7.6;
	auto context = ReadContext();
	auto editor = BuildFromRecord(record, context);
	context.printRendering = true;
	auto print = BuildFromRecord(record, context);
	editor->setSelected(false);
	print->setSelected(false);

	EXPECT_GT(levels(PaintElement(editor.get())).size(), 2);
	EXPECT_EQ(levels(PaintElement(print.get())), std::set<int>({ 0, 255 }));
	EXPECT_TRUE(dynamic_cast<Text*>(print.get())->font().styleStrategy() & QFont::NoAntialias);
}

TEST(TextLayout, JustifiedSingleCharacterDrawsLeft) {
	auto left = MakeText("W");
	left->setAlignment(Qt::AlignLeft);
	auto justified = MakeText("W");
	justified->setAlignment(Qt::AlignJustify);
	EXPECT_EQ(PaintElement(left.get()), PaintElement(justified.get()));
}

TEST(TextLayout, EmojiDrawsWithoutTheVariationSelector) {
	auto plain = MakeText(QString::fromUtf8("\xE2\x9D\xA4"));
	auto selector = MakeText(QString::fromUtf8("\xE2\x9D\xA4\xEF\xB8\x8F"));
	const auto a = PaintElement(plain.get());
	const auto b = PaintElement(selector.get());
	EXPECT_GT(DarkPixels(a), 0);
	EXPECT_EQ(DarkPixels(a), DarkPixels(b));
}

} // namespace

namespace {

// A printed text shown row after row paints each row as a text read for
// that row alone: its lines and measures follow the text, the font and
// the box, never an earlier row's.
TEST(TextLayout, PrintedRowsPaintAsTheirOwnText) {
	struct Row {
		const char *text = nullptr;
		int fontSize = 20;
	};
	const Row rows[] = {
		{ "Item 1" },
		{ "Item 22" },
		{ kLong },
		{ "Item 1" },
		{ "Item 1", 28 },
		{ "Two\nlines" },
		{ "Item 1" },
	};
	auto shown = PrintPage(300, 100., 60.);
	const auto element = dynamic_cast<Text*>(shown.add(TextRecord(rows[0].text)));
	ASSERT_NE(element, nullptr);
	const auto pixels = [&](int fontSize) {
		return int(std::floor(fontSize * shown.ratio() + 0.5));
	};
	for (const auto &row : rows) {
		// Read for this row alone; in another font, from another text.
		auto alone = PrintPage(300, 100., 60.);
		const auto first = (row.fontSize == 20) ? row.text : "Other";
		const auto other = dynamic_cast<Text*>(alone.add(TextRecord(first)));
		ASSERT_NE(other, nullptr);
		if (row.fontSize != 20) {
			other->setPixelSize(pixels(row.fontSize));
			other->setText(row.text);
		}
		const auto expected = alone.render().copy();
		element->setPixelSize(pixels(row.fontSize));
		element->setText(row.text);
		EXPECT_EQ(shown.render(), expected) << row.text << ' ' << row.fontSize;
	}
}

} // namespace

namespace {

// A printed text keeps the text its document would give back.
TEST(TextLayout, PrintedTextBreaksAsItsDocument) {
	auto page = PrintPage(300, 100., 60.);
	const auto element = dynamic_cast<Text*>(page.add(TextRecord("a")));
	ASSERT_NE(element, nullptr);
	auto document = QTextDocument();
	for (const auto text : {
			u"one\r\ntwo", u"one\rtwo\n", u"a\u00A0b", u"a\u2028b\u2029c" }) {
		const auto value = QString::fromUtf16(text);
		element->setText(value);
		document.setPlainText(value);
		EXPECT_EQ(element->text(), document.toPlainText());
	}
}

} // namespace

namespace {

// A line shaped once measures exactly as the measure context does, which
// shapes it twice: whatever the font, the script or the spacing.
TEST(TextLayout, LineShapedOnceMeasuresAsTheContext) {
	auto plain = QFont("DejaVu Sans");
	plain.setPixelSize(20);
	auto spaced = plain;
	spaced.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
	auto bold = plain;
	bold.setBold(true);
	bold.setPixelSize(37);
	auto print = plain;
	print.setStyleStrategy(QFont::NoAntialias);
	print.setItalic(true);
	const auto u = [](const char16_t *text) { return QString::fromUtf16(text); };
	const QString lines[] = {
		"Item 1",
		"AVAWAY To. Wa",
		"office ffi fl",
		"  spaces at both ends  ",
		"tab\tin",
		u(u"\u4E2D\u6587\u5B57 mixed"),
		u(u"\u00DCn\u00EFc\u00F6d\u00E9 e\u0301 a\u0308"),
		u(u"\u0645\u0631\u062D\u0628\u0627 1 2"),
		u(u"\u05E9\u05DC\u05D5\u05DD"),
		u(u"\u0915\u094D\u0937 \u0E01\u0E33"),
	};
	for (const auto &font : { plain, spaced, bold, print }) {
		auto description = Util::FontDescription();
		description.value = font;
		description.isItalic = font.italic();
		description.skewX = 0.2;
		const auto metrics = QFontMetricsF(font);
		auto context = Util::TextMeasureContext(description);
		for (const auto &line : lines) {
			const auto shaped = ShapedLineContent(line, font, metrics);
			ASSERT_TRUE(shaped.has_value()) << line.toStdString();
			const auto expected = context.lineContent(line);
			EXPECT_EQ(shaped->width, expected.width) << line.toStdString();
			EXPECT_EQ(shaped->lineHeight, expected.lineHeight) << line.toStdString();
			EXPECT_EQ(shaped->count, expected.count) << line.toStdString();
			EXPECT_EQ(shaped->widestChar, expected.widestChar) << line.toStdString();
		}
	}
	// Lines the context measures its own way are left to it.
	const auto metrics = QFontMetricsF(plain);
	for (const auto &line : { QString(), u(u"tea \u2615"), u(u"cut\u009Chere") }) {
		EXPECT_FALSE(ShapedLineContent(line, plain, metrics).has_value())
			<< line.toStdString();
	}
}

} // namespace

namespace {

// A print page rendered on an image its caller says is white, which gets
// no white background again, has the pixels of one that is painted it.
TEST(TextLayout, PrintOnAnImageSaidWhiteIsTheSamePage) {
	for (const auto dpi : { 203, 300 }) {
		auto page = PrintPage(dpi, 50., 30.);
		ASSERT_NE(page.add(TextRecord("Item 12 on a white page")), nullptr);
		const auto size = QSize(int(50. * dpi / 25.4), int(30. * dpi / 25.4));
		auto white = QImage(size, QImage::Format_ARGB32);
		white.fill(Qt::white);
		const auto painted = page.scene()->toImage(1., false, white.copy(), size);
		const auto said = page.scene()->toImage(1., false, white.copy(), size, true);
		EXPECT_EQ(said, painted) << dpi;
		EXPECT_NE(said, white) << dpi;
	}
}

} // namespace
