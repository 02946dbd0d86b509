/*
 * Runs queued calls in batches, one batch at a time, on Qt's global pool or through the queue's
 * own wake function. wake_async() schedules a batch only when the queue is idle; a wake during a
 * batch marks Rescan, and process() then schedules another.
 */
#include "crl/crl_queue.h"

#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>

namespace crl {
namespace details {
namespace {

class Runnable final : public QRunnable {
public:
	Runnable(callback_method callback, void *argument)
	: _callback(callback)
	, _argument(argument) {
	}

	void run() override {
		_callback(_argument);
	}

private:
	callback_method _callback = nullptr;
	void *_argument = nullptr;

};

} // namespace

// False means the callback will not run and the argument still belongs to the caller. The pool
// deletes the Runnable after its run.
bool async_plain(callback_method callback, void *argument) {
	const auto pool = QThreadPool::globalInstance();
	if (!pool) {
		return false;
	}
	pool->start(new Runnable(callback, argument), 0);
	return true;
}

} // namespace details

queue::queue() = default;

queue::queue(wake_function wake) : _wake(wake) {
}

void queue::wake_async() {
	auto state = _state.load();
	while (true) {
		if (state == Idle) {
			if (_state.compare_exchange_weak(state, Scheduled)) {
				schedule();
				return;
			}
		} else if (state == Scheduled) {
			if (_state.compare_exchange_weak(state, Rescan)) {
				return;
			}
		} else {
			return;
		}
	}
}

void queue::schedule() {
	if (_wake) {
		_wake(ProcessCallback, this);
	} else {
		details::async_plain(ProcessCallback, this);
	}
}

void queue::process() {
	// A call destroyed the queue, so no member may be touched.
	if (!_list.process()) {
		return;
	}
	// Leaving Scheduled is the last touch of this queue: right after it a
	// new batch may start elsewhere and even destroy the queue.
	auto state = int(Scheduled);
	if (_state.compare_exchange_strong(state, Idle)) {
		return;
	}
	// A plain store is enough, as wake_async() leaves Rescan unchanged.
	_state = Scheduled;
	schedule();
}

void queue::ProcessCallback(void *that) {
	static_cast<queue*>(that)->process();
}

} // namespace crl
