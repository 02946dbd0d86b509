/*
 * Gives the nine cells of a three-by-three grid one bit each, so that parts combine into a mask.
 */
#pragma once

#include "base/flags.h"

enum class RectPart {
	None = 0,

	TopLeft = (1 << 0),
	Top = (1 << 1),
	TopRight = (1 << 2),
	Left = (1 << 3),
	Center = (1 << 4),
	Right = (1 << 5),
	BottomLeft = (1 << 6),
	Bottom = (1 << 7),
	BottomRight = (1 << 8),

	AllCorners = TopLeft | TopRight | BottomLeft | BottomRight,
};
inline constexpr bool is_flag_type(RectPart) {
	return true;
}
using RectParts = base::flags<RectPart>;
