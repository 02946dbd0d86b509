/*
 * Checks the record's positions and sizes first, then goes through the texts, stored lines and
 * numbers its kind may hold and shortens those over their limit. Reading is done on the caller's
 * record, and changes go to a copy made at the first of them, so a record within its limits costs
 * no copy. Keys are addressed by JSON pointer, which lets the same cutting code serve top-level
 * keys, nested objects and table cells. Cell sizes are checked during that walk, so a throw can
 * come after a cut was logged.
 */
#include "Graphics/Item/item_record_bounds.h"

#include "Graphics/Item/item_json.h"
#include "base/logs.h"

#include <QtCore/QString>

#include <cmath>

namespace Graphics::Item::Bounds {
namespace {

using nlohmann::json;

constexpr auto kLineKind = 10;
// The same number as kRfidType in item_rfid.cpp; the two have to change together.
constexpr auto kRfidKind = 14;
constexpr auto kTableKind = 15;

// The kinds whose "data" is a text to lay out (images hold a path there).
[[nodiscard]] bool DataIsText(int kind) {
	switch (kind) {
	case 3: // date and time
	case 4: // text
	case 5: // two-dimensional code
	case 9: // bar code
	case 12: // address block
	case 13: // serial number
		return true;
	}
	return false;
}

// A number key, when present, within the range either way.
void CheckNumber(const json &object, const char *key) {
	const auto value = Json::Find(object, key);
	if (!value || !value->is_number()) {
		return;
	}
	const auto number = value->get<double>();
	// A NaN compares false with the limit, so finiteness is tested by itself. Both 100000 and
	// -100000 pass, 100000.5 throws.
	if (!std::isfinite(number) || std::abs(number) > kCoordinateLimit) {
		throw RecordError(key);
	}
}

void CheckGeometry(const json &object) {
	for (const auto key : { "x", "y", "width", "height", "thickness" }) {
		CheckNumber(object, key);
	}
}

// Each method gets the object that holds the key and the key's full path: it reads the value from
// the object by the path's last part and writes to the copy at the full path. It refers to the
// record, which has to outlive it.
class Cutter final {
public:
	Cutter(const json &record, int kind) : _record(record), _kind(kind) {
	}

	// A text key cut to its limit.
	void text(const json &object, json::json_pointer path, int limit) {
		// at() throws on a missing key; Each() calls in here after finding the key present.
		const auto &value = object.at(path.back());
		if (!value.is_string()) {
			return;
		}
		const auto &utf8 = value.get_ref<const std::string&>();
		// UTF-16 units never outnumber the UTF-8 bytes.
		if (utf8.size() <= std::size_t(limit)) {
			return;
		}
		// Bytes over the limit do not settle it: 4,000 three-byte characters are 12,000 bytes but
		// 4,000 units, and stay whole.
		auto text = QString::fromStdString(utf8);
		if (text.size() <= limit) {
			return;
		}
		auto end = limit;
		// Cutting a surrogate pair in two would leave half a character. With a high surrogate at
		// index 9,999 a limit of 10,000 keeps 9,999 units.
		if (text.at(end - 1).isHighSurrogate()) {
			--end;
		}
		LOG(("Elements: a record of kind %1 keeps %2 of the %3 characters "
			"of \"%4\"."
			).arg(_kind
			).arg(end
			).arg(text.size()
			).arg(QString::fromStdString(path.to_string())));
		text.truncate(end);
		copy()[path] = text.toStdString();
	}

	// A stored line list dropped when it holds more than a text can: the
	// lines are laid out from the text again.
	void lines(const json &object, json::json_pointer path) {
		const auto &value = object.at(path.back());
		if (!value.is_array()) {
			return;
		}
		// One long line is enough to drop the whole list. Lines are measured in bytes here, and
		// entries that are not strings count towards the number alone.
		auto fits = (value.size() <= std::size_t(kLineListLimit));
		for (auto i = value.begin(); fits && i != value.end(); ++i) {
			fits = !i->is_string()
				|| i->get_ref<const std::string&>().size()
					<= std::size_t(kTextLimit);
		}
		if (!fits) {
			LOG(("Elements: a record of kind %1 drops its %2 stored lines "
				"at \"%3\"."
				).arg(_kind
				).arg(value.size()
				).arg(QString::fromStdString(path.to_string())));
			copy()[path] = json::array();
		}
	}

	// A number held at its limit.
	void cap(const json &object, json::json_pointer path, double limit) {
		// Held from above alone: with a limit of 100, 250 becomes 100 and 7 stays.
		const auto &value = object.at(path.back());
		if (!value.is_number() || value.get<double>() <= limit) {
			return;
		}
		LOG(("Elements: a record of kind %1 takes %2 for \"%3\", not %4."
			).arg(_kind
			).arg(limit
			).arg(QString::fromStdString(path.to_string())
			).arg(value.get<double>()));
		copy()[path] = limit;
	}

	// Moves the copy out, so it is the last call on a cutter.
	[[nodiscard]] std::optional<json> take() {
		return std::move(_copy);
	}

private:
	// A copy that exists also tells Bounded's caller that something was changed.
	json &copy() {
		if (!_copy) {
			_copy = _record;
		}
		return *_copy;
	}

	const json &_record;
	const int _kind = 0;
	std::optional<json> _copy;

};

// Each key of the object that the callback takes, with its path.
template <typename Callback>
void Each(
		const json &object,
		const json::json_pointer &at,
		std::initializer_list<const char*> keys,
		Callback &&callback) {
	for (const auto key : keys) {
		if (object.contains(key)) {
			callback(object, at / key);
		}
	}
}

} // namespace

std::optional<json> Bounded(const json &record, int kind) {
	if (!record.is_object()) {
		return std::nullopt;
	}
	CheckGeometry(record);
	if (kind == kLineKind) {
		if (const auto line = Json::OptionalObject(record, "line")) {
			for (const auto end : { "p1", "p2" }) {
				if (const auto point = Json::OptionalObject(*line, end)) {
					CheckNumber(*point, "x");
					CheckNumber(*point, "y");
				}
			}
		}
	}
	const auto root = json::json_pointer();
	auto cutter = Cutter(record, kind);
	const auto texts = [&](const json &object, json::json_pointer path) {
		cutter.text(object, std::move(path), kTextLimit);
	};
	if (DataIsText(kind)) {
		Each(record, root, { "data" }, texts);
	}
	Each(record, root, { "serialNoPrefix", "serialNoSuffix" }, texts);
	Each(record, root, { "serialNoLength" }, [&](const json &object, json::json_pointer path) {
		cutter.cap(object, std::move(path), kSerialLengthLimit);
	});
	const auto spacing = [&](const json &object, json::json_pointer path) {
		cutter.cap(object, std::move(path), kLineSpacingLimit);
	};
	if (const auto attribution = Json::OptionalObject(record, "textAttribution")) {
		Each(*attribution, root / "textAttribution", { "lineSpacing" }, spacing);
	}
	Each(record, root, { "stringList" }, [&](const json &object, json::json_pointer path) {
		cutter.lines(object, std::move(path));
	});
	if (kind == kRfidKind) {
		Each(record, root, { "rfidString" }, [&](const json &object, json::json_pointer path) {
			cutter.text(object, std::move(path), kRfidTextLimit);
		});
	}
	if (kind == kTableKind) {
		if (const auto cells = Json::OptionalArray(record, "formAttribution")) {
			for (auto i = std::size_t(); i != cells->size(); ++i) {
				const auto &cell = (*cells)[i];
				if (!cell.is_object()) {
					continue;
				}
				CheckNumber(cell, "width");
				CheckNumber(cell, "height");
				// The fourth cell gives "/formAttribution/3", so its cuts land in the same cell of
				// the copy.
				const auto at = root / "formAttribution" / i;
				Each(cell, at, { "text" }, texts);
				Each(cell, at, { "lineSpacing" }, spacing);
				Each(cell, at, { "stringList" }, [&](const json &object, json::json_pointer path) {
					cutter.lines(object, std::move(path));
				});
			}
		}
	}
	return cutter.take();
}

} // namespace Graphics::Item::Bounds
