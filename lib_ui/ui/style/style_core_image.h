#pragma once

#include "ui/style/style_core_color.h"

#include "gsl/gsl"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <utility>
#include <vector>

class QPainter;

namespace style::internal {

// One embedded picture for one scale, or a "GENERATE:SIZE:" placeholder.
struct ImageMask {
	const uchar *data = nullptr;
	int size = 0;
};

class MonoImage {
public:
	MonoImage(
		const ImageMask *mask1x,
		const ImageMask *mask2x,
		const ImageMask *mask3x,
		const QPoint &offset);
	MonoImage(MonoImage &&other) = default;
	MonoImage &operator=(MonoImage &&other) = default;

	[[nodiscard]] QPoint offset() const {
		return _offset;
	}
	[[nodiscard]] int width() const;
	[[nodiscard]] int height() const;
	[[nodiscard]] QSize size() const;

	void paint(QPainter &p, const QPoint &pos, int outerw) const;

	// A freshly decoded picture for the current scale.
	[[nodiscard]] QImage ensureImage() const;

private:
	void ensureLoaded() const;
	void createCachedPixmap() const;

	const ImageMask *_mask1x = nullptr;
	const ImageMask *_mask2x = nullptr;
	const ImageMask *_mask3x = nullptr;
	Color _color;
	QPoint _offset;
	mutable QImage _maskImage;
	mutable QPixmap _pixmap;
	mutable QSize _size = QSize(-1, -1);

};

class ImageData {
public:
	template <typename ...MonoImages>
	explicit ImageData(MonoImages &&...images) {
		created();
		_parts.reserve(sizeof...(MonoImages));
		(_parts.push_back(std::forward<MonoImages>(images)), ...);
	}
	ImageData(const ImageData &other) = delete;
	ImageData &operator=(const ImageData &other) = delete;
	~ImageData();

	[[nodiscard]] bool empty() const {
		return _parts.empty();
	}
	[[nodiscard]] int width() const;
	[[nodiscard]] int height() const;

	void paint(QPainter &p, const QPoint &pos, int outerw) const;
	[[nodiscard]] QImage ensureImage() const;

private:
	void created();

	std::vector<MonoImage> _parts;
	mutable int _width = -1;
	mutable int _height = -1;

};

// The full-colour picture value that style objects hold.
class Image {
public:
	Image() = default;
	template <typename ...MonoImages>
	Image(std::in_place_t, MonoImages &&...images)
	: _data(new ImageData(std::forward<MonoImages>(images)...))
	, _owner(true) {
	}
	Image(const Image &other) : _data(other._data) {
	}
	Image(Image &&other)
	: _data(std::exchange(other._data, nullptr))
	, _owner(std::exchange(other._owner, false)) {
	}
	Image &operator=(const Image &other);
	Image &operator=(Image &&other);
	~Image();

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
	[[nodiscard]] QImage ensureImage() const {
		return _data->ensureImage();
	}

private:
	ImageData *_data = nullptr;
	bool _owner = false;

};

} // namespace style::internal
