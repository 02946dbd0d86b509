/*
 * Checks the options registry with two options that live at file scope and so are registered under
 * their ids before a test runs. The tests reach them directly, by typed value and by untyped
 * lookup. They share these objects, so a test that changes one has to reset it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/options.h"
#include "support/test_integration.h"

#include <csignal>

namespace {

using ::testing::KilledBySignal;
namespace options = base::options;

options::option<bool> TestSwitch({
	.id = "test-switch",
	.name = "Test switch",
	.description = "A switch of the tests.",
	.restartRequired = true,
});

options::option<int> TestNumber({
	.id = "test-number",
	.defaultValue = 3,
	.scope = [] { return false; },
});

TEST(Options, RegisteredWithTheirDefaults) {
	EXPECT_FALSE(TestSwitch.value());
	EXPECT_EQ(TestNumber.value(), 3);
	EXPECT_EQ(options::value<int>("test-number"), 3);

	auto &found = options::details::Lookup("test-switch");
	EXPECT_EQ(&found, &TestSwitch);
	EXPECT_EQ(found.id(), "test-switch");
	EXPECT_EQ(found.name(), "Test switch");
	EXPECT_EQ(found.description(), "A switch of the tests.");
	EXPECT_TRUE(found.restartRequired());
	EXPECT_TRUE(found.relevant()); // the default scope includes Linux
	EXPECT_FALSE(TestNumber.relevant());
	EXPECT_FALSE(options::changed());
}

TEST(Options, ChangedAndReset) {
	// 5 differs from the default 3, which is what changed() reports; reset() brings the 3 back for
	// the other tests.
	TestNumber.set(5);
	EXPECT_TRUE(options::changed());
	options::reset();
	EXPECT_EQ(TestNumber.value(), 3);
	EXPECT_FALSE(options::changed());
}

TEST(OptionsDeathTest, Misuse) {
	test::InstallIntegration().setEchoToStderr(true);
	// The id is already taken by TestSwitch, so a second registration has to fail.
	EXPECT_EXIT(
		options::option<bool>({ .id = "test-switch" }),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"ok\" options:[0-9]+\n$");
	EXPECT_EXIT(
		(void)options::details::Lookup("missing"),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"i != end\\(Map\\(\\)\\)\" options:[0-9]+\n$");
	// The lookup result is untyped, so a bool for an int option compiles and is caught only when
	// it runs.
	EXPECT_EXIT(
		options::details::Lookup("test-number").set(true),
		KilledBySignal(SIGSEGV),
		"^Assertion Failed! \"value.index\\(\\) == _value.index\\(\\)\" "
		"options:[0-9]+\n$");
}

} // namespace
