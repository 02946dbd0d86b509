#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ToolBar {

// One thread that runs the printer list's connection switches (a close,
// a pause, a connect) one after another in request order.
// Started by the first request; shutdown() drops the requests still
// waiting and joins the one that runs.
class PrinterWorker final {
public:
	// The pause used by a connection switch between closing and connecting.
	static constexpr auto kSwitchPauseMs = 1000;

	PrinterWorker() = default;
	PrinterWorker(const PrinterWorker &other) = delete;
	PrinterWorker &operator=(const PrinterWorker &other) = delete;
	~PrinterWorker();

	// Queues a task; false, and the task is dropped, after shutdown().
	bool post(std::function<void()> task);

	// On the worker: waits ms milliseconds (scaled by the pause factor);
	// false when the wait ended because of shutdown().
	bool pause(int ms);

	void shutdown();

	// Tests shorten the pauses: a pause of ms lasts ms * percent / 100.
	void setPausePercent(int percent);

	// Whether a thread was started and has not been joined.
	[[nodiscard]] bool threadRunning() const;
	// Tasks waiting, the running one not counted.
	[[nodiscard]] int waiting() const;

private:
	void run();

	mutable std::mutex _mutex;
	std::condition_variable _wake;
	std::deque<std::function<void()>> _tasks;
	bool _stopping = false;
	int _pausePercent = 100;
	std::thread _thread;

};

} // namespace ToolBar
