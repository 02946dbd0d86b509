/*
 * Rounds to the nearest whole number with halves going up, so 2.5 gives 3 and -2.5 gives -2, and
 * fails on NaN.
 */
#include "base/safe_round.h"

#include "base/assertion.h"
#include "base/logs.h"

#include <cfenv>
#include <cmath>

namespace base {

double SafeRound(double value) {
	Expects(!std::isnan(value));

	const auto result = std::floor(value + 0.5);
	if (!std::isnan(result)) {
		return result;
	}
	const auto flags = std::fetestexcept(FE_ALL_EXCEPT);
	LOG(("Streaming Error: Got second NAN in std::round(%1), fe: %2."
		).arg(value
		).arg(flags));
	std::feclearexcept(FE_ALL_EXCEPT);
	Unexpected("NAN after third std::round.");
}

} // namespace base
