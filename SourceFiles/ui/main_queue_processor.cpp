/*
 * Passes a wake-up from the main queue to the event loop through one slot, a callback with its
 * argument, guarded by an atomic state. A wake fills the slot and posts an event; that event or an
 * update request, whichever comes first, empties it and runs the callback. The later one finds
 * nothing Pending and returns.
 */
#include "ui/main_queue_processor.h"

#include "base/assertion.h"
#include "crl/crl_main_queue.h"
#include "rpl/producer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMutex>

#include <atomic>
#include <memory>

namespace Ui {
namespace {

constexpr auto kProcessEvent = QEvent::Type(QEvent::User + 1);

enum ProcessState : int {
	Idle,
	Storing,
	Pending,
};

std::atomic<int> ProcessingState = Idle;
crl::details::callback_method StoredCallback = nullptr;
void *StoredArgument = nullptr;

QMutex ProcessorMutex;
MainQueueProcessor *ProcessorInstance = nullptr;

// Called by the main queue when it has a batch to run.
void WakeMainQueue(crl::details::callback_method callback, void *argument) {
	auto expected = int(Idle);
	// Only the caller that moves Idle to Storing writes the slot; otherwise it stays as it is.
	if (ProcessingState.compare_exchange_strong(expected, Storing)) {
		StoredCallback = callback;
		StoredArgument = argument;
		ProcessingState = Pending;
	}

	auto event = std::make_unique<QEvent>(kProcessEvent);
	// Held through the post, so release() cannot clear the instance between check and postEvent.
	const auto lock = QMutexLocker(&ProcessorMutex);
	if (ProcessorInstance) {
		QCoreApplication::postEvent(ProcessorInstance, event.release(), 0);
	}
}

void DrainMainQueue() {
	if (ProcessingState.load() != Pending) {
		return;
	}
	const auto callback = StoredCallback;
	const auto argument = StoredArgument;
	// Set after the copies, as a new wake may then overwrite the slot, and before the call, so a
	// wake during the callback is stored.
	ProcessingState = Idle;
	callback(argument);
}

} // namespace

MainQueueProcessor::MainQueueProcessor() {
	acquire();
	crl::init_main_queue(WakeMainQueue);
	crl::on_main_update_requests() | rpl::start_with_next([](const auto &) {
		DrainMainQueue();
	}, _lifetime);
}

MainQueueProcessor::~MainQueueProcessor() {
	release();
	_lifetime.destroy();
}

bool MainQueueProcessor::event(QEvent *event) {
	if (event->type() == kProcessEvent) {
		DrainMainQueue();
		return true;
	}
	return QObject::event(event);
}

void MainQueueProcessor::acquire() {
	Assert(ProcessorInstance == nullptr);

	const auto lock = QMutexLocker(&ProcessorMutex);
	ProcessorInstance = this;
}

void MainQueueProcessor::release() {
	Assert(ProcessorInstance == this);

	const auto lock = QMutexLocker(&ProcessorMutex);
	ProcessorInstance = nullptr;
}

} // namespace Ui
