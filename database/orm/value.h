#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace Orm {

enum class ColumnType {
	Integer,
	Real,
	Text,
};

// One value bound to a statement parameter: NULL, an integer, a real
// number or a UTF-8 text. Booleans are stored as 0 or 1.
class Value {
public:
	using Data = std::variant<std::monostate, std::int64_t, double, std::string>;

	Value() = default;
	template <std::integral T>
	Value(T value) : _data(static_cast<std::int64_t>(value)) {
	}
	template <std::floating_point T>
	Value(T value) : _data(static_cast<double>(value)) {
	}
	Value(std::string value) : _data(std::move(value)) {
	}
	Value(std::string_view value) : _data(std::string(value)) {
	}
	Value(const char *value) : _data(std::string(value)) {
	}

	[[nodiscard]] const Data &data() const {
		return _data;
	}
	[[nodiscard]] bool isNull() const {
		return std::holds_alternative<std::monostate>(_data);
	}

	friend bool operator==(const Value &, const Value &) = default;

private:
	Data _data;

};

} // namespace Orm
