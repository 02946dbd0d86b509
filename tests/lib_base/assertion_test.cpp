/*
 * Checks the text that failed assertions and log calls produce, and how a failure ends the
 * process. Ordinary tests read back the lines gathered by the integration that
 * test::InstallIntegration() returns, while death tests run the failing statement in a child
 * process and match its stderr against a pattern. SetUp resets the integration, so each test
 * compares just its own lines.
 */
#include "base/assertion.h"
#include "base/integration.h"
#include "base/logs.h"
#include "support/test_integration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using ::testing::ElementsAre;
using ::testing::KilledBySignal;

class AssertionTest : public ::testing::Test {
protected:
	void SetUp() override {
		integration().clear();
		integration().setSkipDebug(false);
		// Death tests match stderr alone, so the failure line has to be echoed there.
		integration().setEchoToStderr(true);
	}
	test::Integration &integration() {
		return test::InstallIntegration();
	}
};

using AssertionDeathTest = AssertionTest;

TEST_F(AssertionDeathTest, FailWritesOneLineAndDiesWithSegv) {
	EXPECT_EXIT(
		base::assertion::fail("\"a < b\"", "parser", 7),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"a < b\" parser:7\n$");
}

TEST_F(AssertionDeathTest, MacrosPassQuotedTextBaseNameAndLine) {
	// The Assert stands two lines below this one and its number goes into the expected pattern, so
	// keep the spacing.
	const auto line = __LINE__ + 2;
	EXPECT_EXIT(
		Assert(1 + 1 == 3),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"1 \\+ 1 == 3\" assertion_test:"
			+ std::to_string(line) + "\n$");
	EXPECT_EXIT(
		Unexpected("Branch taken."),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! Unexpected: Branch taken. assertion_test:[0-9]+\n$");
}

TEST_F(AssertionDeathTest, NullIntegrationFailsNotNullCheck) {
	EXPECT_EXIT(
		base::Integration::Set(static_cast<base::Integration*>(nullptr)),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"ptr_ != nullptr\" pointers:[0-9]+\n$");
}

TEST_F(AssertionDeathTest, DebugLineWhileSkippedFails) {
	integration().setSkipDebug(true);
	EXPECT_TRUE(base::LogSkipDebug());
	EXPECT_EXIT(
		base::LogWriteDebug("abc", "main_window", 42),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"!LogSkipDebug\\(\\)\" logs:[0-9]+\n$");
}

TEST_F(AssertionTest, DebugLineFormat) {
	base::LogWriteDebug("abc", "main_window", 42);
	base::LogWriteDebug("abc", nullptr, 42);
	EXPECT_THAT(
		integration().debugLines(),
		ElementsAre("abc (main_window : 42)", "abc ( : 42)"));
	EXPECT_TRUE(integration().mainLines().isEmpty());
}

TEST_F(AssertionTest, LogMacros) {
	LOG(("main %1").arg(5));
	const auto line = __LINE__ + 1;
	DEBUG_LOG(("debug %1").arg(6));
	integration().setSkipDebug(true);
	// With skipping on, the macro must stop before LogWriteDebug, whose own check would end the
	// whole test process.
	DEBUG_LOG(("skipped"));

	EXPECT_THAT(integration().mainLines(), ElementsAre("main 5"));
	EXPECT_THAT(
		integration().debugLines(),
		ElementsAre(QString("debug 6 (assertion_test.cpp : %1)").arg(line)));
}

TEST_F(AssertionTest, AssertionLogWritesWithoutEnding) {
	base::assertion::log("\"x\"", "file", 3);
	EXPECT_THAT(
		integration().mainLines(),
		ElementsAre("Assertion Failed! \"x\" file:3"));
}

} // namespace
