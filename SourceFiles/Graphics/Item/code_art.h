#pragma once

#include <QtCore/QRect>
#include <QtCore/QSizeF>

class QPainter;
class QSvgRenderer;

namespace Graphics::Item {

// The pictures codes show in place of content they cannot show.
enum class CodeArt {
	// Grey bars with a red mark.
	BarCodePlaceholder,
	// A grey QR Code (QR Code and Data Matrix).
	QrCodePlaceholder,
	// A grey PDF417.
	Pdf417Placeholder,
	// The red mark with a white exclamation mark.
	ErrorMark,
};

// Loads the pictures once per process, the error mark first.
void EnsureCodeArt();
// The shared renderer of a picture; empty when the resource is missing.
[[nodiscard]] QSvgRenderer &CodeArtRenderer(CodeArt art);
// The error mark's own size (24 x 24).
[[nodiscard]] QSizeF ErrorMarkSize();

// Renders a picture antialiased into a transparent image of the
// rectangle's rounded size and draws it there.
void DrawCodeArt(QPainter &painter, CodeArt art, const QRectF &area);
// The placeholder over the whole area, then the mark.
void DrawErrorPicture(
	QPainter &painter,
	CodeArt placeholder,
	const QRect &mark,
	const QRectF &area);

} // namespace Graphics::Item
