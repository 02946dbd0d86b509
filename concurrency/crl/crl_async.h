#pragma once

#include "crl/crl_queue.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace crl {
namespace details {

template <typename Callable>
void run_and_free(void *argument) {
	const auto owned = std::unique_ptr<Callable>(static_cast<Callable*>(argument));
	(*owned)();
}

} // namespace details

// Runs the callable once on Qt's global thread pool.
template <typename Callable>
void async(Callable &&callable) {
	using Type = std::decay_t<Callable>;
	auto copy = std::make_unique<Type>(std::forward<Callable>(callable));
	if (details::async_plain(details::run_and_free<Type>, copy.get())) {
		copy.release();
	}
}

} // namespace crl
