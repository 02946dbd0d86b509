/*
 * Collects log lines in two lists, for tests to read back. One mutex guards the lists and both
 * flags, and the getters return copies taken under it, so a reader's list stays as it was while
 * other threads log on. Installing makes one instance and registers it with the base class.
 */
#include "test_integration.h"

#include "base/crypto_library.h"

#include <cstdio>

namespace test {

Integration::Integration() : base::Integration(0, nullptr) {
}

void Integration::enterFromEventLoop(
		base::unique_function<void()> &&method) {
	method();
}

bool Integration::logSkipDebug() {
	const auto lock = std::lock_guard(_mutex);
	return _skipDebug;
}

void Integration::logMessageDebug(const QString &message) {
	// The line is kept whatever _skipDebug says; that flag is just reported by logSkipDebug().
	const auto lock = std::lock_guard(_mutex);
	_debug.push_back(message);
}

void Integration::logMessage(const QString &message) {
	const auto lock = std::lock_guard(_mutex);
	_main.push_back(message);
	if (_echo) {
		std::fprintf(stderr, "%s\n", message.toUtf8().constData());
		// Flushed at once, since the process may end right after this line.
		std::fflush(stderr);
	}
}

QStringList Integration::mainLines() const {
	const auto lock = std::lock_guard(_mutex);
	return _main;
}

QStringList Integration::debugLines() const {
	const auto lock = std::lock_guard(_mutex);
	return _debug;
}

void Integration::clear() {
	const auto lock = std::lock_guard(_mutex);
	_main.clear();
	_debug.clear();
}

void Integration::setSkipDebug(bool skip) {
	const auto lock = std::lock_guard(_mutex);
	_skipDebug = skip;
}

void Integration::setEchoToStderr(bool echo) {
	const auto lock = std::lock_guard(_mutex);
	_echo = echo;
}

Integration &InstallIntegration() {
	// Never destroyed: lines may be logged until the process ends.
	static const auto result = [] {
		base::StartCryptoLibrary();
		const auto instance = new Integration();
		base::Integration::Set(instance);
		return instance;
	}();
	return *result;
}

} // namespace test
