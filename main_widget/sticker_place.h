#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <functional>

namespace Main {

// Where the sticker picker opens from.
enum class StickerShowType {
	LeftBar = 0,
	RightBar = 1,
	Element = 2,
};

// What the picker's place depends on, in the main widget's coordinates.
struct StickerPlacement {
	StickerShowType type = StickerShowType::LeftBar;
	QSize picker;
	QRect leftBar;
	QRect rightBar;
	int toolBarHeight = 0;
	// For an element: whether a view is current, its horizontal ruler's
	// bottom, the element's corners mapped to view coordinates and its
	// height in scene units; the corner widget's size.
	bool hasView = false;
	int rulerBottom = 0;
	QPoint topLeft;
	QPoint bottomRight;
	double elementHeight = 0.;
	QSize corner;
	QSize mainSize;
	// From the view's coordinates to its parent's.
	std::function<QPoint(QPoint)> mapToParent;
};

[[nodiscard]] QPoint StickerListPosition(const StickerPlacement &place);

} // namespace Main
