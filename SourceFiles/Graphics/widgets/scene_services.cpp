/*
 * Keeps one shared set of scene callbacks, empty until the first install and replaced whole by
 * each later one.
 */
#include "Graphics/widgets/scene_services.h"

namespace Graphics {
namespace {

SceneServices &Installed() {
	static auto result = SceneServices();
	return result;
}

} // namespace

void SetSceneServices(SceneServices services) {
	Installed() = std::move(services);
}

const SceneServices &InstalledSceneServices() {
	return Installed();
}

} // namespace Graphics
