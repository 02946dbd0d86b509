/*
 * Builds small encoded pictures in memory for tests: the drawing helpers fill a QImage and hand it
 * to Png(), while Placeholder() writes a text prefix followed by a binary size.
 */
#include "test_pictures.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtGui/QPainter>

namespace test {

QByteArray Png(const QImage &image) {
	auto result = QByteArray();
	auto buffer = QBuffer(&result);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return result;
}

QByteArray Sprite(int w, int h, int gray1, int gray2, int gray3) {
	auto image = QImage(3 * w, 5 * h, QImage::Format_Grayscale8);
	image.fill(Qt::black);
	auto p = QPainter(&image);
	// With w and h of 10 the sheet is 30 x 50: the 2x cell starts at (10, 0), the 3x cell at (0,
	// 20), and the square at (0, 10) stays black.
	p.fillRect(0, 0, w, h, QColor(gray1, gray1, gray1));
	p.fillRect(w, 0, 2 * w, 2 * h, QColor(gray2, gray2, gray2));
	p.fillRect(0, 2 * h, 3 * w, 3 * h, QColor(gray3, gray3, gray3));
	p.end();
	return Png(image);
}

QByteArray OpaquePng(QSize size) {
	auto image = QImage(size, QImage::Format_RGB32);
	image.fill(QColor(10, 200, 30));
	return Png(image);
}

QByteArray Picture(int w, int h, QColor color) {
	auto image = QImage(w, h, QImage::Format_ARGB32);
	image.fill(color);
	return Png(image);
}

QByteArray Placeholder(int w, int h) {
	auto result = QByteArray("GENERATE:SIZE:");
	// Append keeps the 14 prefix bytes, and the two integers add 4 bytes each, high byte first.
	auto stream = QDataStream(&result, QIODevice::Append);
	stream << qint32(w) << qint32(h);
	return result;
}

} // namespace test
