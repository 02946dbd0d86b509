/*
 * Turns text into a picture of a code with ZXing, and tests whether a picture can be read.
 * generateCode gets a module matrix from the writer; bitMatrixToQImage paints it one pixel per
 * module, scales it and has transparentBackground clear the light pixels. ReadsCode stands apart
 * and works on luminance bytes.
 */
#include "Graphics/Item/code_image.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace Graphics::Item {
namespace {

constexpr auto kLight = 200;

} // namespace

bool generateCode(
		const QString &text,
		const QSize &size,
		ZXing::BarcodeFormat format,
		int level,
		QImage &image,
		bool unused) {
	(void)unused;
	try {
		auto writer = ZXing::MultiFormatWriter(format);
		writer.setEncoding(ZXing::CharacterSet::UTF8);
		writer.setMargin(0);
		// Levels 0, 1, 2 and 3 become 2, 4, 6 and 8.
		writer.setEccLevel(level * 2 + 2);
		const auto ucs4 = text.toStdU32String();
		const auto wide = std::wstring(ucs4.begin(), ucs4.end());
		const auto matrix = writer.encode(wide, 0, 0);
		if (matrix.width() < 1 || matrix.height() < 1) {
			return false;
		}
		image = bitMatrixToQImage(matrix, size);
		return true;
	} catch (const std::exception &) {
		return false;
	}
}

QImage bitMatrixToQImage(const ZXing::BitMatrix &matrix, const QSize &size) {
	const auto width = matrix.width();
	const auto height = matrix.height();
	if (width < 1 || height < 1) {
		return QImage();
	}
	auto modules = QImage(width, height, QImage::Format_Grayscale8);
	for (auto y = 0; y != height; ++y) {
		const auto line = modules.scanLine(y);
		for (auto x = 0; x != width; ++x) {
			line[x] = matrix.get(x, y) ? 0 : 255;
		}
	}
	// Only the width of `size` counts: a 90 x 30 matrix at width 200 gives 66.67, cut to 66.
	const auto target = std::max(
		int(double(height) / width * size.width()),
		1);
	// Picking the nearest pixel keeps the values at 0 and 255; smoothing would add greys, and
	// those of 200 or less would stay visible at the edges.
	const auto scaled = modules.scaled(
		std::max(size.width(), 1),
		target,
		Qt::IgnoreAspectRatio,
		Qt::FastTransformation);
	return transparentBackground(scaled);
}

QImage transparentBackground(const QImage &image) {
	auto result = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
	for (auto x = 0; x != result.width(); ++x) {
		for (auto y = 0; y != result.height(); ++y) {
			const auto pixel = result.pixelColor(x, y);
			if (pixel.red() > kLight
				&& pixel.green() > kLight
				&& pixel.blue() > kLight) {
				result.setPixelColor(x, y, QColor(0, 0, 0, 0));
			}
		}
	}
	return result;
}

bool ReadsCode(const QImage &grey) {
	const auto image = (grey.format() == QImage::Format_Grayscale8)
		? grey
		: grey.convertToFormat(QImage::Format_Grayscale8);
	if (image.isNull()) {
		return false;
	}
	// The view only points at the bytes, so `image` must outlive the read. Lines can be padded (21
	// pixels may take 24 bytes), hence the explicit stride.
	const auto view = ZXing::ImageView(
		image.constBits(),
		image.width(),
		image.height(),
		ZXing::ImageFormat::Lum,
		image.bytesPerLine());
	auto hints = ZXing::DecodeHints();
	hints.setTryHarder(true);
	hints.setTryRotate(true);
	hints.setMinLineCount(1);
	return ZXing::ReadBarcode(view, hints).isValid();
}

} // namespace Graphics::Item
