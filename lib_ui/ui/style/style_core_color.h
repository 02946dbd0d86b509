#pragma once

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPen>

namespace style::internal {

// A colour with its ready-made pen and brush.
class ColorData {
public:
	ColorData(uchar r, uchar g, uchar b, uchar a);
	explicit ColorData(const QColor &color);

	void set(uchar r, uchar g, uchar b, uchar a);

	QColor c;
	QPen p;
	QBrush b;

};

// A handle of a colour entry; copies share the entry.
class Color {
public:
	Color() = default;
	explicit Color(ColorData *data) : _data(data) {
	}

	[[nodiscard]] ColorData *operator->() const {
		return _data;
	}
	[[nodiscard]] ColorData *get() const {
		return _data;
	}
	// The entry, as widget checks name it ("_st->shColor.v() != nullptr").
	[[nodiscard]] ColorData *v() const {
		return _data;
	}
	[[nodiscard]] explicit operator bool() const {
		return _data != nullptr;
	}

	friend inline bool operator==(Color a, Color b) {
		return a._data == b._data;
	}

private:
	ColorData *_data = nullptr;

};

// A colour entry that belongs to its holder instead of the palette.
class OwnedColor {
public:
	explicit OwnedColor(const QColor &color);
	OwnedColor(const OwnedColor &other);
	OwnedColor &operator=(const OwnedColor &other);

	[[nodiscard]] const Color &color() const {
		return _color;
	}
	void update(const QColor &color);

private:
	ColorData _data;
	Color _color;

};

} // namespace style::internal
