#pragma once

#include "Graphics/widgets/graphics_scene.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>
#include <vector>

// The geometry of aligning, spacing and sizing selected elements, free of
// any scene.
namespace Graphics::Arrange {

// The line an alignment brings the elements to.
enum class AlignKind {
	Left,
	HorCenter,
	Right,
	Top,
	VerCenter,
	Bottom,
};

// What a tool-bar alignment runs for a print direction, and the label
// alignment (anchor and axis: 0 horizontal, 1 vertical) it leaves on a
// bound element.
struct AlignChoice {
	AlignKind kind = AlignKind::Left;
	Scene::AlignDirection anchor = Scene::AlignDirection::LeftOrTop;
	int axis = 0;
};
// Indices 11 to 16; with print direction 1 the axes swap as on screen.
[[nodiscard]] std::optional<AlignChoice> AlignFor(
	ToolBar::Index index,
	int printDirection);

[[nodiscard]] bool IsHorizontal(AlignKind kind);
// 1 start, 2 centre, 3 end.
[[nodiscard]] int AnchorOf(AlignKind kind);

// The offset that brings one element's content to the label's line.
[[nodiscard]] QPointF SingleOffset(
	AlignKind kind,
	const QRectF &label,
	const QRectF &content);

// An unlocked selected element as the alignment of several sees it.
struct AlignElement {
	QRectF content;
	QRectF bounds;
};
// The element whose line the others take: the smallest left or largest
// right or bottom of the bounding rectangles, the smallest top of the
// contents; the first wins ties. -1 for none.
[[nodiscard]] int ReferenceIndex(
	AlignKind kind,
	const std::vector<AlignElement> &elements);
// One offset per element, or nothing to do: to the reference's line (or
// the centre of their area) while aligning to the selection, else the
// group moved as one onto the label's line.
[[nodiscard]] std::optional<std::vector<QPointF>> GroupOffsets(
	AlignKind kind,
	const QRectF &label,
	const std::vector<AlignElement> &elements,
	bool toSelection);

// An arranged element's near and far edge on the arrangement's axis.
struct Span {
	double nearEdge = 0.;
	double farEdge = 0.;
};
// The element (index into the spans) and the offset it moves by.
struct Spacing {
	int index = 0;
	double offset = 0.;
};
// Equal gaps between the elements, in arrangement order (the first and
// the last keep their place); empty when nothing is to move.
[[nodiscard]] std::vector<Spacing> EquidistantOffsets(
	const std::vector<Span> &spans);

// The size the position bar's width (field 3) or height (field 4) edit
// gives an element of the kind: images, stickers and two-dimensional
// codes keep their shape.
[[nodiscard]] QSizeF EditedSize(
	int kind,
	int codeFormat,
	QSizeF size,
	QSizeF minimum,
	int field,
	double value);

} // namespace Graphics::Arrange
