#pragma once

#include "ui/image/image_gate.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>

// SVG drawn in the decoder process for the program: as it is, or
// recoloured black (filled, or its strokes) for a sticker.
namespace Images::Decoding {

// How the SVG is drawn (bits of the request's options).
inline constexpr auto kSvgRecolour = std::uint32_t(1);
inline constexpr auto kSvgFill = std::uint32_t(2);
// Drawn over the whole size, not fitted in it (a sticker's rectangle);
// its strokes' width is then in thousandths of a pixel of that size.
inline constexpr auto kSvgStretch = std::uint32_t(4);
// The recoloured text handed back, not a picture.
inline constexpr auto kSvgText = std::uint32_t(8);

// The largest side of an SVG drawn at its own size.
inline constexpr auto kSvgMaxAutoSide = 2048;

struct DrawnSvg {
	QImage image;
	QByteArray text;
	PictureRefusal refusal = PictureRefusal::None;
};

// Drawn with supersampling at the size (fitted in it, or over it); an
// empty size takes the SVG's own, enlarged to at least 512 pixels and
// kept within kSvgMaxAutoSide on both sides. Checked before it is read,
// and again after recolouring.
[[nodiscard]] DrawnSvg DrawSvg(
	const QByteArray &bytes,
	QSize size,
	std::uint32_t options,
	int strokeWidth);

} // namespace Images::Decoding
