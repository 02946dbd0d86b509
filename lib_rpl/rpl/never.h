#pragma once

#include "rpl/producer.h"

namespace rpl {

// Delivers nothing, not even done.
template <typename Value = empty_value, typename Error = no_error>
[[nodiscard]] auto never() {
	return make_producer<Value, Error>([](const consumer<Value, Error> &) {
		return lifetime();
	});
}

} // namespace rpl
