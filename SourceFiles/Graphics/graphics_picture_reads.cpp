/*
 * Runs queued reads on worker threads and brings posted results back to the GUI thread. Jobs are
 * addressed by index, and their states change under one mutex, with one condition variable
 * announcing it. The posted calls stay in a map used without the mutex, so workers carry only an
 * id and a weak handle to them.
 */
#include "Graphics/graphics_picture_reads.h"

#include <QtCore/QCoreApplication>

#include <algorithm>
#include <utility>

namespace Graphics {

PictureReads::PictureReads(int workers)
: _workers(std::max(workers, 1))
, _alive(std::make_shared<PictureReads*>(this)) {
}

PictureReads::~PictureReads() {
	{
		// Set under the lock, so a worker about to sleep cannot miss the wake-up; the joins come
		// after it is released, since workers need it to finish.
		const auto lock = std::lock_guard(_mutex);
		_stopping = true;
	}
	_changed.notify_all();
	for (auto &thread : _threads) {
		thread.join();
	}
}

int PictureReads::add(std::function<void()> read) {
	auto lock = std::unique_lock(_mutex);
	const auto index = int(_jobs.size());
	_jobs.push_back({ .read = std::move(read) });
	if (int(_threads.size()) < _workers) {
		_threads.emplace_back([this] { work(); });
	}
	lock.unlock();
	// Workers and a waiting thread share the condition: all are woken.
	_changed.notify_all();
	return index;
}

void PictureReads::run(std::unique_lock<std::mutex> &lock, int index) {
	auto &job = _jobs[std::size_t(index)];
	job.state = State::Running;
	// Moved out because add() may reallocate _jobs while the lock is open; for the same reason the
	// job is looked up again by index afterwards.
	auto read = std::move(job.read);
	lock.unlock();
	read();
	// What the read captured is destroyed while the mutex is free and before the job is announced
	// as done.
	read = nullptr;
	lock.lock();
	_jobs[std::size_t(index)].state = State::Done;
	_changed.notify_all();
}

void PictureReads::work() {
	auto lock = std::unique_lock(_mutex);
	while (!_stopping) {
		// A job never returns to Queued, so those taken up by wait() or dropped by cancel() can be
		// passed for good.
		while (_next < _jobs.size() && _jobs[_next].state != State::Queued) {
			++_next;
		}
		if (_next == _jobs.size()) {
			_changed.wait(lock);
			continue;
		}
		run(lock, int(_next));
	}
}

void PictureReads::wait(int index) {
	auto lock = std::unique_lock(_mutex);
	if (index < 0 || index >= int(_jobs.size())) {
		return;
	}
	const auto state = _jobs[std::size_t(index)].state;
	if (state == State::Queued) {
		run(lock, index);
	} else if (state == State::Running) {
		_changed.wait(lock, [&] {
			return _jobs[std::size_t(index)].state == State::Done;
		});
	}
}

void PictureReads::waitAll() {
	auto count = 0;
	{
		const auto lock = std::lock_guard(_mutex);
		count = int(_jobs.size());
	}
	for (auto i = 0; i != count; ++i) {
		wait(i);
	}
}

void PictureReads::post(std::function<void()> read, std::function<void()> done) {
	if (!_alive) {
		return;
	}
	const auto id = ++_lastPosted;
	_posted.emplace(id, std::move(done));
	add([
			read = std::move(read),
			alive = std::weak_ptr<PictureReads*>(_alive),
			id] {
		// Skips a read whose owner cancelled after a worker picked it up.
		if (alive.expired()) {
			return;
		}
		read();
		if (const auto app = QCoreApplication::instance()) {
			QMetaObject::invokeMethod(app, [alive, id] {
				// Runs on the GUI thread, where cancel() also runs, so the owner cannot go between
				// this check and the call.
				if (const auto strong = alive.lock()) {
					(*strong)->deliver(id);
				}
			}, Qt::QueuedConnection);
		}
	});
}

void PictureReads::deliver(std::uint64_t id) {
	const auto i = _posted.find(id);
	if (i == _posted.end()) {
		return;
	}
	// The call may end these reads.
	const auto done = std::move(i->second);
	_posted.erase(i);
	done();
}

void PictureReads::cancel() {
	_alive = nullptr;
	_posted.clear();
	const auto lock = std::lock_guard(_mutex);
	// Marked done rather than erased: indices stay valid and a waiting thread returns. Running
	// reads go on, but their results find no handle.
	for (auto &job : _jobs) {
		if (job.state == State::Queued) {
			job.read = nullptr;
			job.state = State::Done;
		}
	}
	_changed.notify_all();
}

int PictureReads::postedCount() const {
	return int(_posted.size());
}

void PictureReads::addPicture(const QString &key, std::function<Picture()> read) {
	auto slot = std::size_t();
	{
		const auto lock = std::lock_guard(_mutex);
		if (_pictureJobs.contains(key)) {
			return;
		}
		slot = _pictures.size();
		_pictures.emplace_back();
	}
	// The slots are only touched under the lock.
	const auto index = add([this, slot, read = std::move(read)] {
		auto result = read();
		const auto lock = std::lock_guard(_mutex);
		_pictures[slot] = std::move(result);
	});
	const auto lock = std::lock_guard(_mutex);
	_pictureJobs.emplace(key, std::make_pair(index, slot));
}

auto PictureReads::takePicture(const QString &key) -> std::optional<Picture> {
	auto job = std::pair<int, std::size_t>();
	{
		const auto lock = std::lock_guard(_mutex);
		const auto i = _pictureJobs.find(key);
		if (i == _pictureJobs.end()) {
			return std::nullopt;
		}
		job = i->second;
		_pictureJobs.erase(i);
	}
	wait(job.first);
	const auto lock = std::lock_guard(_mutex);
	return std::exchange(_pictures[job.second], Picture());
}

} // namespace Graphics
