#pragma once

#include "ui/style/style_core_palette.h"
#include "ui/style/style_palette_colors.h"

namespace st {

#define STYLE_PALETTE_DECLARE(index, name, copyOf, r, g, b, a) \
	extern const style::internal::Color &name;
STYLE_PALETTE_COLORS(STYLE_PALETTE_DECLARE)
#undef STYLE_PALETTE_DECLARE

} // namespace st
