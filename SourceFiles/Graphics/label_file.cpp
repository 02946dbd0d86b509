/*
 * Turns label documents into JSON and back: the envelope and its "size" header, the spreadsheet
 * keys and the clipboard packing of element records. Element records pass through unchanged;
 * ColumnKindsFromLayers alone looks inside them. The size and element limits are checked in two
 * places: PassedLimitBeforeReading scans raw text without building a tree, and PassedLimit takes a
 * byte count and, when there is one, the parsed document. No function keeps state between calls,
 * and absent keys become defaults or empty optionals.
 */
#include "Graphics/label_file.h"

#include "Graphics/Item/item_json.h"
#include "base/logs.h"
#include "lang/lang_instance.h"
#include "util/json_util.h"

#include <QtCore/QDataStream>

#include <algorithm>
#include <cmath>

namespace Graphics::LabelFile {
namespace {

using nlohmann::json;

// The kind given to a bound record without a "type", so that it still takes its place in the
// column's list.
constexpr auto kMissingKind = 9999;

[[nodiscard]] std::string Utf8(const QString &text) {
	return text.toStdString();
}

// Takes a set or a vector: a set comes out ascending and without repeats, a vector in its own
// order.
template <typename Container>
[[nodiscard]] json Integers(const Container &values) {
	// Starting from an array makes an empty selection [] and not null.
	auto result = json::array();
	for (const auto value : values) {
		result.push_back(value);
	}
	return result;
}

// Every integer of an array key, in order.
[[nodiscard]] std::vector<int> ReadIntegers(const json &document, const char *key) {
	auto result = std::vector<int>();
	if (const auto array = Item::Json::OptionalArray(document, key)) {
		for (const auto &value : *array) {
			// Other values are skipped, so the result can be shorter than the array: [1, "2", 3.5,
			// 4] gives 1 and 4.
			if (value.is_number_integer()) {
				result.push_back(Util::JsonUtil::jsonToInt(value));
			}
		}
	}
	return result;
}

} // namespace

bool CanLayOut(const Core::Label &label) {
	const auto side = [](double value) {
		return std::isfinite(value) && value > 0. && value <= kLabelSideLimit;
	};
	const auto margin = [](double value) {
		return std::isfinite(value) && std::abs(value) <= kLabelSideLimit;
	};
	// The last two checks look at what the margins leave: a width of 50 with margins of 30 and 20
	// leaves 0 and is refused. Margins may be negative and then widen the area, so it has to meet
	// the upper limit too.
	return side(label.width)
		&& side(label.height)
		&& margin(label.editTop)
		&& margin(label.editBottom)
		&& margin(label.editLeft)
		&& margin(label.editRight)
		&& side(label.width - label.editLeft - label.editRight)
		&& side(label.height - label.editTop - label.editBottom);
}

QRectF SceneArea(const QRectF &area) {
	const auto usable = [](double value) {
		return std::isfinite(value) && value > 0.;
	};
	// The origin may be negative but has to be finite. One bad value drops the whole rectangle,
	// origin included.
	if (usable(area.width())
		&& usable(area.height())
		&& std::isfinite(area.x())
		&& std::isfinite(area.y())) {
		return area;
	}
	LOG(("Scene: a label area of %1 x %2 has no room; one unit is used."
		).arg(area.width()
		).arg(area.height()));
	return QRectF(0., 0., 1., 1.);
}

// Counts the entries of the top-level "layers" array as the text is read,
// and stops the reading past the limit: nothing of it is kept.
class LayerCounter final : public nlohmann::json_sax<json> {
public:
	bool null() override {
		return value();
	}
	bool boolean(bool) override {
		return value();
	}
	bool number_integer(number_integer_t) override {
		return value();
	}
	bool number_unsigned(number_unsigned_t) override {
		return value();
	}
	bool number_float(number_float_t, const string_t &) override {
		return value();
	}
	bool string(string_t &) override {
		return value();
	}
	bool binary(binary_t &) override {
		return value();
	}
	bool start_object(std::size_t) override {
		return open(false);
	}
	bool key(string_t &name) override {
		// Depth 1 is the inside of the top-level object, so a "layers" key within an element does
		// not count. Each later key sets the flag anew, so only the value right after "layers" can
		// be taken for the array.
		_layersKey = (_depth == 1) && (name == "layers");
		return true;
	}
	bool end_object() override {
		return close();
	}
	bool start_array(std::size_t) override {
		return open(true);
	}
	bool end_array() override {
		return close();
	}
	bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override {
		// Ends the scan with the count reached so far, so malformed text by itself is not reported
		// as a limit.
		return false;
	}

	[[nodiscard]] bool passed() const {
		// Exactly 2000 entries are allowed; the 2001st makes the callbacks return false, which
		// stops the parser.
		return _count > kDocumentMaxElements;
	}

private:
	bool value() {
		return counted();
	}
	bool open(bool array) {
		// The container is counted at its parent's depth, before going down. In
		// {"layers":[{"a":[1]},2]} the array opens at depth 1 and is not counted, the object and
		// the 2 are met at depth 2 and give 2, and the inner array at depth 3 adds nothing.
		if (!counted()) {
			return false;
		}
		if (_depth == 1 && array && _layersKey) {
			_inLayers = true;
		}
		++_depth;
		return true;
	}
	bool close() {
		--_depth;
		// Back at depth 1 a top-level value has ended, so entries of the next one are not taken
		// for layers. The count is kept, so repeated "layers" arrays add up.
		if (_depth == 1) {
			_inLayers = false;
			_layersKey = false;
		}
		return true;
	}
	// An entry of the layers array begins.
	bool counted() {
		if (_inLayers && _depth == 2) {
			++_count;
		}
		return !passed();
	}

	int _depth = 0;
	bool _layersKey = false;
	bool _inLayers = false;
	int _count = 0;

};

DocumentLimit PassedLimitBeforeReading(const QByteArray &utf8) {
	// The size goes first, so a text past it is not scanned at all.
	if (const auto limit = PassedLimit(utf8.size());
			limit != DocumentLimit::None) {
		return limit;
	}
	// The parser's result is dropped because it is false both for malformed text and for a stop at
	// the limit; the counter tells the two apart.
	auto counter = LayerCounter();
	(void)json::sax_parse(
		utf8.constData(),
		utf8.constData() + utf8.size(),
		&counter,
		json::input_format_t::json,
		false);
	return counter.passed() ? DocumentLimit::Elements : DocumentLimit::None;
}

DocumentLimit PassedLimit(std::int64_t bytes, const json *document) {
	// A document past both limits is reported as Size. Exactly 96 MiB still passes.
	if (bytes > kDocumentMaxBytes) {
		return DocumentLimit::Size;
	} else if (document && document->is_object()) {
		const auto layers = document->find("layers");
		if (layers != document->end()
			&& layers->is_array()
			&& layers->size() > std::size_t(kDocumentMaxElements)) {
			return DocumentLimit::Elements;
		}
	}
	return DocumentLimit::None;
}

QString LimitMessage(DocumentLimit limit, bool saving) {
	switch (limit) {
	case DocumentLimit::Size:
		return Lang::details::Current(saving
			? lng_label_file_too_large_save
			: lng_label_file_too_large_open);
	case DocumentLimit::Elements:
		return Lang::details::Current(saving
			? lng_label_file_too_many_elements_save
			: lng_label_file_too_many_elements_open);
	case DocumentLimit::None:
		break;
	}
	return QString();
}

json WriteSize(const DocumentHeader &header) {
	const auto &label = header.label;
	// The library makes an object of this list because each entry is a pair that begins with a
	// string; one entry of another shape would turn the whole into an array. For the cloud only
	// the id of a custom stock changes, its name and isCustom stay.
	return json{
		{ "labelId", (header.forCloud && label.isCustom)
			? std::string("0")
			: Utf8(label.labelId) },
		{ "width", double(label.width) },
		{ "height", double(label.height) },
		{ "editTop", label.editTop },
		{ "editBottom", label.editBottom },
		{ "editLeft", label.editLeft },
		{ "editRight", label.editRight },
		{ "labelName", Utf8(label.labelName) },
		{ "isCustom", label.isCustom },
		{ "direction", label.direction },
		{ "previewUrl", Utf8(label.previewUrl) },
		{ "lang", header.language },
	};
}

json WriteDocument(const DocumentHeader &header, json layers) {
	const auto &label = header.label;
	// Only type 1 can be locked: with adaptiveLength off it writes isLockLabel 1, with it on 0,
	// and other types write 0 either way.
	const auto continuous = (label.labelType == 1);
	return json{
		{ "editorType", label.labelType },
		{ "direct", (header.direction == DirectionTurned) ? 1 : 0 },
		{ "size", WriteSize(header) },
		{ "lang", header.language },
		{ "version", kVersion },
		{ "layers", layers.is_array() ? std::move(layers) : json::array() },
		{ "width", double(label.width) },
		{ "height", double(label.height) },
		{ "isLockLabel", (continuous && !header.adaptiveLength) ? 1 : 0 },
		{ "pageDirect", (header.pageDirection == DirectionTurned) ? 1 : 0 },
	};
}

// Adds to the document or replaces keys it has. An absent columnKinds is written as an empty
// string and an absent rowIndex as 1, so the file does not show that they were absent.
void WriteSheetKeys(json &document, const SheetKeys &keys) {
	document["excelPath"] = Utf8(keys.excelPath);
	document["excelSelectedRows"] = Integers(keys.selectedRows);
	document["excelSelectedColumns"] = Integers(keys.selectedColumns);
	document["excelVisibledColumns"] = Integers(keys.visibleColumns);
	document["excelSelectedSheet"] = keys.selectedSheet;
	document["excelFirstRowAsHeader"] = keys.firstRowAsHeader;
	document["excelVerticalArrangement"] = keys.verticalArrangement;
	document["excelSelectedSheetColTypes"] = Utf8(keys.columnKinds.value_or(QString()));
	document["excelSelectedRowIndex"] = keys.rowIndex.value_or(1);
}

std::optional<SheetKeys> ReadSheetKeys(const json &document) {
	using namespace Item::Json;
	const auto path = OptionalString(document, "excelPath");
	if (!path || !OptionalArray(document, "layers")) {
		return std::nullopt;
	}
	auto result = SheetKeys();
	result.excelPath = *path;
	for (const auto row : ReadIntegers(document, "excelSelectedRows")) {
		// Rows and visible columns lose repeats and order in their sets, while selectedColumns
		// keeps both.
		result.selectedRows.insert(row);
	}
	result.selectedColumns = ReadIntegers(document, "excelSelectedColumns");
	for (const auto column : ReadIntegers(document, "excelVisibledColumns")) {
		result.visibleColumns.insert(column);
	}
	result.selectedSheet = OptionalInt(document, "excelSelectedSheet").value_or(0);
	result.firstRowAsHeader = OptionalBool(
		document,
		"excelFirstRowAsHeader").value_or(false);
	result.verticalArrangement = OptionalBool(
		document,
		"excelVerticalArrangement").value_or(false);
	// These two stay empty when absent, so a caller can tell a missing key from a default.
	result.columnKinds = OptionalString(document, "excelSelectedSheetColTypes");
	result.rowIndex = OptionalInt(document, "excelSelectedRowIndex");
	return result;
}

int CurrentRowFromIndex(int rowIndex) {
	// 3 gives 2, and 1, 0 or a negative index gives 0. Raising to 1 before subtracting also keeps
	// the lowest int from overflowing.
	return std::max(rowIndex, 1) - 1;
}

ColumnKinds ColumnKindsFromLayers(const json &layers) {
	using namespace Item::Json;
	// The two lists are indexed differently: records bound to columns 2 and then 0 give columns
	// {2, 0}, but kinds has three places, with kinds[1] empty.
	auto result = ColumnKinds();
	if (!layers.is_array()) {
		return result;
	}
	for (const auto &record : layers) {
		if (!record.is_object()
			|| !OptionalBool(record, "isMatchExcel").value_or(false)
			|| OptionalBool(record, "isMirrorSelected").value_or(false)) {
			continue;
		}
		const auto column = OptionalInt(record, "excelTextColumn");
		// The column becomes an index into kinds below, so a negative one must not get through.
		if (!column || *column < 0) {
			continue;
		}
		const auto kind = OptionalInt(record, "type").value_or(kMissingKind);
		const auto codes = (kind == 5 || kind == 9 || kind == 14)
			? [&] {
				const auto value = Find(record, "codes");
				return value ? Util::JsonUtil::jsonToInt(*value) : 0;
			}()
			: 0;
		if (std::find(result.columns.begin(), result.columns.end(), *column)
			== result.columns.end()) {
			result.columns.push_back(*column);
		}
		// Only grows, so the lists of earlier records stay and the index below is in range.
		if (result.kinds.size() <= std::size_t(*column)) {
			result.kinds.resize(std::size_t(*column) + 1);
		}
		// One single-entry map per record, so two elements of the same kind on a column are both
		// listed.
		result.kinds[*column].push_back({ { kind, codes } });
	}
	return result;
}

QByteArray WriteClipboard(const QList<QByteArray> &records) {
	auto result = QByteArray();
	auto stream = QDataStream(&result, QIODevice::WriteOnly);
	for (const auto &record : records) {
		// No record count is written; the reader goes on until the data ends. An empty list gives
		// empty data.
		stream << record;
	}
	return result;
}

QList<QByteArray> ReadClipboard(const QByteArray &data) {
	auto result = QList<QByteArray>();
	auto stream = QDataStream(data);
	while (!stream.atEnd()) {
		auto record = QByteArray();
		stream >> record;
		// Checked before the append, so a record cut short is dropped and the whole ones before it
		// are kept.
		if (stream.status() != QDataStream::Ok) {
			break;
		}
		result.push_back(record);
	}
	return result;
}

std::optional<json> ParseRecord(const QByteArray &text) {
	auto error = QString();
	auto result = Util::JsonUtil::readJson(text, &error);
	if (!result) {
		DEBUG_LOG(("Error desc: %1").arg(error));
	} else if (!result->is_object()) {
		DEBUG_LOG(("Error desc: not a JSON object"));
		// Valid JSON of another kind, such as [] or 5, also becomes nothing, so a returned value
		// can be used as an object.
		result = std::nullopt;
	}
	return result;
}

} // namespace Graphics::LabelFile
