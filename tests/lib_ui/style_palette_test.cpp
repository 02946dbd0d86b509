/*
 * Checks the style values the program sees after startup: palette colours with their pens and
 * brushes, contrast repair, name lookup, fonts and sizes, and the once-only start of style
 * modules. The tests rely on the style manager having been started at scale 100; later calls that
 * pass 150 must leave the values alone. The second half registers a module of its own during
 * static initialisation, so that the manager's start reaches it, and keeps what the module saw in
 * file-level variables for the last test.
 */
#include "test_pictures.h"
#include "ui/style/style_basic.h"
#include "ui/style/style_palette.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

[[nodiscard]] QRgb Rgba(const style::internal::Color &color) {
	return color->c.rgba();
}

TEST(StylePalette, FinalisedFromTheTable) {
	const auto palette = style::main_palette::get();
	ASSERT_TRUE(palette->ready());
	for (auto i = 0; i != style::palette::kCount; ++i) {
		EXPECT_EQ(palette->status(i), 1) << i;
	}
	EXPECT_EQ(Rgba(st::windowBg), 0xFFFFFFFFu);
	EXPECT_EQ(Rgba(st::redTip_0F), 0xFFFFF4F3u);
	EXPECT_EQ(Rgba(st::themeColor), 0xFF1FABA5u);
	// Comparing the get() results shows that the name and the table index lead to one colour
	// object; equal values alone would not prove it.
	EXPECT_EQ(st::windowBg.get(), palette->handle(1).get());
	EXPECT_EQ(st::redTip_0F.get(), palette->handle(228).get());
}

TEST(StylePalette, TransparentChangesNothing) {
	EXPECT_EQ(Rgba(st::transparent), 0x00FFFFFFu);
	EXPECT_EQ(st::transparent->p.color(), st::transparent->c);
	EXPECT_EQ(st::transparent->b.color(), st::transparent->c);
	EXPECT_EQ(st::transparent->b.style(), Qt::SolidPattern);

	// The image starts opaque, so its premultiplied value equals the plain one. Painting with zero
	// alpha must give that value back bit for bit.
	auto image = QImage(2, 2, QImage::Format_ARGB32_Premultiplied);
	image.fill(0xFF336699);
	auto p = QPainter(&image);
	p.fillRect(image.rect(), st::transparent->b);
	p.end();
	EXPECT_EQ(test::Pixel(image, 1, 1), 0xFF336699u);
}

TEST(StylePalette, CopiesAndDistinctEntries) {
	for (const auto color : {
			&st::titleButtonCloseBgActive,
			&st::titleButtonCloseBg,
			&st::titleButtonBg,
			&st::titleBgActive,
			&st::titleBg }) {
		EXPECT_EQ(Rgba(*color), 0xFFDDDFE2u);
	}
	// Entries of equal colour may still be separate objects: white and whiteColor agree in value
	// but do not share one.
	EXPECT_NE(st::windowBg.get(), st::white.get());
	EXPECT_NE(st::white.get(), st::whiteColor.get());
	EXPECT_EQ(Rgba(st::white), Rgba(st::whiteColor));
}

TEST(StylePalette, TranslucentValuesKeepAlpha) {
	EXPECT_EQ(Rgba(st::shadowFg), 0x18000000u);
	EXPECT_EQ(Rgba(st::toastBg), 0xB2000000u);
	// rgba() is not premultiplied, so the channels 0A, 97 and 73 stay whole beside the alpha of
	// 0x33.
	EXPECT_EQ(Rgba(st::tableItemHeaderBgColorSelected), 0x330A9773u);
	EXPECT_EQ(st::toastBg->p.color().alpha(), 0xB2);
}

TEST(StylePalette, RepairsLeaveReadableValues) {
	EXPECT_EQ(Rgba(st::windowBoldFg), 0xFF222222u);
	EXPECT_EQ(Rgba(st::dialogsMenuIconFg), 0xFF999999u);

	// Running init and finalize again must give the same colour, so a repair may not build on its
	// own earlier result.
	style::internal::init_palette(150);
	style::main_palette::get()->finalize();
	EXPECT_EQ(Rgba(st::windowBoldFg), 0xFF222222u);
}

TEST(StylePalette, EntryRepairReplacesPenAndBrush) {
	// White on white has no contrast, so the repair has to change this entry. QPen and QBrush hold
	// their own colour and would go stale if c alone were replaced.
	auto over = style::internal::ColorData(255, 255, 255, 255);
	const auto under = style::internal::ColorData(255, 255, 255, 255);
	style::internal::EnsureContrast(over, under);
	EXPECT_EQ(over.c, QColor(191, 191, 191));
	EXPECT_EQ(over.p.color(), over.c);
	EXPECT_EQ(over.b.color(), over.c);
}

TEST(StylePalette, NameLookup) {
	using style::internal::GetPaletteIndex;
	EXPECT_EQ(GetPaletteIndex(QLatin1String("windowBg")), 1);
	EXPECT_EQ(GetPaletteIndex(QLatin1String("redTip_0F")), 228);
	// transparent exists as a style name but not as a palette entry, and letter case counts, so
	// this lookup and the next both give -1.
	EXPECT_EQ(GetPaletteIndex(QLatin1String("transparent")), -1);
	EXPECT_EQ(GetPaletteIndex(QLatin1String("windowbg")), -1);
	EXPECT_EQ(GetPaletteIndex(QLatin1String("")), -1);
}

TEST(StyleBasic, ValuesAtTheStartScale) {
	// The pixel sizes below hold at scale 100 alone, so the test stops here at any other.
	ASSERT_EQ(style::Scale(), 100);
	EXPECT_EQ(st::fsize, 13);
	EXPECT_EQ(st::boxFontSize, 14);
	EXPECT_EQ(st::lineWidth, 1);
	EXPECT_EQ(st::roundRadiusSmall, 3);
	EXPECT_EQ(st::roundRadiusLarge, 6);
	EXPECT_EQ(st::transparentPlaceholderSize, 4);

	EXPECT_EQ(st::normalFont->size(), 13);
	EXPECT_EQ(st::normalFont->flags(), 0u);
	EXPECT_EQ(st::semiboldFont->flags(), 16u);
	EXPECT_EQ(st::boxTextFont->size(), 14);
	EXPECT_EQ(st::defaultTextStyle.font, st::normalFont);
	EXPECT_EQ(st::defaultTextStyle.linkFontOver->flags(), 4u);
	// Flags combine as bits: 20 is the 16 of the semibold font plus the 4 that the normal link
	// font has above.
	EXPECT_EQ(st::semiboldTextStyle.linkFontOver->flags(), 20u);
	EXPECT_EQ(st::defaultTextPalette.selectOverlay, st::transparent);
	EXPECT_FALSE(st::defaultTextPalette.linkAlwaysActive);
}

TEST(StyleBasic, SecondInitChangesNothing) {
	const auto font = st::normalFont;
	// The handle is compared as well as the size, so a font rebuilt with equal values would also
	// be noticed.
	style::internal::init_style_basic(150);
	EXPECT_EQ(st::fsize, 13);
	EXPECT_EQ(st::normalFont, font);
}

} // namespace

namespace {

// A module of the same shape as the generated ones.
bool TestModuleStarted = false;
int TestModuleStarts = 0;
int TestModuleScale = 0;
bool TestModuleSawBasic = false;

// Nothing below the guard runs on a repeated call, so the counters record real starts. The basic
// styles are started before they are looked at, whatever the order in which modules were
// registered.
void init_style_test(int scale) {
	if (!style::internal::MarkModuleStarted(TestModuleStarted)) {
		return;
	}
	style::internal::init_style_basic(scale);
	++TestModuleStarts;
	TestModuleScale = scale;
	TestModuleSawBasic = bool(st::normalFont)
		&& style::main_palette::get()->ready();
}

class Module_style_test final : public style::internal::ModuleBase {
public:
	Module_style_test() {
		style::internal::registerModule(this);
	}

	void start(int scale) override {
		init_style_test(scale);
	}

};

// Built at namespace scope, so it is registered before main() starts the manager, and the
// registered pointer stays valid until the program exits.
Module_style_test RegisterTestModule;

TEST(StyleModules, StartOnceAfterDependencies) {
	EXPECT_EQ(TestModuleStarts, 1);
	EXPECT_EQ(TestModuleScale, 100);
	EXPECT_TRUE(TestModuleSawBasic);

	// The start in main() has already counted 1 at scale 100; this one may change neither the
	// count nor the sizes.
	style::startManager(150);
	EXPECT_EQ(TestModuleStarts, 1);
	EXPECT_EQ(st::fsize, 13);
}

} // namespace
