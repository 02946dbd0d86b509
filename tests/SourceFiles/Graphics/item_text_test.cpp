// The text element's model: defaults, record reading and writing, setters.
#include "graphics_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/item_json.h"
#include "util/text_util.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

std::unique_ptr<Text> Read(const nlohmann::json &record, double ratio = 1.) {
	auto context = ReadContext();
	context.ratio = ratio;
	auto built = BuildFromRecord(record, context);
	return std::unique_ptr<Text>(dynamic_cast<Text*>(built.release()));
}

TEST(TextElement, NewElementDefaults) {
	const auto text = std::make_unique<Text>(
		QPointF(10., 20.),
		"Label",
		false,
		false,
		false,
		false,
		false);
	EXPECT_EQ(text->type(), 4);
	EXPECT_EQ(text->text(), "Label");
	EXPECT_EQ(text->pos(), QPointF(10., 20.));
	EXPECT_EQ(text->pixelSize(), 34);
	EXPECT_EQ(text->getFont().alignment(), Qt::AlignCenter);
	EXPECT_EQ(text->alignment(), Qt::AlignCenter);
	EXPECT_DOUBLE_EQ(text->rowSpacing(), 1.);
	EXPECT_FALSE(text->isFixedWidth());
	EXPECT_EQ(text->document()->defaultTextOption().wrapMode(), QTextOption::NoWrap);
	EXPECT_EQ(text->defaultTextColor(), QColor(Qt::black));
	EXPECT_TRUE(text->isEdited());
	EXPECT_FALSE(text->isLocked());
	EXPECT_EQ(text->boundSlot(), Text::NoSlot);
	EXPECT_TRUE(text->isEditable());
	EXPECT_FALSE(text->autoPixelSize());
	EXPECT_EQ(text->part(), DirectPart::Left | DirectPart::Right);
	EXPECT_EQ(text->acceptedMouseButtons(), Qt::LeftButton);
	EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction);
	// Half a handle left and right of the text.
	const auto s = Base::stretchSize().width();
	EXPECT_DOUBLE_EQ(text->contentRect().width(), text->rect().width() - s);
}

TEST(TextElement, ReadingRules) {
	struct Case {
		double zIndex;
		int z;
	};
	for (const auto &[zIndex, z] : { Case{ 5., 2006 }, Case{ 2002., 2002 }, Case{ 2001., 4002 }, Case{ 2.7, 2003 } }) {
		auto record = TextRecord("Z");
		record["zIndex"] = zIndex;
		EXPECT_EQ(Read(record)->zValue(), z) << zIndex;
	}

	// The edited state: an empty text is never edited; a missing key
	// means edited.
	struct Edited {
		const char *data;
		std::optional<bool> key;
		bool edited;
	};
	for (const auto &[data, key, edited] : {
			Edited{ "", true, false },
			Edited{ "A", std::nullopt, true },
			Edited{ "A", false, false },
		}) {
		auto record = TextRecord(data);
		if (key) {
			record["isEdited"] = *key;
		} else {
			record.erase("isEdited");
		}
		const auto text = Read(record);
		EXPECT_EQ(text->isEdited(), edited) << data;
		EXPECT_EQ(text->defaultTextColor(), edited ? QColor(Qt::black) : QColor(Qt::gray));
	}

	// Alignments inside the label: 1 to 3 kept, anything else 0; the
	// date and time kind does not read them.
	auto record = TextRecord("A");
	record["horizontalAlign"] = 4;
	record["verticalAlign"] = 3;
	auto text = Read(record);
	EXPECT_EQ(text->horizontalAlign, 0);
	EXPECT_EQ(text->verticalAlign, 3);

	// Position: half a handle left of the content, written back as read.
	record = TextRecord("A");
	record["x"] = 100.;
	text = Read(record);
	EXPECT_DOUBLE_EQ(text->pos().x(), 100. - int(Base::stretchSize().width()) / 2);
	EXPECT_DOUBLE_EQ(text->serialization()["x"].get<double>(), 100.);
	record["boundLayout"] = true;
	text = Read(record);
	EXPECT_DOUBLE_EQ(text->pos().x(), 100.);
	EXPECT_DOUBLE_EQ(text->serialization()["x"].get<double>(), 100.);
	EXPECT_FALSE(text->isLocked());

	// A missing required key gives no element.
	for (const auto key : { "zIndex", "data", "x", "width", "rotationAngle", "locked" }) {
		record = TextRecord("A");
		record.erase(key);
		EXPECT_EQ(Read(record), nullptr) << key;
	}
}

TEST(TextElement, WritingKeys) {
	auto text = MakeText("Two\nlines");
	const auto record = text->serialization();
	EXPECT_EQ(record["scale"], 1);
	EXPECT_TRUE(record["scale"].is_number_integer());
	for (const auto key : { "x", "y", "width", "height", "rotationAngle", "zIndex" }) {
		EXPECT_TRUE(record[key].is_number_float()) << key;
	}
	for (const auto key : { "type", "excelTextColumn", "horizontalAlign", "boundSlot" }) {
		EXPECT_TRUE(record[key].is_number_integer()) << key;
	}
	EXPECT_EQ(record["stringList"], nlohmann::json::array({ "Two", "lines" }));
	EXPECT_FALSE(record.contains("serialNoType"));

	text->setTextList({});
	EXPECT_EQ(text->serialization()["stringList"], nlohmann::json::array());

	// A serial-number-bound text carries its numbers.
	const auto bound = std::make_unique<Text>(QPointF(), "1", false, false, true, false, false);
	const auto keys = bound->serialization();
	EXPECT_EQ(keys["serialNoType"], "4");
	EXPECT_EQ(keys["serialNoStart"], 1);
	EXPECT_EQ(keys["serialNoIndex"], 0);
}

TEST(TextElement, ScaledReadingKeepsTheFileLines) {
	// A long text saved in the editor, read for a 300 dpi printer: drawn
	// in the scaled font, broken where the file broke.
	auto record = TextRecord("The quick brown fox jumps over the lazy dog", 20);
	record["isFixedWidth"] = true;
	record["width"] = 140.;
	record["x"] = 40.;
	record["textAttribution"]["letterSpaces"] = 1.;
	const auto saved = Read(record)->serialization();
	ASSERT_GT(saved["stringList"].size(), 1);

	const auto ratio = 300. / 203.;
	auto context = ReadContext();
	context.ratio = ratio;
	context.printRendering = true;
	auto built = BuildFromRecord(saved, context);
	const auto print = dynamic_cast<Text*>(built.get());
	ASSERT_NE(print, nullptr);
	EXPECT_EQ(print->pixelSize(), int(std::floor(20 * float(ratio) + 0.5f)));
	EXPECT_NEAR(print->letterSpacing(), ratio, 1. / 64.);
	EXPECT_NEAR(print->pos().x(), 40. * ratio - 4., 1e-9);
	// A print element draws the stored lines.
	print->refreshSize();
	EXPECT_EQ(print->serialization()["stringList"], saved["stringList"]);

	// Broken again, in the file's own font and width.
	const auto scaled = Read(saved, ratio);
	scaled->refreshSize();
	EXPECT_EQ(scaled->serialization()["stringList"], saved["stringList"]);
}

TEST(TextElement, PrintedTextKeepsItsTextThroughStyleChanges) {
	// A printed text is not laid out by its document: restyling it, as a
	// mirror copy follows its source's style, keeps its text and lines.
	const auto styles = std::vector<std::pair<const char*, void(*)(Text*)>>{
		{ "letter spacing", [](Text *t) { t->setLetterSpacing(2.5); } },
		{ "bold", [](Text *t) { t->setBold(true); } },
		{ "italic", [](Text *t) { t->setItalic(true); } },
		{ "pixel size", [](Text *t) { t->setPixelSize(31); } },
		{ "line spacing", [](Text *t) { t->setRowSpacing(1.5); } },
	};
	for (const auto &[name, restyle] : styles) {
		auto record = TextRecord("Printed words", 20);
		auto context = ReadContext();
		context.ratio = 300. / 203.;
		context.printRendering = true;
		auto built = BuildFromRecord(record, context);
		const auto print = dynamic_cast<Text*>(built.get());
		ASSERT_NE(print, nullptr) << name;
		print->refreshSize();
		ASSERT_FALSE(print->textList().isEmpty()) << name;
		restyle(print);
		EXPECT_EQ(print->text(), "Printed words") << name;
		EXPECT_EQ(print->textList().join(QString()).remove(' '), "Printedwords") << name;
		EXPECT_GT(print->rect().width(), print->minimumSize().width()) << name;
	}
}

TEST(TextElement, SetterRules) {
	auto text = MakeText("Setters");
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	text->changes() | rpl::start_with_next([&](rpl::empty_value) {
		++changes;
	}, lifetime);

	// Styling a placeholder keeps it as the user's text.
	text->setIsEdited(false);
	text->setBold(true);
	EXPECT_TRUE(text->isEdited());
	EXPECT_EQ(changes, 1);
	text->setBold(true);
	EXPECT_EQ(changes, 1);

	// A locked element refuses the styling setters but takes its font id.
	text->setLocked(true);
	text->setLetterSpacing(3.);
	EXPECT_DOUBLE_EQ(text->letterSpacing(), 0.);
	text->setFontId(7);
	EXPECT_EQ(text->fontId(), 7);
	text->setLocked(false);

	// A negative line spacing stores 0: the blocks lose a font height.
	text->setRowSpacing(-2.);
	EXPECT_DOUBLE_EQ(text->rowSpacing(), 0.);
	const auto block = text->document()->begin().blockFormat();
	EXPECT_EQ(block.lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
	EXPECT_DOUBLE_EQ(block.lineHeight(), -QFontMetrics(text->font()).height());
}

TEST(TextElement, ResizingFixesTheWidth) {
	auto text = MakeText("Some words here");
	EXPECT_FALSE(text->isFixedWidth());
	text->restoreSharedTextList({ "Some", "words here" });
	EXPECT_TRUE(text->shouldKeepSharedTextList());
	auto rect = text->rect();
	rect.setWidth(90.);
	text->setRect(rect.x(), rect.y(), rect.width(), rect.height());
	EXPECT_TRUE(text->isFixedWidth());
	EXPECT_FALSE(text->shouldKeepSharedTextList());
	EXPECT_DOUBLE_EQ(text->textWidth(), 90. - Base::stretchSize().width());
	// Wrapped anywhere at the new width.
	for (const auto &line : text->textList()) {
		EXPECT_LE(Util::TextUtil::paintMeasureTextSize(line, text->getFont(), true).width(), 82. + 0.5);
	}
}

TEST(TextElement, FixedWidthReachesTheMirrorCopy) {
	auto canvas = Canvas();
	auto source = MakeText("Mirror");
	const auto text = source.get();
	canvas.scene()->addItem(source.release());
	const auto copy = dynamic_cast<Text*>(canvas.scene()->addMirrorItem(text));
	ASSERT_NE(copy, nullptr);
	text->setIsFixedWidth(true);
	EXPECT_TRUE(copy->isFixedWidth());
	copy->setIsFixedWidth(false);
	EXPECT_FALSE(copy->isFixedWidth());
	EXPECT_TRUE(text->isFixedWidth());

	// The copy follows the text.
	text->setText("Changed");
	EXPECT_EQ(copy->text(), "Changed");
}

TEST(TextElement, PixelSizeEndsAutomaticFitting) {
	auto text = MakeText("Bound");
	text->setBoundLayoutEnabled(true);
	auto seen = std::vector<bool>();
	auto lifetime = rpl::lifetime();
	text->autoPixelSizeChanges() | rpl::start_with_next([&](bool value) {
		seen.push_back(value);
	}, lifetime);
	text->setAutoPixelSize(true);
	text->setPixelSize(text->pixelSize() + 3);
	EXPECT_FALSE(text->autoPixelSize());
	ASSERT_FALSE(seen.empty());
	EXPECT_EQ(seen.back(), false);
}

} // namespace
