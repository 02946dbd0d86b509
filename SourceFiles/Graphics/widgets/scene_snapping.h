#pragma once

#include "base/timer.h"

#include <QtCore/QLineF>
#include <QtCore/QList>
#include <QtCore/QPointF>

#include <memory>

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
	Scene *_scene = nullptr;

};

} // namespace Graphics
