#pragma once

#include "crl/crl_list.h"

#include <atomic>
#include <utility>

namespace crl {
namespace details {

using callback_method = void(*)(void *argument);

// Runs the callback with the argument on Qt's global thread pool. False
// when there is no pool any more (program teardown): nothing is run.
bool async_plain(callback_method callback, void *argument);

} // namespace details

// A serial queue: its calls run one batch at a time, in push order.
class queue {
public:
	using wake_function = void(*)(details::callback_method callback, void *argument);

	// Batches run on Qt's global thread pool.
	queue();

	// Batches are started by calling the wake function with
	// ProcessCallback and this queue.
	explicit queue(wake_function wake);

	queue(const queue &other) = delete;
	queue &operator=(const queue &other) = delete;

	template <typename Callable>
	void async(Callable &&callable) {
		if (_list.push_is_first(std::forward<Callable>(callable))) {
			wake_async();
		}
	}

	static void ProcessCallback(void *that);

private:
	// Idle: no batch is scheduled. Scheduled: a batch is scheduled or
	// running. Rescan: calls arrived while it ran and need another batch.
	enum State : int {
		Idle,
		Scheduled,
		Rescan,
	};

	void wake_async();
	void schedule();
	void process();

	const wake_function _wake = nullptr;
	details::list _list;
	std::atomic<int> _state = Idle;

};

} // namespace crl
