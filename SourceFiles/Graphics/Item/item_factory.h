#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class QGraphicsItem;

namespace Graphics {
class Template;
} // namespace Graphics

namespace Graphics::Item {

class Base;

// What an element's JSON constructor receives beside its record.
struct ReadContext {
	// Multiplies every length of the record: 1 in the editor and in
	// previews, the printer's dots per inch over 203 for printing.
	double ratio = 1.;
	// The spreadsheet row the scene reads for.
	int row = 0;
	// The scene only renders the label (a preview), or renders it to print.
	bool renderOnly = false;
	bool printRendering = false;
	// A preview of a print: codes settle at these printer dots a unit
	// within the frame their record gives, as the print settles them;
	// 0 elsewhere.
	double codeDotsPerUnit = 0.;
	// The record is bound to a spreadsheet column or to a serial number.
	bool matchExcel = false;
	bool matchSerialNumber = false;
	// The element is built as the mirror copy of another.
	bool mirror = false;
	// The document header (the image elements keep it).
	std::shared_ptr<Graphics::Template> header;
	QGraphicsItem *parent = nullptr;
};

// Builds an element of one kind from its record. Reading a required key
// that the record lacks throws RecordError (Json::Required...).
using Builder = std::function<std::unique_ptr<Base>(
	const nlohmann::json &record,
	const ReadContext &context)>;

// The builder of a kind ("type" of the record); an empty one removes it.
void RegisterKind(int kind, Builder builder);
[[nodiscard]] bool IsKindRegistered(int kind);

// The element of a record: nothing for a record that is not an object, has
// no integer "type" or a kind without a builder; nothing either, with the
// kind and the key in the log, when the record lacks a required key or
// gives a position or size out of range. Long texts are cut first
// (Bounds::Bounded).
[[nodiscard]] std::unique_ptr<Base> BuildFromRecord(
	const nlohmann::json &record,
	const ReadContext &context);

// Registers the element kinds of the program; run once, before the first
// record is built.
void RegisterStandardKinds();

} // namespace Graphics::Item
