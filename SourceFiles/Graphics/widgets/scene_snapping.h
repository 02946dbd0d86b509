#pragma once

#include "base/timer.h"

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Graphics {

class Scene;

// The guides shown while elements move and the clipboard's paste steps.
struct SceneEditState {
	bool editAreaBoundShown = false;
	bool horCenterLineShown = false;
	bool verCenterLineShown = false;
	// The moving element's guide lines (drawn over the elements) and the
	// beyond-edge guide lines (drawn under them), scene units.
	QList<QLineF> movingItemLines;
	QList<QLineF> beyondEdgeLines;
	// The delayed hides: edit-area frame, centre lines, the two guide kinds.
	std::unique_ptr<base::Timer> editAreaTimer;
	std::unique_ptr<base::Timer> centerLineTimer;
	std::unique_ptr<base::Timer> movingLinesTimer;
	std::unique_ptr<base::Timer> beyondEdgeTimer;
	// Pasted elements are moved by this many steps from the copied place.
	int pasteCounter = 0;
};

// The geometry of snapping and guides, free of any scene.
namespace Snap {

// An offset that found no line within reach.
inline constexpr auto kNoHit = 2147483647.;

// 100 / zoom for a view zoomed out below 100 %, else 1; no view: 1.
[[nodiscard]] double ZoomFactor(std::optional<int> zoom);
// The reach of element snapping: 5 scene units times the zoom factor.
[[nodiscard]] double ElementThreshold(std::optional<int> zoom);
// The reach of label snapping: 5 interface pixels times the zoom factor.
[[nodiscard]] double LabelThreshold(std::optional<int> zoom, int interfaceScale);

// The snapped coordinate of one axis and the distance that won it.
struct Axis {
	std::optional<double> value;
	double best = std::numeric_limits<double>::max();
};

// One candidate of an axis: lines a and b closer than the threshold and
// than every earlier candidate make value the axis's result.
bool Adjust(double a, double b, double threshold, Axis &axis, double value);

struct Result {
	Axis x;
	Axis y;
};

// The new left (x) and top (y) of a dragged selection whose lines meet
// lines of the candidates; earlier candidates win ties.
[[nodiscard]] Result MovingSnap(
	const QRectF &selection,
	const std::vector<QRectF> &candidates,
	double threshold);

// The signed offset from a label line to a selection line, or kNoHit when
// it is farther than the threshold (which itself is within reach).
[[nodiscard]] double EdgeOffset(double label, double line, double threshold);
// The first of three offsets of the smallest magnitude that is not 0;
// kNoHit when none.
[[nodiscard]] double PickNonZero(double a, double b, double c);

// The lines of an element that the label snapping compares.
enum class Line {
	Left,
	HorCenter,
	Right,
	Top,
	VerCenter,
	Bottom,
};
[[nodiscard]] double LineOf(const QRectF &rect, Line line);

// The label snapping of one axis: the picked offset of the label's start,
// centre and end lines and the overall pick (kNoHit: none).
struct LabelAxis {
	double start = kNoHit;
	double centre = kNoHit;
	double end = kNoHit;
	double pick = kNoHit;
};
[[nodiscard]] LabelAxis LabelSnap(
	const QRectF &label,
	const QRectF &selection,
	bool horizontal,
	double threshold);

// A selected element as the label snapping sees it.
struct Selected {
	QRectF rect;
	bool mirror = false;
	// Under the pressed mouse button.
	bool pressed = false;
};
// Whether the selection's extreme element on the line is (one of) the
// mirror copies; pair tells whether the selection is an element with its
// own mirror copy.
[[nodiscard]] bool ExtremeIsMirror(
	const std::vector<Selected> &selection,
	Line line,
	bool &pair);

// The new position of the moving edges of an element resized by the
// handle (as it acts after the rotation) towards lines of the candidates.
[[nodiscard]] Result ScalingSnap(
	int logicPart,
	const QRectF &content,
	const std::vector<QRectF> &candidates,
	double threshold);
// The bounding rectangle after a scaling snap: the snapped edges moved
// outwards by half a handle.
[[nodiscard]] QRectF ScaledBounds(
	const QRectF &bounds,
	int logicPart,
	const Result &snap,
	QSizeF handle);

// The guide lines of one element (rect) for a moved selection: at each of
// its left, right and centre lines near a vertical line of the selection,
// and each of its top, bottom and centre lines near a horizontal one.
[[nodiscard]] QList<QLineF> ElementGuides(
	const QRectF &selection,
	const QRectF &rect,
	double tolerance);
// The guide lines along the label's edges and centre lines that the
// selection meets, reaching past the label by the extension.
[[nodiscard]] QList<QLineF> EdgeGuides(
	const QRectF &label,
	const QRectF &selection,
	double tolerance,
	const QMarginsF &extension);

} // namespace Snap

// Snapping the dragged or resized selection to the other elements and to
// the label's edges and centre lines.
class SceneSnapping final {
public:
	explicit SceneSnapping(Scene *scene);

	void calculateMovingSnapPosition(QPointF &current);
	void calculateMovingBeyondEdge(QPointF &current);
	void calculateScalingSnapPosition();
	void calculateScalingBeyondEdge();

private:
	[[nodiscard]] std::optional<int> zoom() const;
	void scale(bool toElements);

	Scene *_scene = nullptr;

};

} // namespace Graphics
