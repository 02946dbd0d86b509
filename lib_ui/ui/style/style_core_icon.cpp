#include "ui/style/style_core_icon.h"

#include "base/assertion.h"
#include "base/flat_map.h"
#include "base/flat_set.h"
#include "ui/style/style_core.h"

#include <QtCore/QDataStream>
#include <QtCore/QMutex>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstring>

namespace style::internal {
namespace {

constexpr auto kGenerateTag = "GENERATE:";
constexpr auto kGenerateTagLength = 9;
constexpr auto kSizeTag = "SIZE:";
constexpr auto kSizeTagLength = 5;

base::flat_map<const IconMask*, QImage> IconMaskCache;
QMutex IconMaskMutex;
base::flat_map<std::pair<const IconMask*, std::uint32_t>, QPixmap> IconPixmapCache;
base::flat_set<IconData*> IconRegistry;

[[nodiscard]] QImage PrepareIconMask(
		gsl::not_null<const IconMask*> mask,
		int scale) {
	auto maskImage = QImage::fromData(mask->data, mask->size, "PNG");
	const auto ratio = DevicePixelRatio();
	maskImage.setDevicePixelRatio(ratio);
	Assert(!maskImage.isNull());

	const auto width = maskImage.width() / 3;
	const auto height = maskImage.height() / 5;
	const auto one = QRect(0, 0, width, height);
	const auto two = QRect(width, 0, width * 2, height * 2);
	const auto three = QRect(0, height * 2, width * 3, height * 3);
	const auto product = scale * ratio;
	if (product == 100) {
		return maskImage.copy(one);
	} else if (product == 200) {
		return maskImage.copy(two);
	} else if (product == 300) {
		return maskImage.copy(three);
	}
	auto result = maskImage.copy((product > 200) ? three : two).scaled(
		ConvertScale(width, scale) * ratio,
		ConvertScale(height, scale) * ratio,
		Qt::IgnoreAspectRatio,
		Qt::SmoothTransformation);
	result.setDevicePixelRatio(ratio);
	return result;
}

[[nodiscard]] QSize GeneratedIconSize(
		gsl::not_null<const IconMask*> mask,
		int scale) {
	return GeneratedMaskSize(mask->data, mask->size, scale, false);
}

} // namespace

std::uint32_t ColorKey(const QColor &color) {
	return (std::uint32_t(color.red()) << 24)
		| (std::uint32_t(color.green()) << 16)
		| (std::uint32_t(color.blue()) << 8)
		| std::uint32_t(color.alpha());
}

QSize GeneratedMaskSize(const uchar *data, int size, int scale, bool image) {
	if (size <= kGenerateTagLength
		|| std::memcmp(data, kGenerateTag, kGenerateTagLength) != 0) {
		return QSize(-1, -1);
	}
	if (size <= kGenerateTagLength + kSizeTagLength
		|| std::memcmp(
			data + kGenerateTagLength,
			kSizeTag,
			kSizeTagLength) != 0) {
		if (image) {
			Unexpected("Bad data in generated image!");
		}
		Unexpected("Bad data in generated icon!");
	}
	const auto skip = kGenerateTagLength + kSizeTagLength;
	const auto bytes = QByteArray::fromRawData(
		reinterpret_cast<const char*>(data) + skip,
		size - skip);
	auto stream = QDataStream(bytes);
	stream.setVersion(QDataStream::Qt_5_1);
	qint32 width = 0, height = 0;
	stream >> width >> height;
	Assert(stream.status() == QDataStream::Ok);

	return QSize(ConvertScale(width, scale), ConvertScale(height, scale));
}

MonoIcon::MonoIcon(const IconMask *mask, Color color, QPoint offset)
: _mask(mask)
, _color(color)
, _offset(offset) {
}

int MonoIcon::width() const {
	ensureLoaded();
	return _size.width();
}

int MonoIcon::height() const {
	ensureLoaded();
	return _size.height();
}

QSize MonoIcon::size() const {
	ensureLoaded();
	return _size;
}

void MonoIcon::paint(QPainter &p, const QPoint &pos, int outerw) const {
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

void MonoIcon::fill(QPainter &p, const QRect &rect) const {
	ensureLoaded();
	if (_pixmap.isNull()) {
		p.fillRect(rect, _color->b);
	} else {
		p.drawPixmap(rect, _pixmap, QRect(QPoint(), _pixmap.size()));
	}
}

QImage MonoIcon::instance(QColor color, int scale) const {
	const auto ratio = DevicePixelRatio();
	if (scale == 0) {
		ensureLoaded();
		auto result = QImage(
			_size.width() * ratio,
			_size.height() * ratio,
			QImage::Format_ARGB32_Premultiplied);
		result.setDevicePixelRatio(ratio);
		if (_maskImage.isNull()) {
			result.fill(color);
		} else {
			// Rounding the logical size may leave a line beyond the mask.
			result.fill(Qt::transparent);
			colorizeImage(_maskImage, color, &result);
		}
		return result;
	}
	const auto generated = GeneratedIconSize(_mask, scale);
	if (!generated.isEmpty()) {
		auto result = QImage(
			generated.width() * ratio,
			generated.height() * ratio,
			QImage::Format_ARGB32_Premultiplied);
		result.setDevicePixelRatio(ratio);
		result.fill(color);
		return result;
	}
	const auto mask = PrepareIconMask(_mask, scale);
	auto result = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
	colorizeImage(mask, color, &result);
	return result;
}

void MonoIcon::reset() const {
	_pixmap = QPixmap();
	_size = QSize(-1, -1);
}

void MonoIcon::ensureLoaded() const {
	if (_size.width() >= 0 && _size.height() >= 0) {
		return;
	} else if (!_maskImage.isNull()) {
		createCachedPixmap();
		return;
	}
	_size = GeneratedIconSize(_mask, Scale());
	if (_size.width() > 0 && _size.height() > 0) {
		return;
	}
	{
		QMutexLocker lock(&IconMaskMutex);
		auto i = IconMaskCache.find(_mask);
		if (i == IconMaskCache.end()) {
			i = IconMaskCache.emplace(
				_mask,
				PrepareIconMask(_mask, Scale())).first;
		}
		_maskImage = i->second;
	}
	createCachedPixmap();
}

void MonoIcon::createCachedPixmap() const {
	const auto key = std::make_pair(_mask, ColorKey(_color->c));
	auto i = IconPixmapCache.find(key);
	if (i == IconPixmapCache.end()) {
		auto image = QImage(
			_maskImage.size(),
			QImage::Format_ARGB32_Premultiplied);
		colorizeImage(_maskImage, _color->c, &image);
		i = IconPixmapCache.emplace(key, QPixmap::fromImage(image)).first;
	}
	_pixmap = i->second;
	const auto ratio = DevicePixelRatio();
	_size = QSize(
		qRound(_pixmap.width() / double(ratio)),
		qRound(_pixmap.height() / double(ratio)));
}

IconData::~IconData() {
	IconRegistry.erase(this);
}

void IconData::created() {
	IconRegistry.emplace(this);
}

int IconData::width() const {
	if (_width < 0) {
		_width = 0;
		for (const auto &part : _parts) {
			_width = std::max(_width, part.offset().x() + part.width());
		}
	}
	return _width;
}

int IconData::height() const {
	if (_height < 0) {
		_height = 0;
		for (const auto &part : _parts) {
			_height = std::max(_height, part.offset().y() + part.height());
		}
	}
	return _height;
}

void IconData::paint(QPainter &p, const QPoint &pos, int outerw) const {
	for (const auto &part : _parts) {
		part.paint(p, pos, outerw);
	}
}

void IconData::fill(QPainter &p, const QRect &rect) const {
	if (_parts.empty()) {
		return;
	}
	const auto partSize = _parts.front().size();
	for (const auto &part : _parts) {
		Assert(part.offset() == QPoint(0, 0));
		Assert(part.size() == partSize);
		part.fill(p, rect);
	}
}

QImage IconData::instance(QColor color, int scale) const {
	Assert(_parts.size() == 1);
	const auto &part = _parts.front();
	Assert(part.offset() == QPoint(0, 0));
	return part.instance(color, scale);
}

void IconData::reset() const {
	for (const auto &part : _parts) {
		part.reset();
	}
}

Icon &Icon::operator=(const Icon &other) {
	Assert(!_owner);
	_data = other._data;
	return *this;
}

Icon &Icon::operator=(Icon &&other) {
	Assert(!_owner);
	_data = std::exchange(other._data, nullptr);
	_owner = std::exchange(other._owner, false);
	return *this;
}

Icon::~Icon() {
	if (_owner) {
		delete std::exchange(_data, nullptr);
	}
}

void resetIcons() {
	IconPixmapCache.clear();
	for (const auto data : IconRegistry) {
		data->reset();
	}
}

void destroyIcons() {
	IconRegistry.clear();
	IconPixmapCache.clear();
	QMutexLocker lock(&IconMaskMutex);
	IconMaskCache.clear();
}

} // namespace style::internal
