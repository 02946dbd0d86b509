#include "dialogs/device_access.h"

#include "printing/usb_printer.h"

#include <QtCore/QTimer>

#include <mutex>

namespace Dialog {
namespace {

class QtClock final : public DeviceClock {
public:
	void callAfter(
			int ms,
			QObject *context,
			std::function<void()> callback) override {
		QTimer::singleShot(ms, context, std::move(callback));
	}
};

struct State {
	std::mutex mutex;
	std::shared_ptr<Ui::Platform::UsbPrinter> manager;
	std::shared_ptr<DeviceClock> clock;
};

State &Current() {
	static auto result = State();
	return result;
}

} // namespace

std::shared_ptr<Ui::Platform::UsbPrinter> PrinterManager() {
	{
		auto &state = Current();
		const auto lock = std::lock_guard(state.mutex);
		if (state.manager) {
			return state.manager;
		}
	}
	return Ui::Platform::UsbPrinter::getInstance();
}

void SetPrinterManager(std::shared_ptr<Ui::Platform::UsbPrinter> manager) {
	auto &state = Current();
	const auto lock = std::lock_guard(state.mutex);
	state.manager = std::move(manager);
}

void SetDeviceClock(std::shared_ptr<DeviceClock> clock) {
	auto &state = Current();
	const auto lock = std::lock_guard(state.mutex);
	state.clock = std::move(clock);
}

void CallAfter(int ms, QObject *context, std::function<void()> callback) {
	auto clock = std::shared_ptr<DeviceClock>();
	{
		auto &state = Current();
		const auto lock = std::lock_guard(state.mutex);
		clock = state.clock;
	}
	if (!clock) {
		static auto qt = QtClock();
		qt.callAfter(ms, context, std::move(callback));
	} else {
		clock->callAfter(ms, context, std::move(callback));
	}
}

} // namespace Dialog
