#include "ui/style/style_core_image.h"

#include "base/assertion.h"
#include "base/flat_map.h"
#include "base/flat_set.h"
#include "base/logs.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_icon.h"
#include "ui/style/style_palette.h"

#include <QtCore/QMutex>
#include <QtGui/QPainter>

#include <algorithm>

namespace style::internal {
namespace {

base::flat_map<const ImageMask*, QImage> ImageMaskCache;
QMutex ImageMaskMutex;
base::flat_map<std::pair<const ImageMask*, std::uint32_t>, QPixmap> ImagePixmapCache;
base::flat_set<ImageData*> ImageRegistry;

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

[[nodiscard]] QSize GeneratedImageSize(
		gsl::not_null<const ImageMask*> mask,
		int scale) {
	return GeneratedMaskSize(mask->data, mask->size, scale, true);
}

} // namespace

MonoImage::MonoImage(
	const ImageMask *mask1x,
	const ImageMask *mask2x,
	const ImageMask *mask3x,
	const QPoint &offset)
: _mask1x(mask1x)
, _mask2x(mask2x)
, _mask3x(mask3x)
, _color(st::transparent)
, _offset(offset) {
}

int MonoImage::width() const {
	ensureLoaded();
	return _size.width();
}

int MonoImage::height() const {
	ensureLoaded();
	return _size.height();
}

QSize MonoImage::size() const {
	ensureLoaded();
	return _size;
}

void MonoImage::paint(QPainter &p, const QPoint &pos, int outerw) const {
	ensureLoaded();
	auto x = pos.x() + _offset.x();
	const auto y = pos.y() + _offset.y();
	if (RightToLeft()) {
		x = outerw - x - _size.width();
	}
	if (_pixmap.isNull()) {
		p.fillRect(QRect(QPoint(x, y), _size), _color->b);
	} else {
		p.drawPixmap(QPoint(x, y), _pixmap);
	}
}

QImage MonoImage::ensureImage() const {
	return PrepareImageMask(_mask1x, _mask2x, _mask3x, Scale());
}

void MonoImage::ensureLoaded() const {
	if (_size.width() >= 0 && _size.height() >= 0) {
		return;
	} else if (!_maskImage.isNull()) {
		createCachedPixmap();
		return;
	}
	_size = GeneratedImageSize(_mask1x, Scale());
	if (_size.width() > 0 && _size.height() > 0) {
		return;
	}
	const auto mask1x = gsl::not_null<const ImageMask*>(_mask1x);
	const auto mask2x = gsl::not_null<const ImageMask*>(_mask2x);
	const auto mask3x = gsl::not_null<const ImageMask*>(_mask3x);
	{
		QMutexLocker lock(&ImageMaskMutex);
		auto i = ImageMaskCache.find(mask1x.get());
		if (i == ImageMaskCache.end()) {
			i = ImageMaskCache.emplace(
				mask1x.get(),
				PrepareImageMask(mask1x, mask2x, mask3x, Scale())).first;
		}
		_maskImage = i->second;
	}
	createCachedPixmap();
}

void MonoImage::createCachedPixmap() const {
	const auto key = std::make_pair(_mask1x, ColorKey(_color->c));
	auto i = ImagePixmapCache.find(key);
	if (i == ImagePixmapCache.end()) {
		i = ImagePixmapCache.emplace(
			key,
			QPixmap::fromImage(_maskImage)).first;
	}
	_pixmap = i->second;
	const auto ratio = DevicePixelRatio();
	_size = QSize(
		qRound(_pixmap.width() / double(ratio)),
		qRound(_pixmap.height() / double(ratio)));
}

ImageData::~ImageData() {
	ImageRegistry.erase(this);
}

void ImageData::created() {
	ImageRegistry.emplace(this);
}

int ImageData::width() const {
	if (_width < 0) {
		_width = 0;
		for (const auto &part : _parts) {
			_width = std::max(_width, part.offset().x() + part.width());
		}
	}
	return _width;
}

int ImageData::height() const {
	if (_height < 0) {
		_height = 0;
		for (const auto &part : _parts) {
			_height = std::max(_height, part.offset().y() + part.height());
		}
	}
	return _height;
}

void ImageData::paint(QPainter &p, const QPoint &pos, int outerw) const {
	for (const auto &part : _parts) {
		part.paint(p, pos, outerw);
	}
}

QImage ImageData::ensureImage() const {
	return _parts.empty() ? QImage() : _parts.front().ensureImage();
}

Image &Image::operator=(const Image &other) {
	Assert(!_owner);
	_data = other._data;
	return *this;
}

Image &Image::operator=(Image &&other) {
	Assert(!_owner);
	_data = std::exchange(other._data, nullptr);
	_owner = std::exchange(other._owner, false);
	return *this;
}

Image::~Image() {
	if (_owner) {
		delete std::exchange(_data, nullptr);
	}
}

} // namespace style::internal
