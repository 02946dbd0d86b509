#pragma once

#include <gsl/gsl>

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace base {

class has_weak_ptr;

namespace details {

// Shared between the tracked object and its weak handles. The counter is
// the number of holders minus one; the back pointer is cleared when the
// object starts dying.
struct alive_tracker {
	explicit alive_tracker(const has_weak_ptr *value) : value(value) {
	}

	std::atomic<std::int32_t> counter = 1;
	std::atomic<const has_weak_ptr*> value;
};

// Drops one holder; the last one frees the tracker.
inline void decrement(alive_tracker *tracker) {
	if (tracker->counter.fetch_sub(1, std::memory_order_acq_rel) == 0) {
		delete tracker;
	}
}

} // namespace details

template <typename T>
class weak_ptr;

// Base of objects that queued work may outlive.
class has_weak_ptr {
public:
	has_weak_ptr() = default;
	has_weak_ptr(const has_weak_ptr &) noexcept {
	}
	has_weak_ptr(has_weak_ptr &&) noexcept {
	}
	has_weak_ptr &operator=(const has_weak_ptr &) noexcept {
		return *this;
	}
	has_weak_ptr &operator=(has_weak_ptr &&) noexcept {
		return *this;
	}

	~has_weak_ptr() {
		if (const auto tracker = _alive.load(std::memory_order_acquire)) {
			tracker->value.exchange(nullptr, std::memory_order_acq_rel);
			details::decrement(tracker);
		}
	}

	// The tracker with one more holder, made on the first call.
	[[nodiscard]] details::alive_tracker *incrementAliveTracker() const {
		auto current = _alive.load(std::memory_order_acquire);
		if (!current) {
			const auto made = new details::alive_tracker(this);
			if (_alive.compare_exchange_strong(
					current,
					made,
					std::memory_order_acq_rel)) {
				return made;
			}
			delete made;
		}
		current->counter.fetch_add(1, std::memory_order_relaxed);
		return current;
	}

private:
	mutable std::atomic<details::alive_tracker*> _alive = nullptr;

};

// A weak handle: alive while the tracked object has not begun dying.
template <typename T>
class weak_ptr {
public:
	weak_ptr() = default;
	weak_ptr(T *value) : _alive(value ? value->incrementAliveTracker() : nullptr) {
	}
	weak_ptr(const weak_ptr &other) noexcept
	: _alive(other._alive ? increment(other._alive) : nullptr) {
	}
	weak_ptr(weak_ptr &&other) noexcept
	: _alive(std::exchange(other._alive, nullptr)) {
	}
	template <
		typename Other,
		typename = std::enable_if_t<std::is_convertible_v<Other*, T*>>>
	weak_ptr(const weak_ptr<Other> &other) noexcept
	: weak_ptr(static_cast<T*>(other.get())) {
	}
	weak_ptr &operator=(weak_ptr other) noexcept {
		std::swap(_alive, other._alive);
		return *this;
	}
	~weak_ptr() {
		if (_alive) {
			details::decrement(_alive);
		}
	}

	[[nodiscard]] T *get() const noexcept {
		const auto value = _alive
			? _alive->value.load(std::memory_order_acquire)
			: nullptr;
		if constexpr (std::is_const_v<T>) {
			return static_cast<T*>(value);
		} else {
			return static_cast<T*>(const_cast<has_weak_ptr*>(value));
		}
	}
	explicit operator bool() const noexcept {
		return get() != nullptr;
	}
	T *operator->() const noexcept {
		return get();
	}
	T &operator*() const noexcept {
		return *get();
	}
	void reset() {
		*this = weak_ptr();
	}

private:
	static details::alive_tracker *increment(details::alive_tracker *tracker) {
		tracker->counter.fetch_add(1, std::memory_order_relaxed);
		return tracker;
	}

	details::alive_tracker *_alive = nullptr;

};

template <typename T>
[[nodiscard]] weak_ptr<T> make_weak(T *value) {
	return weak_ptr<T>(value);
}

template <typename T>
[[nodiscard]] weak_ptr<T> make_weak(gsl::not_null<T*> value) {
	return weak_ptr<T>(value.get());
}

template <typename T, typename U>
bool operator==(const weak_ptr<T> &a, const weak_ptr<U> &b) {
	return a.get() == b.get();
}

} // namespace base
