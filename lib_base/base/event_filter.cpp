#include "base/event_filter.h"

namespace base {
namespace details {

EventFilter::EventFilter(
	gsl::not_null<QObject*> parent,
	gsl::not_null<QObject*> object,
	std::function<EventFilterResult(gsl::not_null<QEvent*>)> filter)
: QObject(parent)
, _filter(std::move(filter)) {
	object->installEventFilter(this);
}

bool EventFilter::eventFilter(QObject *, QEvent *event) {
	return (_filter(event) == EventFilterResult::Cancel);
}

} // namespace details

gsl::not_null<QObject*> install_event_filter(
		gsl::not_null<QObject*> context,
		gsl::not_null<QObject*> object,
		std::function<EventFilterResult(gsl::not_null<QEvent*>)> filter) {
	return new details::EventFilter(context, object, std::move(filter));
}

gsl::not_null<QObject*> install_event_filter(
		gsl::not_null<QObject*> object,
		std::function<EventFilterResult(gsl::not_null<QEvent*>)> filter) {
	return install_event_filter(object, object, std::move(filter));
}

} // namespace base
