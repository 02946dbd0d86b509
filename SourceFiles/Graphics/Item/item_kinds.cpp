// The element kinds of the label files and their builders.
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_table.h"

namespace Graphics::Item {

void RegisterStandardKinds() {
	// Each element kind adds its builder here, e.g.
	// RegisterKind(4, [](const auto &record, const ReadContext &context) {
	// 	return std::make_unique<Text>(record, context);
	// });
	RegisterKind(15, [](const auto &record, const ReadContext &context) {
		return std::make_unique<Table>(record, context);
	});
}

} // namespace Graphics::Item
