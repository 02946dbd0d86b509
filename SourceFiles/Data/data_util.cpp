/*
 * Checks the JSON envelope of back-end replies and hands its payload on. ReadEnvelope turns a body
 * into a code and the whole parsed object; parseJson and parse both start from it and test for the
 * expired-token code before the success code. onData runs inside the call with a reference into
 * the local envelope, so a callback must copy what it wants to keep. parseJson reduces the outcome
 * to a bool, while parse returns the code.
 */
#include "Data/data_util.h"

#include "Data/data_key_collect.h"
#include "Data/data_login_state.h"
#include "util/json_util.h"

#include <cmath>
#include <limits>
#include <optional>

namespace Data {
namespace {

constexpr auto kTokenExpiredCode = 20101;

const KeyCollect Keys;

struct Envelope {
	int code = -1;
	nlohmann::json value;
};

// The code of a well-formed envelope; a number counts as its integer part
// (200.0 is 200).
std::optional<Envelope> ReadEnvelope(const QByteArray &body) {
	if (body.isEmpty()) {
		return std::nullopt;
	}
	auto parsed = Util::JsonUtil::readJson(body);
	if (!parsed || !parsed->is_object()) {
		return std::nullopt;
	}
	auto &value = *parsed;
	const auto code = value.find(Keys.code);
	if (code == value.end() || !code->is_number()) {
		return std::nullopt;
	}
	auto result = Envelope();
	if (code->is_number_integer()) {
		const auto number = code->get<std::int64_t>();
		// A value outside int becomes its minimum instead of being narrowed: 4294967496 (2^32 +
		// 200) would otherwise turn into 200.
		result.code = (number > std::numeric_limits<int>::max()
			|| number < std::numeric_limits<int>::min())
			? std::numeric_limits<int>::min()
			: int(number);
	} else {
		const auto number = std::trunc(code->get<double>());
		// The range is tested before the cast, since converting a double outside int's range is
		// undefined.
		result.code = (std::isfinite(number)
			&& number <= std::numeric_limits<int>::max()
			&& number >= std::numeric_limits<int>::min())
			? int(number)
			: std::numeric_limits<int>::min();
	}
	// Moved last, because code points into value until here.
	result.value = std::move(value);
	return result;
}

} // namespace

DataUtil *DataUtil::instance() {
	static auto result = DataUtil();
	return &result;
}

bool DataUtil::parseJson(const QByteArray &body, JsonCallback onData) const {
	const auto envelope = ReadEnvelope(body);
	if (!envelope) {
		return false;
	} else if (envelope->code == kTokenExpiredCode) {
		ScheduleTokenExpired();
		return false;
	} else if (envelope->code != Keys.successCode) {
		return false;
	}
	const auto data = envelope->value.find(Keys.data);
	if (data == envelope->value.end()) {
		return false;
	}
	if (onData) {
		onData(*data);
	}
	return true;
}

int parse(const QByteArray &body, JsonCallback onData) {
	const auto envelope = ReadEnvelope(body);
	if (!envelope) {
		return -1;
	} else if (envelope->code == kTokenExpiredCode) {
		ScheduleTokenExpired();
		return kTokenExpiredCode;
	} else if (envelope->code == Keys.successCode) {
		const auto data = envelope->value.find(Keys.data);
		// Without "data" the success code is still returned, so that code alone doesn't mean
		// onData has run.
		if (data != envelope->value.end() && onData) {
			onData(*data);
		}
	}
	return envelope->code;
}

} // namespace Data
