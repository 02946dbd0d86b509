#include "Graphics/widgets/scene_snapping.h"

#include "Graphics/widgets/graphics_scene.h"

namespace Graphics {

SceneSnapping::SceneSnapping(Scene *scene)
: _scene(scene) {
}

void SceneSnapping::calculateMovingSnapPosition(QPointF &current) {
	(void)current;
}

void SceneSnapping::calculateMovingBeyondEdge(QPointF &current) {
	(void)current;
}

void SceneSnapping::calculateScalingSnapPosition() {
}

void SceneSnapping::calculateScalingBeyondEdge() {
}

} // namespace Graphics
