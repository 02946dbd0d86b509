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

// Closes every descriptor but the standard three, and sends what is
// written to the standard error nowhere.
void CloseOtherFiles();

// Limits the data and the address space of the process (so that no
// mapping, shared or not, passes the memory given), its processor time
// for its life, forbids files and core dumps, and installs the system
// call filter: from here on the process reads and writes what it holds
// open, maps memory and runs its own threads; any other call fails, and
// starting programs, opening sockets or setting a limit ends it. False
// when a limit or the filter could not be set.
[[nodiscard]] bool Enter(std::int64_t memoryBytes, std::int64_t cpuSeconds);

// Ends the process with its parent, the program of the pid given: false
// when that one is gone already.
[[nodiscard]] bool EndWithParent(long parent);

} // namespace Images::Sandbox
