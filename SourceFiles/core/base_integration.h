#pragma once

#include "base/integration.h"

namespace Core {

// Routes the foundation's log lines, failed checks and entries from the
// event loop to the application.
class BaseIntegration final : public base::Integration {
public:
	BaseIntegration(int argc, char *argv[]);

	void enterFromEventLoop(base::unique_function<void()> &&method) override;
	bool logSkipDebug() override;
	void logMessageDebug(const QString &message) override;
	void logMessage(const QString &message) override;
	void logAssertionViolation(const QString &info) override;
	void setCrashAnnotation(
		const std::string &key,
		const QString &value) override;

};

} // namespace Core
