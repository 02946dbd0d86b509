#pragma once

#include <utility>

namespace rpl {
namespace details {

// The value itself.
struct argument_mapper {
	template <typename Value>
	constexpr decltype(auto) operator()(Value &&value) const {
		return std::forward<Value>(value);
	}
};

// The value compared with a constant by ==.
template <typename Constant>
class binary_operator_mapper {
public:
	explicit binary_operator_mapper(Constant constant)
	: _constant(std::move(constant)) {
	}

	template <typename Value>
	bool operator()(const Value &value) const {
		return value == _constant;
	}

private:
	Constant _constant;

};

template <typename Constant>
auto operator==(argument_mapper, Constant &&constant) {
	return binary_operator_mapper<std::decay_t<Constant>>(
		std::forward<Constant>(constant));
}

} // namespace details

namespace mappers {

// Placeholder for the value: filter(_1) or filter(_1 == constant).
inline constexpr details::argument_mapper _1;

} // namespace mappers
} // namespace rpl
