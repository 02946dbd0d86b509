#pragma once

#include "base/safe_round.h"

#include <utility>

namespace base {

// Moves the value out and leaves a default-constructed one behind.
template <typename Type>
[[nodiscard]] inline Type take(Type &value) {
	return std::exchange(value, Type{});
}

} // namespace base
