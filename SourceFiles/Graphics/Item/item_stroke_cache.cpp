#include "Graphics/Item/item_stroke_cache.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Graphics::Item {
namespace {

// Larger pictures are not worth their memory.
constexpr auto kMaxPixels = 1024 * 1024;

std::atomic<bool> Enabled = true;
std::atomic<int> CopyCount = 0;

// A copy blends each pixel as the stroke's own spans do only into 32-bit
// pixels, with a solid pen wider than a pixel, an antialiased stroke,
// plain source over blending, no turning and no clip of the painter's own:
// each pixel of such a stroke is blended once.
[[nodiscard]] bool Copyable(QPainter *painter) {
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
		|| painter->deviceTransform().type() > QTransform::TxScale) {
		return false;
	}
	// Pens of a pixel or less are drawn pixel by pixel, some pixels more
	// than once: a copy would round those differently.
	const auto transform = painter->deviceTransform();
	const auto scale = std::min(
		std::abs(transform.m11()),
		std::abs(transform.m22()));
	if (pen.widthF() * scale <= 1.5) {
		return false;
	}
	const auto engine = painter->paintEngine();
	if (!engine || engine->type() != QPaintEngine::Raster) {
		return false;
	}
	const auto device = engine->paintDevice();
	if (!device || device->devicePixelRatioF() != 1.) {
		return false;
	} else if (device->devType() == QInternal::Image) {
		const auto format = static_cast<const QImage*>(device)->format();
		return (format == QImage::Format_RGB32)
			|| (format == QImage::Format_ARGB32_Premultiplied);
	} else if (device->devType() == QInternal::Pixmap) {
		return static_cast<const QPixmap*>(device)->depth() == 32;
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

bool StrokeCache::copied() const {
	return _copied;
}

void StrokeCache::stroke(QPainter *painter, const QPainterPath &path) {
	if (path.isEmpty() || !copy(painter, Outline{ .path = path })) {
		painter->drawPath(path);
	}
}

bool StrokeCache::copyRect(QPainter *painter, const QRectF &rect) {
	return copy(painter, Outline{ .rect = rect });
}

bool StrokeCache::copy(QPainter *painter, const Outline &outline) {
	_copied = false;
	if (!Copyable(painter)) {
		return false;
	}
	const auto device = painter->deviceTransform();
	const auto x = std::floor(device.dx());
	const auto y = std::floor(device.dy());
	const auto phase = QPointF(device.dx() - x, device.dy() - y);
	const auto scale = QPointF(device.m11(), device.m22());
	const auto &pen = painter->pen();
	if (!_valid
		|| _phase != phase
		|| _scale != scale
		|| _pen != pen
		|| !(_outline == outline)) {
		_valid = render(outline, pen, phase, scale);
		if (!_valid) {
			return false;
		}
	}
	painter->save();
	painter->resetTransform();
	// What is left of the device transform is where the device puts the
	// painter's origin: a widget inside its window.
	const auto offset = painter->deviceTransform();
	const auto at = QPointF(x + _origin.x(), y + _origin.y())
		- QPointF(offset.dx(), offset.dy());
	if (at.x() != std::round(at.x()) || at.y() != std::round(at.y())) {
		painter->restore();
		return false;
	}
	painter->drawImage(at.toPoint(), _image);
	painter->restore();
	_copied = true;
	++CopyCount;
	return true;
}

bool StrokeCache::render(
		const Outline &outline,
		const QPen &pen,
		QPointF phase,
		QPointF scale) {
	// Caps and joins reach past the path by less than this, antialiasing
	// by a pixel more.
	const auto reach = pen.widthF() * std::max(pen.miterLimit(), 1.);
	const auto transform = QTransform(
		scale.x(), 0., 0., scale.y(), phase.x(), phase.y());
	const auto bounds = outline.path.isEmpty()
		? outline.rect.normalized()
		: outline.path.controlPointRect();
	const auto area = transform.mapRect(bounds
		.adjusted(-reach, -reach, reach, reach))
		.adjusted(-2., -2., 2., 2.);
	const auto left = int(std::floor(area.left()));
	const auto top = int(std::floor(area.top()));
	const auto width = int(std::ceil(area.right())) - left;
	const auto height = int(std::ceil(area.bottom())) - top;
	if (width <= 0
		|| height <= 0
		|| double(width) * double(height) > double(kMaxPixels)) {
		return false;
	}
	auto image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
	if (image.isNull()) {
		return false;
	}
	image.fill(Qt::transparent);
	auto p = QPainter(&image);
	p.setRenderHint(QPainter::Antialiasing, true);
	p.setTransform(QTransform(
		scale.x(),
		0.,
		0.,
		scale.y(),
		phase.x() - left,
		phase.y() - top));
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	if (outline.path.isEmpty()) {
		p.drawRect(outline.rect);
	} else {
		p.drawPath(outline.path);
	}
	p.end();
	_image = std::move(image);
	_origin = QPoint(left, top);
	_phase = phase;
	_scale = scale;
	_pen = pen;
	_outline = outline;
	return true;
}

} // namespace Graphics::Item
