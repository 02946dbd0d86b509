#include "Graphics/Item/item_factory.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_record_bounds.h"
#include "base/logs.h"

#include <map>

namespace Graphics::Item {
namespace {

std::map<int, Builder> &Builders() {
	static auto result = std::map<int, Builder>();
	return result;
}

// GUI thread only, like the elements; the standard kinds register
// through RegisterKind, which comes back here.
void EnsureStandardKinds() {
	static auto done = false;
	if (!done) {
		done = true;
		RegisterStandardKinds();
	}
}

} // namespace

void RegisterKind(int kind, Builder builder) {
	EnsureStandardKinds();
	if (builder) {
		Builders()[kind] = std::move(builder);
	} else {
		Builders().erase(kind);
	}
}

bool IsKindRegistered(int kind) {
	EnsureStandardKinds();
	return Builders().contains(kind);
}

std::unique_ptr<Base> BuildFromRecord(
		const nlohmann::json &record,
		const ReadContext &context) {
	EnsureStandardKinds();
	const auto type = Json::Find(record, "type");
	if (!type || !type->is_number()) {
		return nullptr;
	}
	const auto kind = Json::RequiredInt(record, "type");
	const auto i = Builders().find(kind);
	if (i == Builders().end()) {
		return nullptr;
	}
	try {
		const auto bounded = Bounds::Bounded(record, kind);
		return i->second(bounded ? *bounded : record, context);
	} catch (const RecordError &error) {
		LOG(("Elements: a record of kind %1 was skipped, no valid \"%2\"."
			).arg(kind
			).arg(QString::fromStdString(error.key())));
	} catch (const nlohmann::json::exception &error) {
		LOG(("Elements: a record of kind %1 was skipped, JSON error %2."
			).arg(kind
			).arg(error.id));
	}
	return nullptr;
}

} // namespace Graphics::Item
