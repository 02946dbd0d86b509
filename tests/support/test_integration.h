#pragma once

#include "base/integration.h"

#include <QtCore/QStringList>

#include <mutex>

namespace test {

// A base::Integration that keeps every main, debug and assertion line in
// memory. Safe to use from any thread.
class Integration final : public base::Integration {
public:
	Integration();

	void enterFromEventLoop(base::unique_function<void()> &&method) override;
	bool logSkipDebug() override;
	void logMessageDebug(const QString &message) override;
	void logMessage(const QString &message) override;

	// Main-log lines, assertion lines included.
	[[nodiscard]] QStringList mainLines() const;
	[[nodiscard]] QStringList debugLines() const;
	void clear();

	void setSkipDebug(bool skip);

	// Also write every main line to stderr, so that a death test can match
	// the line that a failed check writes just before the process ends.
	void setEchoToStderr(bool echo);

private:
	mutable std::mutex _mutex;
	QStringList _main;
	QStringList _debug;
	bool _skipDebug = false;
	bool _echo = false;

};

// Installs the test integration on the first call (once per process) and
// returns it. The first call also starts libcrypto for the whole process
// (base::StartCryptoLibrary), so test mains make it first.
Integration &InstallIntegration();

} // namespace test
