#include "ui/image/image_process.h"

#include "ui/image/decoder/decoder_protocol.h"
#include "ui/image/decoder/decoder_sandbox.h"

#include <QtCore/QCoreApplication>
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
#include <mutex>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Images::Outside {
namespace {

namespace P = Images::Protocol;
using Clock = std::chrono::steady_clock;

constexpr auto kProgramName = "korvid-decoder";

struct Process {
	pid_t pid = -1;
	int fd = -1;
	std::uint64_t generation = 0;
	// Inputs it answered: a process that read others before may have lost
	// some of its memory to them.
	int served = 0;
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

// Ended at once and waited for: never left as a zombie.
void End(Process &process) {
	if (process.fd >= 0) {
		::close(process.fd);
		process.fd = -1;
	}
	if (process.pid > 0) {
		::kill(process.pid, SIGKILL);
		while (::waitpid(process.pid, nullptr, 0) < 0 && errno == EINTR) {
		}
		process.pid = -1;
	}
}

[[nodiscard]] Process Start(const Settings &settings, std::uint64_t generation) {
	const auto program = QFile::encodeName(FindProgram(settings.program));
	if (program.isEmpty()) {
		return {};
	}
	int pair[2] = { -1, -1 };
	if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
		return {};
	}
	auto actions = posix_spawn_file_actions_t();
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
	posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
	const auto memory = std::to_string(settings.memoryBytes);
	const auto cpu = std::to_string(settings.cpuSeconds);
	auto arguments = std::vector<char*>{
		const_cast<char*>(program.constData()),
		const_cast<char*>("--memory"),
		const_cast<char*>(memory.c_str()),
		const_cast<char*>("--cpu"),
		const_cast<char*>(cpu.c_str()),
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
		return {};
	}
	return { .pid = pid, .fd = pair[0], .generation = generation };
}

[[nodiscard]] bool OnGuiThread() {
	const auto app = QCoreApplication::instance();
	return app && (QThread::currentThread() == app->thread());
}

[[nodiscard]] int Remaining(Clock::time_point deadline) {
	const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
		deadline - Clock::now()).count();
	return int(std::clamp<std::int64_t>(left, 0, 1'000'000));
}

enum class Exchange {
	Done,
	Ended,
	TimedOut,
};

[[nodiscard]] Exchange Wait(int fd, short events, Clock::time_point deadline) {
	while (true) {
		auto entry = pollfd{ .fd = fd, .events = events, .revents = 0 };
		const auto ready = ::poll(&entry, 1, Remaining(deadline));
		if (ready < 0 && errno == EINTR) {
			continue;
		} else if (ready < 0) {
			return Exchange::Ended;
		} else if (ready == 0) {
			return Exchange::TimedOut;
		}
		return (entry.revents & events) ? Exchange::Done : Exchange::Ended;
	}
}

[[nodiscard]] Exchange Send(int fd, const char *data, std::size_t size, Clock::time_point deadline) {
	while (size) {
		const auto sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent > 0) {
			data += sent;
			size -= std::size_t(sent);
		} else if (sent < 0 && errno == EINTR) {
			continue;
		} else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
			if (const auto waited = Wait(fd, POLLOUT, deadline); waited != Exchange::Done) {
				return waited;
			}
		} else {
			return Exchange::Ended;
		}
	}
	return Exchange::Done;
}

[[nodiscard]] Exchange Receive(int fd, char *data, std::size_t size, Clock::time_point deadline) {
	while (size) {
		const auto got = ::recv(fd, data, size, MSG_DONTWAIT);
		if (got > 0) {
			data += got;
			size -= std::size_t(got);
		} else if (got < 0 && errno == EINTR) {
			continue;
		} else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
			if (const auto waited = Wait(fd, POLLIN, deadline); waited != Exchange::Done) {
				return waited;
			}
		} else {
			return Exchange::Ended;
		}
	}
	return Exchange::Done;
}

// Why a process ended on its input: a kernel's limit (memory, processor
// time) or a reader that broke.
[[nodiscard]] PictureRefusal EndedBecause(Process &process) {
	auto status = 0;
	auto reaped = pid_t(0);
	if (process.fd >= 0) {
		::close(process.fd);
		process.fd = -1;
	}
	// Its end of the socket is closed: it has ended or is about to.
	while ((reaped = ::waitpid(process.pid, &status, 0)) < 0 && errno == EINTR) {
	}
	process.pid = -1;
	if (reaped <= 0) {
		return PictureRefusal::Damaged;
	} else if (WIFSIGNALED(status)) {
		const auto signal = WTERMSIG(status);
		return (signal == SIGKILL || signal == SIGXCPU)
			? PictureRefusal::TooCostly
			: PictureRefusal::Damaged;
	} else if (WIFEXITED(status) && WEXITSTATUS(status) == P::kExitOutOfMemory) {
		return PictureRefusal::TooCostly;
	}
	return PictureRefusal::Damaged;
}

[[nodiscard]] bool ImageFormatKnown(int format) {
	return format > int(QImage::Format_Invalid) && format < int(QImage::NImageFormats);
}

// The answer's picture, read straight into its rows, checked against its
// own header; null for none, false for an answer that does not hold
// together.
[[nodiscard]] bool ReceiveImage(
		int fd,
		const P::Answer &header,
		Clock::time_point deadline,
		QImage &image,
		std::uint64_t &left,
		Exchange &got) {
	if (!header.width && !header.height) {
		return true;
	} else if (header.width < 1
		|| header.height < 1
		|| !ImageFormatKnown(header.imageFormat)
		|| header.colours < 0
		|| header.colours > 256) {
		return false;
	}
	const auto pixels = std::uint64_t(header.bytesPerLine) * std::uint64_t(header.height);
	const auto colours = std::uint64_t(header.colours) * sizeof(QRgb);
	if (header.bytesPerLine < 1 || pixels + colours > left) {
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
	got = Receive(fd, reinterpret_cast<char*>(image.bits()), size_t(pixels), deadline);
	if (got == Exchange::Done && header.colours) {
		auto table = QVector<QRgb>(header.colours);
		got = Receive(fd, reinterpret_cast<char*>(table.data()), size_t(colours), deadline);
		image.setColorTable(table);
	}
	left -= pixels + colours;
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

[[nodiscard]] Received ReceiveAnswer(int fd, Kind kind, Clock::time_point deadline) {
	auto header = P::Answer();
	auto result = Received();
	result.got = Receive(fd, reinterpret_cast<char*>(&header), sizeof(header), deadline);
	if (result.got != Exchange::Done) {
		return result;
	}
	auto image = QImage();
	auto tail = QByteArray();
	auto left = header.length;
	if (header.magic != P::kMagic
		|| header.length > P::kMaxAnswerBytes
		|| !ReceiveImage(fd, header, deadline, image, left, result.got)) {
		result.broken = true;
		return result;
	}
	if (result.got == Exchange::Done && left) {
		tail = QByteArray(qsizetype(left), Qt::Uninitialized);
		result.got = Receive(fd, tail.data(), size_t(tail.size()), deadline);
	}
	if (result.got != Exchange::Done) {
		return result;
	}
	result.fault = (header.outOfMemory != 0);
	auto &answer = result.answer;
	answer.refusal = (header.refusal <= std::uint32_t(PictureRefusal::TooCostly))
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
	}
	if (kind == Kind::Picture && answer.ok() && answer.image.isNull()) {
		answer.refusal = PictureRefusal::Damaged;
	}
	return result;
}

class Pool final {
public:
	~Pool() {
		endAll();
	}

	[[nodiscard]] Answer ask(const Request &request) {
		auto process = take(false);
		if (process.pid <= 0) {
			return { .refusal = PictureRefusal::TooCostly };
		}
		const auto fresh = !process.served;
		auto result = exchange(process, request);
		++process.served;
		give(std::move(process));
		if (!result.fault || fresh) {
			return std::move(result.answer);
		}
		// Judged again by a process that read nothing before: the memory
		// it ran out of may have been held by earlier inputs.
		process = take(true);
		if (process.pid <= 0) {
			return std::move(result.answer);
		}
		result = exchange(process, request);
		++process.served;
		give(std::move(process));
		return std::move(result.answer);
	}

	void configure(const Settings &settings) {
		auto lock = std::unique_lock(_mutex);
		_settings = settings;
		++_generation;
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

	[[nodiscard]] int started() {
		auto lock = std::unique_lock(_mutex);
		return _started;
	}

	[[nodiscard]] int running() {
		auto lock = std::unique_lock(_mutex);
		return _running;
	}

private:
	void endIdle(std::unique_lock<std::mutex> &lock) {
		auto idle = std::move(_idle);
		_idle.clear();
		_running -= int(idle.size());
		lock.unlock();
		for (auto &process : idle) {
			End(process);
		}
		lock.lock();
		_changed.notify_all();
	}

	[[nodiscard]] Process take(bool fresh) {
		// The GUI thread never waits behind the workers' pictures: it may
		// start one process more than they.
		const auto extra = OnGuiThread() ? 1 : 0;
		auto lock = std::unique_lock(_mutex);
		while (_idle.empty() && _running >= std::max(_settings.processes, 1) + extra) {
			_changed.wait(lock);
		}
		if (fresh && !_idle.empty()) {
			// Its place goes to a new one.
			auto old = _idle.back();
			_idle.pop_back();
			--_running;
			lock.unlock();
			End(old);
			lock.lock();
		}
		if (!_idle.empty()) {
			auto result = _idle.back();
			_idle.pop_back();
			return result;
		}
		++_running;
		++_started;
		const auto settings = _settings;
		const auto generation = _generation;
		lock.unlock();
		auto result = Start(settings, generation);
		if (result.pid <= 0) {
			lock.lock();
			--_running;
			_changed.notify_one();
		}
		return result;
	}

	void give(Process process) {
		auto lock = std::unique_lock(_mutex);
		if (process.pid > 0 && process.generation == _generation) {
			_idle.push_back(process);
		} else {
			--_running;
			if (process.pid > 0) {
				lock.unlock();
				End(process);
				lock.lock();
			}
		}
		_changed.notify_one();
	}

	[[nodiscard]] Received exchange(Process &process, const Request &request) {
		// The GUI thread waits less: a window is not held for long by one
		// picture.
		const auto wall = OnGuiThread()
			? std::min(settings().wallMilliseconds, settings().guiWallMilliseconds)
			: settings().wallMilliseconds;
		const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(wall, 1));
		auto header = P::Request();
		header.kind = (request.kind == Kind::Probe)
			? P::Kind::Probe
			: (request.kind == Kind::Svg)
			? P::Kind::Svg
			: (request.kind == Kind::Font)
			? P::Kind::Font
			: P::Kind::Picture;
		header.boxWidth = request.box.isValid() ? request.box.width() : 0;
		header.boxHeight = request.box.isValid() ? request.box.height() : 0;
		header.length = std::uint64_t(request.bytes.size());
		auto got = Send(process.fd, reinterpret_cast<const char*>(&header), sizeof(header), deadline);
		if (got == Exchange::Done) {
			got = Send(process.fd, request.bytes.constData(), size_t(request.bytes.size()), deadline);
		}
		auto received = Received{ .got = got };
		if (got == Exchange::Done) {
			received = ReceiveAnswer(process.fd, request.kind, deadline);
		}
		if (received.broken) {
			End(process);
			return { .answer = { .refusal = PictureRefusal::Damaged } };
		} else if (received.got == Exchange::TimedOut) {
			End(process);
			return { .answer = { .refusal = PictureRefusal::TooCostly } };
		} else if (received.got == Exchange::Ended) {
			return { .fault = true, .answer = { .refusal = EndedBecause(process) } };
		}
		return received;
	}

	std::mutex _mutex;
	std::condition_variable _changed;
	std::vector<Process> _idle;
	int _running = 0;
	int _started = 0;
	std::uint64_t _generation = 0;
	Settings _settings = DefaultSettings();

};

std::array<std::atomic<int>, 4> Asked = {};
std::mutex HookMutex;
std::function<void(Kind)> Hook;

[[nodiscard]] Pool &Processes() {
	static auto pool = Pool();
	return pool;
}

} // namespace

Settings DefaultSettings() {
	return {
		.memoryBytes = Sandbox::kDefaultMemoryBytes,
		.cpuSeconds = Sandbox::kDefaultCpuSeconds,
		.wallMilliseconds = int(Sandbox::kDefaultCpuSeconds * 2 * 1000),
		.guiWallMilliseconds = 10'000,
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

Answer ReadAnswer(int fd, Kind kind) {
	const auto received = ReceiveAnswer(
		fd,
		kind,
		Clock::now() + std::chrono::seconds(2));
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
