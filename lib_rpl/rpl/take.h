#pragma once

#include "rpl/producer.h"

#include <utility>

namespace rpl {
namespace details {

class take_helper {
public:
	explicit take_helper(int count) : _count(count) {
	}

	template <typename Value, typename Error, typename Generator>
	auto operator()(producer<Value, Error, Generator> &&initial) const {
		return make_producer<Value, Error>([
			initial = std::move(initial),
			count = _count
		](const consumer<Value, Error> &consumer) mutable {
			const auto left = consumer.template make_state<int>(count);
			if (!left) {
				return lifetime();
			}
			return std::move(initial).start(
				[consumer, left](auto &&value) {
					// The state may go with the subscription while the
					// value is handed on, so only the copy is read after.
					const auto previous = (*left)--;
					if (previous != 0) {
						consumer.put_next_forward(
							std::forward<decltype(value)>(value));
					}
					if (previous == 1 || previous == 0) {
						consumer.put_done();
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

private:
	int _count = 0;

};

} // namespace details

// Forwards the first count values, then done.
[[nodiscard]] inline auto take(int count) {
	return details::take_helper(count);
}

} // namespace rpl
