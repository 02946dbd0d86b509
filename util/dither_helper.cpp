#include "util/dither_helper.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace Util {
namespace {

using Curve = std::array<uchar, 256>;

[[nodiscard]] bool ValidContrast(int contrast) {
	return contrast >= 0 && contrast <= 255;
}

// Computed in single precision, halves rounded away from zero.
[[nodiscard]] Curve ContrastCurve(int contrast) {
	auto result = Curve();
	const auto slope = float(contrast) / 127.5f;
	for (auto i = 0; i != 256; ++i) {
		const auto x = std::clamp(
			slope * (float(i) / 255.f - 0.5f) + 0.5f,
			0.f,
			1.f);
		result[i] = uchar(std::lround(x * 255.f));
	}
	return result;
}

[[nodiscard]] int Luminance(QRgb pixel, const Curve *curve) {
	auto r = qRed(pixel);
	auto g = qGreen(pixel);
	auto b = qBlue(pixel);
	if (curve) {
		const auto m = std::max({ r, g, b });
		if (m > 0) {
			const auto t = int((*curve)[m]);
			const auto apply = [&](int v) {
				return std::min(255, (v * t + m / 2) / m);
			};
			r = apply(r);
			g = apply(g);
			b = apply(b);
		}
	}
	return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// The grey image of a flattened picture; `map` turns a grey value into
// the stored one.
template <typename Map>
[[nodiscard]] QImage GreyImage(
		const QImage &flat,
		qreal ratio,
		const Curve *curve,
		Map map) {
	auto result = QImage(flat.size(), QImage::Format_Grayscale8);
	if (result.isNull()) {
		return result;
	}
	result.setDevicePixelRatio(ratio);
	for (auto y = 0; y != flat.height(); ++y) {
		const auto from = reinterpret_cast<const QRgb*>(flat.constScanLine(y));
		const auto to = result.scanLine(y);
		for (auto x = 0; x != flat.width(); ++x) {
			to[x] = uchar(map(Luminance(from[x], curve)));
		}
	}
	return result;
}

} // namespace

QImage DitherHelper::flattenOnWhite(const QImage &image) {
	auto result = QImage(image.size(), QImage::Format_RGB32);
	if (result.isNull()) {
		return result;
	}
	result.fill(Qt::white);
	auto source = image;
	source.setDevicePixelRatio(1.);
	auto p = QPainter(&result);
	p.setCompositionMode(QPainter::CompositionMode_SourceOver);
	p.drawImage(0, 0, source);
	p.end();
	return result;
}

QImage DitherHelper::grayscaleWithContrast(QImage image, int contrast) {
	if (!ValidContrast(contrast) || image.isNull()) {
		return QImage();
	}
	const auto flat = flattenOnWhite(image);
	if (flat.isNull()) {
		return QImage();
	}
	const auto curve = ContrastCurve(contrast);
	return GreyImage(flat, image.devicePixelRatio(), &curve, [](int v) {
		return v;
	});
}

QImage DitherHelper::printThresholdImage(
		const QImage &image,
		int contrast,
		bool applyContrast) {
	if (image.isNull() || (applyContrast && !ValidContrast(contrast))) {
		return image;
	}
	const auto flat = flattenOnWhite(image);
	if (flat.isNull()) {
		return image;
	}
	const auto curve = applyContrast ? ContrastCurve(contrast) : Curve();
	auto result = GreyImage(
		flat,
		image.devicePixelRatio(),
		applyContrast ? &curve : nullptr,
		[](int v) { return v > 127 ? 255 : 0; });
	return result.isNull() ? image : result;
}

} // namespace Util
