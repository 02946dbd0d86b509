#pragma once

#include "crl/crl_list.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace crl::details {

// A dedicated worker thread with its own list of calls. The thread runs
// for the rest of the process; the policy may only be destroyed by one of
// its own calls, after which the thread ends.
class thread_policy {
public:
	thread_policy();
	thread_policy(const thread_policy &other) = delete;
	thread_policy &operator=(const thread_policy &other) = delete;

	template <typename Callable>
	void async(Callable &&callable) const {
		if (_list.push_is_first(std::forward<Callable>(callable))) {
			wake_async();
		}
	}

	void wake_async() const;

private:
	void run();

	mutable std::mutex _mutex;
	mutable std::condition_variable _variable;
	mutable list _list;
	mutable std::atomic<bool> _wake = false;

};

} // namespace crl::details
