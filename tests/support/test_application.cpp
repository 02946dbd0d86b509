/*
 * Announces widget updates on a stream just before Qt delivers them, and runs queued callables
 * from their events. The constructor gives crl a function that finds the stream through
 * QCoreApplication::instance(), and the destructor takes it back. Events pass from notify() to
 * notifyOrInvoke().
 */
#include "test_application.h"

#include "base/crypto_library.h"
#include "base/invoke_queued.h"
#include "crl/crl_main_queue.h"

#include <QtCore/QPointer>
#include <QtCore/QThread>

namespace test {
namespace {

rpl::producer<> UpdateRequests() {
	return static_cast<Application*>(QCoreApplication::instance())
		->widgetUpdateRequests();
}

} // namespace

Application::Application(int &argc, char **argv)
: QApplication(argc, argv) {
	crl::set_main_update_requests(UpdateRequests);
}

Application::~Application() {
	crl::set_main_update_requests(nullptr);
}

rpl::producer<> Application::widgetUpdateRequests() const {
	return _widgetUpdateRequests.events();
}

bool Application::notify(QObject *receiver, QEvent *event) {
	if (QThread::currentThread() == thread()
		&& event->type() == QEvent::UpdateRequest) {
		// A subscriber may delete the receiver while the stream fires; the event then counts as
		// handled.
		const auto guard = QPointer<QObject>(receiver);
		_widgetUpdateRequests.fire({});
		if (!guard) {
			return true;
		}
	}
	return notifyOrInvoke(receiver, event);
}

bool Application::notifyOrInvoke(QObject *receiver, QEvent *event) {
	if (event->type() == base::InvokeQueuedEvent::kType) {
		static_cast<base::InvokeQueuedEvent*>(event)->invoke();
		return true;
	}
	return QApplication::notify(receiver, event);
}

Application &EnsureApplication() {
	// QApplication keeps references to argc and argv, so they must live as long as it does.
	static auto argc = 1;
	static char name[] = "korvid-tests";
	static char *argv[] = { name, nullptr };
	base::StartCryptoLibrary();
	static auto result = new Application(argc, argv);
	return *result;
}

} // namespace test
