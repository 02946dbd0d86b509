#include "base/assertion.h"

#include "base/integration.h"

#include <csignal>
#include <cstdlib>

namespace base::assertion {

void log(const char *condition, const char *file, int line) {
	if (Integration::Exists()) {
		Integration::Instance().logAssertionViolation(
			QString::fromUtf8(condition)
			+ ' '
			+ QString::fromUtf8(file)
			+ ':'
			+ QString::number(line));
	}
}

void fail(const char *condition, const char *file, int line) {
	log(condition, file, line);

	// No unwinding: the crash handler sees the signal where the check failed.
	std::raise(SIGSEGV);
	std::abort();
}

} // namespace base::assertion
