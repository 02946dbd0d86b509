/*
 * Builds test pictures of codes in memory, drawn by the Zint library or by the program's own
 * writer, and tiles several into one image. Both code builders return a null image when encoding
 * fails, so callers check for that before decoding.
 */
#pragma once

#include "Graphics/Item/code_image.h"
#include "Graphics/Item/zint_painter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <zint.h>

#include <functional>

namespace test::identify {

// A code drawn black on white with a quiet zone, `module` pixels a module.
inline QImage MakeCode(
		int symbology,
		const QString &text,
		int module = 4,
		int inputMode = -1) {
	auto symbol = Zint::QZint();
	symbol.setSymbol(symbology);
	symbol.setShowText(false);
	// A negative mode keeps the library's own default.
	if (inputMode >= 0) {
		symbol.setInputMode(inputMode);
	}
	symbol.setText(text);
	if (!symbol.encode()) {
		return QImage();
	}
	const auto w = int(symbol.vectorWidth() * float(module));
	auto h = int(symbol.vectorHeight() * float(module));
	// Ten modules on all four sides: at 4 pixels a module the border is 40 pixels.
	const auto margin = 10 * module;
	auto image = QImage(
		w + 2 * margin,
		h + 2 * margin,
		QImage::Format_RGB32);
	image.fill(Qt::white);
	auto p = QPainter(&image);
	symbol.render(p, QRectF(margin, margin, w, h));
	p.end();
	return image;
}

// A code of the program's own writer (UTF-8), black on white.
inline QImage MakeWrittenCode(
		const QString &text,
		ZXing::BarcodeFormat format,
		int width = 200) {
	auto code = QImage();
	if (!Graphics::Item::generateCode(text, QSize(width, width), format, 1, code)
		|| code.isNull()) {
		return QImage();
	}
	// The extra 80 pixels are 40 on either side, matching the offset of the drawing below.
	auto image = QImage(
		code.width() + 80,
		code.height() + 80,
		QImage::Format_RGB32);
	image.fill(Qt::white);
	auto p = QPainter(&image);
	p.drawImage(40, 40, code);
	p.end();
	return image;
}

// Several pictures side by side on one white image.
inline QImage SideBySide(const std::vector<QImage> &images, int columns) {
	auto cellW = 0;
	auto cellH = 0;
	for (const auto &image : images) {
		cellW = std::max(cellW, image.width());
		cellH = std::max(cellH, image.height());
	}
	// Rounds up, so a part-filled last row gets its space: 5 images in 2 columns give (5 + 1) / 2
	// = 3 rows. `columns` must be above zero.
	const auto rows = (int(images.size()) + columns - 1) / columns;
	auto result = QImage(cellW * columns, cellH * rows, QImage::Format_RGB32);
	result.fill(Qt::white);
	auto p = QPainter(&result);
	for (auto i = 0; i != int(images.size()); ++i) {
		p.drawImage((i % columns) * cellW, (i / columns) * cellH, images[i]);
	}
	return result;
}

inline QImage Blank(int width = 300, int height = 200) {
	auto image = QImage(width, height, QImage::Format_RGB32);
	image.fill(Qt::white);
	return image;
}

// Processes events between checks, so the condition may depend on queued signals. It sets no time
// limit of its own.
inline bool WaitFor(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(1);
	}
	return true;
}

} // namespace test::identify
