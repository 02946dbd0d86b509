#include "crl/crl_main_queue.h"

#include "base/assertion.h"
#include "rpl/never.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <exception>
#include <mutex>

namespace crl {
namespace details {
namespace {

std::atomic<queue*> MainQueue = nullptr;
std::atomic<int> MainQueueCounter = 0;
std::once_flag MainQueueCreated;

// Holds the first reference from creation until program exit. Constant
// initialised, so posts from static initialisers find it ready.
constinit main_queue_pointer MainQueueHolder;

// The processor's wake function, and whether a wake came before it.
std::atomic<queue::wake_function> MainWake = nullptr;
std::atomic<bool> MainWakePending = false;

std::atomic<update_requests_source> UpdateRequestsSource = nullptr;

void CallPendingWake() {
	if (MainWakePending.exchange(false)) {
		MainWake.load()(queue::ProcessCallback, MainQueue.load());
	}
}

// The main queue is made on first use, possibly before the processor
// exists, so its wakes go through here and wait for the processor's wake
// function; nothing posted early is lost.
void WakeMain(callback_method callback, void *argument) {
	(void)callback;
	(void)argument;
	MainWakePending = true;
	if (MainWake.load()) {
		CallPendingWake();
	}
}

} // namespace

void create_main_queue() {
	std::call_once(MainQueueCreated, [] {
		MainQueue = new queue(WakeMain);
		MainQueueCounter = 1;
		MainQueueHolder._pointer = MainQueue;
	});
}

void main_queue_pointer::grab() {
	if (_pointer) {
		return;
	}
	create_main_queue();
	auto count = MainQueueCounter.load();
	while (count != 0) {
		if (MainQueueCounter.compare_exchange_weak(count, count + 1)) {
			_pointer = MainQueue.load();
			return;
		}
	}
}

void main_queue_pointer::ungrab() {
	if (const auto pointer = std::exchange(_pointer, nullptr)) {
		if (--MainQueueCounter == 0) {
			delete pointer;
		}
	}
}

} // namespace details

void init_main_queue(queue::wake_function wake) {
	using namespace details;

	if (!wake || MainWake.exchange(wake)) {
		std::terminate();
	}
	create_main_queue();
	CallPendingWake();
}

rpl::producer<> on_main_update_requests() {
	Assert(QCoreApplication::instance() != nullptr);

	const auto source = details::UpdateRequestsSource.load();
	return source ? source() : rpl::never<>();
}

void set_main_update_requests(update_requests_source source) {
	details::UpdateRequestsSource = source;
}

} // namespace crl
