/*
 * Gives the data tests a captured Qt log, an application object set to one language, script runs
 * and event loop waits. The log handler is a plain function, so it finds the live capture through
 * a file-wide pointer, and the capture's mutex guards its lines.
 */
#include "data_test_support.h"

#include "core/application.h"
#include "core/core_settings.h"
#include "core/launcher.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>

#include <optional>

namespace test::data {
namespace {

DebugCapture *Current = nullptr;

// Builds the launcher on first use and keeps it for the whole process, with static arguments that
// outlive it.
Core::Launcher *Launcher() {
	static char program[] = "korvid";
	static char *argv[] = { program, nullptr };
	static const auto result = Core::Launcher::Create(1, argv).release();
	return result;
}

} // namespace

DebugCapture::DebugCapture() {
	Current = this;
	// Installed after Current is set, so the first message already finds its capture; the
	// destructor undoes both in reverse.
	_previous = qInstallMessageHandler(Handler);
}

DebugCapture::~DebugCapture() {
	qInstallMessageHandler(_previous);
	Current = nullptr;
}

void DebugCapture::Handler(
		QtMsgType type,
		const QMessageLogContext &context,
		const QString &message) {
	if (const auto capture = Current) {
		const auto lock = std::lock_guard(capture->_mutex);
		capture->_lines.push_back(message);
		// Debug lines are only stored; warnings and above also reach the earlier handler.
		if (capture->_previous && type != QtDebugMsg) {
			capture->_previous(type, context, message);
		}
	}
}

QStringList DebugCapture::lines() const {
	const auto lock = std::lock_guard(_mutex);
	return _lines;
}

bool DebugCapture::contains(const QString &part) const {
	const auto lock = std::lock_guard(_mutex);
	for (const auto &line : _lines) {
		if (line.contains(part)) {
			return true;
		}
	}
	return false;
}

void DebugCapture::clear() {
	const auto lock = std::lock_guard(_mutex);
	_lines.clear();
}

ScopedApplication::ScopedApplication(bool chinese)
: _application(std::make_unique<Core::Application>(Launcher())) {
	_application->settings().setStoredLanguage(chinese
		? Core::Settings::Language::Chinese
		: Core::Settings::Language::English);
}

ScopedApplication::~ScopedApplication() = default;

std::optional<QByteArray> RunScript(
		const QString &script,
		const QStringList &arguments) {
	auto process = QProcess();
	process.start(
		KORVID_DATA_TEST_PYTHON,
		QStringList{ QString(KORVID_DATA_TEST_SCRIPTS "/") + script }
			+ arguments);
	// No time limit. The exit code means something only after a normal exit, so it is checked
	// last.
	if (!process.waitForFinished(-1)
		|| process.exitStatus() != QProcess::NormalExit
		|| process.exitCode() != 0) {
		ADD_FAILURE() << script.toStdString() << " failed: "
			<< process.readAllStandardError().toStdString();
		return std::nullopt;
	}
	return process.readAllStandardOutput();
}

bool WaitFor(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
	}
	// Asks again, so a condition that has flipped back returns false.
	return condition();
}

void RunEventsFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
	}
}

} // namespace test::data
