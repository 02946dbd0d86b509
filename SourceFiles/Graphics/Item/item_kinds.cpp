// The element kinds of the label files and their builders.
#include "Graphics/Item/item_factory.h"

#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"

#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_shape.h"

namespace Graphics::Item {
namespace {

// A record bound to a spreadsheet column: by the reader or by its keys.
[[nodiscard]] bool MatchesExcel(
		const nlohmann::json &record,
		const ReadContext &context) {
	// The key has to hold a real boolean: a 1 is read as not bound.
	return context.matchExcel
		|| Json::OptionalBool(record, "isMatchExcel").value_or(false);
}

// A record bound to a serial number: by the reader, or it names one.
[[nodiscard]] bool MatchesSerialNumber(
		const nlohmann::json &record,
		const ReadContext &context) {
	// A missing, empty or non-string "serialNoType" names no serial number.
	return context.matchSerialNumber
		|| !Json::OptionalString(record, "serialNoType").value_or(QString()).isEmpty();
}

} // namespace

// Binds the type numbers of the records to functions that build the elements. The numbers belong
// to the file format, and Line also returns its 10 from ID(), so the two must agree. A RecordError
// thrown in a constructor passes through these functions to their caller.
void RegisterStandardKinds() {
	// The flags are passed by position and a swapped pair may still compile, so check the order
	// against the constructor.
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
	// The parent comes before the flags here, while Text takes it last.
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
	// Bound by the same two tests as Text, but given no mirror or rendering flags.
	RegisterKind(14, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Rfid>(
			record,
			context.ratio,
			MatchesExcel(record, context),
			MatchesSerialNumber(record, context),
			context.parent);
	});
	// Table receives the whole context, so its constructor picks the fields it uses.
	RegisterKind(15, [](const auto &record, const ReadContext &context) {
		return std::make_unique<Table>(record, context);
	});
	// One builder serves types 0 and 2; the record goes along, so its "type" can still be read.
	const auto image = [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Image>(record, context.header, float(context.ratio), context.parent, context.printRendering);
	};
	RegisterKind(0, image);
	RegisterKind(2, image);
	// The false fills a parameter that Line ignores, and printRendering arrives there as
	// noAntialiasing.
	RegisterKind(10, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Line>(record, float(context.ratio), context.parent, false, context.printRendering);
	});
	RegisterKind(11, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Shape>(record, float(context.ratio), context.parent, false);
	});
	// The reader's two match flags go in directly, without the look at the record's keys that Text
	// and Rfid get.
	RegisterKind(5, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<QrCode>(record, float(context.ratio), context.matchExcel, context.matchSerialNumber, context.mirror, context.parent, context.printRendering, context.codeDotsPerUnit);
	});
	// Takes its arguments in the same order as QrCode.
	RegisterKind(9, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<BarCode>(record, float(context.ratio), context.matchExcel, context.matchSerialNumber, context.mirror, context.parent, context.printRendering, context.codeDotsPerUnit);
	});
}

} // namespace Graphics::Item
