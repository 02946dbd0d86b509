#pragma once

#include <cstddef>

namespace base::assertion {

// Writes "<condition> <file>:<line>" through the installed integration.
void log(const char *condition, const char *file, int line);

// Logs and ends the process at once with SIGSEGV (abort() as the fallback).
[[noreturn]] void fail(const char *condition, const char *file, int line);

namespace details {

// The base name of a source path without its extension, built at compile
// time: "lib_base/base/timer.cpp" gives "timer".
template <std::size_t Size>
struct source_name {
	consteval source_name(const char (&path)[Size]) {
		auto from = std::size_t(0);
		auto till = Size - 1;
		for (auto i = std::size_t(0); i + 1 < Size; ++i) {
			if (path[i] == '/') {
				from = i + 1;
			}
		}
		for (auto i = from; i + 1 < Size; ++i) {
			if (path[i] == '.') {
				till = i;
			}
		}
		for (auto i = from; i < till; ++i) {
			value[i - from] = path[i];
		}
	}
	char value[Size] = {};
};

template <source_name Name>
inline constexpr auto kSourceName = Name;

} // namespace details
} // namespace base::assertion

#define BASE_SOURCE_NAME (::base::assertion::details::kSourceName<__FILE__>.value)

#define AssertCustom(condition, message) \
	((condition) \
		? void() \
		: ::base::assertion::fail(message, BASE_SOURCE_NAME, __LINE__))

#define BASE_ASSERT_ONE(condition) \
	AssertCustom(condition, "\"" #condition "\"")

// Assert with one argument is the check; any other use stays a call of a
// function of that name (GoogleMock has one), since a macro never expands
// itself again.
#define BASE_ASSERT_OTHER(...) Assert(__VA_ARGS__)
#define BASE_ASSERT_PICK(_1, _2, _3, _4, _5, name, ...) name
#define Assert(...) \
	BASE_ASSERT_PICK( \
		__VA_ARGS__, \
		BASE_ASSERT_OTHER, \
		BASE_ASSERT_OTHER, \
		BASE_ASSERT_OTHER, \
		BASE_ASSERT_OTHER, \
		BASE_ASSERT_ONE, \
		)(__VA_ARGS__)

// A branch that must never run.
#define Unexpected(message) \
	::base::assertion::fail("Unexpected: " message, BASE_SOURCE_NAME, __LINE__)

#ifndef Expects
#define Expects(condition) BASE_ASSERT_ONE(condition)
#endif // Expects

#ifndef Ensures
#define Ensures(condition) BASE_ASSERT_ONE(condition)
#endif // Ensures
