#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace test {

// Runs the body, prints its failures and ends the process: with 1 after a
// failure, else with 0.
[[noreturn]] inline void RunBodyAndExit(const std::function<void()> &body) {
	auto results = ::testing::TestPartResultArray();
	{
		const auto reporter = ::testing::ScopedFakeTestPartResultReporter(
			::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS,
			&results);
		body();
	}
	auto failed = false;
	for (auto i = 0; i != results.size(); ++i) {
		const auto &result = results.GetTestPartResult(i);
		if (result.failed()) {
			failed = true;
			std::fprintf(
				stderr,
				"%s:%d: Failure\n%s\n",
				result.file_name() ? result.file_name() : "?",
				result.line_number(),
				result.message());
		}
	}
	std::fflush(nullptr);
	std::_Exit(failed ? 1 : 0);
}

// Runs the body in a fresh start of the test program that runs the current
// test alone (GoogleTest's re-executing death test): for what a process
// does once (its application object, the start of its logs and of its
// crash reports), so that the program can run all its tests, and each of
// them repeatedly, in one process. The fresh start's failures show in the
// test's message.
inline void InOwnProcess(const std::function<void()> &body) {
	const auto style = GTEST_FLAG_GET(death_test_style);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(RunBodyAndExit(body), ::testing::ExitedWithCode(0), "");
	GTEST_FLAG_SET(death_test_style, style);
}

} // namespace test
