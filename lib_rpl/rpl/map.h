/*
 * Turns a producer of one type into a producer of what the transform returns, passing errors and
 * done through unchanged. On start the transform moves into the next handler, which sends each
 * result to the consumer.
 */
#pragma once

#include "rpl/producer.h"

#include <type_traits>
#include <utility>

namespace rpl {
namespace details {

// Decayed: a transform that returns a const reference to a string still makes a producer of plain
// strings.
template <typename Value, typename Transform>
using map_result = std::decay_t<std::invoke_result_t<Transform&, Value&&>>;

// The next handler of a mapping: forwards the transform's result.
template <typename Value, typename Result, typename Error, typename Transform>
class map_transform_helper {
public:
	map_transform_helper(
		const consumer<Result, Error> &consumer,
		Transform transform)
	: _consumer(consumer)
	, _transform(std::move(transform)) {
	}

	void operator()(Value &&value) {
		_consumer.put_next_forward(_transform(std::move(value)));
	}
	// Takes shared values. As this overload exists, the handler block passes them by reference,
	// and a copy is made here only for a transform that cannot take a const value.
	void operator()(const Value &value) {
		if constexpr (std::is_invocable_v<Transform&, const Value&>) {
			_consumer.put_next_forward(_transform(value));
		} else {
			_consumer.put_next_forward(_transform(Value(value)));
		}
	}

private:
	// A copy, as this handler outlives the call that starts the source.
	consumer<Result, Error> _consumer;
	Transform _transform;

};

template <typename Transform>
class map_helper {
public:
	explicit map_helper(Transform &&transform)
	: _transform(std::move(transform)) {
	}

	template <typename Value, typename Error, typename Generator>
	auto operator()(producer<Value, Error, Generator> &&initial) {
		using Result = map_result<Value, Transform>;
		return make_producer<Result, Error>([
			initial = std::move(initial),
			transform = std::move(_transform)
		](const consumer<Result, Error> &consumer) mutable {
			return std::move(initial).start(
				map_transform_helper<Value, Result, Error, Transform>(
					consumer,
					std::move(transform)),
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
	Transform _transform;

};

} // namespace details

template <typename Transform>
[[nodiscard]] auto map(Transform &&transform) {
	return details::map_helper<std::decay_t<Transform>>(
		std::decay_t<Transform>(std::forward<Transform>(transform)));
}

} // namespace rpl
