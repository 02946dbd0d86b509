#pragma once

#include <QtCore/QtGlobal>

namespace test {

// The process's resident memory in bytes, now and at its peak since the
// last ResetPeakMemory (since the start when the kernel cannot reset it).
[[nodiscard]] qint64 ResidentMemory();
[[nodiscard]] qint64 PeakResidentMemory();
void ResetPeakMemory();

// Whether this run runs under valgrind, whose allocator keeps freed
// blocks and whose own tables count as the process's memory.
[[nodiscard]] bool RunningUnderValgrind();

// Whether peak figures show the code's own bounds: under AddressSanitizer
// freed memory stays resident in its quarantine, and under valgrind in its
// freed-blocks queue. The build decides the first, the run the second, so
// the answer is known when it is asked for, not before.
class MemoryBoundsShown final {
public:
	constexpr MemoryBoundsShown() = default;

	explicit operator bool() const {
		return kBuildShowsBounds && !RunningUnderValgrind();
	}

private:
#if defined(__SANITIZE_ADDRESS__)
	static constexpr auto kBuildShowsBounds = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
	static constexpr auto kBuildShowsBounds = false;
#else
	static constexpr auto kBuildShowsBounds = true;
#endif
#else
	static constexpr auto kBuildShowsBounds = true;
#endif

};

[[nodiscard]] constexpr MemoryBoundsShown PeakMemoryShowsBounds() {
	return MemoryBoundsShown();
}

} // namespace test
