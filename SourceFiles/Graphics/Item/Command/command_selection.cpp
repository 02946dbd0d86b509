/*
 * Hands the scene a spreadsheet selection on undo and redo; a null pointer leaves the scene
 * untouched.
 */
#include "Graphics/Item/Command/command_selection.h"

#include "Graphics/widgets/graphics_scene.h"

namespace Graphics::Item::Command {

void PutExcelSelected(
		Graphics::Scene *scene,
		const std::shared_ptr<Data::DataExcelSelected> &selection) {
	if (selection) {
		scene->setExcelSelected(selection);
	}
}

} // namespace Graphics::Item::Command
