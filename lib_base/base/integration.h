#pragma once

#include "base/unique_function.h"

#include <gsl/gsl>
#include <QtCore/QString>

#include <string>

namespace base {

// The one process-wide object through which log lines and failed checks
// leave the libraries. Installed once at start and never destroyed through
// this type.
class Integration {
public:
	static void Set(gsl::not_null<Integration*> instance);
	[[nodiscard]] static Integration &Instance();
	[[nodiscard]] static bool Exists();

	Integration(int argc, char *argv[]);

	virtual void enterFromEventLoop(unique_function<void()> &&method) = 0;
	[[nodiscard]] virtual bool logSkipDebug() = 0;
	virtual void logMessageDebug(const QString &message) = 0;
	virtual void logMessage(const QString &message) = 0;
	virtual void logAssertionViolation(const QString &info);
	virtual void setCrashAnnotation(
		const std::string &key,
		const QString &value);

	[[nodiscard]] QString executableDir() const;
	[[nodiscard]] QString executableName() const;
	[[nodiscard]] QString executablePath() const;

protected:
	~Integration() = default;

private:
	QString _executableDir;
	QString _executableName;

};

} // namespace base
