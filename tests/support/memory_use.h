#pragma once

#include <QtCore/QtGlobal>

namespace test {

// The process's resident memory in bytes, now and at its peak since the
// last ResetPeakMemory (since the start when the kernel cannot reset it).
[[nodiscard]] qint64 ResidentMemory();
[[nodiscard]] qint64 PeakResidentMemory();
void ResetPeakMemory();

} // namespace test
