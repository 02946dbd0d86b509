#pragma once

#include <chrono>
#include <cstdint>

namespace Ui::Platform {

// Every fixed wait of the printer link goes through this, so that tests
// can make the waits short and count them.
class PrinterClock {
public:
	virtual ~PrinterClock() = default;

	virtual void sleep(int ms);
	// The real duration of a wait of ms on a condition variable.
	[[nodiscard]] virtual std::chrono::milliseconds waitDuration(int ms);
	// Monotonic milliseconds: the bounded waits of the print thread end
	// by the time passed on it, however long each exchange took.
	[[nodiscard]] virtual std::int64_t now();

	[[nodiscard]] static PrinterClock &Default();
};

} // namespace Ui::Platform
