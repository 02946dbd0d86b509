/*
 * Carries the placement, lock, mirror link and data binding of a code element into a JSON record
 * and back. Writing goes through WriteCommon, which ends with WriteBinding. Reading takes two
 * steps: ReadPlacement collects values without touching an element, and Finish applies them once
 * the element has its size, because Place depends on the paint rectangle. Finish then sets the
 * lock and the mirror id and ends with ReadBinding.
 */
#include "Graphics/Item/item_code_keys.h"

#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_json.h"

namespace Graphics::Item::CodeKeys {

void WriteCommon(nlohmann::json &record, const Excel &item) {
	const auto bounds = item.boundingRect();
	const auto paint = item.paintRect();
	// Shifts the element's corner to that of its paint rectangle: a corner at (10, 10), bounds
	// starting at (-5, -5) and paint at (0, 0) give (15, 15).
	const auto corner = item.getTopLeft() + (paint.topLeft() - bounds.topLeft());
	// The mirror id is written just while the partner sits in a scene; otherwise the key stays
	// empty.
	const auto partner = item.mirrorItem();
	auto keys = CommonKeys{
		.type = item.type(),
		.x = corner.x(),
		.y = corner.y(),
		.width = paint.width(),
		.height = paint.height(),
		.rotationAngle = item.rotation(),
		.locked = item.isLocked(),
		.zIndex = item.zValue(),
		.isMirrorSelected = item.getIsMirrorSelected(),
		.mirrorId = (partner && partner->scene()) ? item.mirrorId() : QString(),
	};
	WriteCommonKeys(record, keys);
	WriteBinding(record, item);
}

void WriteBinding(nlohmann::json &record, const Excel &item) {
	record["isMatchExcel"] = item.isMatchExcel();
	record["excelTextColumn"] = item.excelTextColumn;
	record["horizontalAlign"] = item.horizontalAlign;
	record["verticalAlign"] = item.verticalAlign;
	if (item.isMatchSerialNumber()) {
		// HasSerialNumber recognises a bound record by this key, so it has to be a non-empty
		// string.
		record["serialNoType"] = std::to_string(item.type());
		record["serialNoStart"] = item.serialNoStart;
		record["serialNoIncrement"] = item.serialNoIncrement;
		record["serialNoPrefix"] = item.serialNoPrefix.toStdString();
		record["serialNoSuffix"] = item.serialNoSuffix.toStdString();
		record["serialNoLength"] = item.serialNoLength;
		record["serialNoCurrent"] = item.serialNoCurrent;
		record["serialNoIndex"] = item.serialNoIndex;
	}
}

void ReadBinding(
		const nlohmann::json &record,
		Excel &item,
		bool matchExcel,
		bool matchSerialNumber) {
	if (matchExcel) {
		item.excelTextColumn = Json::OptionalInt(record, "excelTextColumn")
			.value_or(-1);
	}
	if (matchSerialNumber) {
		item.serialNoStart = Json::RequiredInt(record, "serialNoStart");
		item.serialNoIncrement = Json::RequiredInt(record, "serialNoIncrement");
		item.serialNoLength = Json::RequiredInt(record, "serialNoLength");
		item.serialNoPrefix = Json::OptionalString(record, "serialNoPrefix")
			.value_or(QString());
		item.serialNoSuffix = Json::OptionalString(record, "serialNoSuffix")
			.value_or(QString());
		item.serialNoCurrent = Json::OptionalInt(record, "serialNoCurrent")
			.value_or(item.serialNoStart);
		// Recomputing replaces the serialNoCurrent read above: start 5, increment 2 and index 3
		// give 11.
		if (const auto index = Json::OptionalInt(record, "serialNoIndex")) {
			item.serialNoIndex = *index;
			item.updateSerialNumberText();
		}
	}
	// A missing value or one outside 1 to 3 becomes 0, which moveAlign treats as no alignment.
	const auto alignment = [&](const char *key) {
		const auto value = Json::OptionalInt(record, key).value_or(0);
		return (value >= 1 && value <= 3) ? value : 0;
	};
	item.horizontalAlign = alignment("horizontalAlign");
	item.verticalAlign = alignment("verticalAlign");
	// Comes last because it moves the element by the two alignments just read.
	item.moveAlign();
}

void Place(Excel &item, QPointF corner, int rotation) {
	// Position and paint rectangle differ by the margin: for a corner at (30, 20) and a paint
	// rectangle starting at (4, 4) the position is (26, 16).
	item.setPos(corner - item.paintRect().topLeft());
	item.setTransformOriginPoint(item.boundingRect().center());
	item.setRotation(rotation);
}

Placement ReadPlacement(
		const nlohmann::json &record,
		QPointF corner,
		bool isMirrorSelected) {
	auto result = Placement{ corner };
	result.locked = ReadLocked(record);
	result.rotation = ReadRotation(record);
	result.mirrorId = ReadMirrorKeys(record, isMirrorSelected).mirrorId;
	return result;
}

void Finish(
		Excel &item,
		const Placement &placement,
		const nlohmann::json &record,
		bool matchExcel,
		bool matchSerialNumber) {
	// Placed before it is locked, since a locked element refuses to move.
	Place(item, placement.corner, placement.rotation);
	item.setLocked(placement.locked);
	item.setMirrorId(placement.mirrorId);
	ReadBinding(record, item, matchExcel, matchSerialNumber);
}

bool HasSerialNumber(const nlohmann::json &record) {
	const auto type = Json::OptionalString(record, "serialNoType");
	return type && !type->isEmpty();
}

} // namespace Graphics::Item::CodeKeys
