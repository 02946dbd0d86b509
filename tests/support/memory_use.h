#pragma once

#include <QtCore/QtGlobal>

namespace test {

// The process's resident memory in bytes, now and at its peak since the
// last ResetPeakMemory (since the start when the kernel cannot reset it).
[[nodiscard]] qint64 ResidentMemory();
[[nodiscard]] qint64 PeakResidentMemory();
void ResetPeakMemory();

// Whether peak figures show the code's own bounds: under AddressSanitizer
// freed memory stays resident in its quarantine.
[[nodiscard]] constexpr bool PeakMemoryShowsBounds() {
#if defined(__SANITIZE_ADDRESS__)
	return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
	return false;
#else
	return true;
#endif
#else
	return true;
#endif
}

} // namespace test
