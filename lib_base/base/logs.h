#pragma once

#include <QtCore/QString>

namespace base {

// The main log of the program; dropped while no integration is installed.
void LogWriteMain(const QString &message);

// Whether debug lines are unwanted; true while no integration is installed.
[[nodiscard]] bool LogSkipDebug();

// Writes "<message> (<file> : <line>)" to the debug log. Call it only when
// LogSkipDebug() is false.
void LogWriteDebug(const QString &message, const char *file, int line);

namespace details {

// The part of a compile-time source path after its last slash.
consteval const char *SourceFileName(const char *path) {
	auto result = path;
	for (auto i = path; *i; ++i) {
		if (*i == '/') {
			result = i + 1;
		}
	}
	return result;
}

} // namespace details
} // namespace base

#define LOG(message) (::base::LogWriteMain(QString message))

#define DEBUG_LOG(message) \
	(::base::LogSkipDebug() \
		? void() \
		: ::base::LogWriteDebug( \
			QString message, \
			::base::details::SourceFileName(__FILE__), \
			__LINE__))
