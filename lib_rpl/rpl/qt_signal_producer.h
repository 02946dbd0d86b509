/*
 * Turns a Qt signal into an rpl producer. The signal's type selects the value type, each start
 * connects the signal to a listener object of its own, and the returned lifetime ends the
 * connection by deleting that listener.
 */
#pragma once

#include "base/integration.h"
#include "rpl/producer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <type_traits>
#include <utility>

namespace base {
namespace details {

template <typename Signal>
struct qt_signal_argument;

template <typename Object>
struct qt_signal_argument<void(Object::*)()> {
	using type = rpl::empty_value;
};

// The decay makes a signal with a const QString & argument give plain QString values.
template <typename Object, typename Argument>
struct qt_signal_argument<void(Object::*)(Argument)> {
	using type = std::decay_t<Argument>;
};

template <typename Value>
void qt_signal_deliver(
		const rpl::consumer<Value> &consumer,
		Value &&value) {
	if (QCoreApplication::instance()) {
		Integration::Instance().enterFromEventLoop([
			consumer,
			value = std::move(value)
		]() mutable {
			consumer.put_next(std::move(value));
		});
	} else {
		consumer.put_next(std::move(value));
	}
}

} // namespace details

// The emissions of a signal with no or one argument. Nothing, not even
// done, reaches the consumer once the object is gone.
template <typename Object, typename Signal>
[[nodiscard]] auto qt_signal_producer(Object *object, Signal signal) {
	using Value = typename details::qt_signal_argument<Signal>::type;
	return rpl::make_producer<Value>([weak = QPointer<Object>(object), signal](
			const rpl::consumer<Value> &consumer) {
		const auto strong = weak.data();
		if (!strong) {
			return rpl::lifetime();
		}
		// The listener is both a child of the object and the context of the connection, so
		// deleting either one disconnects the handler. If the object goes first, the QPointer in
		// the lifetime turns null and the delete does nothing.
		const auto listener = new QObject(strong);
		if constexpr (std::is_same_v<Value, rpl::empty_value>) {
			QObject::connect(strong, signal, listener, [consumer] {
				details::qt_signal_deliver(consumer, Value());
			});
		} else {
			QObject::connect(strong, signal, listener, [consumer](
					const Value &value) {
				details::qt_signal_deliver(consumer, Value(value));
			});
		}
		return rpl::lifetime([listener = QPointer<QObject>(listener)] {
			delete listener.data();
		});
	});
}

} // namespace base
