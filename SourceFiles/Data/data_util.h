#pragma once

#include <QtCore/QByteArray>

#include <nlohmann/json.hpp>

#include <functional>

namespace Data {

using JsonCallback = std::function<void(const nlohmann::json &data)>;

// The reply-envelope check: {"code": number, "msg": ..., "data": ...}.
class DataUtil final {
public:
	[[nodiscard]] static DataUtil *instance();

	// True when the envelope holds the success code and a "data" member,
	// which onData (may be empty) then receives before the return. The
	// token-expired code schedules the logout and fails.
	bool parseJson(const QByteArray &body, JsonCallback onData) const;

private:
	DataUtil() = default;

};

// The same check, giving the code: -1 when the body holds none (empty, not
// JSON, not an object, no numeric "code"), else the code; onData only for
// the success code with "data".
int parse(const QByteArray &body, JsonCallback onData);

} // namespace Data
