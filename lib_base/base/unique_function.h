/*
 * Provides a move-only counterpart of std::function. The callable is put in a wrapper that looks
 * copyable, which std::function demands, and the outer class deletes its own copy operations so
 * that the wrapper's copy path is not taken. Calls pass through std::function and the wrapper to
 * the stored callable.
 */
#pragma once

#include "base/assertion.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace base {
namespace details {

// Lets std::function hold a move-only callable: the copy constructor exists
// only to satisfy std::function and must never run.
template <typename Callable>
class moveable_callable_wrap {
public:
	static_assert(
		std::is_same_v<std::decay_t<Callable>, Callable>,
		"Wrap only plain callable types.");

	explicit moveable_callable_wrap(Callable &&other)
	: _value(std::move(other)) {
	}
	moveable_callable_wrap(moveable_callable_wrap &&other) = default;
	moveable_callable_wrap &operator=(moveable_callable_wrap &&other) = default;
	// Has to compile for std::function to accept the wrapper. The initializer calls fail(), which
	// does not return, so no value is ever made.
	moveable_callable_wrap(const moveable_callable_wrap &)
	: _value(fail()) {
	}
	moveable_callable_wrap &operator=(const moveable_callable_wrap &) {
		fail();
	}

	template <typename ...Args>
	decltype(auto) operator()(Args &&...args) {
		return _value(std::forward<Args>(args)...);
	}

private:
	[[noreturn]] Callable fail() {
		Unexpected("Attempt to copy-construct a move-only type.");
	}

	Callable _value;

};

} // namespace details

template <typename Function>
class unique_function;

template <typename Return, typename ...Args>
class unique_function<Return(Args...)> final {
public:
	unique_function(std::nullptr_t = nullptr) noexcept {
	}
	unique_function(const unique_function &other) = delete;
	unique_function &operator=(const unique_function &other) = delete;

	// Exchanging with nullptr leaves the source empty for certain, while a plain move of
	// std::function leaves it unspecified.
	unique_function(unique_function &&other) noexcept
	: _impl(std::exchange(other._impl, nullptr)) {
	}
	unique_function &operator=(unique_function &&other) noexcept {
		if (this != &other) {
			_impl = std::exchange(other._impl, nullptr);
		}
		return *this;
	}
	unique_function &operator=(std::nullptr_t) noexcept {
		_impl = nullptr;
		return *this;
	}

	// Excluding unique_function itself keeps this template from competing with the move
	// constructor. The invocable test makes an unfitting callable fail at overload resolution
	// instead of deep inside std::function.
	template <
		typename Callable,
		typename = std::enable_if_t<
			!std::is_same_v<std::decay_t<Callable>, unique_function>
			&& std::is_invocable_r_v<Return, std::decay_t<Callable>&, Args...>>>
	unique_function(Callable &&other)
	: _impl(details::moveable_callable_wrap<std::decay_t<Callable>>(
		std::decay_t<Callable>(std::forward<Callable>(other)))) {
	}

	template <
		typename Callable,
		typename = std::enable_if_t<
			!std::is_same_v<std::decay_t<Callable>, unique_function>
			&& std::is_invocable_r_v<Return, std::decay_t<Callable>&, Args...>>>
	unique_function &operator=(Callable &&other) {
		// The new object is built first, so the old callable stays if that throws.
		return *this = unique_function(std::forward<Callable>(other));
	}

	void swap(unique_function &other) noexcept {
		_impl.swap(other._impl);
	}

	// Calling an empty object throws std::bad_function_call, as std::function does.
	template <typename ...OtherArgs>
	Return operator()(OtherArgs &&...args) {
		return _impl(std::forward<OtherArgs>(args)...);
	}

	explicit operator bool() const noexcept {
		return _impl != nullptr;
	}
	friend bool operator==(const unique_function &value, std::nullptr_t) {
		return !value;
	}

private:
	std::function<Return(Args...)> _impl;

};

} // namespace base
