#pragma once

#include "ui/image/image_gate.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace Graphics {

// The reads of one document's pictures, run side by side by worker
// threads (one for each decoder process) and by the thread that waits for
// them, in the order they were added.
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
	// started it. On the GUI thread the window is painted meanwhile and,
	// when the wait is long, tells how far the reads are.
	void wait(int index);
	void waitAll();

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
	void waitOnGuiThread(std::unique_lock<std::mutex> &lock, int index);

	const int _workers = 1;
	const std::chrono::steady_clock::time_point _started;
	std::chrono::steady_clock::time_point _shown;
	std::mutex _mutex;
	std::condition_variable _changed;
	std::vector<Job> _jobs;
	std::size_t _next = 0;
	bool _stopping = false;
	std::vector<std::thread> _threads;

	// Each picture's read and the slot of its result.
	std::map<QString, std::pair<int, std::size_t>> _pictureJobs;
	std::vector<Picture> _pictures;
	int _picturesDone = 0;

};

} // namespace Graphics
