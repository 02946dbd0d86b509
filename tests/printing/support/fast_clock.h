#pragma once

#include "printing/printer_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Ui::Platform::Testing {

// The printer link's fixed waits at a hundredth of their time.
class FastClock final : public PrinterClock {
public:
	void sleep(int ms) override {
		std::this_thread::sleep_for(std::chrono::microseconds(ms * 10));
	}
	std::chrono::milliseconds waitDuration(int ms) override {
		return std::chrono::milliseconds(std::max(ms / 100, 1));
	}
};

} // namespace Ui::Platform::Testing
