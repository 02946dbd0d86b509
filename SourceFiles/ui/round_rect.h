#pragma once

#include "rpl/lifetime.h"
#include "ui/image/image_prepare.h"
#include "ui/rect_part.h"
#include "ui/style/style_core_color.h"

#include <QtGui/QBrush>

#include <functional>

class QPainter;

namespace Ui {

// Fills the straight parts with the brush and draws the corner images;
// nothing is drawn with antialiasing at paint time.
void DrawRoundedRect(
	QPainter &p,
	const QRect &rect,
	const QBrush &brush,
	const Images::CornerImages &corners,
	RectParts parts);

// A rounded rectangle of one palette colour with its own corner images,
// rebuilt when the colour or the palette changes.
class RoundRect final {
public:
	RoundRect(ImageRoundRadius radius, const style::internal::Color &color);
	RoundRect(int radius, const style::internal::Color &color);
	RoundRect(const RoundRect &other) = delete;
	RoundRect &operator=(const RoundRect &other) = delete;

	[[nodiscard]] const style::internal::Color &color() const {
		return _color;
	}
	void setColor(const style::internal::Color &color);

	void paint(QPainter &p, const QRect &rect, RectParts parts) const;
	// Only the corners in parts are rounded, the others are square.
	void paintSomeRounded(
		QPainter &p,
		const QRect &rect,
		RectParts parts) const;

private:
	void subscribe();

	style::internal::Color _color;
	Images::CornerImages _corners;
	std::function<void()> _refresh;
	rpl::lifetime _lifetime;

};

} // namespace Ui
