/*
 * Makes a producer that keeps a decayed copy of the value and, on start, moves it out to the
 * consumer and completes at once.
 */
#pragma once

#include "rpl/producer.h"

#include <type_traits>
#include <utility>

namespace rpl {

// Gives one value, then done.
template <typename Value, typename Error = no_error>
[[nodiscard]] auto single(Value &&value) {
	using Plain = std::decay_t<Value>;
	return make_producer<Plain, Error>([value = Plain(std::forward<Value>(value))](
			const consumer<Plain, Error> &consumer) mutable {
		consumer.put_next(std::move(value));
		consumer.put_done();
		return lifetime();
	});
}

} // namespace rpl
