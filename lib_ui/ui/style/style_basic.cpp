/*
 * Holds the basic fonts, sizes and text styles and fills them for a given scale. The module object
 * registers itself during static initialization; its start() later leads to init_style_basic(),
 * which scales the design values and builds the rest from them. Other code reads the results
 * through the const references in st.
 */
#include "ui/style/style_basic.h"

namespace {

int _fsize = 0;
style::internal::Font _normalFont;
style::internal::Font _semiboldFont;
int _boxFontSize = 0;
style::internal::Font _boxTextFont;
int _lineWidth = 0;
style::TextPalette _defaultTextPalette;
style::TextStyle _defaultTextStyle;
style::TextStyle _semiboldTextStyle;
int _transparentPlaceholderSize = 0;
int _roundRadiusLarge = 0;
int _roundRadiusSmall = 0;

// The design values of the module, scaled once on start.
int px0 = 0;
int px1 = 1;
int px3 = 3;
int px4 = 4;
int px6 = 6;
int px13 = 13;
int px14 = 14;

bool Started = false;

class Module_style_basic final : public style::internal::ModuleBase {
public:
	Module_style_basic() {
		style::internal::registerEngineModule(this);
	}

	void start(int scale) override {
		style::internal::init_style_basic(scale);
	}

};

Module_style_basic RegisterBasic;

} // namespace

namespace st {

// Bound to the private variables above, so readers see what init_style_basic() assigns later;
// until then the sizes read as zero.
const int &fsize = _fsize;
const style::internal::Font &normalFont = _normalFont;
const style::internal::Font &semiboldFont = _semiboldFont;
const int &boxFontSize = _boxFontSize;
const style::internal::Font &boxTextFont = _boxTextFont;
const int &lineWidth = _lineWidth;
const style::TextPalette &defaultTextPalette = _defaultTextPalette;
const style::TextStyle &defaultTextStyle = _defaultTextStyle;
const style::TextStyle &semiboldTextStyle = _semiboldTextStyle;
const int &transparentPlaceholderSize = _transparentPlaceholderSize;
const int &roundRadiusLarge = _roundRadiusLarge;
const int &roundRadiusSmall = _roundRadiusSmall;

} // namespace st

namespace style::internal {

void init_style_basic(int scale) {
	if (!MarkModuleStarted(Started)) {
		return;
	}
	init_palette(scale);

	// Scales in place, so a second run would scale numbers that are scaled already; the early
	// return above is there for that.
	for (const auto value : { &px0, &px1, &px3, &px4, &px6, &px13, &px14 }) {
		*value = ConvertScale(*value, scale);
	}

	using style::internal::Font;
	_fsize = px13;
	// The text styles below read _normalFont and _semiboldFont, so both fonts are assigned first.
	_normalFont = Font(px13, 0, 0);
	_semiboldFont = Font(px13, FontSemibold, 0);
	_boxFontSize = px14;
	_boxTextFont = Font(px14, 0, 0);
	_lineWidth = px1;
	_defaultTextPalette = {
		st::transparent,
		st::transparent,
		st::transparent,
		st::transparent,
		st::transparent,
		st::transparent,
		st::transparent,
		st::transparent,
		st::transparent,
		false,
	};
	_defaultTextStyle = {
		_normalFont,
		_normalFont,
		Font(px13, FontUnderline, 0),
		px0,
	};
	_semiboldTextStyle = {
		_semiboldFont,
		_semiboldFont,
		Font(px13, FontSemibold | FontUnderline, 0),
		px0,
	};
	_transparentPlaceholderSize = px4;
	_roundRadiusLarge = px6;
	_roundRadiusSmall = px3;
}

} // namespace style::internal
