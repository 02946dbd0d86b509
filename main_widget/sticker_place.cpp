/*
 * Computes the top left point at which the sticker picker opens. For the two side bars it is a
 * fixed scaled offset from the bar, returned at once; for an element it is a spot beside the
 * element, mapped to the parent and then kept within the main widget's height.
 */
#include "main_widget/sticker_place.h"

#include "ui/style/style_core_scale.h"

namespace Main {

QPoint StickerListPosition(const StickerPlacement &place) {
	const auto s = [](int value) { return style::ConvertScale(value); };
	switch (place.type) {
	case StickerShowType::LeftBar:
		return QPoint(place.leftBar.right(), place.leftBar.top() + s(165));
	case StickerShowType::RightBar:
		return QPoint(
			place.rightBar.left() - place.picker.width(),
			place.rightBar.top() + s(74));
	case StickerShowType::Element:
		break;
	}
	const auto gap = s(20);
	const auto top = place.toolBarHeight
		+ (place.hasView ? place.rulerBottom : place.corner.height());
	const auto leftWidth = place.leftBar.width();
	const auto rx = leftWidth + place.bottomRight.x() + place.corner.width();
	const auto lx = leftWidth + place.topLeft.x() + place.corner.width();
	// Centres the picker on the element's height: an element of 100 and a picker of 300 move it up
	// by 100.
	auto y = top
		+ place.topLeft.y()
		+ int((place.elementHeight - place.picker.height()) / 2);
	auto x = 0;
	// The right side is tried first, then the left. With a main width of 1000, a picker of 300 and
	// a gap of 20, rx 680 still opens right at 700; rx 700 with lx 500 opens left at 180.
	if (place.mainSize.width() - rx >= place.picker.width() + gap) {
		x = rx + gap;
	} else if (lx >= place.picker.width()) {
		x = lx - place.picker.width() - gap;
	} else {
		x = place.mainSize.width() - place.picker.width();
		y = place.toolBarHeight;
	}
	auto result = place.mapToParent
		? place.mapToParent(QPoint(x, y))
		: QPoint(x, y);
	if (result.y() < 0) {
		result.setY(0);
	} else if (result.y() + place.picker.height() > place.mainSize.height()) {
		result.setY(place.mainSize.height() - place.picker.height());
	}
	return result;
}

} // namespace Main
