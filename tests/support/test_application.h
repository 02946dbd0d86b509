#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtWidgets/QApplication>

namespace test {

// The application object of the tests. Before every widget update request
// it fires widgetUpdateRequests(), which crl::on_main_update_requests()
// reaches, and it runs the callables of base::InvokeQueuedEvent.
class Application final : public QApplication {
public:
	Application(int &argc, char **argv);
	~Application();

	[[nodiscard]] rpl::producer<> widgetUpdateRequests() const;

	bool notify(QObject *receiver, QEvent *event) override;

private:
	bool notifyOrInvoke(QObject *receiver, QEvent *event);

	rpl::event_stream<> _widgetUpdateRequests;

};

// Makes the test application on the first call (with a fixed argument
// list) and returns it; starts libcrypto first, as InstallIntegration does.
Application &EnsureApplication();

} // namespace test
