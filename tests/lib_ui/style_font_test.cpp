/*
 * Checks which font the style code picks for a size, a set of flag bits and a family, and that the
 * embedded faces really draw. Flag bits add up: 1 bold, 2 italic, 4 underline, 8 strikeout, 16
 * semibold, 32 monospace. A family is given by name or by registry index, with 0 for the default.
 * The tests share the font registry and a test integration, whose log shows the faces being
 * loaded.
 */
#include "support/test_integration.h"
#include "ui/style/style_core_font.h"

#include <QtGui/QFontInfo>
#include <QtGui/QGlyphRun>
#include <QtGui/QRawFont>
#include <QtGui/QTextLayout>

#include <gtest/gtest.h>

namespace {

using style::internal::Font;

TEST(StyleFonts, EmbeddedFacesLoad) {
	const auto lines = test::InstallIntegration().mainLines();
	EXPECT_TRUE(lines.filter(QStringLiteral("Font Error")).isEmpty())
		<< lines.filter(QStringLiteral("Font Error")).join('\n').toStdString();
	EXPECT_TRUE(lines.contains(QStringLiteral(
		"Font: from ':/gui/fonts/DAOpenSansSemiboldAsBold.ttf' "
		"loaded 'DAOpenSansSemibold'")));

	// A second start loads nothing more.
	const auto count = lines.size();
	style::internal::StartFonts();
	EXPECT_EQ(test::InstallIntegration().mainLines().size(), count);

	for (const auto family : {
			"DAOpenSansRegular",
			"DAOpenSansSemiboldItalic",
			"DAVazirMedium",
			"Alibaba PuHuiTi 2.0",
			"Noto Emoji" }) {
		// QFontInfo reports the family really used, so a face that failed to load shows up as the
		// name of a substitute.
		EXPECT_EQ(
			QFontInfo(QFont(QString::fromLatin1(family))).family(),
			QString::fromLatin1(family));
	}
}

// Every language's own name draws with glyphs of the embedded faces, in
// the interface font, whatever fonts the system has.
TEST(StyleFonts, LanguageNamesDrawWithEmbeddedGlyphs) {
	// Called for its effect: its log holds the font loading lines, so the faces are in place
	// before a font is made.
	test::InstallIntegration();
	const auto embedded = QStringList{
		"DAOpenSansRegular",
		"DAVazirRegular",
		"Alibaba PuHuiTi 2.0",
		"Korvid Hangul",
	};
	const auto font = Font(13, 0, 0)->font;
	for (const auto name : {
			"English", "Fran\xc3\xa7" "ais", "Italiano", "Deutsch",
			"Espa\xc3\xb1ol", "Portugu\xc3\xaas",
			"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
			"\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4",
			"\xe4\xb8\xad\xe6\x96\x87\xe7\xae\x80\xe4\xbd\x93" }) {
		const auto text = QString::fromUtf8(name);
		auto layout = QTextLayout(text, font);
		// Glyph runs can be read only after a line has been laid out between the begin and end
		// calls.
		layout.beginLayout();
		layout.createLine();
		layout.endLayout();
		auto glyphs = 0;
		for (const auto &run : layout.glyphRuns()) {
			// A face of a fallback list is named by the whole list.
			const auto family = run.rawFont().familyName().section(',', 0, 0);
			EXPECT_TRUE(embedded.contains(family))
				<< name << " " << family.toStdString();
			for (const auto index : run.glyphIndexes()) {
				// Index 0 is a font's glyph for missing characters.
				EXPECT_NE(index, 0u) << name << " " << family.toStdString();
				++glyphs;
			}
		}
		// One glyph per UTF-16 unit is expected, so a dropped or merged character also fails.
		EXPECT_EQ(glyphs, text.size()) << name;
	}
}

TEST(StyleFonts, DefaultFamilyByFlags) {
	struct Case {
		std::uint32_t flags;
		const char *family;
		int weight;
		const char *styleName;
		bool italic;
	};
	// Bold, semibold and both together end in the same semibold face with weight Bold, so 1, 16
	// and 17 match. Bits 4 and 8 are decoration and leave the family alone.
	const Case cases[] = {
		{ 0, "DAOpenSansRegular", QFont::Normal, "", false },
		{ 2, "DAOpenSansRegularItalic", QFont::Normal, "", true },
		{ 1, "DAOpenSansSemibold", QFont::Bold, "Semibold", false },
		{ 3, "DAOpenSansSemiboldItalic", QFont::Bold, "Semibold Italic", true },
		{ 16, "DAOpenSansSemibold", QFont::Bold, "Semibold", false },
		{ 18, "DAOpenSansSemiboldItalic", QFont::Bold, "Semibold Italic", true },
		{ 17, "DAOpenSansSemibold", QFont::Bold, "Semibold", false },
		{ 4, "DAOpenSansRegular", QFont::Normal, "", false },
		{ 8, "DAOpenSansRegular", QFont::Normal, "", false },
		{ 12, "DAOpenSansRegular", QFont::Normal, "", false },
	};
	for (const auto &c : cases) {
		const auto font = Font(13, c.flags, 0);
		const auto &qfont = font->font;
		EXPECT_EQ(qfont.family().toStdString(), c.family) << c.flags;
		EXPECT_EQ(qfont.weight(), c.weight) << c.flags;
		EXPECT_EQ(qfont.styleName().toStdString(), c.styleName) << c.flags;
		EXPECT_EQ(qfont.italic(), c.italic) << c.flags;
		EXPECT_EQ(qfont.underline(), (c.flags & 4) != 0) << c.flags;
		EXPECT_EQ(qfont.strikeOut(), (c.flags & 8) != 0) << c.flags;
		EXPECT_EQ(qfont.pixelSize(), 13);
		EXPECT_EQ(QFontInfo(qfont).family().toStdString(), c.family)
			<< c.flags;
		EXPECT_GT(font->height, 0);
		EXPECT_GT(font->spaceWidth, 0);
	}
}

TEST(StyleFonts, MonospaceAndNamedFamilies) {
	// Monospace overrides bold and semibold, so 33 and 48 stay at normal weight, while 34 keeps
	// its italic bit.
	for (const auto flags : { 32u, 33u, 48u, 34u }) {
		// The handle is a temporary, so this reference relies on the font data outliving it.
		const auto &font = Font(12, flags, 0)->font;
		EXPECT_EQ(font.family(), style::internal::MonospaceFont()) << flags;
		EXPECT_EQ(font.weight(), QFont::Normal) << flags;
		EXPECT_EQ(font.italic(), (flags & 2) != 0) << flags;
	}

	const auto family = QStringLiteral("DejaVu Sans");
	// With a named family semibold is expressed by weight alone; the style name used for the
	// embedded face stays empty.
	const auto &semibold = Font(12, 16, family)->font;
	EXPECT_EQ(semibold.family(), family);
	EXPECT_EQ(semibold.weight(), QFont::Bold);
	EXPECT_TRUE(semibold.styleName().isEmpty());
	const auto &mono = Font(12, 32, family)->font;
	EXPECT_EQ(mono.family(), family);
	EXPECT_EQ(mono.weight(), QFont::Normal);
}

TEST(StyleFonts, SharedDataAndRegistry) {
	EXPECT_EQ(style::internal::registerFontFamily(QStringLiteral("Open Sans")), 0);
	// The name Open Sans stands for index 0, so asking by name or by index gives equal handles,
	// and the font itself gets the embedded family.
	EXPECT_EQ(Font(13, 0, QStringLiteral("Open Sans")), Font(13, 0, 0));
	EXPECT_EQ(Font(13, 0, 0)->font.family(), QStringLiteral("DAOpenSansRegular"));

	const auto index = style::internal::registerFontFamily(
		QStringLiteral("Liberation Serif"));
	EXPECT_GT(index, 0);
	EXPECT_EQ(
		style::internal::registerFontFamily(QStringLiteral("Liberation Serif")),
		index);
	EXPECT_EQ(Font(11, 0, QStringLiteral("Liberation Serif")), Font(11, 0, index));
	EXPECT_NE(Font(11, 0, index), Font(12, 0, index));
}

TEST(StyleFonts, VariantsFindEachOther) {
	const auto normal = Font(15, 0, 0);
	const auto bold = normal->bold();
	EXPECT_EQ(bold->flags(), 1u);
	EXPECT_EQ(bold->bold(true), bold);
	EXPECT_EQ(bold->bold(false), normal);
	EXPECT_EQ(normal->bold(false), normal);

	// Each step changes one flag and finds the matching variant. Equality with the font built
	// directly from 16 + 2 = 18 shows that the path taken does not matter.
	const auto semiboldItalic = normal->semibold()->italic();
	EXPECT_EQ(semiboldItalic->flags(), 18u);
	EXPECT_EQ(semiboldItalic, Font(15, 18, 0));
	EXPECT_EQ(semiboldItalic->semibold(false)->italic(false), normal);
	EXPECT_EQ(normal->underline()->strikeout()->flags(), 12u);
	EXPECT_EQ(normal->monospace()->flags(), 32u);
}

TEST(StyleFontsDeath, KeysThatWouldCollide) {
	// Size and family are checked with a strict less-than, and a value out of range must abort the
	// process instead of yielding a font.
	EXPECT_DEATH((void)Font(4096, 0, 0), "size < internal::kMaxFontSize");
	EXPECT_DEATH((void)Font(10, 0, 16384), "family < internal::kMaxFontFamilies");
}

} // namespace
