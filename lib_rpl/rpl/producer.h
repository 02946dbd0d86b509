/*
 * Describes sources as generators: callables that take a consumer, feed it and return a lifetime
 * that stops the feeding. Starting a producer wraps the handlers in a consumer, ties that consumer
 * to a lifetime of the caller and runs the generator. Operators are callables applied with |,
 * which take the producer on their left and return a new one, or start it, as start_with_next
 * does. A producer keeps the concrete type of its generator until it is converted to the
 * type-erased form.
 */
#pragma once

#include "rpl/consumer.h"
#include "rpl/lifetime.h"

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace rpl {
namespace details {

// std::function needs a copyable target, so a producer whose generator holds something move-only
// can be started but not converted to this form.
template <typename Value, typename Error>
using type_erased_generator = std::function<
	lifetime(const consumer<Value, Error> &)>;

// Lets a generator keep mutable state behind std::function's const call.
template <typename Lambda>
class mutable_lambda_wrap {
public:
	explicit mutable_lambda_wrap(Lambda &&lambda)
	: _lambda(std::move(lambda)) {
	}
	explicit mutable_lambda_wrap(const Lambda &lambda)
	: _lambda(lambda) {
	}

	template <typename ...Args>
	decltype(auto) operator()(Args &&...args) const {
		return _lambda(std::forward<Args>(args)...);
	}

private:
	// Each copy of the enclosing std::function has its own lambda, and so its own mutable state.
	mutable Lambda _lambda;

};

template <typename Value, typename Error, typename Generator>
class producer_base;

} // namespace details

// With the default generator, producer<int> names the type-erased form for values of int that
// never fails.
template <
	typename Value = empty_value,
	typename Error = no_error,
	typename Generator = details::type_erased_generator<Value, Error>>
class producer;

namespace details {

// Tests the call on an lvalue with a const consumer, just as generate() makes it.
template <typename Generator, typename Value, typename Error>
concept producer_generator = std::is_invocable_r_v<
	lifetime,
	Generator&,
	const consumer<Value, Error>&>;

template <typename Value, typename Error, typename Generator>
class producer_base {
public:
	using value_type = Value;
	using error_type = Error;
	using consumer_type = consumer<Value, Error>;

	template <typename OtherGenerator>
	requires std::constructible_from<Generator, OtherGenerator&&>
	producer_base(OtherGenerator &&generator)
	: _generator(std::forward<OtherGenerator>(generator)) {
	}

	// Starts with three handlers; the subscription lives while the
	// returned lifetime does. Starting consumes the producer.
	template <typename OnNext, typename OnError, typename OnDone>
	[[nodiscard]] lifetime start(
			OnNext &&next,
			OnError &&error,
			OnDone &&done) && {
		auto result = lifetime();
		std::move(*this).start_existing(
			make_consumer<Value, Error>(
				std::forward<OnNext>(next),
				std::forward<OnError>(error),
				std::forward<OnDone>(done)),
			result);
		return result;
	}

	// The subscription ends at the latest when alive_while ends.
	void start_existing(
			const consumer_type &consumer,
			lifetime &alive_while) && {
		if (consumer.empty()) {
			return;
		}
		// Added before the generator runs, as a value given during the start may make its handler
		// end alive_while. The consumer is then terminated already, and add_lifetime() below
		// destroys the generated lifetime at once instead of keeping it.
		alive_while.add(consumer.terminator());
		consumer.add_lifetime(std::move(*this).generate(consumer));
	}

private:
	lifetime generate(const consumer_type &consumer) && {
		// Moved to a local, so the generator lasts through the call even if a handler destroys
		// this producer.
		auto generator = std::move(_generator);
		if constexpr (std::is_same_v<
				Generator,
				type_erased_generator<Value, Error>>) {
			// Calling an empty std::function would throw. A producer without a generator, or one
			// started before, gives no values and no done.
			if (!generator) {
				return lifetime();
			}
		}
		return generator(consumer);
	}

	// Lets the type-erased producer take the generator out of a concrete one.
	template <typename, typename, typename>
	friend class ::rpl::producer;

	Generator _generator;

};

} // namespace details

// A cold source: nothing happens until it is started.
template <typename Value, typename Error, typename Generator>
class producer final
	: public details::producer_base<Value, Error, Generator> {
	using parent_type = details::producer_base<Value, Error, Generator>;

public:
	using parent_type::parent_type;

};

// The type-erased form that every concrete producer converts to.
template <typename Value, typename Error>
class producer<Value, Error, details::type_erased_generator<Value, Error>>
	final : public details::producer_base<
		Value,
		Error,
		details::type_erased_generator<Value, Error>> {
	using generator_type = details::type_erased_generator<Value, Error>;
	using parent_type = details::producer_base<Value, Error, generator_type>;

public:
	// Without a generator: starts as an empty subscription.
	producer() : parent_type(generator_type()) {
	}

	// Accepts a plain callable as a generator. The first test leaves producers themselves to the
	// copy and move constructors below.
	template <typename Generator>
	requires (!std::is_same_v<std::decay_t<Generator>, producer>
		&& !std::is_same_v<std::decay_t<Generator>, generator_type>
		&& details::producer_generator<std::decay_t<Generator>, Value, Error>)
	producer(Generator &&generator)
	: parent_type(generator_type(
		details::mutable_lambda_wrap<std::decay_t<Generator>>(
			std::forward<Generator>(generator)))) {
	}

	template <typename Generator>
	producer(producer<Value, Error, Generator> &&other)
	: parent_type(generator_type(
		details::mutable_lambda_wrap<Generator>(
			std::move(other._generator)))) {
	}

	// Copies the generator, so the concrete producer can still be started.
	template <typename Generator>
	producer(const producer<Value, Error, Generator> &other)
	: parent_type(generator_type(
		details::mutable_lambda_wrap<Generator>(other._generator))) {
	}

	// Copies are started independently, and each start runs its own generator.
	producer(const producer &other) = default;
	producer(producer &&other) = default;
	producer &operator=(const producer &other) = default;
	producer &operator=(producer &&other) = default;

};

// A producer that keeps its generator's own type.
template <
	typename Value = empty_value,
	typename Error = no_error,
	typename Generator>
requires details::producer_generator<std::decay_t<Generator>, Value, Error>
[[nodiscard]] auto make_producer(Generator &&generator) {
	return producer<Value, Error, std::decay_t<Generator>>(
		std::forward<Generator>(generator));
}

// Applies an operator: a producer on the left, the operator on the right.
template <
	typename Value,
	typename Error,
	typename Generator,
	typename Method>
requires std::invocable<Method&&, producer<Value, Error, Generator>&&>
decltype(auto) operator|(
		producer<Value, Error, Generator> &&value,
		Method &&method) {
	return std::forward<Method>(method)(std::move(value));
}

template <
	typename Value,
	typename Error,
	typename Generator,
	typename Method>
requires std::invocable<Method&&, producer<Value, Error, Generator>&&>
decltype(auto) operator|(
		const producer<Value, Error, Generator> &value,
		Method &&method) {
	// A named producer is copied first, as operators consume what they get. It can therefore be
	// used on the left again, where the overload above moves from a temporary.
	return std::forward<Method>(method)(
		producer<Value, Error, Generator>(value));
}

namespace details {

// With this handler an error still ends the subscription, but nobody is told.
struct ignore_error {
	template <typename Error>
	void operator()(Error &&) const {
	}
};

struct ignore_done {
	void operator()() const {
	}
};

// The last step of a chain: starts the producer and leaves the subscription in the given lifetime.
// It moves its handler out, so it works once.
template <typename OnNext>
class lifetime_with_next {
public:
	lifetime_with_next(OnNext &&next, lifetime &alive_while)
	: _next(std::move(next))
	, _alive_while(alive_while) {
	}

	template <typename Value, typename Error, typename Generator>
	void operator()(producer<Value, Error, Generator> &&value) {
		std::move(value).start_existing(
			make_consumer<Value, Error>(
				std::move(_next),
				ignore_error(),
				ignore_done()),
			_alive_while);
	}

private:
	OnNext _next;
	// Must be alive when the operator is applied, which matters if the result of start_with_next()
	// is stored first.
	lifetime &_alive_while;

};

// Returns the subscription instead of attaching it. A dropped result ends it at once, as the
// destructor of a lifetime runs its callbacks.
template <typename OnNext>
class with_next {
public:
	explicit with_next(OnNext &&next) : _next(std::move(next)) {
	}

	template <typename Value, typename Error, typename Generator>
	[[nodiscard]] lifetime operator()(
			producer<Value, Error, Generator> &&value) {
		return std::move(value).start(
			std::move(_next),
			ignore_error(),
			ignore_done());
	}

private:
	OnNext _next;

};

// The done handler runs when the source is done, but not after an error, nor when the end of
// alive_while cuts the subscription off.
template <typename OnNext, typename OnDone>
class lifetime_with_next_done {
public:
	lifetime_with_next_done(
		OnNext &&next,
		OnDone &&done,
		lifetime &alive_while)
	: _next(std::move(next))
	, _done(std::move(done))
	, _alive_while(alive_while) {
	}

	template <typename Value, typename Error, typename Generator>
	void operator()(producer<Value, Error, Generator> &&value) {
		std::move(value).start_existing(
			make_consumer<Value, Error>(
				std::move(_next),
				ignore_error(),
				std::move(_done)),
			_alive_while);
	}

private:
	OnNext _next;
	OnDone _done;
	lifetime &_alive_while;

};

} // namespace details

// Starts nothing by itself: the subscription begins when a producer is applied to the result with
// |.
template <typename OnNext>
[[nodiscard]] auto start_with_next(OnNext &&next, lifetime &alive_while) {
	return details::lifetime_with_next<std::decay_t<OnNext>>(
		std::decay_t<OnNext>(std::forward<OnNext>(next)),
		alive_while);
}

template <typename OnNext>
[[nodiscard]] auto start_with_next(OnNext &&next) {
	return details::with_next<std::decay_t<OnNext>>(
		std::decay_t<OnNext>(std::forward<OnNext>(next)));
}

// Both handlers are decayed copies owned by the operator, while the lifetime is held by reference.
template <typename OnNext, typename OnDone>
[[nodiscard]] auto start_with_next_done(
		OnNext &&next,
		OnDone &&done,
		lifetime &alive_while) {
	return details::lifetime_with_next_done<
		std::decay_t<OnNext>,
		std::decay_t<OnDone>>(
			std::decay_t<OnNext>(std::forward<OnNext>(next)),
			std::decay_t<OnDone>(std::forward<OnDone>(done)),
			alive_while);
}

} // namespace rpl
