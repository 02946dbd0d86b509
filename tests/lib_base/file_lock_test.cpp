/*
 * Checks base::FileLock against real processes, because fcntl record locks belong to a process and
 * do not conflict within it. Holder forks a child that locks the file and reports over a pipe; the
 * parent then takes the lock and looks at how the child ended. A holder has to be ready before the
 * parent tries, or the file would simply be free. The fixture supplies a temporary folder and
 * adjusts the wait for killed holders.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/file_lock.h"
#include "support/slowness.h"
#include "support/test_integration.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <memory>
#include <utility>

namespace {

using ::testing::KilledBySignal;

// Takes the same range that base::FileLock takes.
bool LockRange(int descriptor) {
	auto range = flock();
	range.l_type = F_WRLCK;
	range.l_whence = SEEK_SET;
	range.l_start = 0;
	range.l_len = 4;
	// F_SETLK does not wait: a conflicting lock in another process makes it fail at once.
	return fcntl(descriptor, F_SETLK, &range) == 0;
}

// A child process that holds the lock of a file until it is killed.
class Holder final {
public:
	enum class Kind {
		// Keeps the default action of SIGTERM, which ends the process.
		EndsOnTerm,
		IgnoresTerm,
		ReleasesOnTerm,
	};

	Holder(const QString &path, Kind kind) {
		// One pipe brings back a single byte telling whether the lock was taken, the other one
		// byte for each SIGTERM caught.
		auto ready = std::array<int, 2>();
		auto terms = std::array<int, 2>();
		if (pipe(ready.data()) != 0 || pipe(terms.data()) != 0) {
			// Leaves _pid at -1, so ready() reports false.
			return;
		}
		_pid = fork();
		if (!_pid) {
			close(ready[0]);
			close(terms[0]);
			// Kept in a static because a signal handler can not capture anything.
			TermPipe = terms[1];
			// Handlers are installed before the child reports itself ready, so a SIGTERM sent
			// after that can not meet the default action.
			if (kind == Kind::IgnoresTerm) {
				signal(SIGTERM, [](int) {
					const auto byte = char(1);
					(void)!write(TermPipe, &byte, 1);
				});
			} else if (kind == Kind::ReleasesOnTerm) {
				signal(SIGTERM, [](int) {
					auto range = flock();
					range.l_type = F_UNLCK;
					range.l_whence = SEEK_SET;
					range.l_len = 4;
					// Drops the range but leaves the process running, which is what sets this kind
					// apart.
					fcntl(Descriptor, F_SETLK, &range);
				});
			}
			const auto descriptor = open(
				QFile::encodeName(path).constData(),
				O_RDWR | O_CREAT,
				0644);
			Descriptor = descriptor;
			const auto byte = char(LockRange(descriptor) ? 1 : 0);
			(void)!write(ready[1], &byte, 1);
			// pause() returns after each handled signal, so the loop keeps the child alive and out
			// of the test code below.
			while (true) {
				pause();
			}
		}
		// The parent has to close its write ends, otherwise its reads would never see the end of
		// the pipe after the child is gone.
		close(ready[1]);
		close(terms[1]);
		_terms = terms[0];
		auto byte = char(0);
		// A child that ended early gives 0 bytes, and one that failed to lock sends 0; both count
		// as not ready.
		_ready = (read(ready[0], &byte, 1) == 1) && byte;
		close(ready[0]);
	}
	~Holder() {
		// Also skips 0 and -1, which kill() would take as a whole process group or every process
		// it may signal.
		if (_pid > 0) {
			kill(_pid, SIGKILL);
			waitpid(_pid, nullptr, 0);
		}
		if (_terms >= 0) {
			close(_terms);
		}
	}

	[[nodiscard]] bool ready() const {
		return (_pid > 0) && _ready;
	}
	[[nodiscard]] bool running() const {
		// With WNOHANG a result of 0 means that the child has not ended.
		return (_pid > 0) && (waitpid(_pid, nullptr, WNOHANG) == 0);
	}

	// The signal that ended it and the SIGTERMs it caught before that.
	struct Ending {
		int signal = 0;
		int terms = 0;
	};
	Ending wait() {
		auto status = 0;
		// Clears _pid, so the destructor does not signal a process that has already been waited
		// for.
		waitpid(std::exchange(_pid, 0), &status, 0);
		auto result = Ending();
		result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
		auto buffer = std::array<char, 256>();
		// Bytes written before the child's end stay in the pipe, so three caught signals still
		// read as 3. The loop stops at the end of the pipe.
		while (true) {
			const auto count = read(_terms, buffer.data(), buffer.size());
			if (count <= 0) {
				break;
			}
			result.terms += int(count);
		}
		return result;
	}

private:
	static inline int TermPipe = -1;
	static inline int Descriptor = -1;

	pid_t _pid = -1;
	int _terms = -1;
	bool _ready = false;

};

class FileLockTest : public ::testing::Test {
protected:
	// A killed holder's end takes longer in a slow run.
	void SetUp() override {
		base::FileLock::SetKillWait(test::Scaled(std::chrono::milliseconds(1000)));
	}
	void TearDown() override {
		// The wait is a static setting that outlives the test, so the plain value is put back.
		base::FileLock::SetKillWait(std::chrono::milliseconds(1000));
	}

	QString path() const {
		return _folder.filePath("locked");
	}

private:
	QTemporaryDir _folder;

};

TEST_F(FileLockTest, LocksAFreeFileAndAgainInTheSameProcess) {
	auto file = QFile(path());
	auto lock = base::FileLock();
	EXPECT_FALSE(lock.locked());
	ASSERT_TRUE(lock.lock(file, QIODevice::ReadWrite));
	EXPECT_TRUE(lock.locked());
	EXPECT_TRUE(file.isOpen());
	EXPECT_EQ(file.openMode(), QIODevice::ReadWrite);

	auto second = QFile(path());
	auto secondLock = base::FileLock();
	// Succeeds while the first lock is held, because both belong to the same process.
	EXPECT_TRUE(secondLock.lock(second, QIODevice::WriteOnly));

	// Locking again reopens the file in the new mode.
	EXPECT_TRUE(lock.lock(file, QIODevice::WriteOnly));
	EXPECT_EQ(file.openMode(), QIODevice::WriteOnly);

	lock.unlock();
	// A second unlock has to be accepted and change nothing; the file itself stays open.
	lock.unlock();
	EXPECT_FALSE(lock.locked());
	EXPECT_TRUE(file.isOpen());
}

TEST_F(FileLockTest, ReleasesTheRangeForOtherProcesses) {
	auto file = QFile(path());
	auto lock = std::make_unique<base::FileLock>();
	ASSERT_TRUE(lock->lock(file, QIODevice::ReadWrite));

	// A child can not take the range while the lock lives.
	const auto childCanLock = [&] {
		// Record locks are not inherited through fork, so the child competes like any other
		// process.
		const auto pid = fork();
		if (!pid) {
			const auto descriptor = open(
				QFile::encodeName(path()).constData(),
				O_RDWR);
			// _exit skips the destructors of the copied test state, which would otherwise remove
			// the temporary folder of the parent.
			_exit(LockRange(descriptor) ? 0 : 1);
		}
		auto status = 0;
		waitpid(pid, &status, 0);
		return WIFEXITED(status) && WEXITSTATUS(status) == 0;
	};
	EXPECT_FALSE(childCanLock());
	lock = nullptr;
	EXPECT_TRUE(childCanLock());
}

TEST_F(FileLockTest, HolderEndsOnTerm) {
	auto holder = Holder(path(), Holder::Kind::EndsOnTerm);
	ASSERT_TRUE(holder.ready());

	auto file = QFile(path());
	auto lock = base::FileLock();
	EXPECT_TRUE(lock.lock(file, QIODevice::ReadWrite));
	// SIGTERM as the cause shows that the holder was not ended by SIGKILL.
	EXPECT_EQ(holder.wait().signal, SIGTERM);
}

TEST_F(FileLockTest, HolderIgnoringTermIsKilled) {
	auto holder = Holder(path(), Holder::Kind::IgnoresTerm);
	ASSERT_TRUE(holder.ready());

	auto file = QFile(path());
	auto lock = base::FileLock();
	EXPECT_TRUE(lock.lock(file, QIODevice::WriteOnly));
	const auto ending = holder.wait();
	EXPECT_EQ(ending.signal, SIGKILL);

	// Signals 1 to 50 are SIGTERM; pending ones may merge into one.
	EXPECT_GE(ending.terms, 1);
	EXPECT_LE(ending.terms, 50);
}

TEST_F(FileLockTest, HolderThatLetsGoIsNotSignalledFurther) {
	auto holder = Holder(path(), Holder::Kind::ReleasesOnTerm);
	ASSERT_TRUE(holder.ready());

	auto file = QFile(path());
	auto lock = base::FileLock();
	EXPECT_TRUE(lock.lock(file, QIODevice::ReadWrite));
	// SIGKILL can not be caught, so a holder still running was not sent one after it let go.
	EXPECT_TRUE(holder.running());
}

TEST_F(FileLockTest, HolderOfAnotherUserIsNotSignalled) {
	// Only root can switch the child to another user.
	if (geteuid() != 0) {
		GTEST_SKIP() << "Needs root to run a locker as another user.";
	}
	const auto nobody = getpwnam("nobody");
	ASSERT_NE(nobody, nullptr);

	// This process holds the range; a child running as nobody tries to
	// take it over and may not signal us.
	auto file = QFile(path());
	ASSERT_TRUE(file.open(QIODevice::ReadWrite));
	ASSERT_TRUE(LockRange(file.handle()));
	ASSERT_TRUE(file.setPermissions(QFile::ReadOwner
		| QFile::WriteOwner
		| QFile::ReadOther
		| QFile::WriteOther));
	const auto folder = QFile::encodeName(QFileInfo(path()).path());
	// QTemporaryDir makes its folder for the owner alone, so others need the right to pass through
	// it.
	ASSERT_EQ(chmod(folder.constData(), 0755), 0);

	const auto pid = fork();
	if (!pid) {
		// The group goes first, since giving up root would also give up the right to change it.
		if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
			_exit(2);
		}
		auto other = QFile(path());
		// Opened before locking, so that an unreachable folder ends with 3 and is told apart from
		// a wrong lock result, which ends with 1.
		if (!other.open(QIODevice::ReadWrite)) {
			_exit(3);
		}
		auto lock = base::FileLock();
		const auto locked = lock.lock(other, QIODevice::ReadWrite);
		// A refused lock leaves the file open as it was and the lock object empty.
		_exit((!locked && other.isOpen() && !lock.locked()) ? 0 : 1);
	}
	auto status = 0;
	waitpid(pid, &status, 0);
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == 3) {
		GTEST_SKIP() << "The temporary folder is closed to other users.";
	}
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileLockTest, FailsWhenTheFileDoesNotOpen) {
	// The parent folder does not exist, so the file can not be created by opening it.
	auto file = QFile(path() + "/missing/file");
	auto lock = base::FileLock();
	EXPECT_FALSE(lock.lock(file, QIODevice::ReadWrite));
	EXPECT_FALSE(lock.locked());
	EXPECT_FALSE(file.isOpen());
}

using FileLockDeathTest = FileLockTest;

TEST_F(FileLockDeathTest, RelockingNeedsAnOpenFile) {
	test::InstallIntegration().setEchoToStderr(true);
	auto file = QFile(path());
	auto lock = base::FileLock();
	ASSERT_TRUE(lock.lock(file, QIODevice::ReadWrite));
	// Closing the file under a held lock breaks the precondition that the next call asserts.
	file.close();
	EXPECT_EXIT(
		lock.lock(file, QIODevice::ReadWrite),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"_lock == nullptr \\|\\| file.isOpen\\(\\)\" "
		"file_lock:[0-9]+\n$");
}

} // namespace
