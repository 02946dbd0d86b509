#include "ui/style/style_core_image.h"

#include "base/assertion.h"
#include "base/flat_set.h"
#include "base/logs.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"

#include <QtCore/QMutex>

namespace style::internal {
namespace {

PartCaches<ImageMask> ImageCaches;
// Never destroyed: style objects release their data from exit handlers.
ImageData::Registry &ImageRegistry = *new ImageData::Registry();

base::flat_set<const ImageMask*> ReportedMissing;
QMutex ReportedMissingMutex;

[[nodiscard]] QImage Decode(gsl::not_null<const ImageMask*> mask) {
	auto result = QImage::fromData(mask->data, mask->size, "PNG");
	result.setDevicePixelRatio(DevicePixelRatio());
	return result;
}

void ReportMissing(const ImageMask *mask, int factor) {
	QMutexLocker lock(&ReportedMissingMutex);
	if (ReportedMissing.emplace(mask).second) {
		LOG(("Style Error: could not decode the %1x picture of an image, "
			"scaling the 1x picture instead.").arg(factor));
	}
}

[[nodiscard]] QImage PrepareImageMask(
		gsl::not_null<const ImageMask*> mask1x,
		gsl::not_null<const ImageMask*> mask2x,
		gsl::not_null<const ImageMask*> mask3x,
		int scale) {
	auto one = Decode(mask1x);
	Assert(!one.isNull());

	const auto ratio = DevicePixelRatio();
	const auto product = scale * ratio;
	if (product == 100) {
		return one;
	}
	const auto factor = (product > 200) ? 3 : 2;
	const auto mask = (factor == 3) ? mask3x : mask2x;
	auto source = Decode(mask);
	const auto exact = (product == 200 || product == 300);
	if (exact && !source.isNull()) {
		return source;
	} else if (source.isNull()) {
		ReportMissing(mask, factor);
		source = one;
	}
	auto result = source.scaled(
		ConvertScale(one.width(), scale) * ratio,
		ConvertScale(one.height(), scale) * ratio,
		Qt::IgnoreAspectRatio,
		Qt::SmoothTransformation);
	result.setDevicePixelRatio(ratio);
	return result;
}

} // namespace

MonoImage::MonoImage(
	const ImageMask *mask1x,
	const ImageMask *mask2x,
	const ImageMask *mask3x,
	const QPoint &offset)
: MonoPart(mask1x, st::transparent, offset)
, _mask2x(mask2x)
, _mask3x(mask3x) {
}

QImage MonoImage::ensureImage() const {
	return prepareMask(Scale());
}

PartCaches<ImageMask> &MonoImage::Caches() {
	return ImageCaches;
}

QImage MonoImage::prepareMask(int scale) const {
	return PrepareImageMask(_mask, _mask2x, _mask3x, scale);
}

// Pictures keep their own colours.
QPixmap MonoImage::PreparePixmap(const QImage &mask, const QColor &) {
	return QPixmap::fromImage(mask);
}

ImageData::Registry &ImageData::Registered() {
	return ImageRegistry;
}

QImage ImageData::ensureImage() const {
	return _parts.empty() ? QImage() : _parts.front().ensureImage();
}

} // namespace style::internal
