// Crafted label documents: what opens, what is refused and which elements
// are skipped, each within a bound of time.
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_record_bounds.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "graphics_fixture.h"
#include "support/slowness.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtWidgets/QTableWidgetItem>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace test::graphics;
using Graphics::Item::Bounds::kCoordinateLimit;
using Graphics::Item::Bounds::kLineListLimit;
using Graphics::Item::Bounds::kRfidTextLimit;
using Graphics::Item::Bounds::kSerialLengthLimit;
using Graphics::Item::Bounds::kTextLimit;
using nlohmann::json;

enum class Expected {
	Refused, // the document does not open
	Opened, // every element is built (texts cut to their bound)
	Skipped, // the document opens without the faulty element
};

// One row of the table below. `elements` counts what is left in the scene, so a skipped case with
// one faulty and one good record expects 1; refused cases leave it at 0.
struct Crafted {
	const char *name = ""; // also the file name in the fuzz corpus
	Expected expected = Expected::Opened;
	// The document; "$BIG" stands for a text of 10 MB, "$LINES" for a list
	// of 500,000 lines.
	const char *document = "";
	// Elements built when the document opens.
	int elements = 0;
};

// A 50 × 30 mm label around the records.
#define LABEL(layers) R"({"size":{"width":50,"height":30},"layers":[)" layers "]}"
// `more` comes last and starts with a comma. It may repeat a key given before: the JSON parser
// keeps the last value, so `,"x":1e300` replaces the 10 without a second template.
#define TEXT(more) R"({"type":4,"x":10,"y":10,"width":100,"height":40,"rotationAngle":0,"locked":false,"zIndex":1)" more "}"
#define RFID(more) R"({"type":14,"x":0,"y":0,"width":0,"height":0)" more "}"
// A table of one row and one column, whose only cell takes the given keys. Unlike the other macros
// the argument has no leading comma, as the text before it already ends with one.
#define TABLE(cell) R"({"type":15,"x":40,"y":30,"width":40,"height":20,"rotationAngle":0,"locked":false,"zIndex":3,)" \
	R"("rowNumbers":1,"columnNumbers":1,"formAttribution":[{"rowNum":0,"colNum":0,"isBold":false,"isItalic":false,)" \
	R"("isUnderLine":false,"horizontalAlign":1,"fontId":0,"fontName":"DejaVu Sans","fontSize":22,"letterSpaces":0,)" \
	R"("lineSpacing":1,"formItemMerge":[],)" cell "}]}"
// Also serves as the good neighbour in the skipped cases: it has to survive next to the faulty
// record, which shows that one bad element does not take the document with it.
#define SHAPE(more) R"({"type":11,"x":20,"y":20,"width":60,"height":40,"rotationAngle":0,"locked":false,"zIndex":1,"thickness":1,"shape":0,"pattern":0)" more "}"

// Size cases are refused as a whole, since nothing can be placed on a label without a usable area:
// margins of 6 and 4 leave nothing of a width of 10. Overlong texts are cut and the element is
// kept, while a position, size or thickness out of range drops only its own element. The value
// 1e400 does not fit a double, which the JSON parser reports as an error.
const auto kCases = std::vector<Crafted>{
	// The label size.
	{ "size_zero_with_rfid", Expected::Refused,
		R"({"size":{"width":0,"height":0,"editTop":0,"editBottom":0,"editLeft":0,"editRight":0},)"
		R"("layers":[)" RFID(R"(,"rfidString":"1"})") "]}" },
	{ "size_empty_object_with_rfid", Expected::Refused,
		R"({"size":{},"layers":[)" RFID("") "]}" },
	{ "size_string_with_rfid", Expected::Refused,
		R"({"size":"50*30","layers":[)" RFID("") "]}" },
	{ "size_array", Expected::Refused, R"({"size":[50,30],"layers":[]})" },
	{ "size_number", Expected::Refused, R"({"size":50,"layers":[]})" },
	{ "size_null", Expected::Refused, R"({"size":null,"layers":[]})" },
	{ "size_negative", Expected::Refused,
		R"({"size":{"width":-50,"height":30},"layers":[]})" },
	{ "size_margins_eat_the_width", Expected::Refused,
		R"({"size":{"width":10,"height":30,"editLeft":6,"editRight":4},"layers":[]})" },
	{ "size_negative_margin", Expected::Refused,
		R"({"size":{"width":50,"height":30,"editTop":-1e300},"layers":[]})" },
	{ "size_not_finite", Expected::Refused,
		R"({"size":{"width":1e400,"height":30},"layers":[]})" },
	{ "size_absurd", Expected::Refused,
		R"({"size":{"width":1e9,"height":30},"layers":[]})" },
	{ "size_continuous_zero_length", Expected::Refused,
		R"({"editorType":1,"width":0,"height":30,"size":{"width":50,"height":30},"layers":[]})" },
	{ "size_plain", Expected::Opened, LABEL(RFID("")), 1 },
	{ "size_text_values", Expected::Opened,
		R"({"size":{"width":"60.5","height":"30.5"},"layers":[)" TEXT(R"(,"data":"A")") "]}", 1 },

	// Lengths the records give.
	{ "text_10mb", Expected::Opened, LABEL(TEXT(R"(,"data":"$BIG")")), 1 },
	{ "address_10mb", Expected::Opened,
		LABEL(R"({"type":12,"x":10,"y":10,"width":100,"height":40,"rotationAngle":0,"locked":false,"zIndex":1,"data":"$BIG"})"), 1 },
	{ "text_500000_lines", Expected::Opened,
		LABEL(TEXT(R"(,"data":"A","stringList":$LINES)")), 1 },
	{ "serial_length_1e9", Expected::Opened,
		LABEL(R"({"type":13,"x":10,"y":10,"width":100,"height":40,"rotationAngle":0,"locked":false,"zIndex":1,"data":"1",)"
			R"("serialNoType":"13","serialNoStart":1,"serialNoIncrement":1,"serialNoLength":1e9})"), 1 },
	{ "serial_prefix_10mb", Expected::Opened,
		LABEL(R"({"type":13,"x":10,"y":10,"width":100,"height":40,"rotationAngle":0,"locked":false,"zIndex":1,"data":"1",)"
			R"("serialNoType":"13","serialNoPrefix":"$BIG","serialNoLength":3})"), 1 },
	{ "bound_text_serial_length_1e9", Expected::Opened,
		LABEL(TEXT(R"(,"data":"1","serialNoType":"4","serialNoStart":1,"serialNoIncrement":1,)"
			R"("serialNoLength":1e9,"serialNoIndex":0)")), 1 },
	{ "rfid_10mb", Expected::Opened, LABEL(RFID(R"(,"rfidString":"$BIG")")), 1 },
	{ "rfid_serial_length_1e9", Expected::Opened,
		LABEL(RFID(R"(,"serialNoType":"14","serialNoLength":1e9,"serialNoIndex":0)")), 1 },

	{ "table_cell_10mb", Expected::Opened, LABEL(TABLE(R"("width":40,"height":20,"text":"$BIG")")), 1 },
	{ "table_cell_width_1e300", Expected::Skipped,
		LABEL(TABLE(R"("width":1e300,"height":20,"text":"A")") "," SHAPE("")), 1 },
	{ "font_size_1e9", Expected::Opened,
		LABEL(TEXT(R"(,"data":"AB","textAttribution":{"fontSize":1e9})")), 1 },
	{ "letter_spacing_1e9", Expected::Opened,
		LABEL(TEXT(R"(,"data":"AB","textAttribution":{"fontSize":20,"letterSpaces":1e9})")), 1 },
	{ "line_spacing_1e9", Expected::Opened,
		LABEL(TEXT(R"(,"data":"A\nB","textAttribution":{"fontSize":20,"lineSpacing":1e9})")), 1 },

	// Positions and sizes.
	{ "x_1e300", Expected::Skipped, LABEL(TEXT(R"(,"x":1e300,"data":"A")") "," SHAPE("")), 1 },
	{ "y_near_the_largest_double", Expected::Skipped, LABEL(SHAPE(R"(,"y":-1.7e308)") "," SHAPE("")), 1 },
	{ "width_1e300", Expected::Skipped, LABEL(SHAPE(R"(,"width":1e300)") "," SHAPE("")), 1 },
	{ "height_out_of_range", Expected::Skipped,
		LABEL(TEXT(R"(,"height":-1e12,"data":"A")") "," SHAPE("")), 1 },
	{ "rfid_width_1e300", Expected::Skipped,
		LABEL(RFID(R"(,"width":1e300,"height":1e300)") "," SHAPE("")), 1 },
	{ "line_end_1e300", Expected::Skipped,
		LABEL(R"({"type":10,"line":{"p1":{"x":0,"y":0},"p2":{"x":1e300,"y":0}},"thickness":1,"pattern":0,"locked":false,"zIndex":1},)" SHAPE("")), 1 },
	{ "thickness_1e300", Expected::Skipped, LABEL(SHAPE(R"(,"thickness":1e300)") "," SHAPE("")), 1 },
};

// Has to stand before the macros are undefined. The literal lives for the whole run, so the
// pointer stays valid for the test that parses it.
constexpr auto kRfidLabel = LABEL(RFID(""));

#undef SHAPE
#undef TABLE
#undef RFID
#undef TEXT
#undef LABEL

// Turns the short documents of the table into full ones. The sizes are parameters because the test
// expands the same document twice: slightly over the limits for the corpus and far over them for
// the run.
[[nodiscard]] std::string Expand(std::string text, std::size_t big, std::size_t lines) {
	const auto replace = [&](const std::string &token, const std::string &by) {
		// The search goes on behind the inserted text, so the 10 MB just put in are not scanned
		// again and a token inside a replacement could not loop.
		for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size())) {
			text.replace(at, token.size(), by);
		}
	};
	replace("$BIG", std::string(big, 'a'));
	auto list = std::string("[");
	// Builds the list with a comma before each line but the first: three lines give ["x","x","x"],
	// none gives []. The brackets belong to the replacement, so $LINES stands unquoted in a
	// document, while $BIG stands inside quotes.
	for (auto i = std::size_t(); i != lines; ++i) {
		list += (i ? ",\"x\"" : "\"x\"");
	}
	replace("$LINES", list + "]");
	return text;
}

// Every text of a built element within its bound: a serial number's
// digits come besides its prefix and suffix.
[[nodiscard]] bool TextsWithinBounds(Graphics::Scene &scene) {
	// Elements of other kinds carry no text that is checked here and pass.
	for (const auto item : scene.itemList(false)) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		if (const auto rfid = dynamic_cast<Graphics::Item::Rfid*>(element)) {
			if (rfid->text().size() > kRfidTextLimit) {
				return false;
			}
		} else if (const auto table = dynamic_cast<Graphics::Item::Table*>(element)) {
			// The crafted tables have a single cell, so looking at the first is enough.
			// QTableWidget gives null for a cell without an item, which counts as within the
			// bound.
			const auto cell = table->item(0, 0);
			if (cell && cell->text().size() > kTextLimit) {
				return false;
			}
		} else if (const auto text = dynamic_cast<Graphics::Item::Text*>(element)) {
			// Prefix and suffix may each reach the text limit and the digits come on top, hence
			// twice the one plus the other. The list of lines is bounded separately, as many short
			// lines would pass a check of the text alone.
			if (text->text().size() > 2 * kTextLimit + kSerialLengthLimit
				|| text->textList().size() > kLineListLimit) {
				return false;
			}
		}
	}
	return true;
}

// Every element lies within reach of the label.
[[nodiscard]] bool WithinReach(Graphics::Scene &scene) {
	for (const auto item : scene.itemList(false)) {
		const auto rect = item->sceneBoundingRect();
		for (const auto value : { rect.left(), rect.top(), rect.right(), rect.bottom() }) {
			// Written as a negated comparison on purpose: with NaN every comparison is false, so
			// `abs(value) > limit` would let it through while this form rejects it.
			if (!(std::abs(value) <= 10 * kCoordinateLimit)) {
				return false;
			}
		}
	}
	return true;
}

// Every number of a record as written is a number.
[[nodiscard]] bool WritesOnlyNumbers(Graphics::Scene &scene) {
	for (const auto item : scene.itemList(false)) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		const auto text = Graphics::Item::Json::Dump(element->serialization());
		// The JSON library writes infinity and NaN as null, so the word betrays a number that is
		// none. This works only as long as no crafted text of an opened document contains it.
		if (text.find("null") != std::string::npos) {
			return false;
		}
	}
	return true;
}

TEST(CraftedLabels, RefusedOpenedOrSkippedInTime) {
	// Set KORVID_LABEL_CORPUS to a folder to write the fixtures there, the
	// long ones cut down so that the corpus stays small.
	const auto corpus = qEnvironmentVariable("KORVID_LABEL_CORPUS");
	for (const auto &entry : kCases) {
		SCOPED_TRACE(entry.name);
		if (!corpus.isEmpty()) {
			auto file = QFile(QDir(corpus).filePath(QString(entry.name) + ".json"));
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			// Slightly more than the limits, so the small files still reach the code that cuts
			// texts and line lists.
			file.write(QByteArray::fromStdString(Expand(
				entry.document,
				std::size_t(kTextLimit) + 1000,
				std::size_t(kLineListLimit) + 10)));
		}
		const auto document = QString::fromStdString(
			Expand(entry.document, 10'000'000, 500'000));
		auto timer = QElapsedTimer();
		// Started after the document is expanded, so that building the 10 MB text is not charged
		// to the code under test.
		timer.start();
		auto loaded = Graphics::Template::loadFromJson("Crafted", document);
		// The second alternative of the result holds the opened label, and get_if gives null for
		// the other one. A refused document has no scene, so its case ends after this check.
		const auto opened = std::get_if<1>(&loaded);
		if (entry.expected == Expected::Refused) {
			EXPECT_EQ(opened, nullptr);
			continue;
		}
		ASSERT_NE(opened, nullptr);
		// References into `loaded`, which therefore has to outlive the view and the scene made
		// from them.
		auto &[header, parsed] = *opened;
		{
			auto view = Graphics::View(nullptr, header);
			const auto scene = view.scene();
			scene->init(parsed, 1.f, 0);
			// Read before the checks below, which walk over the elements and write them out again
			// and would otherwise count as loading time.
			const auto elapsed = timer.elapsed();
			// Must come along with the bounds: the helpers below find nothing wrong in an empty
			// scene, so only the count shows that the elements were really built.
			EXPECT_EQ(scene->itemList(false).size(), entry.elements);
			EXPECT_TRUE(TextsWithinBounds(*scene));
			EXPECT_TRUE(WritesOnlyNumbers(*scene));
			EXPECT_TRUE(WithinReach(*scene));
			// A generous bound: the work is linear in the document, the
			// texts it keeps are short. It grows with test::Slowness(), as
			// a slow run takes everything many times longer.
			EXPECT_LT(elapsed, test::Scaled(20'000));
			std::printf("[ crafted  ] %s: %lld ms\n", entry.name, qlonglong(elapsed));
		}
	}
}

TEST(CraftedLabels, LabelsWithoutAreaKeepTheirRfidElement) {
	// A label of no area that came another way than a file: the scene keeps
	// a rectangle of its own, and the RFID element does not grow it.
	const auto header = std::make_shared<Graphics::Template>("Empty", Core::Label());
	const auto document = json::parse(kRfidLabel);
	{
		auto view = Graphics::View(nullptr, header);
		const auto scene = view.scene();
		scene->init(document, 1.f, 0);
		ASSERT_NE(scene->getRfidItem(), nullptr);
		EXPECT_EQ(scene->sceneRect(), QRectF(0., 0., 1., 1.));
		// The scene follows the header it shares with the view: the size changes without another
		// init, and the RFID element, whose record says 0 by 0, fills the new area.
		header->setSize(QSizeF(50., 30.));
		EXPECT_EQ(
			scene->getRfidItem()->paintRect(),
			QRectF(QPointF(), scene->sceneRect().size()));
		// Back to no area while the scene is alive; the 1 by 1 rectangle has to return rather than
		// the last good one stay.
		header->setSize(QSizeF());
		EXPECT_EQ(scene->sceneRect(), QRectF(0., 0., 1., 1.));
	}
	// A print scene at no resolution.
	auto print = Graphics::Scene(header, document, 0.f, 1, nullptr, false, true);
	// The header has had no area since the end of the block above and the ratio is 0, so either
	// factor alone would make the rectangle empty.
	EXPECT_EQ(print.sceneRect(), QRectF(0., 0., 1., 1.));
}

TEST(CraftedLabels, NumbersOutOfRangeAreNeverWrittenAsNull) {
	using Graphics::Item::Json::Dump;
	const auto infinite = std::numeric_limits<double>::infinity();
	// Plain dump() of the JSON library would give null for these values, and a reader expecting a
	// number would then find none. Dump writes 0 instead and leaves finite numbers as they are.
	EXPECT_EQ(Dump(json{ { "x", infinite }, { "y", -infinite } }), R"({"x":0,"y":0})");
	EXPECT_EQ(Dump(json{ { "x", std::nan("") } }), R"({"x":0})");
	EXPECT_EQ(Dump(json{ { "x", 1.5 } }), R"({"x":1.5})");
}

} // namespace
