#include "printer_clock.h"

#include <thread>

namespace Ui::Platform {

void PrinterClock::sleep(int ms) {
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::chrono::milliseconds PrinterClock::waitDuration(int ms) {
	return std::chrono::milliseconds(ms);
}

PrinterClock &PrinterClock::Default() {
	static auto clock = PrinterClock();
	return clock;
}

} // namespace Ui::Platform
