#include "ui/round_rect.h"

#include "rpl/rpl.h"
#include "ui/style/style_core.h"

#include <QtGui/QPainter>

namespace Ui {
namespace {

QSize CornerSize(const Images::CornerImages &corners) {
	const auto ratio = style::DevicePixelRatio();
	return QSize(corners[0].width() / ratio, corners[0].height() / ratio);
}

} // namespace

void DrawRoundedRect(
		QPainter &p,
		const QRect &rect,
		const QBrush &brush,
		const Images::CornerImages &corners,
		RectParts parts) {
	const auto corner = CornerSize(corners);
	const auto cw = corner.width();
	const auto ch = corner.height();
	const auto x = rect.x();
	const auto y = rect.y();
	const auto w = rect.width();
	const auto h = rect.height();
	const auto has = [&](RectPart part) {
		return bool(parts & part);
	};
	if (w < (has(RectPart::Left) ? cw : 0) + (has(RectPart::Right) ? cw : 0)
		|| h < (has(RectPart::Top) ? ch : 0)
			+ (has(RectPart::Bottom) ? ch : 0)) {
		return;
	}
	if (2 * cw < w) {
		if (has(RectPart::Top)) {
			p.fillRect(x + cw, y, w - 2 * cw, ch, brush);
		}
		if (has(RectPart::Bottom)) {
			p.fillRect(x + cw, y + h - ch, w - 2 * cw, ch, brush);
		}
	}
	if (2 * ch < h) {
		const auto top = y + ch;
		const auto height = h - 2 * ch;
		if (has(RectPart::Left)
			&& has(RectPart::Center)
			&& has(RectPart::Right)) {
			p.fillRect(x, top, w, height, brush);
		} else {
			if (has(RectPart::Left)) {
				p.fillRect(x, top, cw, height, brush);
			}
			if (has(RectPart::Center) && 2 * cw < w) {
				p.fillRect(x + cw, top, w - 2 * cw, height, brush);
			}
			if (has(RectPart::Right)) {
				p.fillRect(x + w - cw, top, cw, height, brush);
			}
		}
	}
	if (has(RectPart::TopLeft)) {
		p.drawImage(x, y, corners[0]);
	}
	if (has(RectPart::TopRight)) {
		p.drawImage(x + w - cw, y, corners[1]);
	}
	if (has(RectPart::BottomLeft)) {
		p.drawImage(x, y + h - ch, corners[2]);
	}
	if (has(RectPart::BottomRight)) {
		p.drawImage(x + w - cw, y + h - ch, corners[3]);
	}
}

RoundRect::RoundRect(
	ImageRoundRadius radius,
	const style::internal::Color &color)
: _color(color)
, _refresh([this, radius] { _corners = Images::PrepareCorners(radius, _color); }) {
	subscribe();
}

RoundRect::RoundRect(int radius, const style::internal::Color &color)
: _color(color)
, _refresh([this, radius] { _corners = Images::PrepareCorners(radius, _color); }) {
	subscribe();
}

void RoundRect::subscribe() {
	_refresh();
	style::PaletteChanged(
	) | rpl::start_with_next([this](rpl::empty_value) {
		_refresh();
	}, _lifetime);
}

void RoundRect::setColor(const style::internal::Color &color) {
	_color = color;
	_refresh();
}

void RoundRect::paint(QPainter &p, const QRect &rect, RectParts parts) const {
	DrawRoundedRect(p, rect, _color->b, _corners, parts);
}

void RoundRect::paintSomeRounded(
		QPainter &p,
		const QRect &rect,
		RectParts parts) const {
	DrawRoundedRect(
		p,
		rect,
		_color->b,
		_corners,
		parts
			| RectPart::Top
			| RectPart::Left
			| RectPart::Center
			| RectPart::Right
			| RectPart::Bottom);
	const auto size = CornerSize(_corners);
	const auto cw = size.width();
	const auto ch = size.height();
	const auto fill = [&](RectPart part, int x, int y) {
		if (!(parts & part)) {
			p.fillRect(x, y, cw, ch, _color->b);
		}
	};
	fill(RectPart::TopLeft, rect.left(), rect.top());
	fill(RectPart::TopRight, rect.right() - cw + 1, rect.top());
	fill(RectPart::BottomRight, rect.right() - cw + 1, rect.bottom() - ch + 1);
	fill(RectPart::BottomLeft, rect.left(), rect.bottom() - ch + 1);
}

} // namespace Ui
