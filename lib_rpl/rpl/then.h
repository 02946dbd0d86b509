/*
 * Chains two producers of the same value and error types: the second is started from the first
 * one's done handler and feeds the same consumer. An error from the first is passed on and the
 * second is not started.
 */
#pragma once

#include "rpl/producer.h"

#include <utility>

namespace rpl {
namespace details {

template <typename Value, typename Error, typename Generator>
class then_helper {
public:
	explicit then_helper(producer<Value, Error, Generator> &&following)
	: _following(std::move(following)) {
	}

	template <typename OtherGenerator>
	auto operator()(producer<Value, Error, OtherGenerator> &&initial) {
		// The following producer is moved out of the helper, so one helper object can be applied
		// once.
		return make_producer<Value, Error>([
			initial = std::move(initial),
			following = std::move(_following)
		](const consumer<Value, Error> &consumer) mutable {
			return std::move(initial).start(
				[consumer](auto &&value) {
					consumer.put_next_forward(
						std::forward<decltype(value)>(value));
				},
				[consumer](auto &&error) {
					consumer.put_error_forward(
						std::forward<decltype(error)>(error));
				},
				[consumer, following = std::move(following)]() mutable {
					// The lifetime returned by the outer start belongs to the initial producer, so
					// the second subscription is kept in the consumer's own lifetime.
					consumer.add_lifetime(std::move(following).start(
						[consumer](auto &&value) {
							consumer.put_next_forward(
								std::forward<decltype(value)>(value));
						},
						[consumer](auto &&error) {
							consumer.put_error_forward(
								std::forward<decltype(error)>(error));
						},
						[consumer] {
							consumer.put_done();
						}));
				});
		});
	}

private:
	producer<Value, Error, Generator> _following;

};

} // namespace details

// When the initial producer completes, continues with the following one.
template <typename Value, typename Error, typename Generator>
[[nodiscard]] auto then(producer<Value, Error, Generator> &&following) {
	return details::then_helper<Value, Error, Generator>(
		std::move(following));
}

} // namespace rpl
