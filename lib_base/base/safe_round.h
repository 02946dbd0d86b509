#pragma once

namespace base {

// floor(value + 0.5): halves go toward positive infinity. NaN is a failed
// check.
[[nodiscard]] double SafeRound(double value);

} // namespace base
