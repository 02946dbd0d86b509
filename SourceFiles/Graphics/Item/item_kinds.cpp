// The element kinds of the label files and their builders.
#include "Graphics/Item/item_factory.h"

#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"

namespace Graphics::Item {
namespace {

// A record bound to a spreadsheet column: by the reader or by its keys.
[[nodiscard]] bool MatchesExcel(
		const nlohmann::json &record,
		const ReadContext &context) {
	return context.matchExcel
		|| Json::OptionalBool(record, "isMatchExcel").value_or(false);
}

// A record bound to a serial number: by the reader, or it names one.
[[nodiscard]] bool MatchesSerialNumber(
		const nlohmann::json &record,
		const ReadContext &context) {
	return context.matchSerialNumber
		|| !Json::OptionalString(record, "serialNoType").value_or(QString()).isEmpty();
}

} // namespace

void RegisterStandardKinds() {
	RegisterKind(4, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Text>(
			record,
			context.ratio,
			MatchesExcel(record, context),
			MatchesSerialNumber(record, context),
			context.mirror,
			context.renderOnly,
			context.printRendering,
			context.parent);
	});
	RegisterKind(3, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Time>(
			record,
			context.ratio,
			context.parent,
			context.renderOnly,
			context.printRendering);
	});
	RegisterKind(12, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Address>(record, context.ratio, context.parent);
	});
	RegisterKind(13, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<SerialNumber>(
			record,
			context.ratio,
			context.parent,
			context.renderOnly,
			context.printRendering);
	});
	RegisterKind(14, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Rfid>(
			record,
			context.ratio,
			MatchesExcel(record, context),
			MatchesSerialNumber(record, context),
			context.parent);
	});
	RegisterKind(15, [](const auto &record, const ReadContext &context) {
		return std::make_unique<Table>(record, context);
	});
}

} // namespace Graphics::Item
