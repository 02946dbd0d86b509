#pragma once

#include "base/assertion.h"
#include "base/flat_map.h"
#include "base/flat_set.h"
#include "ui/style/style_core_color.h"
#include "ui/style/style_core_scale.h"

#include "gsl/gsl"

#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

// What single-colour icons and full-colour pictures share: both are parts
// drawn over each other, each part a mask (or a "GENERATE:SIZE:"
// placeholder) at an offset, decoded once per mask and turned into a pixmap
// once per mask and colour.
namespace style::internal {

[[nodiscard]] std::uint32_t ColorKey(const QColor &color);

// The size of a "GENERATE:SIZE:" placeholder at a scale, (-1, -1) for
// anything else; a broken placeholder fails with a message that names an
// image or an icon, as the flag says.
[[nodiscard]] QSize GeneratedMaskSize(
	const uchar *data,
	int size,
	int scale,
	bool image);

// The logical size of a pixmap made at the current device pixel ratio.
[[nodiscard]] QSize PixmapLogicalSize(const QPixmap &pixmap);

// Paints a part of the given logical size at pos + offset, mirrored in
// right-to-left layouts; without a pixmap the part is a rectangle of color.
void PaintPart(
	QPainter &p,
	const QPoint &pos,
	int outerw,
	const QPoint &offset,
	const QSize &size,
	const QPixmap &pixmap,
	const Color &color);

// A family's decoded masks, shared by every part of a mask, behind their
// own lock, and its pixmaps, shared by mask and colour.
template <typename Mask>
struct PartCaches {
	base::flat_map<const Mask*, QImage> masks;
	QMutex masksMutex;
	base::flat_map<std::pair<const Mask*, std::uint32_t>, QPixmap> pixmaps;
};

// One part, keyed in its family's caches by its first mask. Derived
// supplies, to this class only:
//   static constexpr bool kImage: whether placeholder errors name an image;
//   static PartCaches<Mask> &Caches();
//   QImage prepareMask(int scale) const: the decoded mask at a scale;
//   static QPixmap PreparePixmap(const QImage &mask, const QColor &color).
template <typename Derived, typename Mask>
class MonoPart {
public:
	[[nodiscard]] QPoint offset() const {
		return _offset;
	}
	[[nodiscard]] int width() const {
		return size().width();
	}
	[[nodiscard]] int height() const {
		return size().height();
	}
	[[nodiscard]] QSize size() const {
		ensureLoaded();
		return _size;
	}

	void paint(QPainter &p, const QPoint &pos, int outerw) const {
		ensureLoaded();
		PaintPart(p, pos, outerw, _offset, _size, _pixmap, _color);
	}

	// Drops the pixmap; the next use makes it again from the decoded mask.
	void reset() const {
		_pixmap = QPixmap();
		_size = QSize(-1, -1);
	}

protected:
	MonoPart(const Mask *mask, Color color, QPoint offset)
	: _mask(mask)
	, _color(color)
	, _offset(offset) {
	}
	MonoPart(MonoPart &&other) = default;
	MonoPart &operator=(MonoPart &&other) = default;
	~MonoPart() = default;

	[[nodiscard]] QSize generatedSize(int scale) const {
		const auto mask = gsl::not_null<const Mask*>(_mask);
		return GeneratedMaskSize(
			mask->data,
			mask->size,
			scale,
			Derived::kImage);
	}
	void ensureLoaded() const;

	const Mask *_mask = nullptr;
	Color _color;
	QPoint _offset;
	mutable QImage _maskImage;
	mutable QPixmap _pixmap;
	mutable QSize _size = QSize(-1, -1);

private:
	[[nodiscard]] const Derived &derived() const {
		return static_cast<const Derived&>(*this);
	}
	void createCachedPixmap() const;

};

template <typename Derived, typename Mask>
void MonoPart<Derived, Mask>::ensureLoaded() const {
	if (_size.width() >= 0 && _size.height() >= 0) {
		return;
	} else if (!_maskImage.isNull()) {
		createCachedPixmap();
		return;
	}
	_size = generatedSize(Scale());
	if (_size.width() > 0 && _size.height() > 0) {
		return;
	}
	auto &caches = Derived::Caches();
	{
		QMutexLocker lock(&caches.masksMutex);
		auto i = caches.masks.find(_mask);
		if (i == caches.masks.end()) {
			i = caches.masks.emplace(
				_mask,
				derived().prepareMask(Scale())).first;
		}
		_maskImage = i->second;
	}
	createCachedPixmap();
}

template <typename Derived, typename Mask>
void MonoPart<Derived, Mask>::createCachedPixmap() const {
	auto &pixmaps = Derived::Caches().pixmaps;
	const auto key = std::make_pair(_mask, ColorKey(_color->c));
	auto i = pixmaps.find(key);
	if (i == pixmaps.end()) {
		i = pixmaps.emplace(
			key,
			Derived::PreparePixmap(_maskImage, _color->c)).first;
	}
	_pixmap = i->second;
	_size = PixmapLogicalSize(_pixmap);
}

// The parts of one icon or picture; sizes cover every part at its offset.
// While it lives it stays in its family's registry, which Derived supplies
// to this class as static Registry &Registered().
template <typename Derived, typename Part>
class PartsData {
public:
	using Registry = base::flat_set<PartsData*>;

	PartsData(const PartsData &other) = delete;
	PartsData &operator=(const PartsData &other) = delete;

	[[nodiscard]] bool empty() const {
		return _parts.empty();
	}
	[[nodiscard]] int width() const {
		if (_width < 0) {
			_width = 0;
			for (const auto &part : _parts) {
				_width = std::max(_width, part.offset().x() + part.width());
			}
		}
		return _width;
	}
	[[nodiscard]] int height() const {
		if (_height < 0) {
			_height = 0;
			for (const auto &part : _parts) {
				_height = std::max(
					_height,
					part.offset().y() + part.height());
			}
		}
		return _height;
	}

	void paint(QPainter &p, const QPoint &pos, int outerw) const {
		for (const auto &part : _parts) {
			part.paint(p, pos, outerw);
		}
	}
	void reset() const {
		for (const auto &part : _parts) {
			part.reset();
		}
	}

protected:
	template <typename ...Parts>
	explicit PartsData(Parts &&...parts) {
		Derived::Registered().emplace(this);
		_parts.reserve(sizeof...(Parts));
		(_parts.push_back(std::forward<Parts>(parts)), ...);
	}
	~PartsData() {
		Derived::Registered().erase(this);
	}

	std::vector<Part> _parts;

private:
	mutable int _width = -1;
	mutable int _height = -1;

};

// The value that style objects hold. The value made in place owns the
// data; copies only point at it, and an owner may not be assigned over.
template <typename Data>
class PartsValue {
public:
	PartsValue() = default;
	template <typename ...Parts>
	PartsValue(std::in_place_t, Parts &&...parts)
	: _data(new Data(std::forward<Parts>(parts)...))
	, _owner(true) {
	}
	PartsValue(const PartsValue &other) : _data(other._data) {
	}
	PartsValue(PartsValue &&other)
	: _data(std::exchange(other._data, nullptr))
	, _owner(std::exchange(other._owner, false)) {
	}
	PartsValue &operator=(const PartsValue &other) {
		Assert(!_owner);
		_data = other._data;
		return *this;
	}
	PartsValue &operator=(PartsValue &&other) {
		Assert(!_owner);
		_data = std::exchange(other._data, nullptr);
		_owner = std::exchange(other._owner, false);
		return *this;
	}

	[[nodiscard]] bool empty() const {
		return !_data || _data->empty();
	}
	[[nodiscard]] int width() const {
		return _data->width();
	}
	[[nodiscard]] int height() const {
		return _data->height();
	}
	[[nodiscard]] QSize size() const {
		return QSize(width(), height());
	}

	void paint(QPainter &p, const QPoint &pos, int outerw) const {
		_data->paint(p, pos, outerw);
	}
	void paint(QPainter &p, int x, int y, int outerw) const {
		_data->paint(p, QPoint(x, y), outerw);
	}

protected:
	~PartsValue() {
		if (_owner) {
			delete std::exchange(_data, nullptr);
		}
	}

	Data *_data = nullptr;

private:
	bool _owner = false;

};

} // namespace style::internal
