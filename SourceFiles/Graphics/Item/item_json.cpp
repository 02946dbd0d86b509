/*
 * Turns element records into typed values and back. Reading goes through Json::Find, for which a
 * null is the same as a missing key; the required readers turn a failed lookup or type check into
 * RecordError, the optional ones into an empty result. Dump and AsWritten share WriteNumber, so a
 * number passed through AsWritten already equals what a later reading of the dumped text gives.
 * The geometry helpers rest on one rule: the record holds the content, the item a rectangle grown
 * by the handle size.
 */
#include "Graphics/Item/item_json.h"

#include "Graphics/Item/item_base.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Graphics::Item {
namespace {

using nlohmann::json;

[[noreturn]] void Missing(const char *key) {
	throw RecordError(key);
}

// The reference points into the record, so it must not be kept longer than the record lives.
const json &Member(const json &record, const char *key) {
	const auto value = Json::Find(record, key);
	if (!value) {
		Missing(key);
	}
	return *value;
}

// The caller has checked that the value is a number. Integers are clamped in their own type:
// 3000000000 gives 2147483647.
int IntOf(const json &value) {
	if (value.is_number_integer()) {
		// is_number_integer() is true for unsigned values too. Read as signed, one above the
		// 64-bit signed maximum would turn negative and be clamped to the wrong end.
		if (value.is_number_unsigned()) {
			const auto number = value.get<std::uint64_t>();
			return (number > std::uint64_t(std::numeric_limits<int>::max()))
				? std::numeric_limits<int>::max()
				: int(number);
		}
		const auto number = value.get<std::int64_t>();
		return (number < std::numeric_limits<int>::min())
			? std::numeric_limits<int>::min()
			: (number > std::numeric_limits<int>::max())
			? std::numeric_limits<int>::max()
			: int(number);
	}
	return Json::TruncateToInt(value.get<double>());
}

} // namespace

// The message is built from _key, not from the moved parameter; this relies on _key being declared
// before _message.
RecordError::RecordError(std::string key)
: _key(std::move(key))
, _message("no valid \"" + _key + "\"") {
}

const char *RecordError::what() const noexcept {
	return _message.c_str();
}

// With ZBand::Image (floor 1001) 5 becomes 1006, 1001 becomes 2002 and 1002 stays. A negative
// number can end below the floor: -3 gives 998. The sum cannot overflow upwards, as zIndex is at
// most the floor when it is added.
int LiftZ(int zIndex, ZBand band) {
	const auto floor = int(band);
	if (zIndex > floor) {
		return zIndex;
	}
	return (zIndex < std::numeric_limits<int>::min() + floor)
		? std::numeric_limits<int>::min() + floor
		: zIndex + floor;
}

namespace Json {

namespace {

// Below this a number is what is left of a sum that came to nothing (a
// place at the label's edge, turned and back): it is written as 0, as the
// next reading would not give it again.
constexpr auto kNoise = 1e-9;

// A finite number as the document writes it: the general format with 6
// significant digits, whatever the locale; the end of what was written.
char *WriteNumber(char (&buffer)[32], double number) {
	// This also catches a negative zero, which would otherwise be written as "-0".
	if (std::abs(number) < kNoise) {
		number = 0.;
	}
	// Six digits with sign and exponent fit well within 32 characters, so the error code is not
	// looked at. 1234567.0 gives "1.23457e+06". No terminating zero is written: callers need the
	// returned end.
	return std::to_chars(
		buffer,
		buffer + sizeof(buffer),
		number,
		std::chars_format::general,
		6).ptr;
}

// Objects and arrays are walked here, one call per nesting level, so that floats at any depth
// reach the number_float case. Passing a whole container to dump() would write them with the
// library's own digits.
void DumpTo(std::string &out, const json &value) {
	switch (value.type()) {
	case json::value_t::object: {
		out += '{';
		auto first = true;
		for (const auto &[key, member] : value.items()) {
			if (!first) {
				out += ',';
			}
			first = false;
			// The key is wrapped as a JSON string to get its quotes and escapes.
			out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
			out += ':';
			DumpTo(out, member);
		}
		out += '}';
	} break;
	case json::value_t::array: {
		out += '[';
		auto first = true;
		for (const auto &member : value) {
			if (!first) {
				out += ',';
			}
			first = false;
			DumpTo(out, member);
		}
		out += ']';
	} break;
	case json::value_t::number_float: {
		const auto number = value.get<double>();
		if (!std::isfinite(number)) {
			// JSON has no such number; a null would lose the element at
			// the next reading.
			out += '0';
		} else {
			char buffer[32];
			out.append(buffer, WriteNumber(buffer, number));
		}
	} break;
	default:
		// Strings, integers, booleans and null. The replace handler keeps dump() from throwing on
		// invalid UTF-8.
		out += value.dump(-1, ' ', false, json::error_handler_t::replace);
		break;
	}
}

} // namespace

std::string Dump(const json &value) {
	auto result = std::string();
	DumpTo(result, value);
	return result;
}

// For example 12.3456789 is written as "12.3457" and comes back as 12.3457; a second pass changes
// nothing more.
double AsWritten(double value) {
	if (!std::isfinite(value)) {
		return 0.;
	}
	char buffer[32];
	const auto end = WriteNumber(buffer, value);
	auto result = 0.;
	std::from_chars(buffer, end, result);
	return result;
}

int TruncateToInt(double value) {
	// The comparisons are negated so that NaN, for which each comparison is false, lands in this
	// branch and gives 0. The bounds come before the cast because casting a double outside the int
	// range is undefined. 2.9 gives 2, -2.9 gives -2, 1e12 gives 2147483647.
	if (!(value > double(std::numeric_limits<int>::min()))) {
		return (value != value) ? 0 : std::numeric_limits<int>::min();
	} else if (!(value < double(std::numeric_limits<int>::max()))) {
		return std::numeric_limits<int>::max();
	}
	return int(value);
}

// The pointer leads into the record and holds no longer than the member it points to.
const json *Find(const json &record, const char *key) {
	if (!record.is_object()) {
		return nullptr;
	}
	const auto i = record.find(key);
	return (i != record.end() && !i->is_null()) ? &*i : nullptr;
}

double RequiredNumber(const json &record, const char *key) {
	const auto &value = Member(record, key);
	if (!value.is_number()) {
		Missing(key);
	}
	return value.get<double>();
}

int RequiredInt(const json &record, const char *key) {
	const auto &value = Member(record, key);
	if (!value.is_number()) {
		Missing(key);
	}
	return IntOf(value);
}

bool RequiredBool(const json &record, const char *key) {
	const auto &value = Member(record, key);
	if (!value.is_boolean()) {
		Missing(key);
	}
	return value.get<bool>();
}

QString RequiredString(const json &record, const char *key) {
	const auto &value = Member(record, key);
	if (!value.is_string()) {
		Missing(key);
	}
	return QString::fromStdString(value.get_ref<const std::string&>());
}

const json &RequiredObject(const json &record, const char *key) {
	const auto &value = Member(record, key);
	if (!value.is_object()) {
		Missing(key);
	}
	return value;
}

std::optional<double> OptionalNumber(const json &record, const char *key) {
	const auto value = Find(record, key);
	return (value && value->is_number())
		? std::make_optional(value->get<double>())
		: std::nullopt;
}

// Converts as RequiredInt does, so 7.9 gives 7.
std::optional<int> OptionalInt(const json &record, const char *key) {
	const auto value = Find(record, key);
	return (value && value->is_number())
		? std::make_optional(IntOf(*value))
		: std::nullopt;
}

std::optional<bool> OptionalBool(const json &record, const char *key) {
	const auto value = Find(record, key);
	return (value && value->is_boolean())
		? std::make_optional(value->get<bool>())
		: std::nullopt;
}

std::optional<QString> OptionalString(const json &record, const char *key) {
	const auto value = Find(record, key);
	return (value && value->is_string())
		? std::make_optional(
			QString::fromStdString(value->get_ref<const std::string&>()))
		: std::nullopt;
}

const json *OptionalObject(const json &record, const char *key) {
	const auto value = Find(record, key);
	return (value && value->is_object()) ? value : nullptr;
}

const json *OptionalArray(const json &record, const char *key) {
	const auto value = Find(record, key);
	return (value && value->is_array()) ? value : nullptr;
}

} // namespace Json

// With a handle of 10, a bounding rectangle of 110 by 60 whose corner is at (20, 30) gives x 25, y
// 35, width 100 and height 50. ApplyUsualGeometry does the reverse, so the integer halving must
// stay the same in both.
CommonKeys UsualCommonKeys(const Base &item) {
	const auto handle = int(Base::stretchSize().width());
	const auto bounds = item.boundingRect();
	const auto corner = item.getTopLeft();
	const auto partner = item.mirrorItem();
	return CommonKeys{
		.type = item.type(),
		.x = corner.x() + handle / 2,
		.y = corner.y() + handle / 2,
		.width = bounds.width() - handle,
		.height = bounds.height() - handle,
		.rotationAngle = item.rotation(),
		.locked = item.isLocked(),
		.zIndex = item.zValue(),
		.isMirrorSelected = item.getIsMirrorSelected(),
		.mirrorId = (partner && partner->scene()) ? item.mirrorId() : QString(),
	};
}

// Other keys already in the record are kept, so an element can add its own before or after this
// call.
void WriteCommonKeys(json &record, const CommonKeys &keys, bool withMirrorKeys) {
	record["type"] = keys.type;
	record["x"] = keys.x;
	record["y"] = keys.y;
	record["width"] = keys.width;
	record["height"] = keys.height;
	record["rotationAngle"] = keys.rotationAngle;
	record["locked"] = keys.locked;
	record["zIndex"] = keys.zIndex;
	record["scale"] = 1;
	if (withMirrorKeys) {
		record["isMirrorSelected"] = keys.isMirrorSelected;
		record["mirrorId"] = keys.mirrorId.toStdString();
	}
}

// The keys are read in this order, so the error names the first one that fails. Zero and negative
// sizes pass through unchanged.
QRectF ReadContentRect(const json &record, double ratio) {
	const auto x = Json::RequiredNumber(record, "x");
	const auto y = Json::RequiredNumber(record, "y");
	const auto width = Json::RequiredNumber(record, "width");
	const auto height = Json::RequiredNumber(record, "height");
	return QRectF(x * ratio, y * ratio, width * ratio, height * ratio);
}

// The angle is not brought into one turn: 450.7 gives 450.
int ReadRotation(const json &record) {
	return Json::TruncateToInt(Json::RequiredNumber(record, "rotationAngle"));
}

bool ReadLocked(const json &record) {
	return Json::RequiredBool(record, "locked");
}

int ReadZIndex(const json &record, ZBand band) {
	return LiftZ(Json::RequiredInt(record, "zIndex"), band);
}

// Null counts as absent, so readAsMirror has no effect on a record whose "isMirrorSelected" is
// null.
MirrorKeys ReadMirrorKeys(const json &record, bool readAsMirror) {
	auto result = MirrorKeys();
	if (const auto mirror = Json::Find(record, "isMirrorSelected")) {
		result.isMirrorSelected = readAsMirror
			|| (mirror->is_boolean() && mirror->get<bool>());
	}
	result.mirrorId = Json::OptionalString(record, "mirrorId").value_or(QString());
	return result;
}

// The rectangle is set before the origin, since the origin is taken from the bounding rectangle.
void ApplyUsualGeometry(Base &item, const QRectF &content, int rotation) {
	const auto handle = int(Base::stretchSize().width());
	item.setRect(0., 0., content.width() + handle, content.height() + handle);
	item.setPos(content.topLeft() - QPointF(handle / 2, handle / 2));
	item.setTransformOriginPoint(item.boundingRect().center());
	item.setRotation(rotation);
}

// The geometry must be set before this call, because the turning centre comes from it. A missing
// "rotationAngle" throws after the lock has been applied.
void ApplyLockRotationAndMirror(Base &item, const nlohmann::json &record) {
	item.setLocked(ReadLocked(record));
	item.setTransformOriginPoint(item.boundingRect().center());
	item.setRotation(ReadRotation(record));
	const auto mirror = ReadMirrorKeys(record, false);
	item.setIsMirrorSelected(mirror.isMirrorSelected);
	item.setMirrorId(mirror.mirrorId);
}

} // namespace Graphics::Item
