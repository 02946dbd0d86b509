#pragma once

#include "printing/printer_clock.h"
#include "support/slowness.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Ui::Platform::Testing {

// The printer link's fixed waits and pauses at a hundredth of their time,
// times test::Slowness(): where everything runs slower a reply still comes
// within the wait for it, and an attempt that polls in pauses still ends
// within its count of them, as at full speed. A wait of the held
// length does not begin until released, so that a test can keep the
// thread that waits it parked between two of its passes.
class FastClock final : public PrinterClock {
public:
	void sleep(int ms) override {
		{
			const auto lock = std::lock_guard(_mutex);
			if (ms == _counted) {
				++_sleeps;
			}
		}
		std::this_thread::sleep_for(
			std::chrono::microseconds(test::Scaled(ms * 10)));
	}
	std::chrono::milliseconds waitDuration(int ms) override {
		auto lock = std::unique_lock(_mutex);
		if (ms == _held) {
			++_parked;
			_released.wait(lock, [&] { return ms != _held; });
			--_parked;
		}
		return std::chrono::milliseconds(test::Scaled(std::max(ms / 100, 1)));
	}

	void hold(int ms) {
		const auto lock = std::lock_guard(_mutex);
		_held = ms;
	}
	// Some thread waits at the held length.
	[[nodiscard]] bool parked() {
		const auto lock = std::lock_guard(_mutex);
		return _parked > 0;
	}
	// Counts the pauses of ms from now on.
	void countSleeps(int ms) {
		const auto lock = std::lock_guard(_mutex);
		_counted = ms;
		_sleeps = 0;
	}
	[[nodiscard]] int sleeps() {
		const auto lock = std::lock_guard(_mutex);
		return _sleeps;
	}
	void release() {
		{
			const auto lock = std::lock_guard(_mutex);
			_held = -1;
		}
		_released.notify_all();
	}

private:
	std::mutex _mutex;
	std::condition_variable _released;
	int _held = -1;
	int _parked = 0;
	int _counted = -1;
	int _sleeps = 0;

};

} // namespace Ui::Platform::Testing
