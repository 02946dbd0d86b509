#pragma once

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

namespace Graphics::Item {

class Excel;

// The record keys that bar codes and two-dimensional codes share: the
// geometry of their paint rectangle and the spreadsheet and serial-number
// binding.
namespace CodeKeys {

// "x", "y" (the unrotated scene corner of the paint rectangle), "width",
// "height" (the paint size), "rotationAngle", "locked", "zIndex",
// "scale", the mirror keys and the binding keys.
void WriteCommon(nlohmann::json &record, const Excel &item);

// The binding keys: "isMatchExcel", "excelTextColumn", "horizontalAlign",
// "verticalAlign" and, bound to a serial number, "serialNoType" and the
// serial-number fields.
void WriteBinding(nlohmann::json &record, const Excel &item);

// Reads "excelTextColumn" (bound elements), the serial-number keys (the
// required ones throw RecordError) and the alignments inside the label.
// The serial-number text is recomputed when "serialNoIndex" is present.
void ReadBinding(
	const nlohmann::json &record,
	Excel &item,
	bool matchExcel,
	bool matchSerialNumber);

// Places the element so that its paint rectangle's corner is the scene
// point, then turns it about its centre.
void Place(Excel &item, QPointF corner, int rotation);

// The keys a code reads last, before it lays itself out.
struct Placement {
	QPointF corner;
	int rotation = 0;
	bool locked = false;
	QString mirrorId;
};
// Reads "locked", "rotationAngle" and the mirror id; the corner is the
// scene point already read.
[[nodiscard]] Placement ReadPlacement(
	const nlohmann::json &record,
	QPointF corner,
	bool isMirrorSelected);
// Places the laid-out element, locks it as read and gives it its mirror
// id and its binding (ReadBinding).
void Finish(
	Excel &item,
	const Placement &placement,
	const nlohmann::json &record,
	bool matchExcel,
	bool matchSerialNumber);

// Whether the record is bound to a serial number: "serialNoType" a
// non-empty string.
[[nodiscard]] bool HasSerialNumber(const nlohmann::json &record);

} // namespace CodeKeys
} // namespace Graphics::Item
