/*
 * Passes a value on only if it differs from the one before it, so 1, 1, 2, 1 comes out as 1, 2, 1.
 * The last value lives in a state owned by the consumer.
 */
#pragma once

#include "rpl/producer.h"

#include <optional>
#include <utility>

namespace rpl {
namespace details {

class distinct_until_changed_helper {
public:
	template <typename Value, typename Error, typename Generator>
	auto operator()(producer<Value, Error, Generator> &&initial) const {
		return make_producer<Value, Error>([initial = std::move(initial)](
				const consumer<Value, Error> &consumer) mutable {
			const auto previous = consumer.template make_state<
				std::optional<Value>>();
			// The consumer has already ended, so the source is not started at all.
			if (!previous) {
				return lifetime();
			}
			return std::move(initial).start(
				[consumer, previous](auto &&value) {
					// Stored before it is forwarded: forwarding may move the value away, and a
					// handler that ends the subscription frees previous.
					if (!*previous || !(**previous == value)) {
						*previous = value;
						consumer.put_next_forward(
							std::forward<decltype(value)>(value));
					}
				},
				[consumer](auto &&error) {
					consumer.put_error_forward(
						std::forward<decltype(error)>(error));
				},
				[consumer] {
					consumer.put_done();
				});
		});
	}
};

} // namespace details

// Drops a value equal to the one forwarded last.
[[nodiscard]] inline auto distinct_until_changed() {
	return details::distinct_until_changed_helper();
}

} // namespace rpl
