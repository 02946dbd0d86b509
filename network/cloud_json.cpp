/*
 * Reads numbers and texts from JSON replies without throwing on a missing key or a wrong type.
 * Parse() turns bytes into a document, or a discarded value, and the readers look up one key each
 * through Find(); a discarded value is no object, so they give their defaults for it too.
 */
#include "network/cloud_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Data::CloudJson {
namespace {

// Deeper documents are refused: no reply of the back end nests this far.
constexpr auto kMaxDepth = 64;

// The pointer goes into the given object and is valid just as long as that object lives unchanged.
[[nodiscard]] const nlohmann::json *Find(
		const nlohmann::json &object,
		const std::string &key) {
	if (!object.is_object()) {
		return nullptr;
	}
	const auto i = object.find(key);
	return (i != object.end()) ? &*i : nullptr;
}

} // namespace

int Int(const nlohmann::json &object, const std::string &key) {
	const auto value = Find(object, key);
	if (!value || !value->is_number()) {
		return 0;
	} else if (value->is_number_integer()) {
		// Unsigned values are capped before the cast to signed: 18446744073709551615 would
		// otherwise turn into -1, and now gives 2147483647.
		const auto number = value->is_number_unsigned()
			? qint64(std::min(
				value->get<std::uint64_t>(),
				std::uint64_t(std::numeric_limits<int>::max())))
			: value->get<std::int64_t>();
		return int(std::clamp(
			number,
			qint64(std::numeric_limits<int>::min()),
			qint64(std::numeric_limits<int>::max())));
	}
	const auto number = value->get<double>();
	// Converting NaN to int is undefined and clamp() would not remove it, so it is sorted out
	// first.
	if (!std::isfinite(number)) {
		return 0;
	}
	// Truncates towards zero, 2.9 to 2 and -2.9 to -2, and clamps before the cast, which is
	// undefined out of range.
	return int(std::clamp(
		std::trunc(number),
		double(std::numeric_limits<int>::min()),
		double(std::numeric_limits<int>::max())));
}

double Double(const nlohmann::json &object, const std::string &key) {
	const auto value = Find(object, key);
	return (value && value->is_number()) ? value->get<double>() : 0.;
}

QString Text(const nlohmann::json &object, const std::string &key) {
	const auto value = Find(object, key);
	return (value && value->is_string())
		? QString::fromStdString(value->get_ref<const std::string&>())
		: QString();
}

nlohmann::json Parse(const QByteArray &bytes) {
	auto tooDeep = false;
	auto result = nlohmann::json::parse(
		bytes.constData(),
		bytes.constData() + bytes.size(),
		[&](int depth, nlohmann::json::parse_event_t, nlohmann::json &) {
			if (depth > kMaxDepth) {
				tooDeep = true;
			}
			// Returning false makes the parser drop the value, which alone could leave a document
			// with parts cut out; the flag makes the whole result discarded instead.
			return !tooDeep;
		},
		false);
	return tooDeep ? nlohmann::json(nlohmann::json::value_t::discarded) : result;
}

} // namespace Data::CloudJson
