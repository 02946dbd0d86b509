#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Dialog {

// One piece of work at a time on a thread of its own: the pixel work of
// the page printed next, done while the printer takes the current one.
// The thread starts with the first work and is joined by the destructor,
// which waits for the work under way (never long: no waits inside).
template <typename Result>
class PageWork final {
public:
	PageWork() = default;
	PageWork(const PageWork &other) = delete;
	PageWork &operator=(const PageWork &other) = delete;
	~PageWork() {
		{
			const auto lock = std::lock_guard(_mutex);
			_stop = true;
		}
		_wake.notify_all();
		if (_thread.joinable()) {
			_thread.join();
		}
	}

	// Starts the work; the result of earlier work not taken is dropped.
	void start(std::function<Result()> work) {
		{
			auto lock = std::unique_lock(_mutex);
			_done.wait(lock, [&] { return !_running; });
			_result = std::nullopt;
			_work = std::move(work);
			_running = true;
			if (!_thread.joinable()) {
				_thread = std::thread([this] { run(); });
			}
		}
		_wake.notify_one();
	}

	// Waits for the work started last and gives its result, if any.
	[[nodiscard]] std::optional<Result> take() {
		auto lock = std::unique_lock(_mutex);
		_done.wait(lock, [&] { return !_running; });
		auto result = std::move(_result);
		_result = std::nullopt;
		return result;
	}

private:
	void run() {
		auto lock = std::unique_lock(_mutex);
		while (true) {
			_wake.wait(lock, [&] { return _stop || _work; });
			if (!_work) {
				return;
			}
			auto work = std::move(_work);
			_work = nullptr;
			lock.unlock();
			auto result = work();
			work = nullptr;
			lock.lock();
			_result = std::move(result);
			_running = false;
			_done.notify_all();
		}
	}

	mutable std::mutex _mutex;
	std::condition_variable _wake;
	std::condition_variable _done;
	std::function<Result()> _work;
	std::optional<Result> _result;
	std::thread _thread;
	bool _running = false;
	bool _stop = false;

};

} // namespace Dialog
