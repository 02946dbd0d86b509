#include "ui/image/decoder/decoder_sandbox.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <climits>
#include <cstdlib>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Images::Sandbox {
namespace {

// Address space the heap reserves beside what it uses: an arena of each
// of its two, and the stacks of threads started later.
constexpr auto kAddressRoom = std::int64_t(256) * 1024 * 1024;

// What the process maps now, from its own status.
[[nodiscard]] std::int64_t MappedBytes() {
	const auto fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		return -1;
	}
	char text[128] = {};
	const auto read = ::read(fd, text, sizeof(text) - 1);
	::close(fd);
	if (read <= 0) {
		return -1;
	}
	const auto pages = std::strtoll(text, nullptr, 10);
	return (pages > 0) ? std::int64_t(pages) * ::sysconf(_SC_PAGESIZE) : -1;
}

void SetLimit(int resource, rlim_t value) {
	const auto limit = rlimit{ .rlim_cur = value, .rlim_max = value };
	setrlimit(resource, &limit);
}

[[nodiscard]] bool Allow(scmp_filter_ctx filter, int call) {
	return seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0) == 0;
}

[[nodiscard]] bool Kill(scmp_filter_ctx filter, int call) {
	return seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, call, 0) == 0;
}

[[nodiscard]] bool Rules(scmp_filter_ctx filter) {
	// The socket to the program, its memory, its threads and their locks,
	// clocks and signals.
	const int allowed[] = {
		SCMP_SYS(read), SCMP_SYS(write), SCMP_SYS(readv), SCMP_SYS(writev),
		SCMP_SYS(pread64), SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(lseek),
		SCMP_SYS(mprotect), SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(futex),
		SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
		SCMP_SYS(rt_sigaction), SCMP_SYS(sigaltstack), SCMP_SYS(clock_gettime),
		SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday), SCMP_SYS(gettid),
		SCMP_SYS(getpid), SCMP_SYS(getrandom), SCMP_SYS(sched_yield),
		SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(getrusage),
		SCMP_SYS(restart_syscall), SCMP_SYS(sched_getaffinity),
		SCMP_SYS(membarrier),
	};
	for (const auto call : allowed) {
		if (!Allow(filter, call)) {
			return false;
		}
	}
	// Threads only: a clone that makes a process ends it (the C library's
	// fork among them).
	if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
			SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(clone), 1,
			SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)) != 0
		// Its arguments cannot be looked at: the C library falls back to
		// clone.
		|| seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) != 0) {
		return false;
	}
	// Mappings of its own, above the pinned part of the address space: a
	// range that reaches the memory file starts below kPinnedEnd.
	const auto fixed = std::uint64_t(MAP_FIXED);
	const auto moved = std::uint64_t(MREMAP_FIXED);
	if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mmap), 1,
			SCMP_A3(SCMP_CMP_MASKED_EQ, fixed, 0)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mmap), 2,
			SCMP_A0(SCMP_CMP_GE, kPinnedEnd),
			SCMP_A3(SCMP_CMP_MASKED_EQ, fixed, fixed)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(mmap), 2,
			SCMP_A0(SCMP_CMP_LT, kPinnedEnd),
			SCMP_A3(SCMP_CMP_MASKED_EQ, fixed, fixed)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(munmap), 1,
			SCMP_A0(SCMP_CMP_GE, kPinnedEnd)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(munmap), 1,
			SCMP_A0(SCMP_CMP_LT, kPinnedEnd)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mremap), 2,
			SCMP_A0(SCMP_CMP_GE, kPinnedEnd),
			SCMP_A3(SCMP_CMP_MASKED_EQ, moved, 0)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mremap), 3,
			SCMP_A0(SCMP_CMP_GE, kPinnedEnd),
			SCMP_A3(SCMP_CMP_MASKED_EQ, moved, moved),
			SCMP_A4(SCMP_CMP_GE, kPinnedEnd)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(mremap), 1,
			SCMP_A0(SCMP_CMP_LT, kPinnedEnd)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(mremap), 3,
			SCMP_A0(SCMP_CMP_GE, kPinnedEnd),
			SCMP_A3(SCMP_CMP_MASKED_EQ, moved, moved),
			SCMP_A4(SCMP_CMP_LT, kPinnedEnd)) != 0) {
		return false;
	}
	// Its own limits read; setting any ends it.
	if (seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), 2,
			SCMP_A0(SCMP_CMP_EQ, 0),
			SCMP_A2(SCMP_CMP_EQ, 0)) != 0
		|| seccomp_rule_add(filter, SCMP_ACT_KILL_PROCESS, SCMP_SYS(prlimit64), 1,
			SCMP_A2(SCMP_CMP_NE, 0)) != 0) {
		return false;
	}
	const int ending[] = {
		SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(fork), SCMP_SYS(vfork),
		SCMP_SYS(socket), SCMP_SYS(socketpair), SCMP_SYS(connect), SCMP_SYS(bind),
		SCMP_SYS(ptrace), SCMP_SYS(process_vm_writev), SCMP_SYS(process_vm_readv),
		SCMP_SYS(setrlimit),
	};
	for (const auto call : ending) {
		if (!Kill(filter, call)) {
			return false;
		}
	}
	return true;
}

} // namespace

void *MapPinned(int fd, std::uint64_t size) {
	if (size == 0 || size > kPinnedEnd - kPinnedAt) {
		return nullptr;
	}
	const auto wanted = reinterpret_cast<void*>(std::uintptr_t(kPinnedAt));
	const auto mapped = ::mmap(
		wanted,
		size_t(size),
		PROT_READ | PROT_WRITE,
		MAP_SHARED | MAP_FIXED_NOREPLACE,
		fd,
		0);
	if (mapped == MAP_FAILED) {
		return nullptr;
	} else if (mapped != wanted) {
		// A kernel that takes the flag for a hint.
		::munmap(mapped, size_t(size));
		return nullptr;
	}
	return mapped;
}

void CloseOtherFiles() {
	::syscall(SYS_close_range, 3U, ~0U, 0U);
	// What the readers print goes nowhere: no file may grow here, and the
	// program's own output is not the readers'.
	const auto null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (null >= 0) {
		::dup2(null, 2);
		::close(null);
	}
}

bool Enter(std::int64_t memoryBytes, std::int64_t cpuSeconds, std::int64_t heldBytes) {
	SetLimit(RLIMIT_DATA, rlim_t(memoryBytes + heldBytes));
	// Shared mappings are not data: the address space is bounded too, by
	// what is mapped now (libraries, stacks of the threads, the memory
	// file, which stays mapped) and the data limit, with room for the
	// heap's own reservations.
	const auto mapped = MappedBytes();
	if (mapped <= 0) {
		return false;
	}
	SetLimit(RLIMIT_AS, rlim_t(mapped + memoryBytes + kAddressRoom));
	SetLimit(RLIMIT_CORE, 0);
	SetLimit(RLIMIT_FSIZE, 0);
	// The process's whole processor time: past the soft limit it gets
	// SIGXCPU, past the hard one the kernel ends it. Neither moves again.
	const auto cpu = rlimit{
		.rlim_cur = rlim_t(cpuSeconds),
		.rlim_max = rlim_t(cpuSeconds + 1),
	};
	if (setrlimit(RLIMIT_CPU, &cpu) != 0) {
		return false;
	}
	if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
		return false;
	}
	// Any other call fails, as a missing file would.
	const auto filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
	if (!filter) {
		return false;
	}
	const auto done = Rules(filter) && (seccomp_load(filter) == 0);
	seccomp_release(filter);
	return done;
}

bool EndWithParent(long parent) {
	if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) {
		return false;
	}
	// A parent gone before the call above is not seen by it.
	return (parent <= 0) || (long(::getppid()) == parent);
}

} // namespace Images::Sandbox
