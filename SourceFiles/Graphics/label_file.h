#pragma once

#include "Graphics/graphics_template.h"
#include "core/label.h"

#include <QtCore/QByteArray>
#include <cstdint>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <vector>

// The label document format: the envelope and its "size" header, the
// spreadsheet-binding keys and the clipboard form of elements. The keys of
// the element records are in Item/item_json.h.
namespace Graphics::LabelFile {

// The clipboard and drag data of elements.
inline constexpr auto kClipboardMimeType = "application/x-korvid-qgraphicsite";
inline constexpr auto kDragProperty = "Korvid-Drag";
inline constexpr auto kVersion = 1000;

// What the document writer puts around the element records.
struct DocumentHeader {
	Core::Label label;
	Direction direction = DirectionNormal;
	Direction pageDirection = DirectionNormal;
	// The interface language setting.
	int language = 0;
	// The length of a continuous label follows its content.
	bool adaptiveLength = false;
	// Written for the cloud: a custom stock is written with the id "0".
	bool forCloud = false;
};

// The longest side, in mm, of a label that can be laid out: ten times the
// longest the editor offers.
inline constexpr auto kLabelSideLimit = 10'000.;

// Whether a label stock's size and margins give an area to lay out: every
// value finite, the sides and the printable area above 0 and within the
// limit. A document of another label is not opened.
[[nodiscard]] bool CanLayOut(const Core::Label &label);

// The scene rectangle for a label area: the area when it has one, else
// one unit at the origin. A scene without a rectangle of its own takes the
// bounds of its elements, which the RFID element follows: it would grow
// without end.
[[nodiscard]] QRectF SceneArea(const QRectF &area);

// What a label document may hold to be read or saved: room for a picture
// at the largest file the program reads (64 MiB, 85.4 MiB as base64) and
// the rest of a label, and far more elements than a label shows (each
// costs the editor up to 40 KB and half a millisecond to build).
inline constexpr auto kDocumentMaxBytes = std::int64_t(96) * 1024 * 1024;
inline constexpr auto kDocumentMaxElements = 2'000;

enum class DocumentLimit {
	None,
	Size,
	Elements,
};

// The limit a document passes: its text's size in bytes, then the records
// of its "layers" array (a document not yet parsed gives none).
[[nodiscard]] DocumentLimit PassedLimit(
	std::int64_t bytes,
	const nlohmann::json *document = nullptr);
// The same for a document's text before it is parsed: the records are
// counted as the text is read, nothing of it kept, and the count stops at
// the limit.
[[nodiscard]] DocumentLimit PassedLimitBeforeReading(const QByteArray &utf8);
// The user's message for a limit passed, opening or saving a label.
[[nodiscard]] QString LimitMessage(DocumentLimit limit, bool saving);

[[nodiscard]] nlohmann::json WriteSize(const DocumentHeader &header);
// The top-level object with the records, topmost first.
[[nodiscard]] nlohmann::json WriteDocument(
	const DocumentHeader &header,
	nlohmann::json layers);

// The spreadsheet binding of a document.
struct SheetKeys {
	QString excelPath;
	std::set<int> selectedRows;
	std::vector<int> selectedColumns;
	std::set<int> visibleColumns;
	int selectedSheet = 0;
	bool firstRowAsHeader = false;
	bool verticalArrangement = false;
	// The element kinds per column, as the spreadsheet selection writes it.
	std::optional<QString> columnKinds;
	// The row the bound elements carry, counted from 1.
	std::optional<int> rowIndex;
};

void WriteSheetKeys(nlohmann::json &document, const SheetKeys &keys);
// Nothing unless "excelPath" is a string and "layers" an array.
[[nodiscard]] std::optional<SheetKeys> ReadSheetKeys(const nlohmann::json &document);
// The scene's current row (from 0) for a read "excelSelectedRowIndex".
[[nodiscard]] int CurrentRowFromIndex(int rowIndex);

// The bound columns of the records and the element kinds per column,
// when a document gives none: {kind: sub-kind} maps, the sub-kind being
// "codes" for codes and RFID, 0 otherwise.
struct ColumnKinds {
	std::vector<int> columns;
	std::vector<std::vector<std::map<int, int>>> kinds;
};
[[nodiscard]] ColumnKinds ColumnKindsFromLayers(const nlohmann::json &layers);

// Element records on the clipboard: each record's UTF-8 JSON text,
// length-prefixed in a Qt data stream.
[[nodiscard]] QByteArray WriteClipboard(const QList<QByteArray> &records);
[[nodiscard]] QList<QByteArray> ReadClipboard(const QByteArray &data);
// One record's text parsed; nothing (and the parser's message in the debug
// log) when it is no JSON object.
[[nodiscard]] std::optional<nlohmann::json> ParseRecord(const QByteArray &text);

} // namespace Graphics::LabelFile
