#pragma once

#include "ui/style/style_core_color.h"

#include "gsl/gsl"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

namespace style::internal {

// An embedded mask: a PNG sprite holding the 1x, 2x and 3x shapes, or a
// "GENERATE:SIZE:" placeholder of a plain rectangle.
struct IconMask {
	const uchar *data = nullptr;
	int size = 0;
};

[[nodiscard]] std::uint32_t ColorKey(const QColor &color);

// The size of a "GENERATE:SIZE:" placeholder at a scale, (-1, -1) for
// anything else; assertion names the file of the caller.
[[nodiscard]] QSize GeneratedMaskSize(
	const uchar *data,
	int size,
	int scale,
	bool image);

class MonoIcon {
public:
	MonoIcon(const IconMask *mask, Color color, QPoint offset);
	MonoIcon(MonoIcon &&other) = default;
	MonoIcon &operator=(MonoIcon &&other) = default;

	[[nodiscard]] QPoint offset() const {
		return _offset;
	}
	[[nodiscard]] int width() const;
	[[nodiscard]] int height() const;
	[[nodiscard]] QSize size() const;

	void paint(QPainter &p, const QPoint &pos, int outerw) const;
	void fill(QPainter &p, const QRect &rect) const;

	[[nodiscard]] QImage instance(QColor color, int scale) const;

	void reset() const;

private:
	void ensureLoaded() const;
	void createCachedPixmap() const;

	const IconMask *_mask = nullptr;
	Color _color;
	QPoint _offset;
	mutable QImage _maskImage;
	mutable QImage _colorizedImage;
	mutable QPixmap _pixmap;
	mutable QSize _size = QSize(-1, -1);

};

class IconData {
public:
	template <typename ...MonoIcons>
	explicit IconData(MonoIcons &&...icons) {
		created();
		_parts.reserve(sizeof...(MonoIcons));
		(_parts.push_back(std::forward<MonoIcons>(icons)), ...);
	}
	IconData(const IconData &other) = delete;
	IconData &operator=(const IconData &other) = delete;
	~IconData();

	[[nodiscard]] bool empty() const {
		return _parts.empty();
	}
	[[nodiscard]] int width() const;
	[[nodiscard]] int height() const;

	void paint(QPainter &p, const QPoint &pos, int outerw) const;
	void fill(QPainter &p, const QRect &rect) const;
	[[nodiscard]] QImage instance(QColor color, int scale) const;

	void reset() const;

private:
	void created();

	std::vector<MonoIcon> _parts;
	mutable int _width = -1;
	mutable int _height = -1;

};

// The icon value that style objects hold.
class Icon {
public:
	Icon() = default;
	template <typename ...MonoIcons>
	Icon(std::in_place_t, MonoIcons &&...icons)
	: _data(new IconData(std::forward<MonoIcons>(icons)...))
	, _owner(true) {
	}
	Icon(const Icon &other) : _data(other._data) {
	}
	Icon(Icon &&other)
	: _data(std::exchange(other._data, nullptr))
	, _owner(std::exchange(other._owner, false)) {
	}
	Icon &operator=(const Icon &other);
	Icon &operator=(Icon &&other);
	~Icon();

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
	void fill(QPainter &p, const QRect &rect) const {
		_data->fill(p, rect);
	}
	[[nodiscard]] QImage instance(QColor color, int scale = 0) const {
		return _data->instance(color, scale);
	}

private:
	IconData *_data = nullptr;
	bool _owner = false;

};

void resetIcons();
void destroyIcons();

} // namespace style::internal
