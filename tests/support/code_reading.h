#pragma once

// The readers give their texts in UTF-8.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif

#include <QtCore/QPointF>
#include <QtGui/QImage>

#include <ZXing/ReadBarcode.h>

#include <nlohmann/json.hpp>

#include <string>

namespace test {

// The record of a code element: a bar code (kind 9) named by `c.codes`,
// or a two-dimensional code of `c.format`.
template <typename Code>
[[nodiscard]] nlohmann::json CodeRecord(
		const Code &c,
		QPointF position,
		double width,
		double height,
		int turn = 0,
		int level = 1) {
	auto result = nlohmann::json{
		{ "type", c.kind },
		{ "x", position.x() },
		{ "y", position.y() },
		{ "width", width },
		{ "height", height },
		{ "rotationAngle", turn },
		{ "locked", false },
		{ "zIndex", 1 },
		{ "data", c.content },
	};
	if (c.kind == 9) {
		result["codes"] = c.codes;
		result["layout"] = "0";
		result["textAttribution"] = { { "fontSize", 22 }, { "alignment", 1 } };
	} else {
		result["codes"] = c.format;
		result["errorCorrectionLevel"] = level;
	}
	return result;
}

// When ZXing reads a symbol in its single-symbol mode.
enum class PureRead {
	Never,
	First,
	AfterMiss,
};

// The text ZXing reads in an image (any format), or "" when it reads none.
[[nodiscard]] inline std::string ReadCode(
		const QImage &image,
		ZXing::BarcodeFormats formats,
		PureRead pure) {
	const auto grey = image.convertToFormat(QImage::Format_Grayscale8);
	const auto view = ZXing::ImageView(
		grey.constBits(),
		grey.width(),
		grey.height(),
		ZXing::ImageFormat::Lum,
		grey.bytesPerLine());
	auto hints = ZXing::DecodeHints();
	hints.setFormats(formats);
	hints.setTryHarder(true);
	hints.setReturnCodabarStartEnd(true);
	hints.setMinLineCount(1);
	hints.setIsPure(pure == PureRead::First);
	auto result = ZXing::ReadBarcode(view, hints);
	if (!result.isValid() && pure == PureRead::AfterMiss) {
		hints.setIsPure(true);
		result = ZXing::ReadBarcode(view, hints);
	}
	return result.isValid() ? result.text() : std::string();
}

} // namespace test
