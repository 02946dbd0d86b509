#include "base/file_lock.h"

#include "base/assertion.h"
#include "base/logs.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>

namespace base {
namespace {

constexpr auto kLockLength = 4;
constexpr auto kTerminateSignals = 50;
constexpr auto kSignalPause = std::chrono::milliseconds(10);
constexpr auto kKillWait = std::chrono::milliseconds(1000);

std::atomic<std::chrono::milliseconds::rep> KillWait = kKillWait.count();

[[nodiscard]] struct flock LockRange(short type) {
	auto result = flock();
	result.l_type = type;
	result.l_whence = SEEK_SET;
	result.l_start = 0;
	result.l_len = kLockLength;
	return result;
}

} // namespace

FileLock::Lock::Result FileLock::Lock::Acquire(const QFile &file) {
	const auto descriptor = file.handle();
	if (!descriptor || !file.isOpen()) {
		return {};
	}
	while (true) {
		auto range = LockRange(F_WRLCK);
		if (fcntl(descriptor, F_SETLK, &range) == 0) {
			return { .status = Status::Locked, .descriptor = descriptor };
		} else if (fcntl(descriptor, F_GETLK, &range) < 0) {
			return {};
		} else if (range.l_type != F_UNLCK) {
			return { .status = Status::Held, .holder = int(range.l_pid) };
		}
		// The holder let go in between: try again.
	}
}

FileLock::Lock::Lock(int descriptor) : _descriptor(descriptor) {
}

FileLock::Lock::~Lock() {
	auto range = LockRange(F_UNLCK);
	fcntl(_descriptor, F_SETLK, &range);
}

FileLock::FileLock() = default;

FileLock::~FileLock() = default;

bool FileLock::lock(QFile &file, QIODevice::OpenMode mode) {
	Expects(_lock == nullptr || file.isOpen());

	unlock();
	file.close();
	if (!file.open(mode)) {
		return false;
	}
	// Counted from the first SIGKILL: the signals before it take at least
	// half a second, more on a busy machine.
	auto killed = std::optional<std::chrono::steady_clock::time_point>();
	auto holder = 0;
	auto sent = 0;
	while (true) {
		// Asking again after every signal: only the current holder of
		// the range is ever signalled.
		const auto result = Lock::Acquire(file);
		if (result.status == Lock::Status::Locked) {
			if (result.descriptor <= 0) {
				return false;
			}
			_lock = std::make_unique<Lock>(result.descriptor);
			return true;
		} else if (result.status == Lock::Status::Failed
			|| result.holder <= 0) {
			return false;
		} else if (result.holder != holder) {
			holder = result.holder;
			sent = 0;
			killed = std::nullopt;
		}
		const auto wait = std::chrono::milliseconds(KillWait.load());
		if (killed && std::chrono::steady_clock::now() - *killed > wait) {
			LOG(("File Lock: Process %1 still holds '%2', giving up."
				).arg(holder
				).arg(file.fileName()));
			return false;
		}
		const auto signal = (sent < kTerminateSignals) ? SIGTERM : SIGKILL;
		if (kill(holder, signal) == 0) {
			if (signal == SIGKILL && !killed) {
				killed = std::chrono::steady_clock::now();
			}
			++sent;
			usleep(std::chrono::microseconds(kSignalPause).count());
		} else if (errno != ESRCH) {
			return false;
		}
	}
}

void FileLock::SetKillWait(std::chrono::milliseconds wait) {
	KillWait = wait.count();
}

void FileLock::unlock() {
	_lock = nullptr;
}

bool FileLock::locked() const {
	return (_lock != nullptr);
}

} // namespace base
