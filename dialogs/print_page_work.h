#pragma once

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Dialog {

// The pixel work of the pages printed next, on a few threads of their
// own, while the window paints the pages after them and the printer
// takes the current one. Results are taken in the order the work was
// given, whichever thread finished first. The threads start with the
// first work and are joined by the destructor, which waits for the work
// under way (never long: no waits inside) and drops work not started.
template <typename Result>
class PageWork final {
public:
	explicit PageWork(int threads = 1) : _threadsLimit(std::max(threads, 1)) {
	}
	PageWork(const PageWork &other) = delete;
	PageWork &operator=(const PageWork &other) = delete;
	~PageWork() {
		{
			const auto lock = std::lock_guard(_mutex);
			_stop = true;
		}
		_wake.notify_all();
		for (auto &thread : _threads) {
			thread.join();
		}
	}

	// Queues the work after the work given before.
	void start(std::function<Result()> work) {
		{
			const auto lock = std::lock_guard(_mutex);
			auto slot = std::make_unique<Slot>();
			slot->work = std::move(work);
			_slots.push_back(std::move(slot));
			++_waiting;
			if (int(_threads.size()) < _threadsLimit
				&& _waiting > _idle) {
				_threads.emplace_back([this] { run(); });
			}
		}
		_wake.notify_one();
	}

	// Pieces of work given and not yet taken.
	[[nodiscard]] int size() const {
		const auto lock = std::lock_guard(_mutex);
		return int(_slots.size());
	}

	// Waits for the oldest work not taken and gives its result; nothing
	// when there is none.
	[[nodiscard]] std::optional<Result> take() {
		auto lock = std::unique_lock(_mutex);
		if (_slots.empty()) {
			return std::nullopt;
		}
		const auto front = _slots.front().get();
		_done.wait(lock, [&] { return front->done; });
		auto result = std::move(front->result);
		_slots.pop_front();
		return result;
	}

	// Waits for all the work given and gives its results in order.
	[[nodiscard]] std::vector<Result> takeAll() {
		auto result = std::vector<Result>();
		while (auto taken = take()) {
			result.push_back(std::move(*taken));
		}
		return result;
	}

private:
	struct Slot {
		std::function<Result()> work;
		std::optional<Result> result;
		bool started = false;
		bool done = false;
	};

	void run() {
		auto lock = std::unique_lock(_mutex);
		while (true) {
			++_idle;
			_wake.wait(lock, [&] { return _stop || _waiting > 0; });
			--_idle;
			if (_stop) {
				return;
			}
			auto slot = (Slot*)nullptr;
			for (const auto &candidate : _slots) {
				if (!candidate->started) {
					slot = candidate.get();
					break;
				}
			}
			slot->started = true;
			--_waiting;
			auto work = std::move(slot->work);
			lock.unlock();
			auto result = work();
			work = nullptr;
			lock.lock();
			// The slot stays until it is taken, and it is only taken done.
			slot->result = std::move(result);
			slot->done = true;
			_done.notify_all();
		}
	}

	const int _threadsLimit = 1;
	mutable std::mutex _mutex;
	std::condition_variable _wake;
	std::condition_variable _done;
	std::deque<std::unique_ptr<Slot>> _slots;
	std::vector<std::thread> _threads;
	// Work not started yet, and threads waiting for work.
	int _waiting = 0;
	int _idle = 0;
	bool _stop = false;

};

} // namespace Dialog
