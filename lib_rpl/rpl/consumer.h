/*
 * Delivers values, errors and done to three handlers through a shared, type-erased block. A
 * consumer is a light handle: its copies point to one block, which holds the handlers, a flag that
 * tells whether the subscription has ended, and a lifetime with the states and subscriptions that
 * feed it. After an error or done the block terminates, which sets the flag and destroys that
 * lifetime. A handle that finds its block terminated drops its reference and acts as empty from
 * then on.
 */
#pragma once

#include "rpl/lifetime.h"

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

namespace rpl {

// The value of producers that only signal.
struct empty_value {
	// All signals are equal, so distinct_until_changed() lets only the first of them through.
	friend constexpr bool operator==(empty_value, empty_value) {
		return true;
	}
};

// The error type of producers that never fail.
struct no_error {
	friend constexpr bool operator==(no_error, no_error) {
		return true;
	}
};

namespace details {

// The handler block shared by all copies of one consumer.
template <typename Value, typename Error>
class type_erased_handlers {
public:
	virtual bool put_next(Value &&value) = 0;
	virtual bool put_next_copy(const Value &value) = 0;
	virtual void put_error(Error &&error) = 0;
	virtual void put_error_copy(const Error &error) = 0;
	virtual void put_done() = 0;
	virtual ~type_erased_handlers() = default;

	[[nodiscard]] bool terminated() const {
		return _terminated;
	}

	// A source may end the subscription while it is still starting, so its lifetime can arrive
	// after terminate(). It is then destroyed on the spot, as terminate() will not destroy the
	// list a second time.
	bool add_lifetime(lifetime &&other) {
		if (_terminated) {
			other.destroy();
			return false;
		}
		_lifetime.add(std::move(other));
		return true;
	}

	template <typename Type, typename ...Args>
	Type *make_state(Args &&...args) {
		return _lifetime.make_state<Type>(std::forward<Args>(args)...);
	}

	// The exchange lets one caller through, however many end the subscription. The flag is set
	// before the clean-up runs, so callbacks that reach this block again find it already ended.
	void terminate() {
		if (!_terminated.exchange(true)) {
			_lifetime.destroy();
		}
	}

protected:
	lifetime _lifetime;
	// Atomic: producers that fire on several threads read it while another
	// thread ends the subscription.
	std::atomic<bool> _terminated = false;

};

template <
	typename Value,
	typename Error,
	typename OnNext,
	typename OnError,
	typename OnDone>
class consumer_handlers final : public type_erased_handlers<Value, Error> {
public:
	template <typename Next, typename ErrorHandler, typename Done>
	consumer_handlers(Next &&next, ErrorHandler &&error, Done &&done)
	: _next(std::forward<Next>(next))
	, _error(std::forward<ErrorHandler>(error))
	, _done(std::forward<Done>(done)) {
	}

	// Handlers that take an rvalue get their own copy of a shared value.
	// The next handler runs from a copy: it may end its own subscription, and
	// so destroy this block's callables, while it runs.
	bool put_next(Value &&value) final {
		if (this->_terminated) {
			return false;
		}
		// A fresh copy for each value also means that handlers must be copyable and that changes
		// to their own by-value captures are lost. State that has to last between values belongs
		// behind a pointer, as make_state() gives.
		auto handler = _next;
		handler(std::move(value));
		// A constant, not the flag: the block may be gone by now. True says that the value was
		// handed over, not that the subscription still runs.
		return true;
	}
	bool put_next_copy(const Value &value) final {
		if (this->_terminated) {
			return false;
		}
		auto handler = _next;
		if constexpr (std::is_invocable_v<OnNext&, const Value&>) {
			handler(value);
		} else {
			handler(Value(value));
		}
		return true;
	}
	void put_error(Error &&error) final {
		if (!this->_terminated) {
			// The handler runs before terminate(), while the states kept in the lifetime still
			// exist. The caller holds a reference to the block, so it is still there afterwards.
			_error(std::move(error));
			this->terminate();
		}
	}
	void put_error_copy(const Error &error) final {
		if (!this->_terminated) {
			if constexpr (std::is_invocable_v<OnError&, const Error&>) {
				_error(error);
			} else {
				_error(Error(error));
			}
			this->terminate();
		}
	}
	void put_done() final {
		if (!this->_terminated) {
			_done();
			this->terminate();
		}
	}

private:
	OnNext _next;
	OnError _error;
	OnDone _done;

};

template <typename Value, typename Error>
class consumer_base {
public:
	using value_type = Value;
	using error_type = Error;
	using handlers_type = type_erased_handlers<Value, Error>;

	// Without a block every put is ignored, and those that return a result return false.
	consumer_base() = default;
	explicit consumer_base(std::shared_ptr<handlers_type> handlers)
	: _handlers(std::move(handlers)) {
	}

	// After a true result the consumer itself is not touched again: a
	// handler may have moved or destroyed it meanwhile.
	bool put_next(Value &&value) const {
		if (!_handlers) {
			return false;
		} else if (_handlers->put_next(std::move(value))) {
			return true;
		}
		// Lets go of an ended block, so that a forgotten copy of the consumer does not keep its
		// handlers in memory.
		_handlers = nullptr;
		return false;
	}
	bool put_next_copy(const Value &value) const {
		if (!_handlers) {
			return false;
		} else if (_handlers->put_next_copy(value)) {
			return true;
		}
		_handlers = nullptr;
		return false;
	}
	// An rvalue of the value type is moved on, anything else copied.
	template <typename OtherValue>
	bool put_next_forward(OtherValue &&value) const {
		using Plain = std::remove_cvref_t<OtherValue>;
		if constexpr (std::is_same_v<Plain, Value>) {
			if constexpr (std::is_rvalue_reference_v<OtherValue&&>
				&& !std::is_const_v<std::remove_reference_t<OtherValue>>) {
				return put_next(std::move(value));
			} else {
				return put_next_copy(value);
			}
		} else {
			// Any other type is converted first: an int given to a consumer of double becomes a
			// temporary double, which is then moved on.
			return put_next(Value(std::forward<OtherValue>(value)));
		}
	}

	void put_error(Error &&error) const {
		// The reference is taken out of the handle first. The local one keeps the block alive even
		// if the handler destroys this consumer, and a second end through the same handle finds
		// nothing to call.
		if (const auto handlers = std::exchange(_handlers, nullptr)) {
			handlers->put_error(std::move(error));
		}
	}
	void put_error_copy(const Error &error) const {
		if (const auto handlers = std::exchange(_handlers, nullptr)) {
			handlers->put_error_copy(error);
		}
	}
	template <typename OtherError>
	void put_error_forward(OtherError &&error) const {
		using Plain = std::remove_cvref_t<OtherError>;
		if constexpr (std::is_same_v<Plain, Error>) {
			if constexpr (std::is_rvalue_reference_v<OtherError&&>
				&& !std::is_const_v<std::remove_reference_t<OtherError>>) {
				put_error(std::move(error));
			} else {
				put_error_copy(error);
			}
		} else {
			put_error(Error(std::forward<OtherError>(error)));
		}
	}
	void put_done() const {
		if (const auto handlers = std::exchange(_handlers, nullptr)) {
			handlers->put_done();
		}
	}

	// Empties this handle without ending the subscription; other copies go on working.
	std::shared_ptr<handlers_type> take_handlers() const {
		return std::exchange(_handlers, nullptr);
	}

	void terminate() const {
		if (const auto handlers = std::exchange(_handlers, nullptr)) {
			handlers->terminate();
		}
	}

	// Holds the block until called; the first call ends the block.
	[[nodiscard]] auto terminator() const {
		return [handlers = _handlers]() mutable {
			if (const auto taken = std::exchange(handlers, nullptr)) {
				taken->terminate();
			}
		};
	}

	// Leaves the other lifetime empty in either case: its callbacks are taken over, or run at once
	// if the subscription has ended.
	bool add_lifetime(lifetime &&other) const {
		if (!_handlers) {
			other.destroy();
			return false;
		} else if (_handlers->add_lifetime(std::move(other))) {
			return true;
		}
		_handlers = nullptr;
		return false;
	}

	// The pointer is valid until the subscription ends, and null if it has ended already, so
	// callers check it.
	template <typename Type, typename ...Args>
	Type *make_state(Args &&...args) const {
		if (!_handlers) {
			return nullptr;
		} else if (_handlers->terminated()) {
			// A state added to an ended block would stay until the block itself is freed, as its
			// lifetime has already been destroyed.
			_handlers = nullptr;
			return nullptr;
		}
		return _handlers->template make_state<Type>(
			std::forward<Args>(args)...);
	}

	[[nodiscard]] bool empty() const {
		return !_handlers;
	}

	// Compares identity, not handlers: copies of one consumer are equal, and so are two empty
	// handles. An event_stream finds the entry to remove this way.
	friend bool operator==(const consumer_base &a, const consumer_base &b) {
		return a._handlers == b._handlers;
	}

private:
	// Mutable, so that a consumer captured by a plain const lambda can still drop its block.
	mutable std::shared_ptr<handlers_type> _handlers;

};

} // namespace details

// The receiving end of a running subscription.
template <typename Value = empty_value, typename Error = no_error>
class consumer final : public details::consumer_base<Value, Error> {
public:
	using details::consumer_base<Value, Error>::consumer_base;

	friend bool operator==(const consumer &a, const consumer &b) {
		return static_cast<const details::consumer_base<Value, Error>&>(a)
			== static_cast<const details::consumer_base<Value, Error>&>(b);
	}
};

// The handler types are decayed, so the block owns its handlers: lvalues are copied in, rvalues
// moved.
template <
	typename Value,
	typename Error,
	typename OnNext,
	typename OnError,
	typename OnDone>
[[nodiscard]] consumer<Value, Error> make_consumer(
		OnNext &&next,
		OnError &&error,
		OnDone &&done) {
	using Handlers = details::consumer_handlers<
		Value,
		Error,
		std::decay_t<OnNext>,
		std::decay_t<OnError>,
		std::decay_t<OnDone>>;
	return consumer<Value, Error>(std::make_shared<Handlers>(
		std::forward<OnNext>(next),
		std::forward<OnError>(error),
		std::forward<OnDone>(done)));
}

} // namespace rpl
