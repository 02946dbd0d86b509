/*
 * Joins several producers into one whose values are tuples of what each source gave last. Starting
 * it puts a shared state into the returned lifetime and then subscribes to the sources one by one.
 * Their handlers write into that state, and tuples go out once every source has given a value. An
 * error from a source goes straight on and ends the consumer, while done waits for all sources.
 */
#pragma once

#include "rpl/producer.h"

#include <cstddef>
#include <optional>
#include <tuple>
#include <utility>

namespace rpl {
namespace details {

template <typename ...Values>
struct combine_state {
	// Until every source has given a value.
	std::optional<std::tuple<std::optional<Values>...>> accumulating
		= std::tuple<std::optional<Values>...>();
	// The latest value of every source, from then on.
	std::optional<std::tuple<Values...>> latest;
	// Sources that have given no value yet; the first tuple goes out when this reaches 0.
	int invalid = int(sizeof...(Values));
	// Sources not done yet. One that is done without a value counts down here too, though no tuple
	// can come any more.
	int working = int(sizeof...(Values));
};

template <typename Error, typename ...Values>
class combine_subscribe_one {
public:
	using state_type = combine_state<Values...>;
	using consumer_type = consumer<std::tuple<Values...>, Error>;

	combine_subscribe_one(const consumer_type &consumer, state_type *state)
	: _consumer(consumer)
	, _state(state) {
	}

	template <std::size_t Index, typename Value, typename Generator>
	lifetime subscribe(producer<Value, Error, Generator> &&source) {
		return std::move(source).start(
			[consumer = _consumer, state = _state](auto &&value) {
				if (state->accumulating) {
					auto &slot = std::get<Index>(*state->accumulating);
					const auto first = !slot.has_value();
					slot = std::forward<decltype(value)>(value);
					// Only the first value of a source counts down. With two sources: A gives 1
					// and invalid drops from 2 to 1, A gives 2 and just overwrites its slot, B
					// gives 5, invalid reaches 0 and (2, 5) goes out.
					if (!first || --state->invalid) {
						return;
					}
					state->latest.emplace(std::apply([](auto &...values) {
						return std::tuple<Values...>(std::move(*values)...);
					}, *state->accumulating));
					state->accumulating.reset();
				} else {
					std::get<Index>(*state->latest)
						= std::forward<decltype(value)>(value);
				}
				// A copy: the subscription, and with it the state, may end
				// inside the consumer's handler.
				consumer.put_next(std::tuple<Values...>(*state->latest));
			},
			[consumer = _consumer](auto &&error) {
				consumer.put_error_forward(
					std::forward<decltype(error)>(error));
			},
			[consumer = _consumer, state = _state] {
				if (!--state->working) {
					consumer.put_done();
				}
			});
	}

private:
	// Used only while operator() of the helper below runs; the handlers keep copies of the
	// consumer.
	const consumer_type &_consumer;
	state_type *_state = nullptr;

};

template <typename Error, typename Values, typename Generators>
class combine_implementation_helper;

template <typename Error, typename ...Values, typename ...Generators>
class combine_implementation_helper<
		Error,
		std::tuple<Values...>,
		std::tuple<Generators...>> {
public:
	template <typename ...Producers>
	explicit combine_implementation_helper(Producers &&...producers)
	: _producers(std::forward<Producers>(producers)...) {
	}

	lifetime operator()(
			const consumer<std::tuple<Values...>, Error> &consumer) {
		auto result = lifetime();
		// Made first and so freed last: a lifetime runs its callbacks newest first, and the source
		// handlers use the state until their subscriptions end.
		const auto state = result.make_state<combine_state<Values...>>();
		auto one = combine_subscribe_one<Error, Values...>(consumer, state);
		subscribe_all(
			one,
			result,
			std::index_sequence_for<Values...>());
		return result;
	}

private:
	// The fold starts the sources in argument order. If the first gives 1, 2, 3 while starting,
	// only 3 can show up in a tuple, as the second has no value yet.
	template <std::size_t ...Indices>
	void subscribe_all(
			combine_subscribe_one<Error, Values...> &one,
			lifetime &result,
			std::index_sequence<Indices...>) {
		(result.add(one.template subscribe<Indices>(
			std::move(std::get<Indices>(_producers)))), ...);
	}

	std::tuple<producer<Values, Error, Generators>...> _producers;

};

} // namespace details

// Tuples of the latest value of every source, in argument order.
template <
	typename Value,
	typename Error,
	typename Generator,
	typename ...Values,
	typename ...Generators>
[[nodiscard]] auto combine(
		producer<Value, Error, Generator> first,
		producer<Values, Error, Generators> ...others) {
	static_assert(sizeof...(Values) > 0, "Combine two or more producers.");
	using Result = std::tuple<Value, Values...>;
	return make_producer<Result, Error>(
		details::combine_implementation_helper<
			Error,
			Result,
			std::tuple<Generator, Generators...>>(
				std::move(first),
				std::move(others)...));
}

} // namespace rpl
