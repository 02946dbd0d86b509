/*
 * Merges the given cases into one overload set and visits the variant with it. Overload resolution
 * picks the case, whatever their order, and a valueless variant is a failed check.
 */
#pragma once

#include "base/assertion.h"

#include <utility>
#include <variant>

namespace base {

template <typename ...Cases>
struct overloaded : Cases... {
	using Cases::operator()...;
};

template <typename ...Cases>
overloaded(Cases...) -> overloaded<Cases...>;

// Visits the variant with the first fitting case.
template <typename Variant, typename ...Cases>
decltype(auto) match(Variant &&value, Cases &&...cases) {
	if (value.valueless_by_exception()) {
		Unexpected("Valueless variant in base::match().");
	}
	return std::visit(
		overloaded{ std::forward<Cases>(cases)... },
		std::forward<Variant>(value));
}

} // namespace base
