/*
 * Gives the network tests their event loop waits, log capture, loopback socket and temporary
 * environment values. Captured Qt messages are kept here, while the other log lines come from the
 * installed integration; reading and clearing handle both together.
 */
#include "network_test_support.h"

#include "support/test_integration.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace test {
namespace {

std::mutex MessagesMutex;
QStringList Messages;
QtMessageHandler Previous = nullptr;

void KeepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
	{
		const auto lock = std::lock_guard(MessagesMutex);
		Messages.push_back(text);
	}
	if (Previous) {
		Previous(type, context, text);
	}
}

} // namespace

// There is no time limit: a condition that stays false keeps the test here.
bool WaitUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(1);
	}
	return true;
}

void RunEventsFor(int milliseconds) {
	const auto deadline = QDeadlineTimer(milliseconds);
	while (!deadline.hasExpired()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QThread::msleep(1);
	}
}

QStringList AllLogLines() {
	auto &integration = InstallIntegration();
	auto result = integration.mainLines() + integration.debugLines();
	const auto lock = std::lock_guard(MessagesMutex);
	return result + Messages;
}

void ClearLogLines() {
	InstallIntegration().clear();
	const auto lock = std::lock_guard(MessagesMutex);
	Messages.clear();
}

void CaptureQtMessages() {
	static auto once = std::once_flag();
	// A second installation would return KeepMessage as the previous handler, and it would then
	// call itself without end.
	std::call_once(once, [] {
		Previous = qInstallMessageHandler(KeepMessage);
	});
}

// The first pass lets waiting events start pool work, the second delivers what that work posted
// back.
void WaitForBackgroundWork() {
	RunEventsFor(50);
	QThreadPool::globalInstance()->waitForDone();
	RunEventsFor(50);
}

// The port is left at zero, so the system picks a free one and getsockname reads it back. The
// caller gets the open descriptor and has to close it.
int ListenOnLoopback(quint16 &port) {
	const auto listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	auto address = sockaddr_in();
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	::listen(listening, 16);
	auto length = socklen_t(sizeof(address));
	::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
	port = ntohs(address.sin_port);
	return listening;
}

// qgetenv returns an empty value for an unset variable too, so a separate flag records whether to
// restore or remove it.
ScopedEnvironment::ScopedEnvironment(const char *name, const QString &value)
: _name(name)
, _previous(qgetenv(name))
, _wasSet(qEnvironmentVariableIsSet(name)) {
	qputenv(name, value.toUtf8());
}

ScopedEnvironment::~ScopedEnvironment() {
	if (_wasSet) {
		qputenv(_name, _previous);
	} else {
		qunsetenv(_name);
	}
}

} // namespace test
