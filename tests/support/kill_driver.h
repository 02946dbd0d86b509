#pragma once

#include <functional>

namespace test {

// Kills a writer at random moments: forks a child that runs the step again
// and again, SIGKILLs it after a random delay, waits for it and hands the
// round to the check, which reads back what the child left. The child
// does nothing but the step (no event loop, no threads).
struct KillRounds {
	int rounds = 40;
	// The delay before each kill, counted from the child's first step, in
	// microseconds.
	int minDelay = 0;
	int maxDelay = 30'000;
};

struct KillReport {
	int kills = 0;
	// Steps the children completed in all, as they reported them.
	long long steps = 0;
};

KillReport KillAtRandom(
	const KillRounds &rounds,
	const std::function<void(long long step)> &step,
	const std::function<void(int round)> &check);

} // namespace test
