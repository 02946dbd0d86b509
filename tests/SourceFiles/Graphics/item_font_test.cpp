/*
 * Checks how a font description is written to JSON, read back and observed. Values leave through
 * textAttribution() and return through ReadForText() or ReadForBarCode(), which scale sizes by the
 * ratio they are given, and apply() puts the result into a Font. Some values change on the way,
 * such as an exact weight or a fractional size, and the tests fix what they become. The last test
 * covers the change events, what a copy keeps, and the measuring description built from a font.
 */
#include "Graphics/Item/item_font.h"

#include "Graphics/Item/item_json.h"
#include "graphics_fixture.h"
#include "util/font_description.h"

#include <gtest/gtest.h>

namespace {

using Graphics::Item::Font;
using nlohmann::json;

// Comparing the dumped string fixes the order of the keys and the form of the numbers, such as 0
// and not 0.0, along with the values.
TEST(FontDescription, NewDescriptionWritesItsDefaults) {
	const auto font = Font();
	EXPECT_EQ(
		Graphics::Item::Json::Dump(font.textAttribution()),
		R"({"alignment":1,"direct":0,"fontId":0,"fontName":"Alibaba PuHuiTi 2.0",)"
		R"("fontSize":12,"fontUrl":"","isBold":false,"isHighlight":false,)"
		R"("isItalic":false,"isUnderLine":false,"letterSpaces":0,"lineSpacing":1})");
}

TEST(FontDescription, AlignmentAndWeightSurviveAsTheFileHoldsThem) {
	auto font = Font();
	// The extra vertical flag makes the value differ from plain AlignLeft, so it is written as 1,
	// the number for centred, and not as 0.
	font.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	EXPECT_EQ(font.alignmentToInt(), 1);
	for (const auto &[alignment, written] : {
			std::pair{ Qt::Alignment(Qt::AlignLeft), 0 },
			std::pair{ Qt::Alignment(Qt::AlignHCenter), 1 },
			std::pair{ Qt::Alignment(Qt::AlignRight), 2 },
			std::pair{ Qt::Alignment(Qt::AlignJustify), 3 } }) {
		font.setAlignment(alignment);
		EXPECT_EQ(font.alignmentToInt(), written);
		// 1 reads back as AlignCenter, which includes vertical centring, and not as the
		// AlignHCenter that was written. The other three return unchanged.
		EXPECT_EQ(Font::AlignmentFromInt(written), (written == 1) ? Qt::AlignCenter : alignment);
	}

	// The record has room for a bold flag and not for a weight, so 63 is written as true and comes
	// back as QFont::Bold.
	font.setFontWeight(63);
	EXPECT_TRUE(font.textAttribution()["isBold"].get<bool>());
	auto read = Font();
	read.apply(Font::ReadForText(font.textAttribution(), 1.));
	EXPECT_EQ(read.fontWeight(), QFont::Bold);
}

TEST(FontDescription, TextElementsReadTheAttribution) {
	auto record = Database::Dao::RemoteFont();
	record.fontDatabaseName = "DejaVu Sans";
	auto hooks = Graphics::EditorHooks();
	hooks.remoteFontById = [&](int id) {
		return (id == 5) ? std::make_optional(record) : std::nullopt;
	};
	const auto guard = test::graphics::HooksGuard(std::move(hooks));

	// Missing keys do not give the defaults of a new Font: the alignment is left instead of
	// centred and the size 1 instead of 12. The family is the same.
	const auto empty = Font::ReadForText(json::object(), 1.);
	EXPECT_EQ(empty.alignment, Qt::AlignLeft);
	EXPECT_EQ(empty.pixelSize, 1);
	EXPECT_EQ(empty.family, "Alibaba PuHuiTi 2.0");

	// Fractions are dropped before scaling: 2.7 becomes 2 and then 3 at ratio 1.5, while 11.9
	// becomes 11 and then 16.5, taken up to 17. The id is accepted as a string, and its record
	// supplies the family in place of the unknown name. "direction" wins over "direct" when both
	// are present.
	const auto read = Font::ReadForText(json{
		{ "letterSpaces", 2.7 },
		{ "fontSize", 11.9 },
		{ "fontName", "No Such Family" },
		{ "fontId", "5" },
		{ "direction", 1 },
		{ "direct", 0 },
		{ "lineSpacing", 1.5 },
	}, 1.5);
	EXPECT_EQ(read.letterSpacing, 3.);
	EXPECT_EQ(read.sourceLetterSpacing, 2.);
	EXPECT_EQ(read.sourceFontSize, 11);
	EXPECT_EQ(read.pixelSize, 17);
	EXPECT_EQ(read.fontId, 5);
	EXPECT_EQ(read.family, "DejaVu Sans");
	EXPECT_EQ(read.direction, Graphics::Item::VerticalText);
	EXPECT_EQ(read.lineSpacing, 1.5);

	const auto unknown = Font::ReadForText(json{ { "fontName", "No Such Family" } }, 1.);
	EXPECT_EQ(unknown.family, "Alibaba PuHuiTi 2.0");

	// The same 16.5 goes down to 16 for a bar code, where the text reader above goes up to 17.
	const auto code = Font::ReadForBarCode(json{ { "fontSize", 11 }, { "alignment", 2 } }, 1.5);
	EXPECT_EQ(code.pixelSize, 16);
	EXPECT_EQ(code.alignment, Qt::AlignRight);
}

TEST(FontDescription, SettersFireOnlyOnChange) {
	auto font = Font();
	auto updates = 0;
	auto alignments = 0;
	auto ended = 0;
	{
		// The lifetime is declared before the scoped font, so it is destroyed after it. The font's
		// stream thus ends while the subscription still lives, and the done handler runs; in the
		// reverse order it would be dropped unheard.
		auto lifetime = rpl::lifetime();
		auto scoped = Font();
		font.updateRequests() | rpl::start_with_next([&](rpl::empty_value) {
			++updates;
		}, lifetime);
		font.alignmentChanges() | rpl::start_with_next([&](Qt::Alignment) {
			++alignments;
		}, lifetime);
		scoped.updateRequests() | rpl::start_with_next_done([](rpl::empty_value) {
		}, [&] { ++ended; }, lifetime);

		font.setPixelSize(12);
		EXPECT_EQ(updates, 0);
		auto bigger = QFont(font.font());
		bigger.setPixelSize(20);
		font.setFont(bigger);
		EXPECT_EQ(updates, 1);
		// The QFont and the description's own size are separate: the font now has 20 pixels while
		// pixelSize() still reports 12.
		EXPECT_EQ(font.pixelSize(), 12);
		font.setAlignment(Qt::AlignRight);
		font.setAlignment(Qt::AlignRight);
		EXPECT_EQ(alignments, 1);
		font.setLetterSpacing(2.);
		font.setLetterSpacing(2.);
		// The two updates come from setFont() and the first setLetterSpacing(). Changes of
		// alignment have their own stream and are not counted here.
		EXPECT_EQ(updates, 2);
		EXPECT_EQ(ended, 0);
	}
	EXPECT_EQ(ended, 1);

	font.setTextWrap(Graphics::Item::WrapWords);
	font.setHighlightText(true);
	// A copy takes over the highlight, the alignment and the QFont, but its wrap mode goes back to
	// WrapAnywhere.
	const auto copy = Font(font);
	EXPECT_EQ(copy.textWrap(), Graphics::Item::WrapAnywhere);
	EXPECT_TRUE(copy.isHighlightText());
	EXPECT_EQ(copy.alignment(), Qt::AlignRight);
	EXPECT_EQ(copy.font().pixelSize(), 20);

	// Measuring takes the description as it is.
	const auto description = Util::FontDescription(font);
	EXPECT_EQ(description.font(), font.font());
	EXPECT_EQ(description.textWrap(), 1);
	EXPECT_EQ(description.letterSpacing(), 2.);
	EXPECT_EQ(description.italicTextSkewX(), 0.25);
}

} // namespace
