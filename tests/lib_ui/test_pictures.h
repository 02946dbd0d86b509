#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QColor>
#include <QtGui/QImage>

namespace test {

[[nodiscard]] QByteArray Png(const QImage &image);

// A mask sprite of a w x h icon: the 1x, 2x and 3x cells filled with the
// three grey levels, the empty cell black.
[[nodiscard]] QByteArray Sprite(int w, int h, int gray1, int gray2, int gray3);

// An opaque green PNG of the size.
[[nodiscard]] QByteArray OpaquePng(QSize size);

// A plain picture of one colour.
[[nodiscard]] QByteArray Picture(int w, int h, QColor color);

// The 22 bytes of a "GENERATE:SIZE:" placeholder.
[[nodiscard]] QByteArray Placeholder(int w, int h);

} // namespace test

namespace test {

// The stored 32-bit value of a pixel, premultiplied where the format is.
[[nodiscard]] inline QRgb Pixel(const QImage &image, int x, int y) {
	return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

} // namespace test
