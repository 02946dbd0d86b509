/*
 * Turns SIGTERM into an ordinary call from the event loop: the signal handler writes a byte to a
 * pipe, a notifier wakes on it and readPipe() calls the stored function. The pipe's write end and
 * the previous action are process-wide, so one watcher can be active at a time.
 */
#include "core/termination_signal.h"

#include "base/logs.h"

#include <QtCore/QSocketNotifier>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace Core {
namespace {

std::atomic<int> WriteEnd = -1;
struct sigaction PreviousAction = {};

void TerminationHandler(int) {
	// The signal may interrupt code that is about to read errno, so write() must not leave a
	// changed value.
	const auto saved = errno;
	if (const auto fd = WriteEnd.load(); fd >= 0) {
		const char byte = 1;
		// A full pipe already holds a wake-up.
		[[maybe_unused]] const auto written = ::write(fd, &byte, 1);
	}
	errno = saved;
}

[[nodiscard]] bool MakePipe(int &read, int &write) {
	int fds[2] = { -1, -1 };
	// Non-blocking at both ends: the signal handler cannot hang on a full pipe, and the loop in
	// readPipe() ends once it is empty.
	if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
		return false;
	}
	read = fds[0];
	write = fds[1];
	return true;
}

} // namespace

TerminationSignal::TerminationSignal(
	std::function<void()> handler,
	QObject *parent)
: QObject(parent)
, _handler(std::move(handler)) {
	if (WriteEnd.load() >= 0 || !MakePipe(_read, _write)) {
		LOG(("Termination Error: the SIGTERM watcher could not start."));
		return;
	}
	_notifier = new QSocketNotifier(_read, QSocketNotifier::Read, this);
	connect(_notifier, &QSocketNotifier::activated, this, [this] {
		readPipe();
	});
	// Published before the handler is installed, so the first signal already finds the pipe.
	WriteEnd = _write;

	struct sigaction action = {};
	action.sa_handler = TerminationHandler;
	action.sa_flags = SA_RESTART;
	sigemptyset(&action.sa_mask);
	if (sigaction(SIGTERM, &action, &PreviousAction) != 0) {
		WriteEnd = -1;
		LOG(("Termination Error: SIGTERM could not be handled."));
		return;
	}
	_installed = true;
}

TerminationSignal::~TerminationSignal() {
	if (_installed) {
		// The old action returns before the pipe is closed.
		sigaction(SIGTERM, &PreviousAction, nullptr);
		WriteEnd = -1;
	}
	delete _notifier;
	if (_read >= 0) {
		::close(_read);
	}
	if (_write >= 0) {
		::close(_write);
	}
}

bool TerminationSignal::installed() const {
	return _installed;
}

void TerminationSignal::readPipe() {
	char bytes[64];
	auto any = false;
	// Empties the pipe, so several signals close together lead to one call.
	while (::read(_read, bytes, sizeof(bytes)) > 0) {
		any = true;
	}
	if (any && _handler) {
		LOG(("Termination: SIGTERM received, quitting."));
		_handler();
	}
}

} // namespace Core
