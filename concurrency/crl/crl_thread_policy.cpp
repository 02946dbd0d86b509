#include "crl/crl_thread_policy.h"

#include "crl/crl_fp_exceptions.h"

#include <thread>

namespace crl::details {

thread_policy::thread_policy() {
	std::thread([this] { run(); }).detach();
}

void thread_policy::wake_async() const {
	if (_wake.exchange(true)) {
		return;
	}
	const auto lock = std::unique_lock(_mutex);
	_variable.notify_one();
}

void thread_policy::run() {
	toggle_fp_exceptions(true);
	while (true) {
		if (!_list.process()) {
			return;
		}
		_wake = false;

		auto lock = std::unique_lock(_mutex);
		_variable.wait(lock, [this] { return !_list.empty(); });
	}
}

} // namespace crl::details
