#pragma once

#include "ui/image/image_gate.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace Graphics {

// The reads of one document's pictures, run side by side by worker
// threads (one for each decoder process), in the order they were added.
// A read is either waited for, or posted: its result then comes back as
// a call on the GUI thread, and nothing waits.
class PictureReads final {
public:
	explicit PictureReads(int workers);
	PictureReads(const PictureReads &) = delete;
	PictureReads &operator=(const PictureReads &) = delete;
	// Reads not started are dropped; those running are waited for.
	~PictureReads();

	// Its index.
	int add(std::function<void()> read);
	// Until the read is done; this thread takes it up when no worker has
	// started it. Never runs the event loop.
	void wait(int index);
	void waitAll();

	// The read runs on a worker, then `done` on the GUI thread, unless
	// cancel() or the end of these reads came first. Used on the GUI
	// thread; done is never called from here directly.
	void post(std::function<void()> read, std::function<void()> done);
	// The reads not started are dropped, and no posted result comes back.
	void cancel();
	// How many posted results have not come back.
	[[nodiscard]] int postedCount() const;

	struct Picture {
		QImage image;
		Images::PictureRefusal refusal = Images::PictureRefusal::None;
	};
	void addPicture(const QString &key, std::function<Picture()> read);
	// What was read for the key, once; nothing when it was not asked.
	[[nodiscard]] std::optional<Picture> takePicture(const QString &key);

private:
	enum class State {
		Queued,
		Running,
		Done,
	};
	struct Job {
		std::function<void()> read;
		State state = State::Queued;
	};

	void work();
	void run(std::unique_lock<std::mutex> &lock, int index);
	void deliver(std::uint64_t id);

	const int _workers = 1;
	std::mutex _mutex;
	std::condition_variable _changed;
	std::vector<Job> _jobs;
	std::size_t _next = 0;
	bool _stopping = false;
	std::vector<std::thread> _threads;

	// Each picture's read and the slot of its result.
	std::map<QString, std::pair<int, std::size_t>> _pictureJobs;
	std::vector<Picture> _pictures;

	// The results awaited on the GUI thread; a worker holds only the
	// handle to find its way back.
	std::shared_ptr<PictureReads*> _alive;
	std::map<std::uint64_t, std::function<void()>> _posted;
	std::uint64_t _lastPosted = 0;

};

} // namespace Graphics
