// Behaviour of the entry points while no integration is installed: nothing
// in this binary installs one.
#include "base/assertion.h"
#include "base/integration.h"
#include "base/logs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using ::testing::HasSubstr;
using ::testing::KilledBySignal;
using ::testing::Not;

TEST(NoIntegration, LogEntryPointsDoNothing) {
	ASSERT_FALSE(base::Integration::Exists());
	base::LogWriteMain("dropped");
	LOG(("dropped %1").arg(1));
	DEBUG_LOG(("dropped"));
	base::assertion::log("\"x\"", "file", 1);
	EXPECT_TRUE(base::LogSkipDebug());
}

TEST(NoIntegrationDeathTest, FailedCheckEndsWithoutLine) {
	EXPECT_EXIT(
		Assert(false),
		KilledBySignal(SIGSEGV),
		Not(HasSubstr("Assertion Failed")));
	EXPECT_EXIT(
		(void)base::Integration::Instance(),
		KilledBySignal(SIGSEGV),
		Not(HasSubstr("Assertion Failed")));
}

} // namespace
