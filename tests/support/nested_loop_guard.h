#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <vector>

namespace test {

// Counts the event loops a piece of code runs on the calling thread: each
// pass of the thread's event dispatcher (a local QEventLoop, processEvents,
// a modal exec) that begins while the guard lives. Code that only posts
// its work and returns counts none; code that waits for it by running
// events counts at least one. The passes of the loop that called the
// guarded code ended before it and begin again after the guard goes.
class NestedLoopGuard final {
public:
	NestedLoopGuard();
	~NestedLoopGuard();

	NestedLoopGuard(const NestedLoopGuard &) = delete;
	NestedLoopGuard &operator=(const NestedLoopGuard &) = delete;

	// The dispatcher passes begun so far.
	[[nodiscard]] int passes() const {
		return _passes;
	}
	[[nodiscard]] bool reentered() const {
		return _passes > 0;
	}

	// Stops counting; passes() keeps what it counted.
	void stop();

private:
	int _passes = 0;
	std::vector<QMetaObject::Connection> _connections;

};

} // namespace test
