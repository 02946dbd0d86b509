#pragma once

#include "base/unique_function.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace rpl {

// An ordered list of clean-up callbacks, run newest first when it ends.
class lifetime {
public:
	lifetime() = default;
	lifetime(lifetime &&other) noexcept
	: _callbacks(std::exchange(other._callbacks, {})) {
	}
	// The callbacks held so far run before the other's are taken over.
	lifetime &operator=(lifetime &&other) noexcept {
		if (this != &other) {
			destroy();
			_callbacks = std::exchange(other._callbacks, {});
		}
		return *this;
	}
	lifetime(const lifetime &other) = delete;
	lifetime &operator=(const lifetime &other) = delete;

	template <
		typename Destroy,
		typename = std::enable_if_t<
			!std::is_same_v<std::decay_t<Destroy>, lifetime>
			&& std::is_invocable_v<std::decay_t<Destroy>&>>>
	lifetime(Destroy &&destroy) {
		_callbacks.emplace_back(std::forward<Destroy>(destroy));
	}

	~lifetime() {
		destroy();
	}

	[[nodiscard]] bool empty() const {
		return _callbacks.empty();
	}

	template <
		typename Destroy,
		typename = std::enable_if_t<
			!std::is_same_v<std::decay_t<Destroy>, lifetime>
			&& std::is_invocable_v<std::decay_t<Destroy>&>>>
	void add(Destroy &&destroy) {
		_callbacks.emplace_back(std::forward<Destroy>(destroy));
	}

	void add(lifetime &&other) {
		if (&other == this || other._callbacks.empty()) {
			return;
		} else if (_callbacks.empty()) {
			_callbacks = std::exchange(other._callbacks, {});
			return;
		}
		auto taken = std::exchange(other._callbacks, {});
		_callbacks.reserve(_callbacks.size() + taken.size());
		for (auto &callback : taken) {
			_callbacks.push_back(std::move(callback));
		}
	}

	// The object lives until this lifetime ends.
	template <typename Type, typename ...Args>
	Type *make_state(Args &&...args) {
		auto owned = std::make_unique<Type>(std::forward<Args>(args)...);
		const auto result = owned.get();
		add([owned = std::move(owned)]() mutable {
			owned = nullptr;
		});
		return result;
	}

	// Callbacks added while this runs land in the emptied list and wait
	// for the next destroy().
	void destroy() {
		if (_callbacks.empty()) {
			return;
		}
		auto callbacks = std::exchange(_callbacks, {});
		for (auto i = callbacks.rbegin(), e = callbacks.rend(); i != e; ++i) {
			(*i)();
		}
	}

private:
	std::vector<base::unique_function<void()>> _callbacks;

};

} // namespace rpl
