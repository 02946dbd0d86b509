// Bounded waits for the benchmarks: a wait for what a benchmark measures
// ends the program with a clear error once a limit generous for a loaded
// machine has passed, so that a benchmark that hangs fails its run rather
// than waiting for ever. KORVID_BENCH_WAIT_SCALE multiplies the limits
// (for a much slower build, such as under valgrind).
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace bench {

// What one wait may take on a loaded machine with the sanitizers.
inline constexpr auto kWaitLimit = std::chrono::seconds(120);

[[nodiscard]] inline double WaitScale() {
	const auto value = qEnvironmentVariableIntValue("KORVID_BENCH_WAIT_SCALE");
	return (value > 0) ? double(value) : 1.;
}

// Ends the program: the wait for `what` went past its limit. Nothing is
// cleaned up, since whatever was waited for may hold what a cleanup waits
// for in turn.
[[noreturn]] inline void WaitFailed(
		const std::string &what,
		std::chrono::milliseconds limit) {
	std::fflush(stdout);
	std::fprintf(
		stderr,
		"benchmark failed: %s did not happen within %lld s\n",
		what.c_str(),
		static_cast<long long>(limit.count() / 1000));
	std::fflush(stderr);
	std::_Exit(3);
}

// Ends the program with the message: what the benchmark measures went
// wrong in a way it cannot go on from.
[[noreturn]] inline void Fail(const std::string &message) {
	std::fflush(stdout);
	std::fprintf(stderr, "benchmark failed: %s\n", message.c_str());
	std::fflush(stderr);
	std::_Exit(3);
}

// The limit of one wait; check() ends the program once it has passed.
class Deadline final {
public:
	explicit Deadline(
		std::string what,
		std::chrono::milliseconds limit = kWaitLimit)
	: _what(std::move(what))
	, _limit(std::chrono::milliseconds(
		static_cast<long long>(limit.count() * WaitScale())))
	, _end(std::chrono::steady_clock::now() + _limit) {
	}

	[[nodiscard]] bool passed() const {
		return std::chrono::steady_clock::now() >= _end;
	}
	void check() const {
		if (passed()) {
			WaitFailed(_what, _limit);
		}
	}
	[[nodiscard]] std::chrono::milliseconds left() const {
		const auto now = std::chrono::steady_clock::now();
		return (now >= _end)
			? std::chrono::milliseconds(0)
			: std::chrono::duration_cast<std::chrono::milliseconds>(_end - now);
	}
	[[nodiscard]] std::chrono::milliseconds limit() const {
		return _limit;
	}
	[[nodiscard]] const std::string &what() const {
		return _what;
	}

private:
	std::string _what;
	std::chrono::milliseconds _limit;
	std::chrono::steady_clock::time_point _end;

};

// Handles the GUI thread's events until done() holds; `flags` and `ms`
// are those of QCoreApplication::processEvents.
template <typename Done>
void ProcessEventsUntil(
		const std::string &what,
		Done &&done,
		QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents,
		int ms = 5,
		std::chrono::milliseconds limit = kWaitLimit) {
	const auto deadline = Deadline(what, limit);
	while (!done()) {
		deadline.check();
		if (ms > 0) {
			QCoreApplication::processEvents(flags, ms);
		} else {
			QCoreApplication::processEvents(flags);
		}
	}
}

// Waits on this thread, without events, until done() holds.
template <typename Done>
void SpinUntil(
		const std::string &what,
		Done &&done,
		std::chrono::microseconds pause = std::chrono::microseconds(0),
		std::chrono::milliseconds limit = kWaitLimit) {
	const auto deadline = Deadline(what, limit);
	while (!done()) {
		deadline.check();
		if (pause.count() > 0) {
			std::this_thread::sleep_for(pause);
		} else {
			std::this_thread::yield();
		}
	}
}

// Reads what a child process writes to the pipe until it closes it; a
// child that neither ends nor writes within the limit is killed, and the
// program ends with the error.
[[nodiscard]] inline std::string ReadChildOutput(
		int fd,
		pid_t child,
		const std::string &what,
		std::chrono::milliseconds limit = kWaitLimit) {
	const auto deadline = Deadline(what, limit);
	auto result = std::string();
	char buffer[4096];
	while (true) {
		auto polled = pollfd{ fd, POLLIN, 0 };
		const auto left = int(deadline.left().count());
		const auto ready = (left > 0) ? ::poll(&polled, 1, left) : 0;
		if (ready == 0) {
			if (child > 0) {
				::kill(child, SIGKILL);
			}
			WaitFailed(what, deadline.limit());
		} else if (ready < 0) {
			continue;
		}
		const auto read = ::read(fd, buffer, sizeof(buffer));
		if (read <= 0) {
			return result;
		}
		result.append(buffer, std::size_t(read));
	}
}

} // namespace bench
