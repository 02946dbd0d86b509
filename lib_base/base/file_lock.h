#pragma once

#include <QtCore/QFile>

#include <chrono>
#include <memory>

namespace base {

// An exclusive record lock on the first four bytes of a file. A process
// holding it is asked to end, then killed, so that the lock can be taken.
class FileLock {
public:
	FileLock();
	~FileLock();

	// Reopens the file in the mode and locks it; true when both worked.
	bool lock(QFile &file, QIODevice::OpenMode mode);
	void unlock();
	[[nodiscard]] bool locked() const;

	// How long a holder may stay after the first SIGKILL before lock()
	// gives up (a second by default); tests of slow runs grow it.
	static void SetKillWait(std::chrono::milliseconds wait);

	class Lock;

private:
	std::unique_ptr<Lock> _lock;

};

class FileLock::Lock {
public:
	enum class Status {
		Locked,
		Held,
		Failed,
	};
	struct Result {
		Status status = Status::Failed;
		int descriptor = 0; // when locked
		int holder = 0; // process id, when held
	};

	// One attempt, without waiting.
	[[nodiscard]] static Result Acquire(const QFile &file);

	explicit Lock(int descriptor);
	Lock(const Lock &) = delete;
	Lock &operator=(const Lock &) = delete;
	~Lock(); // releases the range, the descriptor stays open

private:
	int _descriptor = 0;

};

} // namespace base
