/*
 * Runs several producers of one type side by side into a single consumer. Each source is started
 * in argument order and its lifetime handed to that consumer, so they all end with it. Values and
 * errors pass straight through, and the first error ends the whole, while done is counted in a
 * shared state.
 */
#pragma once

#include "rpl/producer.h"

#include <tuple>
#include <utility>

namespace rpl {
namespace details {

struct merge_state {
	explicit merge_state(int count) : working(count) {
	}

	int working = 0;
};

template <typename Value, typename Error>
class merge_subscribe_one {
public:
	merge_subscribe_one(
		const consumer<Value, Error> &consumer,
		merge_state *state)
	: _consumer(consumer)
	, _state(state) {
	}

	template <typename Generator>
	void subscribe(producer<Value, Error, Generator> &&source) {
		// Unlike in combine(), the subscriptions hang on the consumer itself, not on a lifetime
		// returned to the caller.
		_consumer.add_lifetime(std::move(source).start(
			[consumer = _consumer](auto &&value) {
				consumer.put_next_forward(
					std::forward<decltype(value)>(value));
			},
			[consumer = _consumer](auto &&error) {
				consumer.put_error_forward(
					std::forward<decltype(error)>(error));
			},
			[consumer = _consumer, state = _state] {
				// With three sources working goes 3, 2, 1, 0, and only the last step passes done
				// on.
				if (!--state->working) {
					consumer.put_done();
				}
			}));
	}

private:
	// Refers to the argument of operator() below, so this object must not outlive that call.
	const consumer<Value, Error> &_consumer;
	merge_state *_state = nullptr;

};

template <typename Value, typename Error, typename ...Generators>
class merge_implementation_helper {
public:
	template <typename ...Producers>
	explicit merge_implementation_helper(Producers &&...producers)
	: _producers(std::forward<Producers>(producers)...) {
	}

	lifetime operator()(const consumer<Value, Error> &consumer) {
		const auto state = consumer.template make_state<merge_state>(
			int(sizeof...(Generators)));
		// Null means that the consumer has ended, and no source is started.
		if (!state) {
			return lifetime();
		}
		auto one = merge_subscribe_one<Value, Error>(consumer, state);
		std::apply([&](auto &...sources) {
			(one.subscribe(std::move(sources)), ...);
		}, _producers);
		// Empty, as the consumer already owns the state and the subscriptions.
		return lifetime();
	}

private:
	std::tuple<producer<Value, Error, Generators>...> _producers;

};

} // namespace details

// Every value of every source, as it comes; done when all are done.
template <
	typename Value,
	typename Error,
	typename Generator,
	typename ...Generators>
[[nodiscard]] auto merge(
		producer<Value, Error, Generator> first,
		producer<Value, Error, Generators> ...others) {
	static_assert(sizeof...(Generators) > 0, "Merge two or more producers.");
	return make_producer<Value, Error>(
		details::merge_implementation_helper<
			Value,
			Error,
			Generator,
			Generators...>(std::move(first), std::move(others)...));
}

} // namespace rpl
