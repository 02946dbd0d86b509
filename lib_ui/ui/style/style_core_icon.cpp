#include "ui/style/style_core_icon.h"

#include "base/assertion.h"
#include "ui/style/style_core.h"

#include <QtCore/QMutex>
#include <QtGui/QPainter>

namespace style::internal {
namespace {

PartCaches<IconMask> IconCaches;
// Never destroyed: style objects release their data from exit handlers.
IconData::Registry &IconRegistry = *new IconData::Registry();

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

} // namespace

MonoIcon::MonoIcon(const IconMask *mask, Color color, QPoint offset)
: MonoPart(mask, color, offset) {
}

PartCaches<IconMask> &MonoIcon::Caches() {
	return IconCaches;
}

QImage MonoIcon::prepareMask(int scale) const {
	return PrepareIconMask(_mask, scale);
}

QPixmap MonoIcon::PreparePixmap(const QImage &mask, const QColor &color) {
	auto image = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
	colorizeImage(mask, color, &image);
	return QPixmap::fromImage(image);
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
	const auto generated = generatedSize(scale);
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

IconData::Registry &IconData::Registered() {
	return IconRegistry;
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

void resetIcons() {
	IconCaches.pixmaps.clear();
	for (const auto data : IconRegistry) {
		data->reset();
	}
}

void destroyIcons() {
	IconRegistry.clear();
	IconCaches.pixmaps.clear();
	QMutexLocker lock(&IconCaches.masksMutex);
	IconCaches.masks.clear();
}

} // namespace style::internal
