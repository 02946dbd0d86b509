#pragma once

#include <gsl/gsl>
#include <QtCore/QObject>

#include <functional>

class QEvent;

namespace base {

enum class EventFilterResult {
	Continue,
	Cancel,
};

namespace details {

class EventFilter final : public QObject {
public:
	EventFilter(
		gsl::not_null<QObject*> parent,
		gsl::not_null<QObject*> object,
		std::function<EventFilterResult(gsl::not_null<QEvent*>)> filter);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	std::function<EventFilterResult(gsl::not_null<QEvent*>)> _filter;

};

} // namespace details

// The filter lives until the context is destroyed or the caller deletes it.
gsl::not_null<QObject*> install_event_filter(
	gsl::not_null<QObject*> context,
	gsl::not_null<QObject*> object,
	std::function<EventFilterResult(gsl::not_null<QEvent*>)> filter);

gsl::not_null<QObject*> install_event_filter(
	gsl::not_null<QObject*> object,
	std::function<EventFilterResult(gsl::not_null<QEvent*>)> filter);

} // namespace base
