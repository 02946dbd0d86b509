#pragma once

#include "ui/style/style_core_parts.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

class QPainter;

namespace style::internal {

// An embedded mask: a PNG sprite holding the 1x, 2x and 3x shapes, or a
// "GENERATE:SIZE:" placeholder of a plain rectangle.
struct IconMask {
	const uchar *data = nullptr;
	int size = 0;
};

class MonoIcon : public MonoPart<MonoIcon, IconMask> {
public:
	MonoIcon(const IconMask *mask, Color color, QPoint offset);
	MonoIcon(MonoIcon &&other) = default;
	MonoIcon &operator=(MonoIcon &&other) = default;

	void fill(QPainter &p, const QRect &rect) const;

	[[nodiscard]] QImage instance(QColor color, int scale) const;

private:
	friend class MonoPart<MonoIcon, IconMask>;

	static constexpr auto kImage = false;
	[[nodiscard]] static PartCaches<IconMask> &Caches();
	[[nodiscard]] QImage prepareMask(int scale) const;
	[[nodiscard]] static QPixmap PreparePixmap(
		const QImage &mask,
		const QColor &color);

};

class IconData : public PartsData<IconData, MonoIcon> {
public:
	template <typename ...MonoIcons>
	explicit IconData(MonoIcons &&...icons)
	: PartsData(std::forward<MonoIcons>(icons)...) {
	}

	void fill(QPainter &p, const QRect &rect) const;
	[[nodiscard]] QImage instance(QColor color, int scale) const;

private:
	friend class PartsData<IconData, MonoIcon>;

	[[nodiscard]] static Registry &Registered();

};

// The icon value that style objects hold.
class Icon : public PartsValue<IconData> {
public:
	using PartsValue::PartsValue;

	void fill(QPainter &p, const QRect &rect) const {
		_data->fill(p, rect);
	}
	[[nodiscard]] QImage instance(QColor color, int scale = 0) const {
		return _data->instance(color, scale);
	}

};

void resetIcons();
void destroyIcons();

} // namespace style::internal
