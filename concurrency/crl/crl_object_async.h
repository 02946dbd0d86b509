#pragma once

#include "crl/crl_queue.h"
#include "crl/crl_thread_policy.h"

#include "base/unique_function.h"

#include <QtCore/QSemaphore>

#include <memory>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace crl {
namespace details {

// Objects whose calls run on a serial queue of the thread pool.
class queue_policy {
public:
	template <typename Callable>
	void async(Callable &&callable) {
		_queue.async(std::forward<Callable>(callable));
	}

private:
	queue _queue;

};

template <typename Type, typename Policy>
class object_async_data;

// A weak reference to an object living on a queue or a thread.
template <typename Type, typename Policy>
class weak_async {
public:
	using data = object_async_data<Type, Policy>;

	weak_async() = default;
	explicit weak_async(std::weak_ptr<data> weak) : _weak(std::move(weak)) {
	}

	// Posts method(Type&) to the object's queue; nothing when it is gone.
	template <typename Method>
	void with(Method &&method) const {
		if (auto strong = _weak.lock()) {
			data::Post(std::move(strong), std::forward<Method>(method));
		}
	}

	// Posts calls to the object's queue, while the object exists.
	[[nodiscard]] auto runner() const {
		return [weak = _weak](base::unique_function<void()> method) {
			if (auto strong = weak.lock()) {
				data::Post(std::move(strong), [method = std::move(method)](
						Type &) mutable {
					method();
				});
			}
		};
	}

private:
	std::weak_ptr<data> _weak;

};

// What every object type shares: the policy the calls go through.
template <typename Policy>
class object_async_base {
protected:
	template <typename Callable>
	void post(Callable &&callable) {
		_policy.async(std::forward<Callable>(callable));
	}

private:
	Policy _policy;

};

// The object's storage, built on its own queue or thread, together with
// that policy. Always held by shared ownership; the last reference must go
// on the object's own queue (see Destroy), where the object is destroyed.
template <typename Type, typename Policy>
class object_async_data final : public object_async_base<Policy> {
	struct private_tag {
	};

public:
	explicit object_async_data(private_tag) {
	}
	object_async_data(const object_async_data &other) = delete;
	object_async_data &operator=(const object_async_data &other) = delete;
	~object_async_data() {
		if (_constructed) {
			value().~Type();
		}
	}

	// The object is built on its queue even if the caller lets go at once.
	// Its constructor gets a weak_async to itself first, when it takes one.
	template <typename ...Args>
	[[nodiscard]] static std::shared_ptr<object_async_data> Create(
			Args &&...args) {
		auto result = std::make_shared<object_async_data>(private_tag());
		result->_weak = result;
		auto strong = result;
		result->post([
			strong = std::move(strong),
			arguments = std::make_tuple(std::forward<Args>(args)...)
		]() mutable {
			strong->construct(std::move(arguments));
		});
		return result;
	}

	// Posts method(Type&); the entry keeps the data alive until it ran.
	template <typename Method>
	static void Post(std::shared_ptr<object_async_data> strong, Method &&method) {
		const auto raw = strong.get();
		raw->post([
			strong = std::move(strong),
			method = std::forward<Method>(method)
		]() mutable {
			method(strong->value());
		});
	}

	// Posts and blocks until the call has run.
	template <typename Method>
	static void Sync(std::shared_ptr<object_async_data> strong, Method &&method) {
		auto semaphore = QSemaphore();
		Post(std::move(strong), [&](Type &value) {
			method(value);
			semaphore.release();
		});
		semaphore.acquire();
	}

	// Hands a strong reference to the object's own queue to be dropped.
	static void Destroy(std::shared_ptr<object_async_data> &&strong) {
		if (!strong) {
			return;
		}
		const auto raw = strong.get();
		raw->post([strong = std::move(strong)]() mutable {
			strong = nullptr;
		});
	}

	[[nodiscard]] weak_async<Type, Policy> weak() const {
		return weak_async<Type, Policy>(_weak);
	}

private:
	template <typename Tuple>
	void construct(Tuple &&arguments) {
		std::apply([&](auto &&...args) {
			if constexpr (std::is_constructible_v<
					Type,
					weak_async<Type, Policy>,
					decltype(args)...>) {
				new (&_storage) Type(weak(), std::move(args)...);
			} else {
				new (&_storage) Type(std::move(args)...);
			}
		}, std::forward<Tuple>(arguments));
		_constructed = true;
	}

	Type &value() {
		return *std::launder(reinterpret_cast<Type*>(&_storage));
	}

	alignas(Type) unsigned char _storage[sizeof(Type)];
	bool _constructed = false;
	std::weak_ptr<object_async_data> _weak;

};

// Owns an object that lives on a queue or a thread: calls are posted
// there and the object is destroyed there.
template <typename Type, typename Policy>
class object_async {
public:
	using data = object_async_data<Type, Policy>;

	template <typename ...Args>
	explicit object_async(Args &&...args)
	: _data(data::Create(std::forward<Args>(args)...)) {
	}
	object_async(const object_async &other) = delete;
	object_async &operator=(const object_async &other) = delete;
	~object_async() {
		data::Destroy(std::move(_data));
	}

	template <typename Method>
	void async(Method &&method) const {
		data::Post(_data, std::forward<Method>(method));
	}

	template <typename Method>
	void sync(Method &&method) const {
		data::Sync(_data, std::forward<Method>(method));
	}

	[[nodiscard]] weak_async<Type, Policy> weak() const {
		return _data->weak();
	}

private:
	std::shared_ptr<data> _data;

};

} // namespace details

template <typename Type>
using object_on_queue = details::object_async<Type, details::queue_policy>;

template <typename Type>
using object_on_thread = details::object_async<Type, details::thread_policy>;

template <typename Type>
using weak_on_queue = details::weak_async<Type, details::queue_policy>;

template <typename Type>
using weak_on_thread = details::weak_async<Type, details::thread_policy>;

} // namespace crl
