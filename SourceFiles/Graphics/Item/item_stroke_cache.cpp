#include "Graphics/Item/item_stroke_cache.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace Graphics::Item {
namespace {

// Larger pictures are not worth their memory: an element keeps two.
constexpr auto kMaxPixels = 512 * 1024;

std::atomic<bool> Enabled = true;
std::atomic<int> CopyCount = 0;

// A copy blends each pixel as the stroke's own spans do only into 32-bit
// pixels, with a solid pen wider than a pixel and a half, an antialiased
// stroke, plain source over blending, no turning or mirroring and no clip
// of the painter's own: each pixel of such a stroke is blended once.
[[nodiscard]] bool Copyable(QPainter *painter, const QTransform &device) {
	const auto &pen = painter->pen();
	if (!Enabled
		|| !painter->testRenderHint(QPainter::Antialiasing)
		|| painter->brush().style() != Qt::NoBrush
		|| pen.style() == Qt::NoPen
		|| pen.brush().style() != Qt::SolidPattern
		|| pen.isCosmetic()
		|| painter->compositionMode() != QPainter::CompositionMode_SourceOver
		|| painter->opacity() != 1.
		|| painter->hasClipping()
		|| device.type() > QTransform::TxScale) {
		return false;
	}
	// Thinner pens are drawn pixel by pixel, some pixels more than once:
	// a copy would round those differently. Mirrored ones are left to the
	// stroke too.
	if (pen.widthF() * std::min(device.m11(), device.m22()) <= 1.5) {
		return false;
	}
	const auto engine = painter->paintEngine();
	if (!engine || engine->type() != QPaintEngine::Raster) {
		return false;
	}
	const auto target = engine->paintDevice();
	if (!target || target->devicePixelRatioF() != 1.) {
		return false;
	} else if (target->devType() == QInternal::Image) {
		const auto format = static_cast<const QImage*>(target)->format();
		return (format == QImage::Format_RGB32)
			|| (format == QImage::Format_ARGB32_Premultiplied);
	} else if (target->devType() == QInternal::Pixmap) {
		return static_cast<const QPixmap*>(target)->depth() == 32;
	}
	return false;
}

} // namespace

void StrokeCache::SetEnabled(bool enabled) {
	Enabled = enabled;
}

int StrokeCache::Copies() {
	return CopyCount;
}

void StrokeCache::stroke(QPainter *painter, const QPainterPath &path) {
	if (path.isEmpty() || !copy(painter, path)) {
		painter->drawPath(path);
	}
}

bool StrokeCache::copy(QPainter *painter, const QPainterPath &path) {
	const auto device = painter->deviceTransform();
	if (!Copyable(painter, device)) {
		return false;
	}
	const auto x = std::floor(device.dx());
	const auto y = std::floor(device.dy());
	auto key = Key{
		.path = path,
		.pen = painter->pen(),
		.phase = QPointF(device.dx() - x, device.dy() - y),
		.scale = QPointF(device.m11(), device.m22()),
	};
	const auto found = std::find_if(
		begin(_pictures),
		end(_pictures),
		[&](const std::optional<Picture> &picture) {
			return picture && (picture->key == key);
		});
	if (found != begin(_pictures) && found != end(_pictures)) {
		std::iter_swap(begin(_pictures), found);
	} else if (found == end(_pictures)) {
		if (!_seen || !(*_seen == key)) {
			_seen = std::move(key);
			return false;
		}
		auto picture = Render(*std::exchange(_seen, std::nullopt));
		if (!picture) {
			return false;
		}
		_pictures[1] = std::move(_pictures[0]);
		_pictures[0] = std::move(picture);
	}
	const auto &picture = *_pictures[0];
	painter->save();
	painter->resetTransform();
	// What is left of the device transform is where the device puts the
	// painter's origin: a widget inside its window.
	const auto offset = painter->deviceTransform();
	const auto at = QPointF(x + picture.origin.x(), y + picture.origin.y())
		- QPointF(offset.dx(), offset.dy());
	if (at.x() != std::round(at.x()) || at.y() != std::round(at.y())) {
		painter->restore();
		return false;
	}
	painter->drawImage(at.toPoint(), picture.image);
	painter->restore();
	++CopyCount;
	return true;
}

auto StrokeCache::Render(const Key &key) -> std::optional<Picture> {
	// Caps and joins reach past the path by less than this, antialiasing
	// by a pixel more.
	const auto reach = key.pen.widthF() * std::max(key.pen.miterLimit(), 1.);
	// The device transform with its whole pixels moved by a shift.
	const auto shifted = [&](int x, int y) {
		return QTransform(
			key.scale.x(),
			0.,
			0.,
			key.scale.y(),
			key.phase.x() - x,
			key.phase.y() - y);
	};
	const auto area = shifted(0, 0).mapRect(key.path.controlPointRect()
		.adjusted(-reach, -reach, reach, reach))
		.adjusted(-2., -2., 2., 2.);
	const auto left = int(std::floor(area.left()));
	const auto top = int(std::floor(area.top()));
	const auto width = int(std::ceil(area.right())) - left;
	const auto height = int(std::ceil(area.bottom())) - top;
	if (width <= 0
		|| height <= 0
		|| double(width) * double(height) > double(kMaxPixels)) {
		return std::nullopt;
	}
	auto image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
	if (image.isNull()) {
		return std::nullopt;
	}
	image.fill(Qt::transparent);
	auto p = QPainter(&image);
	p.setRenderHint(QPainter::Antialiasing, true);
	p.setTransform(shifted(left, top));
	p.setPen(key.pen);
	p.setBrush(Qt::NoBrush);
	p.drawPath(key.path);
	p.end();
	return Picture{
		.key = key,
		.origin = QPoint(left, top),
		.image = std::move(image),
	};
}

} // namespace Graphics::Item
