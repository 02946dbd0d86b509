#include "support/nested_loop_guard.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QThread>

namespace test {

NestedLoopGuard::NestedLoopGuard() {
	const auto dispatcher = QAbstractEventDispatcher::instance(
		QThread::currentThread());
	if (!dispatcher) {
		return;
	}
	// Every pass of a dispatcher tells it is awake as it begins, or about
	// to block when it may wait: either is a loop run under the guard.
	const auto count = [this] {
		++_passes;
	};
	_connections.push_back(QObject::connect(
		dispatcher,
		&QAbstractEventDispatcher::awake,
		count));
	_connections.push_back(QObject::connect(
		dispatcher,
		&QAbstractEventDispatcher::aboutToBlock,
		count));
}

NestedLoopGuard::~NestedLoopGuard() {
	stop();
}

void NestedLoopGuard::stop() {
	for (const auto &connection : _connections) {
		QObject::disconnect(connection);
	}
	_connections.clear();
}

} // namespace test
