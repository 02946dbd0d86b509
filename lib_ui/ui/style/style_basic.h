#pragma once

#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_palette.h"

namespace style {

struct TextStyle {
	internal::Font font;
	internal::Font linkFont;
	internal::Font linkFontOver;
	int lineHeight = 0;
};

struct TextPalette {
	internal::Color linkFg;
	internal::Color monoFg;
	internal::Color spoilerFg;
	internal::Color selectBg;
	internal::Color selectFg;
	internal::Color selectLinkFg;
	internal::Color selectMonoFg;
	internal::Color selectSpoilerFg;
	internal::Color selectOverlay;
	bool linkAlwaysActive = false;
};

namespace internal {

void init_style_basic(int scale);

} // namespace internal
} // namespace style

namespace st {

extern const int &fsize;
extern const style::internal::Font &normalFont;
extern const style::internal::Font &semiboldFont;
extern const int &boxFontSize;
extern const style::internal::Font &boxTextFont;
extern const int &lineWidth;
extern const style::TextPalette &defaultTextPalette;
extern const style::TextStyle &defaultTextStyle;
extern const style::TextStyle &semiboldTextStyle;
extern const int &transparentPlaceholderSize;
extern const int &roundRadiusLarge;
extern const int &roundRadiusSmall;

} // namespace st
