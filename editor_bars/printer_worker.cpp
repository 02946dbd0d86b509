#include "editor_bars/printer_worker.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace ToolBar {

PrinterWorker::~PrinterWorker() {
	shutdown();
}

bool PrinterWorker::post(std::function<void()> task) {
	{
		const auto lock = std::lock_guard(_mutex);
		if (_stopping) {
			return false;
		}
		_tasks.push_back(std::move(task));
		if (!_thread.joinable()) {
			_thread = std::thread([this] { run(); });
		}
	}
	_wake.notify_all();
	return true;
}

void PrinterWorker::run() {
	auto lock = std::unique_lock(_mutex);
	while (true) {
		_wake.wait(lock, [&] { return _stopping || !_tasks.empty(); });
		if (_stopping) {
			return;
		}
		auto task = std::move(_tasks.front());
		_tasks.pop_front();
		lock.unlock();
		task();
		// What the task holds goes before the next one starts.
		task = nullptr;
		lock.lock();
	}
}

bool PrinterWorker::pause(int ms) {
	auto lock = std::unique_lock(_mutex);
	const auto duration = std::chrono::milliseconds(
		std::max(ms, 0) * _pausePercent / 100);
	return !_wake.wait_for(lock, duration, [&] { return _stopping; });
}

void PrinterWorker::shutdown() {
	auto dropped = std::deque<std::function<void()>>();
	{
		const auto lock = std::lock_guard(_mutex);
		_stopping = true;
		dropped = std::exchange(_tasks, {});
	}
	_wake.notify_all();
	if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id()) {
		_thread.join();
	}
}

void PrinterWorker::setPausePercent(int percent) {
	const auto lock = std::lock_guard(_mutex);
	_pausePercent = std::max(percent, 0);
}

bool PrinterWorker::threadRunning() const {
	return _thread.joinable();
}

int PrinterWorker::waiting() const {
	const auto lock = std::lock_guard(_mutex);
	return int(_tasks.size());
}

} // namespace ToolBar
