#pragma once

#include <memory>

namespace Data {
class DataExcelSelected;
} // namespace Data

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Graphics::Item::Command {

// Puts a spreadsheet selection into the scene for a bound element. An
// empty one is not put in: the element stays bound, and the scene keeps
// the selection its binding needs.
void PutExcelSelected(
	Graphics::Scene *scene,
	const std::shared_ptr<Data::DataExcelSelected> &selection);

} // namespace Graphics::Item::Command
