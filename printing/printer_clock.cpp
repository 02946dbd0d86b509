#include "printer_clock.h"

#include <thread>

namespace Ui::Platform {

void PrinterClock::sleep(int ms) {
	std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::chrono::milliseconds PrinterClock::waitDuration(int ms) {
	return std::chrono::milliseconds(ms);
}

std::int64_t PrinterClock::now() {
	return std::chrono::duration_cast<std::chrono::milliseconds>(
		std::chrono::steady_clock::now().time_since_epoch()).count();
}

PrinterClock &PrinterClock::Default() {
	// Never destroyed: the printer manager, a static object itself, may
	// still wait on it from its threads while static objects go.
	static const auto clock = new PrinterClock();
	return *clock;
}

} // namespace Ui::Platform
