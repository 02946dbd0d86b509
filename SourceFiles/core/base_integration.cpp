/*
 * Passes log lines, failed checks and crash annotations on to Logs and LocalCrashReports, and
 * surrounds work entered from the event loop with the sandbox's nesting count.
 */
#include "core/base_integration.h"

#include "base/assertion.h"
#include "core/crash_reports.h"
#include "core/sandbox.h"
#include "logs.h"

namespace Core {

BaseIntegration::BaseIntegration(int argc, char *argv[])
: Integration(argc, argv) {
}

void BaseIntegration::enterFromEventLoop(
		base::unique_function<void()> &&method) {
	Assert(QCoreApplication::instance() != nullptr);

	auto &sandbox = Sandbox::Instance();
	sandbox.registerEnterFromEventLoop();
	sandbox.incrementEventNestingLevel();
	// Lowers the level even when method() throws, so each increment keeps its matching decrement.
	const auto guard = gsl::finally([&] {
		sandbox.decrementEventNestingLevel();
	});
	method();
}

bool BaseIntegration::logSkipDebug() {
	// Before logging has started nothing is skipped, even with debug output off.
	return !Logs::DebugEnabled() && Logs::started();
}

void BaseIntegration::logMessageDebug(const QString &message) {
	Logs::writeDebug(message);
}

void BaseIntegration::logMessage(const QString &message) {
	Logs::writeMain(message);
}

void BaseIntegration::logAssertionViolation(const QString &info) {
	Logs::writeMain("Assertion Failed! " + info);
}

} // namespace Core

namespace Core {

void BaseIntegration::setCrashAnnotation(
		const std::string &key,
		const QString &value) {
	LocalCrashReports::SetAnnotation(key, value);
}

} // namespace Core
