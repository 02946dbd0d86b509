/*
 * Paints a soft shadow frame from side and corner images, and a plain one-colour line. The frame
 * is worked out in two passes: vertical strips first, which also place the corner images, then
 * horizontal strips, which only leave room for those corners. Strips are stretched to fill the gap
 * between corners, while corners keep their own size. No state is kept between calls, so
 * everything depends on the box, the extents and the images passed in.
 */
#include "ui/widgets/shadow.h"

#include "ui/rect_part.h"
#include "ui/style/style_basic.h"
#include "ui/style/style_core.h"
#include "ui/style/style_palette.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

namespace Ui {
namespace {

// These index the sides array, so their values must match the order in which callers fill it.
enum Side {
	kLeft = 0,
	kTop = 1,
	kRight = 2,
	kBottom = 3,
};

enum Corner {
	kTopLeft = 0,
	kBottomLeft = 1,
	kTopRight = 2,
	kBottomRight = 3,
};

// The rectangle mirrored against the outer width in a right-to-left
// interface.
[[nodiscard]] QRect RtlRect(int x, int y, int w, int h, int outerWidth) {
	// With an outer width of 100, x = 10 and w = 20 become x = 70 when mirrored.
	return style::RightToLeft()
		? QRect(outerWidth - x - w, y, w, h)
		: QRect(x, y, w, h);
}

// Images are stored in device pixels while layout uses logical ones; a 24 pixel image at ratio 2
// takes 12 units.
[[nodiscard]] QSize LogicalSize(const QImage &image) {
	const auto ratio = style::DevicePixelRatio();
	return QSize(image.width() / ratio, image.height() / ratio);
}

} // namespace

void Shadow::paint(
		QPainter &p,
		const QRect &box,
		int outerWidth,
		const style::Shadow &st,
		const std::array<QImage, 4> &sides,
		const std::array<QImage, 4> &corners) {
	auto parts = RectParts();
	if (!sides[kLeft].isNull()) {
		parts |= RectPart::Left;
	}
	if (!sides[kTop].isNull()) {
		parts |= RectPart::Top;
	}
	if (!sides[kRight].isNull()) {
		parts |= RectPart::Right;
	}
	if (!sides[kBottom].isNull()) {
		parts |= RectPart::Bottom;
	}
	const auto has = [&](RectPart part) {
		return bool(parts & part);
	};
	// A corner needs both adjoining sides, so whenever one is in use its vertical strip is painted
	// too and draws it.
	const auto corner = [&](Corner which, RectPart first, RectPart second) {
		return has(first) && has(second) && !corners[which].isNull();
	};
	const auto &o = st.extend;
	const auto fill = [&](const QImage &image, int x, int y, int w, int h) {
		p.drawImage(
			RtlRect(x, y, w, h, outerWidth),
			image,
			QRect(QPoint(), image.size()));
	};

	const auto topLeft = corner(kTopLeft, RectPart::Left, RectPart::Top);
	const auto bottomLeft = corner(
		kBottomLeft,
		RectPart::Left,
		RectPart::Bottom);
	const auto topRight = corner(kTopRight, RectPart::Right, RectPart::Top);
	const auto bottomRight = corner(
		kBottomRight,
		RectPart::Right,
		RectPart::Bottom);

	// Without a corner the strip stops at the box edge. With one it starts where the corner ends:
	// for a box top of 10, an extent of 4 and a corner 12 high, the corner covers 6 to 17 and the
	// strip begins at 18.
	const auto column = [&](
			bool withTop,
			Corner topCorner,
			bool withBottom,
			Corner bottomCorner,
			const QImage &side,
			auto &&cornerX,
			int sideX) {
		auto top = box.top();
		// QRect::bottom() is the last row inside, so one is added to get an exclusive end.
		auto end = box.bottom() + 1;
		if (withTop) {
			const auto size = LogicalSize(corners[topCorner]);
			p.drawImage(
				QPoint(cornerX(size.width()), box.top() - o.top()),
				corners[topCorner]);
			top += size.height() - o.top();
		}
		if (withBottom) {
			const auto size = LogicalSize(corners[bottomCorner]);
			p.drawImage(
				QPoint(
					cornerX(size.width()),
					box.bottom() + o.bottom() + 1 - size.height()),
				corners[bottomCorner]);
			end += o.bottom() - size.height();
		}
		// In a box too short for both corners no room is left, and the strip is skipped.
		if (top < end) {
			fill(side, sideX, top, LogicalSize(side).width(), end - top);
		}
	};
	if (has(RectPart::Left)) {
		column(
			topLeft,
			kTopLeft,
			bottomLeft,
			kBottomLeft,
			sides[kLeft],
			[&](int) { return box.left() - o.left(); },
			box.left() - o.left());
	}
	if (has(RectPart::Right)) {
		const auto right = box.right() + o.right() + 1;
		column(
			topRight,
			kTopRight,
			bottomRight,
			kBottomRight,
			sides[kRight],
			[&](int w) { return right - w; },
			right - LogicalSize(sides[kRight]).width());
	}

	// Corners are already painted by the vertical pass; drawing them again here would darken their
	// translucent pixels.
	const auto row = [&](
			bool withLeft,
			Corner leftCorner,
			bool withRight,
			Corner rightCorner,
			const QImage &side,
			int y) {
		auto left = box.left();
		auto end = box.right() + 1;
		if (withLeft) {
			left += LogicalSize(corners[leftCorner]).width() - o.left();
		}
		if (withRight) {
			end += o.right() - LogicalSize(corners[rightCorner]).width();
		}
		if (left < end) {
			fill(side, left, y, end - left, LogicalSize(side).height());
		}
	};
	if (has(RectPart::Top)) {
		row(
			topLeft,
			kTopLeft,
			topRight,
			kTopRight,
			sides[kTop],
			box.top() - o.top());
	}
	if (has(RectPart::Bottom)) {
		row(
			bottomLeft,
			kBottomLeft,
			bottomRight,
			kBottomRight,
			sides[kBottom],
			(box.bottom()
				+ o.bottom()
				+ 1
				- LogicalSize(sides[kBottom]).height()));
	}
}

PlainShadow::PlainShadow(QWidget *parent)
: PlainShadow(parent, st::shadowFg) {
}

PlainShadow::PlainShadow(QWidget *parent, style::internal::Color color)
: RpWidget(parent)
, _color(color) {
	// Both dimensions start at line thickness, so the owner only has to stretch one of them.
	resize(st::lineWidth, st::lineWidth);
}

void PlainShadow::paintEvent(QPaintEvent *e) {
	if (_color) {
		auto p = QPainter(this);
		p.fillRect(e->rect(), _color->b);
	}
}

} // namespace Ui
