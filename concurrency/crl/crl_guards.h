/*
 * Ties a callable to the lifetime of an object. guard() picks a guard_traits specialization by the
 * type of the guard, stores the weak handle it creates beside the callable, and the wrapper asks
 * the handle again at each call. A guard type that matches no specialization does not compile.
 */
#pragma once

#include "base/weak_ptr.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <type_traits>
#include <utility>

namespace crl {

// How a guard object is watched from another thread: create() makes the
// watching handle, check() tells whether the object still exists.
template <typename Guard, typename Enable = void>
struct guard_traits;

template <typename Type>
struct guard_traits<
		Type*,
		std::enable_if_t<std::is_base_of_v<QObject, Type>>> {
	static QPointer<Type> create(Type *value) {
		return QPointer<Type>(value);
	}
	static bool check(const QPointer<Type> &pointer) {
		return pointer != nullptr;
	}
};

// Accepts a handle made earlier, so the caller need not hold a raw pointer that may already
// dangle.
template <typename Type>
struct guard_traits<QPointer<Type>> {
	static QPointer<Type> create(const QPointer<Type> &value) {
		return value;
	}
	static bool check(const QPointer<Type> &pointer) {
		return pointer != nullptr;
	}
};

// QObject types are excluded because a class with both bases would match two specializations and
// be ambiguous; such a class is watched through QPointer.
template <typename Type>
struct guard_traits<
		Type*,
		std::enable_if_t<
			std::is_base_of_v<base::has_weak_ptr, Type>
			&& !std::is_base_of_v<QObject, Type>>> {
	static base::weak_ptr<Type> create(Type *value) {
		return base::make_weak(value);
	}
	static bool check(const base::weak_ptr<Type> &pointer) {
		return pointer.get() != nullptr;
	}
};

template <typename Type>
struct guard_traits<base::weak_ptr<Type>> {
	static base::weak_ptr<Type> create(const base::weak_ptr<Type> &value) {
		return value;
	}
	static bool check(const base::weak_ptr<Type> &pointer) {
		return pointer.get() != nullptr;
	}
};

// A callable paired with a guard: calling it does nothing once the guard
// object is gone.
template <typename Guard, typename Callable>
class guarded_wrap {
public:
	using traits = guard_traits<std::decay_t<Guard>>;
	using handle = decltype(traits::create(std::declval<std::decay_t<Guard>>()));

	guarded_wrap(const Guard &guard, Callable &&callable)
	: _guard(traits::create(guard))
	, _callable(std::move(callable)) {
	}
	guarded_wrap(const Guard &guard, const Callable &callable)
	: _guard(traits::create(guard))
	, _callable(callable) {
	}

	template <typename ...Args>
	void operator()(Args &&...args) {
		// Checked at call time, not when wrapped: an object destroyed in between turns the call
		// into a no-op. The callable itself stays stored until the wrapper is destroyed.
		if (traits::check(_guard)) {
			_callable(std::forward<Args>(args)...);
		}
	}

private:
	handle _guard;
	Callable _callable;

};

template <typename Guard, typename Callable>
[[nodiscard]] auto guard(Guard &&object, Callable &&callable) {
	using Wrap = guarded_wrap<std::decay_t<Guard>, std::decay_t<Callable>>;
	// The guard is passed as an lvalue and only a weak handle is kept, so wrapping does not
	// prolong the object's life.
	return Wrap(object, std::forward<Callable>(callable));
}

} // namespace crl
