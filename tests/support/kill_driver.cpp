/*
 * Forks a child for each round, lets it repeat the step, kills it after a random delay and then
 * checks what it left. A pipe is the sole link between the two: the child writes one byte when it
 * is ready and one after each finished step, and the parent counts them once the child is dead.
 */
#include "kill_driver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace test {
namespace {

// Reads what is in the pipe without waiting; the count of bytes.
long long Drain(int descriptor) {
	auto result = 0LL;
	char buffer[256];
	for (;;) {
		const auto read = ::read(descriptor, buffer, sizeof(buffer));
		// Stops at the end of the pipe and also when a non-blocking read finds nothing.
		if (read <= 0) {
			return result;
		}
		result += read;
	}
}

void Mark(int descriptor) {
	const auto mark = char(1);
	// _exit() skips the exit handlers copied from the parent; the status it leaves makes the
	// parent report a child that was not killed.
	if (::write(descriptor, &mark, 1) != 1) {
		::_exit(3);
	}
}

[[noreturn]] void RunChild(
		int ready,
		const std::function<void(long long step)> &step) {
	::prctl(PR_SET_PDEATHSIG, SIGKILL);
	Mark(ready);
	for (auto index = 0LL;; ++index) {
		step(index);
		Mark(ready);
	}
}

} // namespace

KillReport KillAtRandom(
		const KillRounds &rounds,
		const std::function<void(long long step)> &step,
		const std::function<void(int round)> &check) {
	auto report = KillReport();
	const auto seed = std::random_device()();
	// The trace adds the seed to failure messages, so the same delays can be drawn again.
	SCOPED_TRACE(testing::Message() << "kill seed " << seed);
	auto random = std::mt19937(seed);
	auto delay = std::uniform_int_distribution<int>(
		rounds.minDelay,
		rounds.maxDelay);
	for (auto round = 0; round != rounds.rounds; ++round) {
		int pipe[2] = { -1, -1 };
		if (::pipe(pipe) != 0) {
			ADD_FAILURE() << "no pipe";
			return report;
		}
		// Text still in the stdio buffers would be copied by the fork and could be printed twice.
		std::fflush(nullptr);
		const auto pid = ::fork();
		if (pid < 0) {
			ADD_FAILURE() << "no fork";
			return report;
		} else if (!pid) {
			::close(pipe[0]);
			RunChild(pipe[1], step);
		}
		::close(pipe[1]);
		// The delay counts from the child's start, not from the fork.
		auto mark = char();
		if (::read(pipe[0], &mark, 1) != 1) {
			ADD_FAILURE() << "the child ended before its first step";
		}
		std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
		::kill(pid, SIGKILL);
		auto status = 0;
		::waitpid(pid, &status, 0);
		::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
		// The ready byte was read above, so a child that finished 3 steps leaves 3 bytes here. A
		// step cut off before its mark is not counted.
		report.steps += Drain(pipe[0]);
		::close(pipe[0]);
		if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
			ADD_FAILURE() << "the child ended on its own in round " << round;
			continue;
		}
		++report.kills;
		SCOPED_TRACE(testing::Message() << "after kill " << round);
		check(round);
		if (testing::Test::HasFatalFailure()) {
			return report;
		}
	}
	return report;
}

} // namespace test
