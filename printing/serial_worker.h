#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace Ui::Platform {

// Runs blocking jobs one after another on a thread of its own, so that
// the thread that posts them never waits; their results go back as queued
// calls. Jobs not begun when it is destroyed are dropped; a running one is
// waited for.
class SerialWorker final {
public:
	SerialWorker();
	~SerialWorker();

	SerialWorker(const SerialWorker &) = delete;
	SerialWorker &operator=(const SerialWorker &) = delete;

	void post(std::function<void()> job);
	[[nodiscard]] bool onWorker() const;
	// Set once destruction began: long jobs end their waits early.
	[[nodiscard]] bool stopping() const;

private:
	void run();

	mutable std::mutex _mutex;
	std::condition_variable _wake;
	std::deque<std::function<void()>> _jobs;
	bool _stopping = false;
	std::thread _thread;

};

// Runs the callback on the context's thread from its event loop; nothing
// runs when the context is gone by then.
template <typename Callback>
void PostTo(QObject *context, Callback &&callback) {
	if (!context) {
		return;
	}
	QMetaObject::invokeMethod(
		context,
		std::forward<Callback>(callback),
		Qt::QueuedConnection);
}

} // namespace Ui::Platform
