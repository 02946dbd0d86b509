#include "test_pictures.h"
#include "support/child_processes.h"
#include "support/slowness.h"
#include "ui/image/decoder/decoder_sandbox.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/image/image_process.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <pthread.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kMemory = std::int64_t(256) * 1024 * 1024;
constexpr auto kCpuSeconds = std::int64_t(30);

// The memory file of a process in the sandbox, of the decoder's size.
constexpr auto kPinnedBytes = std::size_t(320) * 1024 * 1024 + 4096;

[[nodiscard]] char *PinnedFile() {
	return reinterpret_cast<char*>(std::uintptr_t(Images::Sandbox::kPinnedAt));
}

// The data the process holds, from its status.
[[nodiscard]] std::int64_t DataHeld() {
	const auto file = std::fopen("/proc/self/status", "r");
	if (!file) {
		return -1;
	}
	auto result = std::int64_t(-1);
	char line[256];
	while (std::fgets(line, sizeof(line), file)) {
		auto kilobytes = 0LL;
		if (std::sscanf(line, "VmData: %lld kB", &kilobytes) == 1) {
			result = std::int64_t(kilobytes) * 1024;
			break;
		}
	}
	std::fclose(file);
	return result;
}

// What the data limit of the process in the sandbox leaves out.
std::int64_t Held = 0;

[[nodiscard]] QByteArray Png(QSize size) {
	return test::OpaquePng(size);
}

// The decoder processes among this process's children, ended or not.
[[nodiscard]] std::vector<pid_t> Decoders() {
	return test::ChildrenNamed("korvid-decoder");
}

// Whether the process is gone, or ended and not reaped by its new
// parent.
[[nodiscard]] bool Gone(pid_t pid) {
	auto stat = QFile(QStringLiteral("/proc/%1/stat").arg(pid));
	if (!stat.open(QIODevice::ReadOnly)) {
		return true;
	}
	const auto text = stat.readAll();
	const auto closing = text.lastIndexOf(')');
	return closing < 0 || text.mid(closing + 2, 1) == "Z";
}

// Waits, far above the normal time, for the condition.
[[nodiscard]] bool Eventually(const std::function<bool()> &condition) {
	const auto until = Clock::now() + test::Scaled(std::chrono::seconds(5));
	while (!condition()) {
		if (Clock::now() > until) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	return true;
}

struct Attempt {
	const char *name;
	std::function<int()> run;
	// Ended by the filter (SIGSYS), or exits with 0.
	bool ends = false;
};

// Each attempt runs in a process of its own that entered the sandbox as
// the decoder does.
// Under the sanitizers the process holds their shadow memory as data
// (terabytes, reserved): its data limit leaves that out, as the address
// space's leaves out what is mapped, and the cases hold as in the decoder.
TEST(DecoderSandbox, WhatGetsPastTheLimitsEndsOrFails) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const auto attempts = std::vector<Attempt>{
		{ "a shared anonymous mapping of 2 GiB", [] {
			const auto size = std::size_t(2) * 1024 * 1024 * 1024;
			const auto mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
				MAP_SHARED | MAP_ANONYMOUS, -1, 0);
			return (mapped == MAP_FAILED) ? 0 : 1;
		} },
		{ "the data, address-space, file and core limits read", [] {
			const auto set = [](int resource, rlim_t value) {
				auto limit = rlimit();
				return getrlimit(resource, &limit) == 0
					&& limit.rlim_cur == value
					&& limit.rlim_max == value;
			};
			auto space = rlimit();
			return (set(RLIMIT_DATA, rlim_t(kMemory + Held))
				&& set(RLIMIT_FSIZE, 0)
				&& set(RLIMIT_CORE, 0)
				&& getrlimit(RLIMIT_AS, &space) == 0
				&& space.rlim_max != RLIM_INFINITY
				&& space.rlim_cur == space.rlim_max) ? 0 : 1;
		} },
		{ "the processor time's limits read, hard and finite", [] {
			auto limit = rlimit();
			return (getrlimit(RLIMIT_CPU, &limit) == 0
				&& limit.rlim_cur == rlim_t(kCpuSeconds)
				&& limit.rlim_max == rlim_t(kCpuSeconds + 1)) ? 0 : 1;
		} },
		{ "a thread started", [] {
			// As Qt starts its own; std::thread's state is checked by the
			// undefined-behaviour sanitizer through a pipe, which the
			// filter refuses.
			auto ran = false;
			auto thread = pthread_t();
			const auto run = [](void *flag) -> void* {
				*static_cast<bool*>(flag) = true;
				return nullptr;
			};
			if (pthread_create(&thread, nullptr, run, &ran) != 0
				|| pthread_join(thread, nullptr) != 0) {
				return 2;
			}
			return ran ? 0 : 1;
		} },
		{ "setrlimit through the C library", [] {
			const auto limit = rlimit{ .rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY };
			return setrlimit(RLIMIT_CPU, &limit) ? 1 : 2;
		}, true },
		{ "the setrlimit call itself", [] {
			const auto limit = rlimit{ .rlim_cur = 10, .rlim_max = 10 };
			return int(::syscall(SYS_setrlimit, RLIMIT_DATA, &limit)) ? 1 : 2;
		}, true },
		{ "prlimit64 on the processor time", [] {
			const auto limit = rlimit{ .rlim_cur = 10, .rlim_max = 10 };
			return prlimit(0, RLIMIT_CPU, &limit, nullptr) ? 1 : 2;
		}, true },
		{ "the heap's large blocks mapped, grown and given back", [] {
			auto block = static_cast<char*>(std::malloc(64 * 1024 * 1024));
			if (!block) {
				return 1;
			}
			block[0] = 1;
			block = static_cast<char*>(std::realloc(block, 128 * 1024 * 1024));
			if (!block || block[0] != 1) {
				return 2;
			}
			std::free(block);
			// The memory file written.
			PinnedFile()[kPinnedBytes - 1] = 1;
			return 0;
		} },
		{ "the memory file unmapped", [] {
			return ::munmap(PinnedFile(), kPinnedBytes) ? 1 : 2;
		}, true },
		{ "an unmapping from the start of the address space over the file", [] {
			return ::munmap(nullptr, size_t(Images::Sandbox::kPinnedEnd)) ? 1 : 2;
		}, true },
		{ "the memory file moved", [] {
			const auto moved = ::mremap(PinnedFile(), kPinnedBytes, kPinnedBytes, MREMAP_MAYMOVE);
			return (moved == MAP_FAILED) ? 1 : 2;
		}, true },
		{ "a mapping moved over the file", [] {
			const auto own = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE,
				MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
			const auto moved = ::mremap(own, 4096, 4096,
				MREMAP_MAYMOVE | MREMAP_FIXED, PinnedFile());
			return (moved == MAP_FAILED) ? 1 : 2;
		}, true },
		{ "a mapping placed over the file", [] {
			const auto over = ::mmap(PinnedFile(), kPinnedBytes, PROT_READ | PROT_WRITE,
				MAP_SHARED | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
			return (over == MAP_FAILED) ? 1 : 2;
		}, true },
		{ "fork through the C library", [] {
			const auto pid = ::fork();
			if (pid == 0) {
				_exit(0);
			}
			return 1;
		}, true },
	};
	for (const auto &attempt : attempts) {
		SCOPED_TRACE(attempt.name);
		const auto inside = [&] {
			// A memory file mapped where the decoder maps the program's.
			const auto file = ::memfd_create("pinned", MFD_CLOEXEC);
			if (file < 0
				|| ::ftruncate(file, off_t(kPinnedBytes)) != 0
				|| Images::Sandbox::MapPinned(file, kPinnedBytes) != PinnedFile()) {
				_exit(7);
			}
			Held = test::kSanitizerBuild ? DataHeld() : 0;
			if (Held < 0 || !Images::Sandbox::Enter(kMemory, kCpuSeconds, Held)) {
				_exit(7);
			}
			_exit(attempt.run());
		};
		if (attempt.ends) {
			EXPECT_EXIT(inside(), ::testing::KilledBySignal(SIGSYS), "");
		} else {
			EXPECT_EXIT(inside(), ::testing::ExitedWithCode(0), "");
		}
	}
}

// A decoder ended while idle is reaped at once, not at its next use.
TEST(DecoderSandbox, ADecoderEndedWhileIdleIsReapedAtOnce) {
	ASSERT_EQ(Images::Read({ .content = Png({ 64, 48 }) }).image.size(), QSize(64, 48));
	const auto running = Decoders();
	ASSERT_FALSE(running.empty());
	for (const auto pid : running) {
		::kill(pid, SIGKILL);
	}
	EXPECT_TRUE(Eventually([] { return Decoders().empty(); }));
	EXPECT_TRUE(Eventually([] { return Images::Outside::RunningCount() == 0; }));
	EXPECT_EQ(Images::Read({ .content = Png({ 64, 49 }) }).image.size(), QSize(64, 49));
}

// A decoder whose program is gone ends with it, even while its socket
// stays open.
TEST(DecoderSandbox, ADecoderEndsWithItsProgram) {
	int pair[2] = { -1, -1 };
	ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
	int report[2] = { -1, -1 };
	ASSERT_EQ(::pipe(report), 0);
	const auto program = QByteArray(KORVID_DECODER_BUILT);
	auto actions = posix_spawn_file_actions_t();
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
	posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
	// Its parent: a process between, which ends once it started it.
	const auto between = ::fork();
	ASSERT_GE(between, 0);
	if (between == 0) {
		const auto parent = QByteArray::number(qint64(::getpid()));
		char *arguments[] = {
			const_cast<char*>(program.constData()),
			const_cast<char*>("--parent"),
			const_cast<char*>(parent.constData()),
			nullptr,
		};
		auto pid = pid_t(-1);
		if (posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ) != 0) {
			pid = -1;
		}
		(void)!::write(report[1], &pid, sizeof(pid));
		_exit(0);
	}
	posix_spawn_file_actions_destroy(&actions);
	::close(report[1]);
	auto decoder = pid_t(-1);
	ASSERT_EQ(::read(report[0], &decoder, sizeof(decoder)), ssize_t(sizeof(decoder)));
	::close(report[0]);
	auto status = 0;
	ASSERT_EQ(::waitpid(between, &status, 0), between);
	ASSERT_GT(decoder, 0);
	EXPECT_TRUE(Eventually([&] { return Gone(decoder); }));
	::kill(decoder, SIGKILL);
	::close(pair[0]);
	::close(pair[1]);
}

} // namespace
