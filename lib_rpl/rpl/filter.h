/*
 * Wraps a producer in another that tests each value and passes on those the predicate accepts,
 * while errors and done go through untested. The predicate moves from the helper into the producer
 * and, on start, into the next handler.
 */
#pragma once

#include "rpl/producer.h"

#include <utility>

namespace rpl {
namespace details {

template <typename Predicate>
class filter_helper {
public:
	explicit filter_helper(Predicate &&predicate)
	: _predicate(std::move(predicate)) {
	}

	template <typename Value, typename Error, typename Generator>
	auto operator()(producer<Value, Error, Generator> &&initial) {
		return make_producer<Value, Error>([
			initial = std::move(initial),
			predicate = std::move(_predicate)
		](const consumer<Value, Error> &consumer) mutable {
			return std::move(initial).start(
				[consumer, predicate = std::move(predicate)](auto &&value) {
					// The predicate sees the value as const, so it cannot move from what is
					// forwarded afterwards.
					const auto &checked = value;
					if (static_cast<bool>(predicate(checked))) {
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

private:
	// Moved out by operator(), so one helper object serves one producer.
	Predicate _predicate;

};

} // namespace details

// Forwards only the values for which the predicate holds.
template <typename Predicate>
[[nodiscard]] auto filter(Predicate &&predicate) {
	return details::filter_helper<std::decay_t<Predicate>>(
		std::decay_t<Predicate>(std::forward<Predicate>(predicate)));
}

} // namespace rpl
