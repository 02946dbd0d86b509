#pragma once

#include "base/unique_function.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>

#include <utility>

namespace base {

// Carries a callable to a receiver; the application object runs it when
// the event is delivered.
class InvokeQueuedEvent final : public QEvent {
public:
	static constexpr auto kType = QEvent::Type(60666);

	explicit InvokeQueuedEvent(unique_function<void()> &&method)
	: QEvent(kType)
	, _method(std::move(method)) {
	}

	void invoke() {
		if (_method) {
			_method();
		}
	}

private:
	unique_function<void()> _method;

};

// Posts the callable to the receiver's thread. Dropped while the
// application is closing down, and by Qt when the receiver dies first.
template <typename Callable>
void InvokeQueued(const QObject *receiver, Callable &&callable) {
	if (QCoreApplication::closingDown()) {
		return;
	}
	QCoreApplication::postEvent(
		const_cast<QObject*>(receiver),
		new InvokeQueuedEvent(std::forward<Callable>(callable)),
		0);
}

} // namespace base
