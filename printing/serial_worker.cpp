#include "serial_worker.h"

namespace Ui::Platform {

SerialWorker::SerialWorker() : _thread([this] { run(); }) {
}

SerialWorker::~SerialWorker() {
	{
		const auto lock = std::lock_guard(_mutex);
		_stopping = true;
		_jobs.clear();
	}
	_wake.notify_all();
	_thread.join();
}

void SerialWorker::post(std::function<void()> job) {
	{
		const auto lock = std::lock_guard(_mutex);
		if (_stopping) {
			return;
		}
		_jobs.push_back(std::move(job));
	}
	_wake.notify_all();
}

bool SerialWorker::onWorker() const {
	return std::this_thread::get_id() == _thread.get_id();
}

bool SerialWorker::stopping() const {
	const auto lock = std::lock_guard(_mutex);
	return _stopping;
}

void SerialWorker::run() {
	auto lock = std::unique_lock(_mutex);
	while (true) {
		_wake.wait(lock, [&] { return _stopping || !_jobs.empty(); });
		if (_stopping) {
			return;
		}
		auto job = std::move(_jobs.front());
		_jobs.pop_front();
		lock.unlock();
		job();
		job = nullptr;
		lock.lock();
	}
}

} // namespace Ui::Platform
