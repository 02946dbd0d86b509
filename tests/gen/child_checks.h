#pragma once

#include <QtCore/QSize>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace test {

// Collects mismatches inside a child process and reports them on stderr,
// where the parent's death-test assertion shows them.
class ChildChecks {
public:
	template <typename T>
	void equal(const std::string &what, const T &actual, const T &expected) {
		if (!(actual == expected)) {
			_errors += what + ": got " + text(actual)
				+ ", expected " + text(expected) + "\n";
		}
	}
	void expect(const std::string &what, bool condition) {
		if (!condition) {
			_errors += what + "\n";
		}
	}

	[[noreturn]] void finish() const {
		std::fputs(_errors.c_str(), stderr);
		std::fflush(stderr);
		std::_Exit(_errors.empty() ? 0 : 1);
	}

private:
	static std::string text(int value) {
		return std::to_string(value);
	}
	static std::string text(const QSize &value) {
		return std::to_string(value.width()) + "x"
			+ std::to_string(value.height());
	}

	std::string _errors;

};

} // namespace test

// Runs the body in a fresh child process; it passes when the child exits 0.
#define KORVID_IN_CHILD(body) \
	EXPECT_EXIT({ auto checks = test::ChildChecks(); body; checks.finish(); }, \
		testing::ExitedWithCode(0), "")
