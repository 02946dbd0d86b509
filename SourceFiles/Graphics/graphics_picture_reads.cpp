#include "Graphics/graphics_picture_reads.h"

#include "Graphics/graphics_hooks.h"
#include "lang/lang_instance.h"
#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <algorithm>
#include <memory>
#include <utility>

namespace Graphics {
namespace {

using Clock = std::chrono::steady_clock;

// The window is painted this often while it waits.
constexpr auto kPaintEvery = std::chrono::milliseconds(50);
// A wait longer than this for a document of this many pictures tells how
// far the reads are, this often.
constexpr auto kProgressAfter = std::chrono::seconds(2);
constexpr auto kProgressPictures = 20;
constexpr auto kProgressEvery = std::chrono::milliseconds(500);
constexpr auto kProgressShownMs = 1500;

[[nodiscard]] bool OnGuiThread() {
	const auto app = QCoreApplication::instance();
	return app && (QThread::currentThread() == app->thread());
}

} // namespace

PictureReads::PictureReads(int workers)
: _workers(std::max(workers, 1))
, _started(Clock::now()) {
}

PictureReads::~PictureReads() {
	{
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
	// The first read is the waiting thread's own.
	if (index > 0 && int(_threads.size()) < _workers) {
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
	auto read = std::move(job.read);
	lock.unlock();
	read();
	read = nullptr;
	lock.lock();
	_jobs[std::size_t(index)].state = State::Done;
	_changed.notify_all();
}

void PictureReads::work() {
	auto lock = std::unique_lock(_mutex);
	while (!_stopping) {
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

void PictureReads::waitOnGuiThread(std::unique_lock<std::mutex> &lock, int index) {
	const auto done = [&] {
		return _jobs[std::size_t(index)].state == State::Done;
	};
	auto painted = Clock::now();
	while (!done()) {
		// Its own decoder process reads the next picture meanwhile.
		while (_next < _jobs.size() && _jobs[_next].state != State::Queued) {
			++_next;
		}
		if (_next < _jobs.size()) {
			run(lock, int(_next));
		} else {
			_changed.wait_for(lock, kPaintEvery, done);
		}
		const auto now = Clock::now();
		if (done() || now - painted < kPaintEvery) {
			continue;
		}
		painted = now;
		const auto finished = _picturesDone;
		const auto total = int(_pictures.size());
		lock.unlock();
		// Painted, and told how far it is; what the user does, and what
		// sockets bring (another instance's files to open among them),
		// waits until the document is open.
		QCoreApplication::processEvents(
			QEventLoop::ExcludeUserInputEvents
			| QEventLoop::ExcludeSocketNotifiers);
		if (total >= kProgressPictures
			&& now - _started >= kProgressAfter
			&& now - _shown >= kProgressEvery) {
			_shown = now;
			ShowToast(
				Lang::details::Current(lng_label_pictures_reading
				).arg(finished
				).arg(total),
				Ui::Toast::Normal,
				kProgressShownMs);
		}
		lock.lock();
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
		if (OnGuiThread()) {
			waitOnGuiThread(lock, index);
		} else {
			_changed.wait(lock, [&] {
				return _jobs[std::size_t(index)].state == State::Done;
			});
		}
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
		++_picturesDone;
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
