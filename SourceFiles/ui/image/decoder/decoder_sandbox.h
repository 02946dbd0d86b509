#pragma once

#include <cstdint>

// The limits of the decoder process, held by the kernel.
namespace Images::Sandbox {

// What the readers may hold together (the data of the process): enough for
// a progressive JPEG or an interlaced PNG of the largest source.
inline constexpr auto kDefaultMemoryBytes = std::int64_t(1280) * 1024 * 1024;
// Processor time one input may take (with its retry), as the program
// reads it.
inline constexpr auto kDefaultCpuSeconds = std::int64_t(30);
// Processor time a process may take in its life, held by the kernel: the
// program starts a new one before an input could pass it.
inline constexpr auto kDefaultLifeCpuSeconds = std::int64_t(120);

// The memory file from the program is mapped low in the address space,
// at kPinnedAt, where nothing else is: nothing below kPinnedEnd may be
// unmapped, moved or mapped over once the sandbox is entered, so that
// the address space the file takes never becomes room for other mappings.
inline constexpr auto kPinnedAt = std::uint64_t(0x10000000);
inline constexpr auto kPinnedEnd = std::uint64_t(0x40000000);

// Maps the first `size` bytes of the file, shared and writable, at
// kPinnedAt; null when they would pass kPinnedEnd or the place is taken.
[[nodiscard]] void *MapPinned(int fd, std::uint64_t size);

// Closes every descriptor but the standard three, and sends what is
// written to the standard error nowhere.
void CloseOtherFiles();

// Limits the data and the address space of the process (so that no
// mapping, shared or not, passes the memory given), its processor time
// for its life, forbids files and core dumps, and installs the system
// call filter: from here on the process reads and writes what it holds
// open, maps memory and runs its own threads; any other call fails, and
// starting programs, opening sockets, setting a limit or unmapping,
// moving or mapping over anything below kPinnedEnd ends it. False
// when a limit or the filter could not be set. The data limit leaves out
// `heldBytes` the process holds as data already: none in the decoder,
// the sanitizers' shadow memory in a test's process under them.
[[nodiscard]] bool Enter(
	std::int64_t memoryBytes,
	std::int64_t cpuSeconds,
	std::int64_t heldBytes = 0);

// Ends the process with its parent, the program of the pid given: false
// when that one is gone already.
[[nodiscard]] bool EndWithParent(long parent);

} // namespace Images::Sandbox
