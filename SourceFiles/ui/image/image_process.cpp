#include "ui/image/image_process.h"

#include "ui/image/decoder/decoder_protocol.h"
#include "ui/image/decoder/decoder_sandbox.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QVector>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Images::Outside {
namespace {

namespace P = Images::Protocol;
using Clock = std::chrono::steady_clock;

constexpr auto kProgramName = "korvid-decoder";
// How often a waiting request looks at its process's processor time.
constexpr auto kLookEvery = std::chrono::milliseconds(50);
// A process makes progress while its processor time grows by at least a
// share of the stall bound within it.
constexpr auto kProgressShare = 50;
// Inputs whose verdicts are kept.
constexpr auto kMaxVerdicts = std::size_t(4096);
// What a process's memory file keeps written between answers (a picture
// of the largest size held, 32 bits a pixel): the next answer's rows are
// written over pages that are there already. Past it, pages are given
// back after each answer.
constexpr auto kKeptSharedBytes = std::uint64_t(kPictureMaxPixels) * 4;
// And of a request's bytes.
constexpr auto kKeptRequestBytes = std::uint64_t(16) * 1024 * 1024;

struct Process {
	pid_t pid = -1;
	int fd = -1;
	// Readable once the process ended: reaped without waiting.
	int pidfd = -1;
	std::uint64_t generation = 0;
	// Inputs it answered: a process that read others before may have lost
	// some of its memory to them.
	int served = 0;
	// The GUI thread's own.
	bool gui = false;
	// Told apart from any other, as pids are taken again.
	std::uint64_t serial = 0;
	// The memory file of its large answers' rows and requests' bytes.
	int shared = -1;
};

[[nodiscard]] QString FindProgram(const QString &configured) {
	if (!configured.isEmpty()) {
		return configured;
	}
	if (QCoreApplication::instance()) {
		const auto beside = QCoreApplication::applicationDirPath()
			+ QLatin1Char('/')
			+ QLatin1String(kProgramName);
		if (QFileInfo(beside).isExecutable()) {
			return beside;
		}
	}
#ifdef KORVID_DECODER_BUILT
	return QString::fromUtf8(KORVID_DECODER_BUILT);
#else
	return QString();
#endif
}

// The processor time the process took so far (all its threads), from its
// own line in /proc; -1 once it has ended.
[[nodiscard]] std::int64_t ProcessorMilliseconds(pid_t pid) {
	char name[64] = {};
	std::snprintf(name, sizeof(name), "/proc/%d/stat", int(pid));
	const auto fd = ::open(name, O_RDONLY | O_CLOEXEC);
	if (fd < 0) {
		return -1;
	}
	char text[1024] = {};
	auto read = ssize_t(0);
	while ((read = ::read(fd, text, sizeof(text) - 1)) < 0 && errno == EINTR) {
	}
	::close(fd);
	if (read <= 0) {
		return -1;
	}
	text[read] = 0;
	// The name may hold anything: the fields start after its last ')'.
	const auto closing = std::strrchr(text, ')');
	if (!closing) {
		return -1;
	}
	auto fields = std::array<const char*, 13>();
	auto count = std::size_t(0);
	for (auto at = closing + 1; *at && count != fields.size();) {
		while (*at == ' ') {
			++at;
		}
		if (!*at) {
			break;
		}
		fields[count++] = at;
		while (*at && *at != ' ') {
			++at;
		}
	}
	// The state, then utime and stime (fields 14 and 15 of the line).
	if (count != fields.size() || fields[0][0] == 'Z' || fields[0][0] == 'X') {
		return -1;
	}
	static const auto ticks = std::max(::sysconf(_SC_CLK_TCK), 1L);
	const auto used = std::strtoll(fields[11], nullptr, 10)
		+ std::strtoll(fields[12], nullptr, 10);
	return std::int64_t(used) * 1000 / ticks;
}

// Whether a thread of the process is running, waiting for a processor
// or for the disk: one the machine keeps waiting, not one that stopped.
[[nodiscard]] bool WantsToRun(pid_t pid) {
	char name[64] = {};
	std::snprintf(name, sizeof(name), "/proc/%d/task", int(pid));
	const auto dir = ::opendir(name);
	if (!dir) {
		return false;
	}
	auto result = false;
	while (const auto entry = ::readdir(dir)) {
		if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
			continue;
		}
		char path[sizeof(name) + sizeof(entry->d_name) + 8] = {};
		std::snprintf(path, sizeof(path), "/proc/%d/task/%s/stat", int(pid), entry->d_name);
		const auto fd = ::open(path, O_RDONLY | O_CLOEXEC);
		if (fd < 0) {
			continue;
		}
		char text[512] = {};
		auto read = ssize_t(0);
		while ((read = ::read(fd, text, sizeof(text) - 1)) < 0 && errno == EINTR) {
		}
		::close(fd);
		if (read <= 0) {
			continue;
		}
		text[read] = 0;
		const auto closing = std::strrchr(text, ')');
		if (closing && closing[1] == ' ' && (closing[2] == 'R' || closing[2] == 'D')) {
			result = true;
			break;
		}
	}
	::closedir(dir);
	return result;
}

[[nodiscard]] int OpenPidfd(pid_t pid) {
	return int(::syscall(SYS_pidfd_open, pid, 0));
}

// Processes ended and not reaped yet, and processes kept idle: a thread
// of the program's life reaps each as it ends (a pidfd readable), so no
// ended process stays a zombie. The decoders are started on it too: it
// is their parent thread, whose end would end them (their parent-death
// signal).
class Watcher final {
public:
	Watcher() {
		_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
		_thread = std::thread([this] { run(); });
	}
	Watcher(const Watcher &) = delete;
	Watcher &operator=(const Watcher &) = delete;

	~Watcher() {
		{
			const auto lock = std::lock_guard(_mutex);
			_stopping = true;
		}
		wake();
		_thread.join();
		for (const auto &[pid, pidfd] : _ending) {
			::kill(pid, SIGKILL);
			while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
			}
			::close(pidfd);
		}
		for (const auto &[serial, copy] : _idle) {
			::close(copy);
		}
		for (const auto &[serial, copy] : _idleNext) {
			::close(copy);
		}
		::close(_wake);
	}

	// Runs the start on the watcher's thread and hands back its process.
	[[nodiscard]] Process start(std::function<Process()> start) {
		auto lock = std::unique_lock(_mutex);
		const auto id = ++_lastJob;
		_jobs.emplace_back(id, std::move(start));
		lock.unlock();
		wake();
		lock.lock();
		while (true) {
			const auto i = _done.find(id);
			if (i != _done.end()) {
				auto result = i->second;
				_done.erase(i);
				return result;
			}
			_changed.wait(lock);
		}
	}

	// Runs the work on the watcher's thread, later.
	void post(std::function<void()> work) {
		{
			const auto lock = std::lock_guard(_mutex);
			_posted.push_back(std::move(work));
		}
		wake();
	}

	// Reaped once it ended: at once when it has.
	void reap(pid_t pid, int pidfd) {
		if (::waitpid(pid, nullptr, WNOHANG) == pid) {
			if (pidfd >= 0) {
				::close(pidfd);
			}
			return;
		} else if (pidfd < 0) {
			// No pidfd (an old kernel, or a tool that lacks the call): its
			// end is looked at each turn.
			{
				const auto lock = std::lock_guard(_mutex);
				_unwatched.push_back(pid);
			}
			wake();
			return;
		}
		{
			const auto lock = std::lock_guard(_mutex);
			_ending.emplace_back(pid, pidfd);
		}
		wake();
	}

	// An idle process: its serial, pid and pidfd.
	struct Idle {
		std::uint64_t serial = 0;
		pid_t pid = -1;
		int pidfd = -1;
	};

	// The idle processes to watch: the callback is told of one that ended.
	void watchIdle(
			const std::vector<Idle> &idle,
			std::function<void(std::uint64_t)> ended) {
		auto copies = std::vector<std::pair<std::uint64_t, int>>();
		auto unwatched = std::vector<std::pair<std::uint64_t, pid_t>>();
		for (const auto &process : idle) {
			const auto copy = (process.pidfd >= 0)
				? ::fcntl(process.pidfd, F_DUPFD_CLOEXEC, 3)
				: -1;
			if (copy >= 0) {
				copies.emplace_back(process.serial, copy);
			} else {
				unwatched.emplace_back(process.serial, process.pid);
			}
		}
		{
			const auto lock = std::lock_guard(_mutex);
			for (const auto &[serial, copy] : _idleNext) {
				::close(copy);
			}
			_idleNext = std::move(copies);
			_idleUnwatched = std::move(unwatched);
			_idleChanged = true;
			_idleEnded = std::move(ended);
		}
		wake();
	}

	[[nodiscard]] int unreaped() {
		const auto lock = std::lock_guard(_mutex);
		return int(_ending.size() + _unwatched.size());
	}

private:
	void wake() {
		const auto one = std::uint64_t(1);
		(void)!::write(_wake, &one, sizeof(one));
	}

	void run() {
		auto entries = std::vector<pollfd>();
		while (true) {
			auto jobs = std::vector<std::pair<std::uint64_t, std::function<Process()>>>();
			auto posted = std::vector<std::function<void()>>();
			auto ended = std::function<void(std::uint64_t)>();
			{
				const auto lock = std::lock_guard(_mutex);
				if (_stopping) {
					return;
				}
				jobs = std::move(_jobs);
				_jobs.clear();
				posted = std::move(_posted);
				_posted.clear();
				if (_idleChanged) {
					// Only this thread polls them: closed here.
					for (const auto &[serial, copy] : _idle) {
						::close(copy);
					}
					_idle = std::move(_idleNext);
					_idleNext.clear();
					_idleChanged = false;
				}
				ended = _idleEnded;
				for (auto i = _unwatched.begin(); i != _unwatched.end();) {
					if (::waitpid(*i, nullptr, WNOHANG) != 0) {
						i = _unwatched.erase(i);
					} else {
						++i;
					}
				}
				entries.clear();
				entries.push_back({ .fd = _wake, .events = POLLIN, .revents = 0 });
				for (const auto &[pid, pidfd] : _ending) {
					entries.push_back({ .fd = pidfd, .events = POLLIN, .revents = 0 });
				}
			}
			for (auto &[id, job] : jobs) {
				auto process = job();
				const auto lock = std::lock_guard(_mutex);
				_done.emplace(id, process);
			}
			for (auto &work : posted) {
				work();
			}
			if (!jobs.empty()) {
				_changed.notify_all();
			}
			if (!jobs.empty() || !posted.empty()) {
				continue;
			}
			const auto ending = entries.size();
			for (const auto &[serial, copy] : _idle) {
				entries.push_back({ .fd = copy, .events = POLLIN, .revents = 0 });
			}
			const auto unwatched = [&] {
				const auto lock = std::lock_guard(_mutex);
				return !_unwatched.empty() || !_idleUnwatched.empty();
			}();
			if (::poll(entries.data(), nfds_t(entries.size()), unwatched ? 100 : -1) < 0
				&& errno != EINTR) {
				continue;
			}
			if (entries[0].revents) {
				auto value = std::uint64_t();
				(void)!::read(_wake, &value, sizeof(value));
			}
			{
				const auto lock = std::lock_guard(_mutex);
				for (auto i = std::size_t(1); i != ending; ++i) {
					if (!entries[i].revents) {
						continue;
					}
					const auto j = std::find_if(_ending.begin(), _ending.end(), [&](const auto &e) {
						return e.second == entries[i].fd;
					});
					if (j != _ending.end() && ::waitpid(j->first, nullptr, WNOHANG) != 0) {
						::close(j->second);
						_ending.erase(j);
					}
				}
			}
			auto gone = std::vector<std::uint64_t>();
			for (auto i = ending; i != entries.size(); ++i) {
				if (entries[i].revents) {
					gone.push_back(_idle[i - ending].first);
				}
			}
			{
				// Idle processes without a pidfd: looked at, not reaped
				// (the pool reaps what it is told of).
				const auto lock = std::lock_guard(_mutex);
				for (auto i = _idleUnwatched.begin(); i != _idleUnwatched.end();) {
					auto info = siginfo_t();
					info.si_pid = 0;
					if (::waitid(P_PID, id_t(i->second), &info, WEXITED | WNOHANG | WNOWAIT) == 0
						&& info.si_pid == i->second) {
						gone.push_back(i->first);
						i = _idleUnwatched.erase(i);
					} else {
						++i;
					}
				}
			}
			if (!gone.empty()) {
				// Not polled again until the pool says what is idle now.
				{
					const auto lock = std::lock_guard(_mutex);
					if (!_idleChanged) {
						for (const auto &[serial, copy] : _idle) {
							if (std::find(gone.begin(), gone.end(), serial) == gone.end()) {
								_idleNext.emplace_back(serial, ::fcntl(copy, F_DUPFD_CLOEXEC, 3));
							}
						}
						_idleChanged = true;
					}
				}
				if (ended) {
					for (const auto serial : gone) {
						ended(serial);
					}
				}
			}
		}
	}

	std::mutex _mutex;
	std::condition_variable _changed;
	std::vector<std::pair<std::uint64_t, std::function<Process()>>> _jobs;
	std::map<std::uint64_t, Process> _done;
	std::vector<std::function<void()>> _posted;
	std::uint64_t _lastJob = 0;
	std::vector<std::pair<pid_t, int>> _ending;
	std::vector<pid_t> _unwatched;
	// Copies of the idle processes' pidfds, polled on this thread only.
	std::vector<std::pair<std::uint64_t, int>> _idle;
	std::vector<std::pair<std::uint64_t, int>> _idleNext;
	std::vector<std::pair<std::uint64_t, pid_t>> _idleUnwatched;
	bool _idleChanged = false;
	std::function<void(std::uint64_t)> _idleEnded;
	bool _stopping = false;
	int _wake = -1;
	std::thread _thread;

};

[[nodiscard]] Watcher &Watching() {
	static auto watcher = Watcher();
	return watcher;
}

// Ended at once and reaped as soon as it is gone: never waited on here,
// never left as a zombie.
void End(Process &process) {
	if (process.fd >= 0) {
		::close(process.fd);
		process.fd = -1;
	}
	if (process.shared >= 0) {
		::close(process.shared);
		process.shared = -1;
	}
	if (process.pid > 0) {
		::kill(process.pid, SIGKILL);
		Watching().reap(process.pid, process.pidfd);
		process.pid = -1;
		process.pidfd = -1;
	}
}

// The memory file of a process's large answers' rows and requests'
// bytes: sealed at its size before the process gets it, so that no
// process can shrink it under a read of the program (nor grow it past
// its bound). The program only reads and writes it, never maps it: what
// a process writes there later is not in a picture it answered.
[[nodiscard]] int SharedFile() {
	const auto fd = ::memfd_create("korvid-answers", MFD_CLOEXEC | MFD_ALLOW_SEALING);
	if (fd < 0) {
		return -1;
	} else if (::ftruncate(fd, off_t(P::kSharedBytes)) != 0
		|| ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
		::close(fd);
		return -1;
	}
	return fd;
}

[[nodiscard]] Process Launch(const Settings &settings, std::uint64_t generation) {
	const auto program = QFile::encodeName(FindProgram(settings.program));
	if (program.isEmpty()) {
		return {};
	}
	int pair[2] = { -1, -1 };
	if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
		return {};
	}
	// Room for a picture's rows in few turns.
	const auto buffer = 4 * 1024 * 1024;
	for (const auto fd : pair) {
		::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
		::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
	}
	auto actions = posix_spawn_file_actions_t();
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
	posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
	// Without it, answers come whole on the socket.
	const auto shared = SharedFile();
	if (shared >= 0) {
		posix_spawn_file_actions_adddup2(&actions, shared, P::kSharedFile);
	}
	const auto sharedBytes = std::to_string((shared >= 0) ? P::kSharedBytes : 0);
	const auto memory = std::to_string(settings.memoryBytes);
	const auto cpu = std::to_string(settings.lifeCpuSeconds);
	const auto parent = std::to_string(::getpid());
	auto arguments = std::vector<char*>{
		const_cast<char*>(program.constData()),
		const_cast<char*>("--memory"),
		const_cast<char*>(memory.c_str()),
		const_cast<char*>("--cpu"),
		const_cast<char*>(cpu.c_str()),
		const_cast<char*>("--parent"),
		const_cast<char*>(parent.c_str()),
		const_cast<char*>("--shared"),
		const_cast<char*>(sharedBytes.c_str()),
		nullptr,
	};
	// Its own environment: no platform of a screen, no theme plugin.
	auto variables = std::vector<std::string>();
	for (auto entry = environ; entry && *entry; ++entry) {
		const auto text = std::string(*entry);
		if (text.rfind("QT_QPA_PLATFORM=", 0) != 0
			&& text.rfind("QT_QPA_PLATFORMTHEME=", 0) != 0) {
			variables.push_back(text);
		}
	}
	variables.emplace_back("QT_QPA_PLATFORM=offscreen");
	auto environment = std::vector<char*>();
	for (auto &variable : variables) {
		environment.push_back(variable.data());
	}
	environment.push_back(nullptr);
	auto pid = pid_t(-1);
	const auto failed = posix_spawn(
		&pid,
		program.constData(),
		&actions,
		nullptr,
		arguments.data(),
		environment.data());
	posix_spawn_file_actions_destroy(&actions);
	::close(pair[1]);
	if (failed) {
		::close(pair[0]);
		if (shared >= 0) {
			::close(shared);
		}
		return {};
	}
	return {
		.pid = pid,
		.fd = pair[0],
		.pidfd = OpenPidfd(pid),
		.generation = generation,
		.shared = shared,
	};
}

[[nodiscard]] Process Start(const Settings &settings, std::uint64_t generation) {
	return Watching().start([=] { return Launch(settings, generation); });
}

[[nodiscard]] bool OnGuiThread() {
	const auto app = QCoreApplication::instance();
	return app && (QThread::currentThread() == app->thread());
}

enum class Exchange {
	Done,
	Ended,
	// Past the processor time of the request.
	OverTime,
	// No progress within the stall bound.
	Stalled,
};

// What a request may still take: the processor time of its process, and
// the wall clock only while that time does not grow. One bound covers a
// request and its retry.
class Bound final {
public:
	Bound(std::int64_t cpuMilliseconds, int stallMilliseconds)
	: _left(cpuMilliseconds)
	, _stall(std::max(stallMilliseconds, 1)) {
	}

	// The process the request goes to now.
	void follow(pid_t pid) {
		_pid = pid;
		_start = std::max(ProcessorMilliseconds(pid), std::int64_t(0));
		_windowCpu = _lastCpu = _start;
		_kept = false;
		_used = 0;
		_window = _looked = Clock::now();
	}

	// Taken from what is left once the process is done with.
	void settle() {
		_left -= _used;
		_used = 0;
	}

	[[nodiscard]] std::int64_t left() const {
		return _left - _used;
	}

	// The process ended, having taken this much in its life.
	void ended(std::int64_t cpuMilliseconds) {
		_used = std::max(_used, cpuMilliseconds - _start);
	}

	// Looked at now and then: whether the request may go on.
	[[nodiscard]] Exchange look(bool now = false) {
		const auto at = Clock::now();
		if (!now && at - _looked < kLookEvery) {
			return Exchange::Done;
		}
		_looked = at;
		const auto cpu = ProcessorMilliseconds(_pid);
		if (cpu < 0) {
			return Exchange::Ended;
		}
		_used = cpu - _start;
		if (_used > _left) {
			return Exchange::OverTime;
		}
		// A process that did not run since the last look may be kept
		// waiting by a busy machine (or by this one, slow to read it).
		if (cpu == _lastCpu && !_kept) {
			_kept = WantsToRun(_pid);
		}
		_lastCpu = cpu;
		const auto window = std::chrono::duration_cast<std::chrono::milliseconds>(at - _window).count();
		if (window >= _stall) {
			if ((cpu - _windowCpu) * kProgressShare < _stall && !_kept) {
				return Exchange::Stalled;
			}
			_window = at;
			_windowCpu = cpu;
			_kept = false;
		}
		return Exchange::Done;
	}

	// How long one wait may last before the next look.
	[[nodiscard]] int slice() const {
		return int(kLookEvery.count());
	}

private:
	pid_t _pid = -1;
	std::int64_t _left = 0;
	std::int64_t _start = 0;
	std::int64_t _used = 0;
	std::int64_t _windowCpu = 0;
	std::int64_t _lastCpu = 0;
	// Seen wanting to run within the window.
	bool _kept = false;
	int _stall = 1;
	Clock::time_point _window;
	Clock::time_point _looked;

};

[[nodiscard]] Exchange Wait(int fd, short events, Bound &bound) {
	while (true) {
		if (const auto looked = bound.look(); looked != Exchange::Done) {
			return looked;
		}
		auto entry = pollfd{ .fd = fd, .events = events, .revents = 0 };
		const auto ready = ::poll(&entry, 1, bound.slice());
		if (ready < 0 && errno == EINTR) {
			continue;
		} else if (ready < 0) {
			return Exchange::Ended;
		} else if (ready == 0) {
			if (const auto looked = bound.look(true); looked != Exchange::Done) {
				return looked;
			}
			continue;
		}
		return (entry.revents & events) ? Exchange::Done : Exchange::Ended;
	}
}

[[nodiscard]] Exchange Send(int fd, const char *data, std::size_t size, Bound &bound) {
	while (size) {
		const auto sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent > 0) {
			data += sent;
			size -= std::size_t(sent);
		} else if (sent < 0 && errno == EINTR) {
			continue;
		} else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
			if (const auto waited = Wait(fd, POLLOUT, bound); waited != Exchange::Done) {
				return waited;
			}
		} else {
			return Exchange::Ended;
		}
	}
	return Exchange::Done;
}

[[nodiscard]] Exchange Receive(int fd, char *data, std::size_t size, Bound &bound) {
	while (size) {
		const auto got = ::recv(fd, data, size, MSG_DONTWAIT);
		if (got > 0) {
			data += got;
			size -= std::size_t(got);
		} else if (got < 0 && errno == EINTR) {
			continue;
		} else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
			if (const auto waited = Wait(fd, POLLIN, bound); waited != Exchange::Done) {
				return waited;
			}
		} else {
			return Exchange::Ended;
		}
	}
	return Exchange::Done;
}

// Whether anything is waiting on the socket that no request asked for.
[[nodiscard]] bool BytesLeft(int fd) {
	char byte = 0;
	const auto got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
	return got != 0 && !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

struct Ending {
	PictureRefusal refusal = PictureRefusal::Damaged;
	// Ended by what it read, not killed from outside.
	bool own = false;
};

// Why a process ended on its input: a kernel's limit (memory, processor
// time) or a reader that broke. Waited for within the bound only: one
// that closed its socket and lives on is ended as stopped.
[[nodiscard]] Ending EndedBecause(Process &process, Bound &bound) {
	if (process.fd >= 0) {
		::close(process.fd);
		process.fd = -1;
	}
	auto status = 0;
	auto reaped = pid_t(0);
	auto looked = Exchange::Done;
	auto usage = rusage();
	while ((reaped = ::wait4(process.pid, &status, WNOHANG, &usage)) == 0) {
		if (process.pidfd >= 0) {
			auto entry = pollfd{ .fd = process.pidfd, .events = POLLIN, .revents = 0 };
			(void)::poll(&entry, 1, bound.slice());
		} else {
			::usleep(useconds_t(bound.slice()) * 1000);
		}
		looked = bound.look(true);
		if (looked == Exchange::OverTime || looked == Exchange::Stalled) {
			break;
		}
	}
	if (reaped == 0) {
		End(process);
		return { .refusal = PictureRefusal::TookTooLong, .own = true };
	}
	if (process.pidfd >= 0) {
		::close(process.pidfd);
		process.pidfd = -1;
	}
	process.pid = -1;
	if (reaped > 0) {
		bound.ended(std::int64_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
			+ (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000);
	}
	if (reaped < 0) {
		return {};
	} else if (WIFSIGNALED(status)) {
		// A kill may come from outside (or the kernel's last resort on
		// memory): the input is judged again when it comes again.
		const auto signal = WTERMSIG(status);
		return (signal == SIGXCPU)
			? Ending{ PictureRefusal::TookTooLong, true }
			: (signal == SIGKILL)
			? Ending{ PictureRefusal::TooCostly, false }
			: Ending{ PictureRefusal::Damaged, true };
	} else if (WIFEXITED(status) && WEXITSTATUS(status) == P::kExitOutOfMemory) {
		return { PictureRefusal::TooCostly, true };
	}
	return { PictureRefusal::Damaged, true };
}

// The request's bytes written where the process reads them, a zero
// after them.
[[nodiscard]] bool WriteShared(int shared, const QByteArray &bytes) {
	auto from = bytes.constData();
	auto size = std::size_t(bytes.size()) + 1;
	auto at = off_t(P::kSharedRequestAt);
	while (size) {
		const auto written = ::pwrite(shared, from, size, at);
		if (written < 0 && errno == EINTR) {
			continue;
		} else if (written <= 0) {
			return false;
		}
		from += written;
		at += written;
		size -= std::size_t(written);
	}
	return true;
}

// Pages of the memory file past what is kept between requests.
void GiveBack(int shared, std::uint64_t from, std::uint64_t size) {
	(void)::fallocate(shared, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(from), off_t(size));
}

// The rows from the start of the memory file; false when it holds fewer.
[[nodiscard]] bool ReadShared(int shared, char *to, std::size_t size) {
	auto at = off_t(0);
	while (size) {
		const auto read = ::pread(shared, to, size, at);
		if (read < 0 && errno == EINTR) {
			continue;
		} else if (read <= 0) {
			return false;
		}
		to += read;
		at += read;
		size -= std::size_t(read);
	}
	return true;
}

[[nodiscard]] bool ImageFormatKnown(int format) {
	return format > int(QImage::Format_Invalid) && format < int(QImage::NImageFormats);
}

// The answer's picture, read straight into its rows, checked against its
// own header and the box asked; null for none, false for an answer that
// does not hold together.
[[nodiscard]] bool ReceiveImage(
		int fd,
		const P::Answer &header,
		Kind kind,
		QSize box,
		int shared,
		Bound &bound,
		QImage &image,
		std::uint64_t &left,
		Exchange &got) {
	if (!header.width && !header.height) {
		return !header.shared;
	} else if ((kind != Kind::Picture && kind != Kind::SvgDraw)
		|| header.width < 1
		|| header.height < 1
		|| !ImageFormatKnown(header.imageFormat)
		|| header.colours < 0
		|| header.colours > 256) {
		return false;
	} else if (box.isValid()
		&& !box.isEmpty()
		&& (header.width > box.width() || header.height > box.height())) {
		// More than was asked for.
		return false;
	}
	const auto pixels = std::uint64_t(header.bytesPerLine) * std::uint64_t(header.height);
	const auto colours = std::uint64_t(header.colours) * sizeof(QRgb);
	// The rows are all in the memory file, within its sealed size, or all
	// on the socket.
	const auto onSocket = header.shared ? std::uint64_t(0) : pixels;
	if (header.bytesPerLine < 1
		|| pixels > P::kMaxAnswerBytes
		|| onSocket + colours > left
		|| (header.shared
			&& (header.shared != pixels || shared < 0 || pixels > P::kSharedBytes))) {
		return false;
	}
	// Rows as Qt lays them out (32-bit aligned), checked before the
	// picture is made.
	const auto depth = std::uint64_t(QImage(1, 1, QImage::Format(header.imageFormat)).depth());
	if (!depth
		|| ((std::uint64_t(header.width) * depth + 31) / 32) * 4
			!= std::uint64_t(header.bytesPerLine)) {
		return false;
	}
	image = QImage(header.width, header.height, QImage::Format(header.imageFormat));
	if (image.isNull()
		|| image.bytesPerLine() != header.bytesPerLine
		|| std::uint64_t(image.sizeInBytes()) != pixels) {
		image = QImage();
		return false;
	}
	if (header.shared) {
		// Read, not mapped: the process may write there still, and what
		// it writes later is not this picture's.
		if (!ReadShared(shared, reinterpret_cast<char*>(image.bits()), size_t(pixels))) {
			image = QImage();
			return false;
		}
		// With what the process placed after the rows (a picture read
		// larger than its box, shrunk into the rows).
		GiveBack(shared, kKeptSharedBytes, P::kSharedRequestAt - kKeptSharedBytes);
	} else {
		got = Receive(fd, reinterpret_cast<char*>(image.bits()), size_t(pixels), bound);
	}
	if (got == Exchange::Done && header.colours) {
		auto table = QVector<QRgb>(header.colours);
		got = Receive(fd, reinterpret_cast<char*>(table.data()), size_t(colours), bound);
		image.setColorTable(table);
	}
	left -= onSocket + colours;
	return true;
}

struct Received {
	Exchange got = Exchange::Done;
	// The answer does not hold together: the process is not trusted on.
	bool broken = false;
	// The process ran out of memory, or ended, on this input.
	bool fault = false;
	Answer answer;
};

[[nodiscard]] Received ReceiveAnswer(
		int fd,
		Kind kind,
		std::uint64_t id,
		QSize box,
		int shared,
		Bound &bound) {
	auto header = P::Answer();
	auto result = Received();
	result.got = Receive(fd, reinterpret_cast<char*>(&header), sizeof(header), bound);
	if (result.got != Exchange::Done) {
		return result;
	}
	auto image = QImage();
	auto tail = QByteArray();
	auto left = header.length;
	if (header.magic != P::kMagic
		|| header.id != id
		|| header.length > P::kMaxAnswerBytes
		|| !ReceiveImage(fd, header, kind, box, shared, bound, image, left, result.got)) {
		result.broken = true;
		return result;
	}
	if (result.got == Exchange::Done && left) {
		tail = QByteArray(qsizetype(left), Qt::Uninitialized);
		result.got = Receive(fd, tail.data(), size_t(tail.size()), bound);
	}
	if (result.got != Exchange::Done) {
		return result;
	}
	result.fault = (header.outOfMemory != 0);
	auto &answer = result.answer;
	answer.refusal = (header.refusal <= std::uint32_t(PictureRefusal::TookTooLong))
		? PictureRefusal(header.refusal)
		: PictureRefusal::Damaged;
	answer.image = std::move(image);
	answer.original = QSize(header.originalWidth, header.originalHeight);
	answer.kind = (header.pictureKind <= std::uint32_t(PictureKind::Other))
		? PictureKind(header.pictureKind)
		: PictureKind::None;
	answer.format = QByteArray(header.format, int(qstrnlen(header.format, sizeof(header.format))));
	answer.frames = header.frames;
	answer.animated = (header.animated != 0);
	if (kind == Kind::Font) {
		answer.families = QString::fromUtf8(tail).split(QChar('\n'), Qt::SkipEmptyParts);
	} else if (kind == Kind::SvgDraw) {
		answer.text = std::move(tail);
	}
	if (kind == Kind::Picture && answer.ok() && answer.image.isNull()) {
		answer.refusal = PictureRefusal::Damaged;
	}
	return result;
}

// A request's own id: an answer sent ahead by a process taken over
// cannot guess it.
[[nodiscard]] std::uint64_t NewRequestId() {
	auto result = std::uint64_t(0);
	while (!result) {
		result = QRandomGenerator::system()->generate64();
	}
	return result;
}

[[nodiscard]] P::Kind ProtocolKind(Kind kind) {
	switch (kind) {
	case Kind::Probe: return P::Kind::Probe;
	case Kind::Svg: return P::Kind::Svg;
	case Kind::Font: return P::Kind::Font;
	case Kind::SvgDraw: return P::Kind::SvgDraw;
	case Kind::Picture: break;
	}
	return P::Kind::Picture;
}

// The verdict on an input that ended a process is its verdict from then
// on; so is every font's (checked in a process of its own).
[[nodiscard]] QByteArray Digest(const Request &request) {
	auto hash = QCryptographicHash(QCryptographicHash::Sha256);
	hash.addData(request.kind == Kind::Font ? "font" : "picture");
	hash.addData(request.bytes);
	return hash.result();
}

class Pool;
[[nodiscard]] Pool &Processes();

class Pool final {
public:
	~Pool() {
		endAll();
	}

	[[nodiscard]] Answer ask(const Request &request) {
		// Hashed only when a verdict may be kept or found.
		auto digest = QByteArray();
		if (request.kind == Kind::Font || anyVerdicts()) {
			digest = Digest(request);
			if (const auto kept = verdict(digest)) {
				return *kept;
			}
		}
		const auto gui = OnGuiThread();
		const auto settings = this->settings();
		const auto cpu = gui
			? std::min(settings.cpuSeconds * 1000, std::int64_t(settings.guiCpuMilliseconds))
			: settings.cpuSeconds * 1000;
		auto bound = Bound(std::max(cpu, std::int64_t(1)), settings.stallMilliseconds);
		// A font is checked in a process that read nothing before, which
		// is not used again: what it added stays there.
		const auto font = (request.kind == Kind::Font);
		auto process = take(font, gui, bound.left());
		if (process.pid <= 0) {
			return { .refusal = PictureRefusal::TooCostly };
		}
		const auto fresh = !process.served;
		auto result = exchange(process, request, bound);
		++process.served;
		give(std::move(process), font);
		if (result.fault && !fresh && bound.left() > 0) {
			// Judged again by a process that read nothing before: the
			// memory it ran out of may have been held by earlier inputs.
			// The processor time left is what the retry may take.
			process = take(true, gui, bound.left());
			if (process.pid <= 0) {
				return std::move(result.answer);
			}
			result = exchange(process, request, bound);
			++process.served;
			give(std::move(process), font);
		}
		if (font || result.ended) {
			keep(digest.isEmpty() ? Digest(request) : digest, result.answer);
		}
		return std::move(result.answer);
	}

	void configure(const Settings &settings) {
		auto lock = std::unique_lock(_mutex);
		_settings = settings;
		++_generation;
		// Judged under other limits from here on.
		_verdicts.clear();
		endIdle(lock);
	}

	[[nodiscard]] Settings settings() {
		auto lock = std::unique_lock(_mutex);
		return _settings;
	}

	void endAll() {
		auto lock = std::unique_lock(_mutex);
		++_generation;
		endIdle(lock);
	}

	// The GUI thread's process started now, before its first picture.
	void startAhead() {
		auto lock = std::unique_lock(_mutex);
		if (_guiIdle || _guiRunning) {
			return;
		}
		++_guiRunning;
		++_started;
		_ahead = true;
		const auto settings = _settings;
		const auto generation = _generation;
		const auto serial = ++_serial;
		lock.unlock();
		Watching().post([=] {
			auto process = Launch(settings, generation);
			process.gui = true;
			process.serial = serial;
			Processes().placeAhead(process);
		});
	}

	void placeAhead(Process process) {
		auto lock = std::unique_lock(_mutex);
		_ahead = false;
		_changed.notify_all();
		if (process.pid > 0 && !_guiIdle && process.generation == _generation) {
			_guiIdle = process;
			watch();
			return;
		}
		--_guiRunning;
		lock.unlock();
		End(process);
	}

	void forget() {
		auto lock = std::unique_lock(_mutex);
		_verdicts.clear();
	}

	[[nodiscard]] int started() {
		auto lock = std::unique_lock(_mutex);
		return _started;
	}

	[[nodiscard]] int running() {
		auto lock = std::unique_lock(_mutex);
		return _running + _guiRunning;
	}

private:
	struct Exchanged : Received {
		// The process ended on this input (or was ended for it).
		bool ended = false;
	};

	[[nodiscard]] bool anyVerdicts() {
		auto lock = std::unique_lock(_mutex);
		return !_verdicts.empty();
	}

	[[nodiscard]] std::optional<Answer> verdict(const QByteArray &digest) {
		auto lock = std::unique_lock(_mutex);
		const auto i = _verdicts.find(digest);
		return (i != _verdicts.end()) ? std::make_optional(i->second) : std::nullopt;
	}

	void keep(const QByteArray &digest, const Answer &answer) {
		// A process that could not start says nothing of the input.
		if (answer.refusal == PictureRefusal::Unknown) {
			return;
		}
		auto lock = std::unique_lock(_mutex);
		if (_verdicts.size() >= kMaxVerdicts) {
			_verdicts.clear();
		}
		_verdicts[digest] = answer;
	}

	// Tells the watcher which processes are idle now (under the lock).
	void watch() {
		auto idle = std::vector<Watcher::Idle>();
		for (const auto &process : _idle) {
			idle.push_back({ process.serial, process.pid, process.pidfd });
		}
		if (_guiIdle) {
			idle.push_back({ _guiIdle->serial, _guiIdle->pid, _guiIdle->pidfd });
		}
		Watching().watchIdle(idle, [this](std::uint64_t serial) { ended(serial); });
	}

	// An idle process ended (killed from outside, or by its limits).
	void ended(std::uint64_t serial) {
		auto lock = std::unique_lock(_mutex);
		auto process = Process();
		if (_guiIdle && _guiIdle->serial == serial) {
			process = *_guiIdle;
			_guiIdle = std::nullopt;
			--_guiRunning;
		} else {
			const auto i = std::find_if(_idle.begin(), _idle.end(), [&](const Process &p) {
				return p.serial == serial;
			});
			if (i == _idle.end()) {
				return;
			}
			process = *i;
			_idle.erase(i);
			--_running;
			_changed.notify_one();
		}
		watch();
		lock.unlock();
		End(process);
	}

	void endIdle(std::unique_lock<std::mutex> &lock) {
		auto idle = std::move(_idle);
		_idle.clear();
		_running -= int(idle.size());
		if (_guiIdle) {
			idle.push_back(*_guiIdle);
			_guiIdle = std::nullopt;
			--_guiRunning;
		}
		watch();
		lock.unlock();
		for (auto &process : idle) {
			End(process);
		}
		lock.lock();
		_changed.notify_all();
	}

	// Whether the process may take the processor time asked without
	// passing its life's limit.
	[[nodiscard]] bool Lasts(const Process &process, std::int64_t cpu, const Settings &settings) {
		const auto used = ProcessorMilliseconds(process.pid);
		return used >= 0 && used + cpu < settings.lifeCpuSeconds * 1000;
	}

	[[nodiscard]] Process take(bool fresh, bool gui, std::int64_t cpu) {
		auto lock = std::unique_lock(_mutex);
		auto old = std::vector<Process>();
		auto result = std::optional<Process>();
		if (gui) {
			// The GUI thread's own process, which no worker takes; one
			// started ahead is waited for, as it is on its way.
			while (_ahead && !_guiIdle) {
				_changed.wait(lock);
			}
			if (_guiIdle) {
				if (fresh || !Lasts(*_guiIdle, cpu, _settings)) {
					old.push_back(*_guiIdle);
					--_guiRunning;
				} else {
					result = *_guiIdle;
				}
				_guiIdle = std::nullopt;
			}
		} else {
			while (_idle.empty() && _running >= std::max(_settings.processes, 1)) {
				_changed.wait(lock);
			}
			if (!_idle.empty()) {
				auto idle = _idle.back();
				_idle.pop_back();
				if (fresh || !Lasts(idle, cpu, _settings)) {
					// Its place goes to a new one.
					old.push_back(idle);
					--_running;
				} else {
					result = idle;
				}
			}
		}
		if (!old.empty() || result) {
			watch();
		}
		if (result) {
			lock.unlock();
			for (auto &process : old) {
				End(process);
			}
			return *result;
		}
		if (gui) {
			++_guiRunning;
		} else {
			++_running;
		}
		++_started;
		const auto settings = _settings;
		const auto generation = _generation;
		const auto serial = ++_serial;
		lock.unlock();
		for (auto &process : old) {
			End(process);
		}
		auto started = Start(settings, generation);
		started.gui = gui;
		started.serial = serial;
		if (started.pid <= 0) {
			lock.lock();
			if (gui) {
				--_guiRunning;
			} else {
				--_running;
				_changed.notify_one();
			}
		}
		return started;
	}

	void give(Process process, bool spent) {
		auto lock = std::unique_lock(_mutex);
		const auto kept = !spent
			&& process.pid > 0
			&& process.generation == _generation;
		if (kept && process.gui && !_guiIdle) {
			_guiIdle = process;
			watch();
			return;
		} else if (kept && !process.gui) {
			_idle.push_back(process);
			watch();
			_changed.notify_one();
			return;
		}
		if (process.gui) {
			--_guiRunning;
		} else {
			--_running;
			_changed.notify_one();
		}
		lock.unlock();
		End(process);
	}

	[[nodiscard]] Exchanged exchange(Process &process, const Request &request, Bound &bound) {
		bound.follow(process.pid);
		auto header = P::Request();
		header.kind = ProtocolKind(request.kind);
		header.id = NewRequestId();
		header.boxWidth = request.box.isValid() ? request.box.width() : 0;
		header.boxHeight = request.box.isValid() ? request.box.height() : 0;
		header.options = request.options;
		header.strokeWidth = request.strokeWidth;
		header.length = std::uint64_t(request.bytes.size());
		// Large bytes go through memory, not the socket.
		header.shared = (process.shared >= 0
			&& header.length >= P::kSharedFromBytes
			&& WriteShared(process.shared, request.bytes)) ? 1 : 0;
		auto result = Exchanged();
		auto &received = static_cast<Received&>(result);
		// Bytes no request asked for: the process is not the one it was.
		if (BytesLeft(process.fd)) {
			received.broken = true;
		} else {
			received.got = Send(process.fd, reinterpret_cast<const char*>(&header), sizeof(header), bound);
			if (received.got == Exchange::Done && !header.shared) {
				received.got = Send(process.fd, request.bytes.constData(), size_t(request.bytes.size()), bound);
			}
			if (received.got == Exchange::Done) {
				received = ReceiveAnswer(
					process.fd,
					request.kind,
					header.id,
					(request.kind == Kind::Picture || request.kind == Kind::SvgDraw)
						? request.box
						: QSize(),
					process.shared,
					bound);
			}
			if (!received.broken
				&& received.got == Exchange::Done
				&& BytesLeft(process.fd)) {
				// More than one answer: none of it is trusted.
				received.broken = true;
			}
		}
		if (header.shared && header.length > kKeptRequestBytes && process.shared >= 0) {
			GiveBack(
				process.shared,
				P::kSharedRequestAt + kKeptRequestBytes,
				header.length + 1 - kKeptRequestBytes);
		}
		if (received.broken) {
			End(process);
			result = Exchanged();
			result.answer.refusal = PictureRefusal::Damaged;
		} else if (received.got == Exchange::OverTime || received.got == Exchange::Stalled) {
			End(process);
			result = Exchanged();
			result.ended = true;
			result.answer.refusal = PictureRefusal::TookTooLong;
		} else if (received.got == Exchange::Ended) {
			const auto ending = EndedBecause(process, bound);
			result = Exchanged();
			result.fault = true;
			result.ended = ending.own;
			result.answer.refusal = ending.refusal;
		} else if (result.fault) {
			result.ended = true;
		}
		bound.settle();
		return result;
	}

	std::mutex _mutex;
	std::condition_variable _changed;
	std::vector<Process> _idle;
	std::optional<Process> _guiIdle;
	bool _ahead = false;
	int _running = 0;
	int _guiRunning = 0;
	int _started = 0;
	std::uint64_t _generation = 0;
	std::uint64_t _serial = 0;
	Settings _settings = DefaultSettings();
	std::map<QByteArray, Answer> _verdicts;

};

std::array<std::atomic<int>, 5> Asked = {};
std::mutex HookMutex;
std::function<void(Kind)> Hook;

[[nodiscard]] Pool &Processes() {
	// The watcher outlives the pool, which ends its processes through it.
	(void)Watching();
	static auto pool = Pool();
	return pool;
}

} // namespace

Settings DefaultSettings() {
	return {
		.memoryBytes = Sandbox::kDefaultMemoryBytes,
		.cpuSeconds = Sandbox::kDefaultCpuSeconds,
		.guiCpuMilliseconds = 10'000,
		.lifeCpuSeconds = Sandbox::kDefaultLifeCpuSeconds,
		.stallMilliseconds = 2'000,
		.processes = 2,
	};
}

Answer Ask(Request request) {
	if (request.bytes.isEmpty()) {
		return { .refusal = PictureRefusal::Unknown };
	} else if (std::uint64_t(request.bytes.size()) > P::kMaxRequestBytes) {
		return { .refusal = PictureRefusal::TooLarge };
	}
	Asked[std::size_t(request.kind)].fetch_add(1, std::memory_order_relaxed);
	auto hook = std::function<void(Kind)>();
	{
		const auto lock = std::lock_guard(HookMutex);
		hook = Hook;
	}
	if (hook) {
		hook(request.kind);
	}
	return Processes().ask(request);
}

Settings CurrentSettings() {
	return Processes().settings();
}

int AskedCount(Kind kind) {
	return Asked[std::size_t(kind)].load(std::memory_order_relaxed);
}

void SetAskHook(std::function<void(Kind kind)> hook) {
	const auto lock = std::lock_guard(HookMutex);
	Hook = std::move(hook);
}

void Configure(const Settings &settings) {
	Processes().configure(settings);
}

void EndAll() {
	Processes().endAll();
}

void StartAhead() {
	Processes().startAhead();
}

void ForgetVerdicts() {
	Processes().forget();
}

Answer ReadAnswer(int fd, Kind kind, std::uint64_t id, QSize box) {
	// The peer is this process's own thread.
	auto bound = Bound(2'000, 2'000);
	bound.follow(::getpid());
	const auto received = ReceiveAnswer(fd, kind, id, box, -1, bound);
	return (received.broken || received.got != Exchange::Done)
		? Answer{ .refusal = PictureRefusal::Damaged }
		: received.answer;
}

int StartedCount() {
	return Processes().started();
}

int RunningCount() {
	return Processes().running();
}

} // namespace Images::Outside
