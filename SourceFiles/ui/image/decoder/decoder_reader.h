#pragma once

#include "ui/image/decoder/decoder_rows.h"
#include "ui/image/image_gate.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>

#include <cstdint>

// The readers of the decoder process: header probes, Qt's readers and our
// own row readers, each given bytes from outside. Only the decoder program
// (and the tests and fuzz targets of the readers) links them.
namespace Images::Decoding {

// Packed SVG text is unpacked up to this size.
inline constexpr auto kUnpackedGzipBytes = 5 * 1024 * 1024;

// The kind and size of the picture, from its own headers.
[[nodiscard]] PictureProbe ProbePicture(const QByteArray &bytes);

// Why the picture is refused before it is read (its headers, the limits
// of a picture); None when it is read.
[[nodiscard]] PictureRefusal PictureRefused(const QByteArray &bytes);

// Decodes the picture, oriented by its metadata; readers that can shrink
// while they decode stop at the smallest step that covers the box. At
// most kPictureMaxPixels but a one-bit picture read at its size. The row
// readers and the JPEG reader decode into the placement when it gives
// them the picture they make.
[[nodiscard]] GatedPicture DecodePicture(
	const QByteArray &bytes,
	QSize box = QSize(),
	const details::Placement &place = {});

// An SVG of UTF-16 text (with a byte order mark or starting "<") in UTF-8
// without its declaration; other bytes as they are; empty for odd bytes.
[[nodiscard]] QByteArray SvgAsUtf8(const QByteArray &svg);

// Whether the SVG text names nothing outside itself, declares no DTD or
// entity and keeps within the counts of elements, text spans and
// attributes.
[[nodiscard]] bool SvgAllowed(const QByteArray &svg);
// Why not: Damaged, or TooCostly past the counts.
[[nodiscard]] PictureRefusal SvgRefused(const QByteArray &svg);

struct FontCheck {
	PictureRefusal refusal = PictureRefusal::None;
	std::int64_t faces = 0;
};

// The faces of a font file of any container, bounded by kFontMaxFaces.
[[nodiscard]] FontCheck CheckFontFaces(const QByteArray &bytes);

// Qt draws text of up to this many pixels from FreeType's bitmaps of its
// glyphs (larger text as paths).
inline constexpr auto kFontLargestCachedPixels = 64;

// Whether FreeType renders every glyph of the font's first `faces` faces
// at the largest size Qt draws from its bitmaps, hinted and not, in
// colour subpixels (rows three times as wide as grey ones). Qt
// (5.15) does not look whether a glyph's bitmap was made before it copies
// it: one that FreeType cannot render (its rasteriser gives up on some
// damaged outlines) is copied from memory never written, and ends the
// process that draws it. Damaged when one does not render.
[[nodiscard]] PictureRefusal CheckFontGlyphs(const QByteArray &bytes, std::int64_t faces);

} // namespace Images::Decoding
