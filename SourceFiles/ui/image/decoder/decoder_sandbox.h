#pragma once

#include <cstdint>

// The limits of the decoder process, held by the kernel.
namespace Images::Sandbox {

// What the readers may hold together (the data of the process): enough for
// a progressive JPEG or an interlaced PNG of the largest source.
inline constexpr auto kDefaultMemoryBytes = std::int64_t(1280) * 1024 * 1024;
// Processor time one input may take.
inline constexpr auto kDefaultCpuSeconds = std::int64_t(30);

// Closes every descriptor but the standard three, and sends what is
// written to the standard error nowhere.
void CloseOtherFiles();

// Limits the data of the process to the bytes given, forbids files and
// core dumps, and installs the system call filter: from here on the
// process reads and writes what it holds open, maps memory and runs its
// own threads; any other call fails, and starting programs or opening
// sockets ends it. False when the filter could not be installed.
[[nodiscard]] bool Enter(std::int64_t memoryBytes);

// The processor time of the next input: the process is ended by the
// kernel once it took this many seconds more.
void LimitProcessorTime(std::int64_t seconds);

} // namespace Images::Sandbox
