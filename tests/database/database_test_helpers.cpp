/*
 * Collects Qt log messages into one mutex-guarded list that all instances share: the constructor
 * empties it and installs the handler, the handler appends from whichever thread logs, and the
 * destructor puts the previous handler back.
 */
#include "database_test_helpers.h"

namespace test {
namespace {

std::mutex Mutex;
QStringList Lines;

} // namespace

QtMessages::QtMessages() {
	const auto lock = std::lock_guard(Mutex);
	Lines.clear();
	_previous = qInstallMessageHandler(Handle);
}

QtMessages::~QtMessages() {
	qInstallMessageHandler(_previous);
}

QStringList QtMessages::lines() const {
	const auto lock = std::lock_guard(Mutex);
	return Lines;
}

void QtMessages::Handle(
		QtMsgType type,
		const QMessageLogContext &context,
		const QString &message) {
	const auto prefix = (type == QtCriticalMsg)
		? QString("critical ")
		: (type == QtDebugMsg)
		? QString("debug ")
		: QString("other ");
	const auto lock = std::lock_guard(Mutex);
	Lines.push_back(
		prefix + QString::fromUtf8(context.category) + ' ' + message);
}

} // namespace test
