#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <ZXing/BarcodeFormat.h>

namespace ZXing {
class BitMatrix;
} // namespace ZXing

namespace Graphics::Item {

// Encodes the text with ZXing's writer (UTF-8, no margin, error level
// level x 2 + 2 of 0..8) into black modules on a transparent background
// as wide as `size`; false, with the image left as it was, when the
// format cannot carry the text. The last flag is not used.
bool generateCode(
	const QString &text,
	const QSize &size,
	ZXing::BarcodeFormat format,
	int level,
	QImage &image,
	bool unused = false);

// The module matrix at the width of `size`, the height following the
// matrix's proportions; light pixels transparent.
[[nodiscard]] QImage bitMatrixToQImage(
	const ZXing::BitMatrix &matrix,
	const QSize &size);

// A copy in which the pixels whose red, green and blue are all above 200
// are fully transparent.
[[nodiscard]] QImage transparentBackground(const QImage &image);

// Whether ZXing reads a code of any format in the picture (black on
// white, one byte a pixel), trying harder and turned.
[[nodiscard]] bool ReadsCode(const QImage &grey);

} // namespace Graphics::Item
