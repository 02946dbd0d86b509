#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>

// Readers that decode a picture row by row and shrink it with an area
// filter as the rows arrive: only a few rows of the picture's own size are
// held, and the result at the size asked for.
namespace Images::details {

// The header of a portable map (P1 to P6): its size, the largest sample
// and where the samples start; invalid when damaged or cut short of the
// samples it announces.
struct PortableMap {
	int kind = 0;
	QSize size;
	int maximum = 1;
	std::int64_t data = 0;
	// One bit a pixel (P1, P4), grey (P2, P5) or colour (P3, P6).
	[[nodiscard]] bool bits() const {
		return kind == 1 || kind == 4;
	}
	[[nodiscard]] bool colour() const {
		return kind == 3 || kind == 6;
	}
	[[nodiscard]] bool plain() const {
		return kind >= 1 && kind <= 3;
	}
	[[nodiscard]] std::int64_t rowBytes() const;
};
[[nodiscard]] PortableMap ReadPortableMap(const QByteArray &bytes);

// The layout of an uncompressed bitmap (or one of bit fields), which is
// read row by row; invalid for other bitmaps (packed runs, an embedded
// JPEG or PNG) and for rows past the data.
struct BitmapLayout {
	QSize size;
	int depth = 0;
	bool topDown = false;
	bool alpha = false;
	std::int64_t data = 0;
	std::int64_t stride = 0;
	// Bit fields of red, green, blue and alpha.
	std::uint32_t masks[4] = {};
	// The colour table of depths up to 8.
	std::int64_t palette = 0;
	int paletteEntry = 4;
	int colours = 0;
};
[[nodiscard]] BitmapLayout ReadBitmapLayout(const QByteArray &bytes);

// Where a reader may decode straight into: a picture of the size and
// format over memory of the caller's, or a null one (then the reader
// makes its own). A reader asks once, for the result it fills whole.
using Placement = std::function<QImage(QSize size, QImage::Format format)>;

// Decoded at the target size (at most the picture's own): one-bit
// pictures read whole stay one bit a pixel, grey ones are grey.
[[nodiscard]] QImage ReadPng(const QByteArray &bytes, QSize target, const Placement &place = {});
[[nodiscard]] QImage ReadPortable(const QByteArray &bytes, QSize target, const Placement &place = {});
[[nodiscard]] QImage ReadBitmap(const QByteArray &bytes, QSize target, const Placement &place = {});

// A decoded picture shrunk to the target (at most its own size) by the
// same area filter, a row at a time: grey stays grey, opaque stays
// opaque. Its cost is that of reading each pixel once, whatever the
// shape (Qt's smooth scaling takes minutes on some wide ones). Into the
// placement's picture when it gives one.
[[nodiscard]] QImage Shrink(const QImage &image, QSize target, const Placement &place = {});

// Sets to zero what a picture's rows hold past its pixels: the bytes at
// each row's end and the bits past the last pixel of a row of one or four
// bits. The readers leave them as the memory was, which is what an
// earlier input or answer left there.
void ClearRowEnds(QImage &image);

} // namespace Images::details
