/*
 * Starts a detached thread for each piece of work and queues callbacks to the application object,
 * with one atomic counter for work that has not ended.
 */
#include "network/off_gui_work.h"

#include "network/net_rest_client.h"

#include <QtCore/QCoreApplication>

#include <atomic>
#include <thread>

namespace Net {
namespace {

std::atomic<int> Running = 0;

} // namespace

void RunOffGuiThread(std::function<void()> work) {
	// Counted before the thread starts, so work still waiting to run is included.
	++Running;
	std::thread([work = std::move(work)] {
		work();
		RestClient::releaseThreadManager();
		--Running;
	}).detach();
}

int OffGuiWorkRunning() {
	return Running.load();
}

void PostToGuiThread(std::function<void()> callback) {
	if (const auto app = QCoreApplication::instance()) {
		QMetaObject::invokeMethod(app, std::move(callback), Qt::QueuedConnection);
	}
}

} // namespace Net
