#include "dialogs/guide/update_package.h"

#include "korvid_program_copies.h"
#include "Storage/file_download/plain_reply.h"
#include "lang/lang_instance.h"
#include "network/net_rest_client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <gsl/gsl>

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dialog::UpdatePackage {
namespace {

constexpr auto kToolTimeout = 120000;
constexpr auto kStreamChunk = qint64(1024) * 1024;
constexpr auto kCheckPrefix = ".check-";
constexpr auto kCheckNameLetters = 6;
// The folders a removal keeps open at once, whatever the depth.
constexpr auto kMaxOpenFolders = 64;
constexpr auto kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct ToolResult {
	bool ok = false;
	QByteArray output;
};

// Every descriptor closed: a guard keeps none of the program's pipes,
// files or locks open.
void CloseAllDescriptors() {
	if (::syscall(SYS_close_range, 0u, ~0u, 0u) == 0) {
		return;
	}
	auto limit = rlimit();
	const auto top = (::getrlimit(RLIMIT_NOFILE, &limit) == 0
		&& limit.rlim_cur != RLIM_INFINITY)
		? std::min(limit.rlim_cur, rlim_t(1) << 20)
		: rlim_t(1) << 16;
	for (auto fd = rlim_t(0); fd != top; ++fd) {
		::close(int(fd));
	}
}

// The guard of a tool: waits for it, then ends the tool's whole process
// group, what the tool started among it; told to end (SIGTERM, also sent
// when the thread that started the guard ends) it ends the group at once.
// Its watch (see WatchGuard) ends the group when the guard itself is
// killed.
// Only system calls: it runs in a fork of a program of many threads.
[[noreturn]] void GuardTool(pid_t tool, pid_t watch, const sigset_t &guarded) {
	CloseAllDescriptors();
	auto ended = false;
	while (!ended) {
		auto info = siginfo_t();
		const auto signal = ::sigwaitinfo(&guarded, &info);
		if (signal == SIGTERM) {
			break;
		} else if (signal == SIGCHLD) {
			// Seen ended but not reaped: its group id names no other
			// process until the group is ended.
			auto child = siginfo_t();
			if (::waitid(P_PID, id_t(tool), &child, WEXITED | WNOHANG | WNOWAIT) != 0) {
				ended = (errno == ECHILD);
			} else {
				ended = (child.si_pid == tool);
			}
		}
	}
	::kill(-tool, SIGKILL);
	// The watch goes before the tool is reaped: till then the group's id
	// names no other group.
	if (watch > 0) {
		::kill(watch, SIGKILL);
		while (::waitpid(watch, nullptr, 0) < 0 && errno == EINTR) {
		}
	}
	auto status = 0;
	while (::waitpid(tool, &status, 0) < 0 && errno == EINTR) {
	}
	while (::waitpid(-1, nullptr, WNOHANG) > 0) {
	}
	::_exit(WIFEXITED(status)
		? WEXITSTATUS(status)
		: WIFSIGNALED(status)
		? 128 + WTERMSIG(status)
		: 127);
}

// The watch of a guard: ends the tool's whole group when the guard is
// gone, however it ended (a guard killed cannot end the group itself:
// what the tool started would live on). Told by its parent-death signal;
// ended by the guard when the guard ends the group itself.
[[noreturn]] void WatchGuard(pid_t guard, pid_t tool) {
	CloseAllDescriptors();
	// SIGTERM is blocked, as in the guard: taken only here.
	::prctl(PR_SET_PDEATHSIG, SIGTERM);
	if (::getppid() == guard) {
		auto told = sigset_t();
		::sigemptyset(&told);
		::sigaddset(&told, SIGTERM);
		while (::sigwaitinfo(&told, nullptr) < 0 && errno == EINTR) {
		}
	}
	::kill(-tool, SIGKILL);
	::_exit(0);
}

// A tool that ends with the program, and everything it starts with it:
// the process started is a guard that runs the tool in a process group of
// its own and ends that group when the tool ends, when the tool is ended
// or when the thread that started the guard ends, the program killed with
// it. A guard or tool whose parent was gone before it ran does not run.
class ToolProcess final : public QProcess {
public:
	// Run in the folder of `folder` when it is given: the names it is
	// given are read there, whatever the folder's own path. `passed` stays
	// open in the tool, as "/proc/self/fd/<passed>" (see PassedPath).
	explicit ToolProcess(int folder = -1, int passed = -1)
	: _parent(::getpid())
	, _folder(folder)
	, _passed(passed) {
	}
	~ToolProcess() override {
		end();
	}
	ToolProcess(const ToolProcess &) = delete;
	ToolProcess &operator=(const ToolProcess &) = delete;

	// The tool and all it started ended, its guard waited for.
	void end() {
		if (state() == QProcess::NotRunning) {
			return;
		}
		terminate();
		if (!waitForFinished(kToolTimeout)) {
			kill();
			waitForFinished();
		}
	}

protected:
	void setupChildProcess() override {
		auto guarded = sigset_t();
		auto previous = sigset_t();
		::sigemptyset(&guarded);
		::sigaddset(&guarded, SIGTERM);
		::sigaddset(&guarded, SIGCHLD);
		::sigprocmask(SIG_BLOCK, &guarded, &previous);
		struct sigaction plain {};
		plain.sa_handler = SIG_DFL;
		::sigemptyset(&plain.sa_mask);
		::sigaction(SIGCHLD, &plain, nullptr);
		::sigaction(SIGTERM, &plain, nullptr);
		::prctl(PR_SET_PDEATHSIG, SIGTERM);
		if (::getppid() != _parent) {
			::_exit(127);
		}
		const auto guard = ::getpid();
		// The system call itself: fork() would first take the locks that
		// other threads of the program may have held when it was copied.
		const auto tool = pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
		if (tool < 0) {
			::_exit(127);
		} else if (tool > 0) {
			// Set on both sides: the group exists before either goes on.
			::setpgid(tool, tool);
			const auto watch = pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
			if (watch == 0) {
				WatchGuard(guard, tool);
			}
			GuardTool(tool, watch, guarded);
		}
		::setpgid(0, 0);
		::prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (::getppid() != guard
			|| (_folder >= 0 && ::fchdir(_folder) != 0)
			|| (_passed >= 0 && ::fcntl(_passed, F_SETFD, 0) != 0)) {
			::_exit(127);
		}
		::sigprocmask(SIG_SETMASK, &previous, nullptr);
	}

private:
	const pid_t _parent;
	const int _folder = -1;
	const int _passed = -1;

};

// How a tool names the descriptor passed to it.
[[nodiscard]] QString PassedPath(int fd) {
	return QString("/proc/self/fd/%1").arg(fd);
}

// Whether PassedPath names the file open as `fd`.
[[nodiscard]] bool NamedByPassedPath(int fd) {
	struct stat open {};
	struct stat named {};
	const auto path = QFile::encodeName(PassedPath(fd));
	return ::fstat(fd, &open) == 0
		&& ::stat(path.constData(), &named) == 0
		&& open.st_dev == named.st_dev
		&& open.st_ino == named.st_ino;
}

// A tool run with an argument list: no shell reads any of it.
[[nodiscard]] ToolResult Run(
		const QString &program,
		const QStringList &arguments,
		int folder = -1,
		int passed = -1) {
	auto process = ToolProcess(folder, passed);
	process.setProgram(program);
	process.setArguments(arguments);
	process.setProcessChannelMode(QProcess::SeparateChannels);
	process.start(QIODevice::ReadOnly);
	if (!process.waitForStarted() || !process.waitForFinished(kToolTimeout)) {
		process.end();
		return {};
	}
	return {
		.ok = (process.exitStatus() == QProcess::NormalExit)
			&& (process.exitCode() == 0),
		.output = process.readAllStandardOutput(),
	};
}

// zstd where this dpkg-deb builds it (and so this dpkg and apt read it):
// some four times faster than gzip on the program's package, and smaller.
[[nodiscard]] QString BuildCompression() {
	static const auto result = [] {
		const auto run = Run("dpkg-deb", { "--help" });
		for (const auto &line : run.output.split('\n')) {
			const auto text = line.trimmed();
			if (text.startsWith("Allowed types:")) {
				const auto types = text.mid(14).replace(' ', "").replace('.', "").split(',');
				return QString(types.contains("zstd") ? "-Zzstd" : "-Zgzip");
			}
		}
		return QString("-Zgzip");
	}();
	return result;
}

[[nodiscard]] QString MachineArchitecture() {
	static const auto result = [] {
		const auto run = Run("dpkg", { "--print-architecture" });
		return run.ok ? QString::fromUtf8(run.output).trimmed() : QString();
	}();
	return result;
}

// "Name: value" lines of dpkg-deb --field.
[[nodiscard]] QString Field(const QByteArray &output, const QString &name) {
	for (const auto &line : output.split('\n')) {
		const auto text = QString::fromUtf8(line);
		const auto colon = text.indexOf(':');
		if (colon > 0 && text.left(colon).trimmed() == name) {
			return text.mid(colon + 1).trimmed();
		}
	}
	return QString();
}

enum class Stream {
	Ended,
	Stopped,
	Failed,
};

// A tool's standard output handed on as it arrives; the sink answers false
// to stop the tool.
[[nodiscard]] Stream StreamTool(
		const QString &program,
		const QStringList &arguments,
		int passed,
		const std::function<bool(const char *data, qsizetype size)> &sink) {
	auto process = ToolProcess(-1, passed);
	process.setProgram(program);
	process.setArguments(arguments);
	process.setStandardErrorFile(QProcess::nullDevice());
	process.start(QIODevice::ReadOnly);
	if (!process.waitForStarted()) {
		return Stream::Failed;
	}
	auto result = Stream::Ended;
	while (true) {
		if (!process.bytesAvailable()
			&& !process.waitForReadyRead(kToolTimeout)) {
			if (process.state() != QProcess::NotRunning) {
				result = Stream::Failed;
			}
			break;
		}
		const auto bytes = process.read(kStreamChunk);
		if (!sink(bytes.constData(), bytes.size())) {
			result = Stream::Stopped;
			break;
		}
	}
	if (result != Stream::Ended) {
		process.end();
		return result;
	}
	if (process.state() != QProcess::NotRunning
		&& !process.waitForFinished(kToolTimeout)) {
		process.end();
		return Stream::Failed;
	}
	const auto rest = process.readAll();
	if (!rest.isEmpty() && !sink(rest.constData(), rest.size())) {
		return Stream::Stopped;
	}
	return (process.exitStatus() == QProcess::NormalExit
		&& process.exitCode() == 0)
		? Stream::Ended
		: Stream::Failed;
}

// The package copied to a private file (open as `to`), hashed on the way:
// what is checked is what the digest names.
[[nodiscard]] std::optional<QByteArray> CopyAndHash(
		const QString &from,
		QFile &target,
		Failure &failure) {
	auto source = QFile(from);
	if (!source.open(QIODevice::ReadOnly)) {
		failure = Failure::NotDebian;
		return std::nullopt;
	}
	auto hash = QCryptographicHash(QCryptographicHash::Sha256);
	auto total = qint64(0);
	while (true) {
		const auto bytes = source.read(kStreamChunk);
		if (bytes.isEmpty()) {
			break;
		}
		total += bytes.size();
		if (total > kMaxPackageSize) {
			failure = Failure::TooLarge;
			return std::nullopt;
		} else if (target.write(bytes) != bytes.size()) {
			failure = Failure::CannotWrite;
			return std::nullopt;
		}
		hash.addData(bytes);
	}
	if (source.error() != QFileDevice::NoError || !target.flush()) {
		failure = Failure::CannotWrite;
		return std::nullopt;
	}
	return hash.result().toHex();
}

// A new file of the folder `at`, open for reading and writing.
[[nodiscard]] int CreateAt(int at, const char *name) {
	return ::openat(
		at,
		name,
		O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
		0600);
}

// The entry `name` of the folder `parent` and everything below it, removed
// through descriptors: never through a link, whatever bytes the names
// hold, and with no more than kMaxOpenFolders folders open at any depth.
// False when something stays.
[[nodiscard]] bool RemoveTree(int parent, const QByteArray &name) {
	if (::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT) {
		return true;
	} else if (errno != EISDIR) {
		return false;
	}
	struct Level {
		QByteArray name;
		dev_t device = 0;
		ino_t inode = 0;
		DIR *dir = nullptr;
	};
	auto levels = std::vector<Level>();
	auto open = 0;
	const auto closeAll = [&] {
		for (const auto &level : levels) {
			if (level.dir) {
				::closedir(level.dir);
			}
		}
		return false;
	};
	const auto enter = [&](int at, const QByteArray &child) {
		const auto fd = ::openat(at, child.constData(), kFolderFlags);
		struct stat info {};
		const auto dir = (fd >= 0 && ::fstat(fd, &info) == 0)
			? ::fdopendir(fd)
			: nullptr;
		if (!dir) {
			if (fd >= 0) {
				::close(fd);
			}
			return false;
		}
		// The shallowest open level gives way; it is opened again from
		// below when the walk comes back to it.
		if (open == kMaxOpenFolders) {
			for (auto &level : levels) {
				if (level.dir) {
					::closedir(std::exchange(level.dir, nullptr));
					--open;
					break;
				}
			}
		}
		levels.push_back({ child, info.st_dev, info.st_ino, dir });
		++open;
		return true;
	};
	// The level above `done`, through its "..", when it is the one left.
	const auto reopen = [&](Level &up, const Level &done) {
		const auto fd = ::openat(::dirfd(done.dir), "..", kFolderFlags);
		struct stat info {};
		if (fd >= 0
			&& ::fstat(fd, &info) == 0
			&& info.st_dev == up.device
			&& info.st_ino == up.inode) {
			up.dir = ::fdopendir(fd);
		}
		if (!up.dir) {
			if (fd >= 0) {
				::close(fd);
			}
			return false;
		}
		++open;
		return true;
	};
	if (!enter(parent, name)) {
		return false;
	}
	while (!levels.empty()) {
		const auto at = ::dirfd(levels.back().dir);
		errno = 0;
		if (const auto entry = ::readdir(levels.back().dir)) {
			const auto child = QByteArray(entry->d_name);
			if (child == "." || child == "..") {
				continue;
			} else if (entry->d_type != DT_DIR) {
				if (::unlinkat(at, entry->d_name, 0) == 0 || errno == ENOENT) {
					continue;
				} else if (errno != EISDIR) {
					return closeAll();
				}
			}
			if (::unlinkat(at, entry->d_name, AT_REMOVEDIR) == 0 || errno == ENOENT) {
				continue;
			} else if ((errno != ENOTEMPTY && errno != EEXIST) || !enter(at, child)) {
				return closeAll();
			}
			continue;
		} else if (errno != 0) {
			return closeAll();
		}
		// Emptied: removed from the level above.
		auto done = std::move(levels.back());
		levels.pop_back();
		--open;
		auto removed = false;
		if (levels.empty()) {
			removed = (::unlinkat(parent, done.name.constData(), AT_REMOVEDIR) == 0);
		} else if (levels.back().dir || reopen(levels.back(), done)) {
			removed = (::unlinkat(
				::dirfd(levels.back().dir),
				done.name.constData(),
				AT_REMOVEDIR) == 0);
		}
		::closedir(done.dir);
		if (!removed) {
			return closeAll();
		}
	}
	return true;
}

// The folders of the checks this process runs.
std::mutex ChecksMutex;
std::set<QString> LiveChecks;

// Whether the folder open as `fd` is still the entry `name` of `parent`.
[[nodiscard]] bool StillNamed(int parent, const QByteArray &name, int fd) {
	struct stat named {};
	struct stat open {};
	return ::fstatat(parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
		&& ::fstat(fd, &open) == 0
		&& named.st_dev == open.st_dev
		&& named.st_ino == open.st_ino;
}

// A check folder no live check holds, removed under its lock: a check
// locks its folder from its making to its removal (the lock goes with the
// check's process, whatever ends it), so the lock, not the process id in
// the name, tells whether its check still runs. The process id may be
// another's by now, in a sandbox the same at every start.
void RemoveIfNotHeld(int parent, const QByteArray &name) {
	const auto fd = ::openat(parent, name.constData(), kFolderFlags);
	if (fd < 0) {
		return;
	}
	if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(parent, name, fd)) {
		[[maybe_unused]] const auto removed = RemoveTree(parent, name);
	}
	::close(fd);
}

// The names in a folder, given by its descriptor, that match a pattern;
// none when it cannot be read.
[[nodiscard]] std::vector<QByteArray> NamesMatching(
		int folder,
		const QRegularExpression &pattern) {
	auto names = std::vector<QByteArray>();
	const auto fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	const auto dir = (fd >= 0) ? ::fdopendir(fd) : nullptr;
	if (!dir) {
		if (fd >= 0) {
			::close(fd);
		}
		return names;
	}
	while (const auto entry = ::readdir(dir)) {
		const auto name = QByteArray(entry->d_name);
		if (pattern.match(QString::fromLatin1(name)).hasMatch()) {
			names.push_back(name);
		}
	}
	::closedir(dir);
	return names;
}

// The private folders of checks that a kill ended, beside the package:
// only folders named as a check names them (with the process that made
// them, or as earlier versions named them), none locked by a live check,
// never through a link.
void RemoveStaleChecks(int parent, const QString &folder) {
	static const auto pattern = QRegularExpression(
		QString("^\\%1(?:[0-9]{1,10}-)?[A-Za-z0-9]{%2}$").arg(kCheckPrefix).arg(kCheckNameLetters));
	for (const auto &name : NamesMatching(parent, pattern)) {
		struct stat info {};
		if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0
			&& S_ISDIR(info.st_mode)
			&& !LiveChecks.count(folder + '/' + QString::fromLatin1(name))) {
			RemoveIfNotHeld(parent, name);
		}
	}
}

// A check's own folder, beside the package, kept from RemoveStaleChecks
// while the check runs and removed with everything in it after.
class CheckFolder final {
public:
	explicit CheckFolder(const QString &package) {
		const auto folder = QFileInfo(package).absolutePath();
		_parent = ::open(QFile::encodeName(folder).constData(), kFolderFlags);
		if (_parent < 0) {
			return;
		}
		const auto lock = std::lock_guard(ChecksMutex);
		RemoveStaleChecks(_parent, folder);
		static constexpr auto letters = std::string_view(
			"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
		for (auto attempt = 0; attempt != 100 && _fd < 0; ++attempt) {
			// The process id tells a reader whose folder it was; only
			// the lock counts.
			auto name = QByteArray(kCheckPrefix)
				+ QByteArray::number(qint64(::getpid()))
				+ '-';
			for (auto i = 0; i != kCheckNameLetters; ++i) {
				name += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
			}
			if (::mkdirat(_parent, name.constData(), 0700) != 0) {
				if (errno == EEXIST) {
					continue;
				}
				break;
			}
			const auto fd = ::openat(_parent, name.constData(), kFolderFlags);
			// Another instance's check may take the new folder for a
			// stale one before it is locked: then it is removed, or
			// being removed, and another name is made.
			if (fd >= 0
				&& ::flock(fd, LOCK_EX | LOCK_NB) == 0
				&& StillNamed(_parent, name, fd)) {
				_name = name;
				_fd = fd;
			} else if (fd >= 0) {
				::close(fd);
			}
		}
		if (_fd < 0) {
			return;
		}
		_path = folder + '/' + QString::fromLatin1(_name);
		LiveChecks.insert(_path);
	}
	~CheckFolder() {
		const auto lock = std::lock_guard(ChecksMutex);
		if (!_name.isEmpty()) {
			[[maybe_unused]] const auto removed = RemoveTree(_parent, _name);
			LiveChecks.erase(_path);
		}
		if (_fd >= 0) {
			::close(_fd);
		}
		if (_parent >= 0) {
			::close(_parent);
		}
	}
	CheckFolder(const CheckFolder &) = delete;
	CheckFolder &operator=(const CheckFolder &) = delete;

	[[nodiscard]] bool valid() const {
		return (_fd >= 0);
	}
	[[nodiscard]] int fd() const {
		return _fd;
	}
	// The folder of the package.
	[[nodiscard]] int parent() const {
		return _parent;
	}

private:
	int _parent = -1;
	int _fd = -1;
	QByteArray _name;
	QString _path;

};

// The package names the installed package of the program relies on.
[[nodiscard]] QStringList InstalledDependencies(const QString &id) {
	const auto run = Run(
		"dpkg-query",
		{ "--show", "--showformat=${Depends}, ${Recommends}", id });
	if (!run.ok) {
		return {};
	}
	auto list = run.output.trimmed();
	while (list.endsWith(',')) {
		list.chop(1);
	}
	auto result = RelationNames(list).value_or(QStringList());
	// A qualified name is never one the update may name.
	result.erase(
		std::remove_if(result.begin(), result.end(), [](const QString &name) {
			return name.contains(':');
		}),
		result.end());
	return result;
}

// A new file in the folder `at`, of exactly these bytes.
[[nodiscard]] bool WriteFileAt(int at, const QByteArray &name, const QByteArray &bytes, int mode) {
	const auto fd = ::openat(
		at,
		name.constData(),
		O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
		mode_t(mode));
	if (fd < 0) {
		return false;
	}
	auto ok = (::fchmod(fd, mode_t(mode)) == 0);
	for (auto data = bytes.constData(), end = data + bytes.size(); ok && data != end;) {
		const auto written = ::write(fd, data, size_t(end - data));
		ok = (written > 0);
		data += std::max(written, ssize_t(0));
	}
	return (::close(fd) == 0) && ok;
}

// The folder and the name of a member path.
[[nodiscard]] std::pair<QByteArray, QByteArray> Split(const QByteArray &path) {
	const auto slash = path.lastIndexOf('/');
	return (slash < 0)
		? std::make_pair(QByteArray(), path)
		: std::make_pair(path.left(slash), path.mid(slash + 1));
}

// The checked members written to a private folder by the program itself:
// folders and executables 0755, other files 0644, links as checked, the
// program's own copies in place of the package's, nothing else. A file's
// bytes go to a flat folder as they stream by; the tree is made once the
// whole listing passed, each folder once below its parent's descriptor, so
// a refused package leaves no folders behind and the work is linear in the
// paths. Links are made last, so nothing is written through one.
class TreeWriter final : public ListingSink {
public:
	TreeWriter(int root, int staging, const std::map<QByteArray, ProgramCopy> &copies)
	: _root(root)
	, _staging(staging)
	, _copies(copies) {
		for (const auto &[path, copy] : _copies) {
			for (auto slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1)) {
				_copyFolders.insert(path.left(slash));
			}
		}
	}
	~TreeWriter() override {
		[[maybe_unused]] const auto closed = close();
		closeFolder();
	}
	TreeWriter(const TreeWriter &) = delete;
	TreeWriter &operator=(const TreeWriter &) = delete;

	Failure entry(const ListedEntry &entry) override {
		if (!close()) {
			return Failure::CannotWrite;
		}
		_skip = false;
		const auto copy = _copies.find(entry.path);
		if ((copy != _copies.end() && entry.kind != ListedEntry::Kind::File)
			|| (_copyFolders.count(entry.path) && entry.kind != ListedEntry::Kind::Folder)) {
			return Failure::ProgramCopyKind;
		} else if (copy != _copies.end()) {
			// The package's bytes are checked against its sums, not kept.
			_skip = true;
			_members.push_back({ Member::Copy, entry.path });
			return Failure::None;
		}
		switch (entry.kind) {
		case ListedEntry::Kind::Folder:
			_members.push_back({ Member::Folder, entry.path });
			return Failure::None;
		case ListedEntry::Kind::Link:
			_links.emplace_back(entry.path, entry.link);
			return Failure::None;
		case ListedEntry::Kind::File:
			break;
		}
		const auto mode = mode_t(entry.executable ? 0755 : 0644);
		auto staged = QByteArray::number(qulonglong(_members.size()));
		_file = ::openat(
			_staging,
			staged.constData(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
			mode);
		if (_file < 0 || ::fchmod(_file, mode) != 0) {
			return Failure::CannotWrite;
		}
		_members.push_back({ Member::File, entry.path, std::move(staged) });
		return Failure::None;
	}

	Failure data(const char *data, qsizetype size) override {
		if (_skip) {
			return Failure::None;
		}
		while (size > 0) {
			const auto written = ::write(_file, data, size_t(size));
			if (written <= 0) {
				return Failure::CannotWrite;
			}
			data += written;
			size -= written;
		}
		return Failure::None;
	}

	// The tree, in the order of the listing, the program's copies the
	// package lacked, then the links.
	[[nodiscard]] bool finish() {
		if (!close()) {
			return false;
		}
		auto copied = std::set<QByteArray>();
		for (const auto &member : _members) {
			if (member.kind == Member::Folder) {
				if (folder(member.path) < 0) {
					return false;
				}
				continue;
			}
			const auto [parent, name] = Split(member.path);
			const auto at = folder(parent);
			if (at < 0) {
				return false;
			} else if (member.kind == Member::Copy) {
				if (!writeCopy(at, name, _copies.at(member.path))) {
					return false;
				}
				copied.insert(member.path);
			} else if (::renameat2(
					_staging,
					member.staged.constData(),
					at,
					name.constData(),
					RENAME_NOREPLACE) != 0) {
				return false;
			}
		}
		for (const auto &[path, copy] : _copies) {
			if (copied.count(path)) {
				continue;
			}
			const auto [parent, name] = Split(path);
			const auto at = folder(parent);
			if (at < 0 || !writeCopy(at, name, copy)) {
				return false;
			}
		}
		for (const auto &[path, target] : _links) {
			const auto [parent, name] = Split(path);
			const auto at = folder(parent);
			if (at < 0 || ::symlinkat(target.constData(), at, name.constData()) != 0) {
				return false;
			}
		}
		closeFolder();
		return true;
	}

private:
	struct Member {
		enum Kind {
			Folder,
			File,
			Copy,
		};
		Kind kind = Folder;
		QByteArray path;
		// A file's name in the flat folder.
		QByteArray staged;
	};

	[[nodiscard]] bool close() {
		if (_file < 0) {
			return true;
		}
		const auto closed = (::close(_file) == 0);
		_file = -1;
		return closed;
	}
	void closeFolder() {
		if (_folder >= 0) {
			::close(_folder);
			_folder = -1;
		}
	}
	[[nodiscard]] static bool writeCopy(int at, const QByteArray &name, const ProgramCopy &copy) {
		return WriteFileAt(at, name, copy.content, copy.executable ? 0755 : 0644);
	}
	// The folder of that path below the root, made as needed and open: the
	// last one again, or the deepest one made, opened once, and the rest
	// made below it part by part.
	[[nodiscard]] int folder(const QByteArray &path) {
		if (_folder >= 0 && path == _folderPath) {
			return _folder;
		}
		closeFolder();
		const auto parts = path.isEmpty() ? QByteArrayList() : path.split('/');
		auto node = PathTree::kRoot;
		auto made = qsizetype(0);
		auto length = qsizetype(-1);
		for (; made != parts.size(); ++made) {
			const auto found = _tree.find(node, parts[made]);
			if (found < 0) {
				break;
			}
			node = found;
			length += parts[made].size() + 1;
		}
		auto fd = made
			? ::openat(_root, path.left(length).constData(), kFolderFlags)
			: ::fcntl(_root, F_DUPFD_CLOEXEC, 0);
		for (auto i = made; i != parts.size() && fd >= 0; ++i) {
			const auto &part = parts[i];
			const auto next = (::mkdirat(fd, part.constData(), 0755) == 0
				&& ::fchmodat(fd, part.constData(), 0755, 0) == 0)
				? ::openat(fd, part.constData(), kFolderFlags)
				: -1;
			::close(fd);
			fd = next;
			node = _tree.add(node, part);
		}
		if (fd >= 0) {
			_folder = fd;
			_folderPath = path;
		}
		return fd;
	}

	int _root = -1;
	int _staging = -1;
	const std::map<QByteArray, ProgramCopy> &_copies;
	std::set<QByteArray> _copyFolders;
	std::vector<Member> _members;
	std::vector<std::pair<QByteArray, QByteArray>> _links;
	// The folders made.
	PathTree _tree;
	int _folder = -1;
	QByteArray _folderPath;
	int _file = -1;
	bool _skip = false;

};

// What dpkg-gencontrol counts: each file in KiB, rounded up, and one for
// every other entry.
[[nodiscard]] qint64 InstalledKiB(const std::vector<ListedEntry> &entries) {
	auto result = qint64(0);
	for (const auto &entry : entries) {
		result += (entry.kind == ListedEntry::Kind::File)
			? ((entry.size + 1023) / 1024)
			: 1;
	}
	return result;
}

// The SHA-256 (hex) of a whole file, read through its descriptor.
[[nodiscard]] std::optional<QByteArray> HashDescriptor(int fd) {
	auto hash = QCryptographicHash(QCryptographicHash::Sha256);
	auto buffer = QByteArray(int(kStreamChunk), Qt::Uninitialized);
	for (auto offset = off_t(0);;) {
		const auto read = ::pread(fd, buffer.data(), size_t(buffer.size()), offset);
		if (read < 0 && errno == EINTR) {
			continue;
		} else if (read < 0) {
			return std::nullopt;
		} else if (read == 0) {
			break;
		}
		hash.addData(buffer.constData(), int(read));
		offset += read;
	}
	return hash.result().toHex();
}

} // namespace

QString PackageFileName(const QString &url) {
	const auto parsed = QUrl(url, QUrl::TolerantMode);
	const auto path = parsed.path(QUrl::FullyDecoded);
	if (path.isEmpty() || path.endsWith('/')) {
		return QString();
	}
	// A decoded "/" never leads out of the folder: only the last part stays.
	auto name = path.mid(path.lastIndexOf('/') + 1);
	name = name.mid(name.lastIndexOf('\\') + 1);
	auto result = QString();
	result.reserve(name.size());
	for (const auto ch : name) {
		const auto safe = (ch >= 'a' && ch <= 'z')
			|| (ch >= 'A' && ch <= 'Z')
			|| (ch >= '0' && ch <= '9')
			|| ch == '.' || ch == '_' || ch == '-' || ch == '+' || ch == '~'
			|| ch == ' ';
		result.append(safe ? ch : QChar('_'));
	}
	while (result.startsWith('.') || result.startsWith('-') || result.startsWith(' ')) {
		result.remove(0, 1);
	}
	if (!result.endsWith(".deb", Qt::CaseInsensitive)
		|| result.size() <= 4) {
		return QString();
	}
	return result;
}

bool IsSecureUrl(const QString &url) {
	const auto parsed = QUrl(url, QUrl::StrictMode);
	return parsed.isValid()
		&& (parsed.scheme().toLower() == "https")
		&& !parsed.host().isEmpty();
}

QString InstallScriptPath() {
	return QString("/opt/apps/%1/files/install_deb_helper.sh").arg(
		QString::fromUtf8(KORVID_PACKAGE_ID));
}

Expected ExpectedFor(const QString &version) {
	const auto id = QString::fromUtf8(KORVID_PACKAGE_ID);
	auto offered = version.trimmed();
	if (offered.startsWith('v') || offered.startsWith('V')) {
		offered.remove(0, 1);
	}
	auto dependencies = RelationNames(
		QByteArray(KORVID_PACKAGE_DEPENDS)).value_or(QStringList());
	for (const auto &name : InstalledDependencies(id)) {
		if (!dependencies.contains(name)) {
			dependencies.push_back(name);
		}
	}
	return {
		.packageId = id,
		.version = offered,
		.dependencies = dependencies,
		.scripts = { { "postinst", KORVID_PACKAGE_POSTINST_SHA256 } },
		.postinst = QByteArray::fromHex(KORVID_PACKAGE_POSTINST_HEX),
		.programCopies = {
			{ "opt/apps/" + id.toUtf8() + "/files/install_deb_helper.sh", {
				.content = QByteArray::fromHex(KORVID_COPY_INSTALL_SCRIPT_HEX),
				.executable = true,
			} },
			{ "usr/share/applications/" + id.toUtf8() + ".desktop", {
				.content = QByteArray::fromHex(KORVID_COPY_DESKTOP_ENTRY_HEX),
			} },
			{ "usr/share/mime/packages/" + id.toUtf8() + ".xml", {
				.content = QByteArray::fromHex(KORVID_COPY_MIME_TYPES_HEX),
			} },
			{ "lib/udev/rules.d/70-korvid-printers.rules", {
				.content = QByteArray::fromHex(KORVID_COPY_UDEV_RULE_HEX),
			} },
		},
	};
}

int MaxFolderPathBytes() {
	// "/.check-<pid>-XXXXXX" and the longest name the program and the
	// tools are given in it by its whole path, with the zero ending the
	// path (the tree the program writes is built from inside the folder).
	constexpr auto kPid = 10;
	constexpr auto kLongest = std::string_view("/root/DEBIAN/conffiles").size();
	return PATH_MAX
		- 1
		- int(std::string_view("/").size() + std::string_view(kCheckPrefix).size())
		- kPid
		- 1
		- kCheckNameLetters
		- int(kLongest);
}

Failure CheckPackage(
		const QString &path,
		const Expected &expected,
		QByteArray *sha256,
		Rebuilt *rebuilt) {
	// Refused before anything is written: past it the tools could not be
	// given the names of the check's files.
	if (QFile::encodeName(QFileInfo(path).absolutePath()).size()
			> MaxFolderPathBytes()) {
		return Failure::FolderPathTooLong;
	}
	// Beside the package: on its disk, not in a temporary folder that may
	// live in memory.
	const auto dir = CheckFolder(path);
	if (!dir.valid()) {
		return Failure::CannotWrite;
	}
	// The copy is read through its descriptor alone, by the program and
	// by the tools: whatever the folder's path leads to meanwhile.
	const auto copyFd = CreateAt(dir.fd(), "package.deb");
	if (copyFd < 0) {
		return Failure::CannotWrite;
	}
	auto copyFile = QFile();
	if (!copyFile.open(copyFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
		::close(copyFd);
		return Failure::CannotWrite;
	}
	// The tools are given the check's files by their descriptors: without
	// /proc they could read none of them.
	if (!NamedByPassedPath(copyFd)) {
		return Failure::NoDescriptorPaths;
	}
	const auto copy = PassedPath(copyFd);
	auto failure = Failure::None;
	const auto digest = CopyAndHash(path, copyFile, failure);
	if (!digest) {
		return failure;
	}
	// dpkg-deb takes the first control member and the data member; apt
	// may read another. Only the one shape dpkg-deb builds goes on.
	if (const auto failed = CheckDebMembers(copyFile); failed != Failure::None) {
		return failed;
	}
	const auto machine = expected.architecture.isEmpty()
		? MachineArchitecture()
		: expected.architecture;

	// The control archive: its members only, the control file as dpkg
	// reads it and as we do.
	auto scripts = std::set<QByteArray>();
	for (const auto &[name, sum] : expected.scripts) {
		scripts.insert(name);
	}
	auto control = ControlListing(scripts);
	const auto controlRead = StreamTool("dpkg-deb", { "--ctrl-tarfile", copy }, copyFd, [&](
			const char *data,
			qsizetype size) {
		return control.feed(data, size);
	});
	if (const auto failed = control.finish(); failed != Failure::None) {
		return failed;
	} else if (controlRead != Stream::Ended) {
		return Failure::NotDebian;
	}
	const auto &members = control.members();
	const auto controlFile = members.find("control");
	const auto fields = (controlFile != members.end())
		? ParseControl(controlFile->second)
		: std::nullopt;
	if (!fields) {
		return Failure::NotDebian;
	} else if (const auto failed = CheckControl(*fields, expected, machine);
			failed != Failure::None) {
		return failed;
	}
	const auto dpkg = Run(
		"dpkg-deb",
		{ "--field", copy, "Package", "Version", "Architecture" },
		-1,
		copyFd);
	if (!dpkg.ok
		|| Field(dpkg.output, "Package") != expected.packageId
		|| Field(dpkg.output, "Version") != expected.version) {
		return Failure::NotDebian;
	}
	for (const auto &[name, content] : members) {
		const auto script = expected.scripts.find(name);
		if (script != expected.scripts.end()
			&& QCryptographicHash::hash(
				content,
				QCryptographicHash::Sha256).toHex() != script->second) {
			return Failure::ForeignScript;
		}
	}
	const auto sumsFile = members.find("md5sums");
	const auto sums = (sumsFile != members.end())
		? ParseSums(sumsFile->second)
		: std::nullopt;
	if (!sums || sums->empty()) {
		return Failure::Tampered;
	}

	// What root runs or every session reads comes from the program's own
	// copies.
	for (const auto &path : ProgramCopyPaths(expected.packageId)) {
		const auto copy = expected.programCopies.find(path);
		if (copy == expected.programCopies.end() || copy->second.content.isEmpty()) {
			return Failure::CannotRebuild;
		}
	}

	// The data archive, read as it streams out of dpkg-deb: only the
	// members the check takes are written, by the program, into its own
	// folder, and it stops at the first member past a bound.
	if (::mkdirat(dir.fd(), "root", 0755) != 0
		|| ::fchmodat(dir.fd(), "root", 0755, 0) != 0) {
		return Failure::CannotWrite;
	}
	const auto rootFd = ::openat(dir.fd(), "root", kFolderFlags);
	const auto stagingFd = (::mkdirat(dir.fd(), "staged", 0700) == 0)
		? ::openat(dir.fd(), "staged", kFolderFlags)
		: -1;
	const auto closeFolders = gsl::finally([&] {
		for (const auto fd : { rootFd, stagingFd }) {
			if (fd >= 0) {
				::close(fd);
			}
		}
	});
	if (rootFd < 0 || stagingFd < 0) {
		return Failure::CannotWrite;
	}
	auto tree = TreeWriter(rootFd, stagingFd, expected.programCopies);
	auto listing = DataListing(expected.packageId, kMaxUnpackedSize, &tree);
	const auto dataRead = StreamTool("dpkg-deb", { "--fsys-tarfile", copy }, copyFd, [&](
			const char *data,
			qsizetype size) {
		return listing.feed(data, size);
	});
	if (const auto failed = listing.finish(); failed != Failure::None) {
		return failed;
	} else if (dataRead != Stream::Ended) {
		return Failure::NotDebian;
	} else if (listing.sums() != *sums) {
		return Failure::Tampered;
	} else if (!tree.finish()) {
		return Failure::CannotWrite;
	}
	copyFile.close();
	[[maybe_unused]] const auto copyRemoved = (::unlinkat(dir.fd(), "package.deb", 0) == 0);

	// What was written: the checked members, the program's copies in
	// place of the package's.
	auto entries = listing.entries();
	auto writtenSums = listing.sums();
	for (auto &entry : entries) {
		if (const auto i = expected.programCopies.find(entry.path);
				i != expected.programCopies.end()) {
			entry.size = i->second.content.size();
			entry.executable = i->second.executable;
		}
	}
	for (const auto &[path, program] : expected.programCopies) {
		if (!listing.paths().count(path)) {
			entries.push_back({
				.path = path,
				.executable = program.executable,
				.size = program.content.size(),
			});
		}
		writtenSums[path] = QCryptographicHash::hash(
			program.content,
			QCryptographicHash::Md5).toHex();
	}

	// The package that is installed: written from what was checked, the
	// control file and the program's own postinst by the program, the
	// archive by dpkg-deb, every member root's.
	const auto controlText = RebuiltControl(*fields, InstalledKiB(entries));
	if (!controlText || expected.postinst.isEmpty()) {
		return Failure::CannotRebuild;
	}
	auto sumsText = QByteArray();
	for (const auto &[name, sum] : writtenSums) {
		sumsText += sum + "  " + name + '\n';
	}
	if (::mkdirat(rootFd, "DEBIAN", 0755) != 0
		|| ::fchmodat(rootFd, "DEBIAN", 0755, 0) != 0) {
		return Failure::CannotWrite;
	}
	{
		const auto debian = ::openat(rootFd, "DEBIAN", kFolderFlags);
		const auto written = (debian >= 0)
			&& WriteFileAt(debian, "control", *controlText, 0644)
			&& WriteFileAt(debian, "md5sums", sumsText, 0644)
			&& WriteFileAt(debian, "postinst", expected.postinst, 0755);
		if (debian >= 0) {
			::close(debian);
		}
		if (!written) {
			return Failure::CannotWrite;
		}
	}
	// Written through the program's own descriptor, hashed from it, and
	// moved below the folders' descriptors: no path is opened again.
	const auto builtFd = CreateAt(dir.fd(), "rebuilt.deb");
	const auto closeBuilt = gsl::finally([&] {
		if (builtFd >= 0) {
			::close(builtFd);
		}
	});
	if (builtFd < 0 || ::fchmod(builtFd, 0644) != 0) {
		return Failure::CannotWrite;
	}
	// In the check's folder: the tree's paths are named from there, within
	// PATH_MAX whatever the folder's own path.
	const auto build = Run("dpkg-deb", {
		"--root-owner-group",
		BuildCompression(),
		"--build",
		"./root",
		PassedPath(builtFd),
	}, dir.fd(), builtFd);
	// What stays goes with the check's folder.
	[[maybe_unused]] const auto removed = RemoveTree(dir.fd(), "root");
	if (!build.ok) {
		return Failure::CannotRebuild;
	}
	const auto rebuiltDigest = HashDescriptor(builtFd);
	if (!rebuiltDigest) {
		return Failure::CannotWrite;
	}
	// The checked package gives way to the written one in one step.
	const auto name = QFile::encodeName(QFileInfo(path).fileName());
	if (!StillNamed(dir.fd(), "rebuilt.deb", builtFd)
		|| ::renameat(dir.fd(), "rebuilt.deb", dir.parent(), name.constData()) != 0
		|| !StillNamed(dir.parent(), name, builtFd)) {
		return Failure::CannotWrite;
	}
	if (sha256) {
		*sha256 = *rebuiltDigest;
	}
	if (rebuilt) {
		*rebuilt = Rebuilt{
			.entries = std::move(entries),
			.control = *controlText,
			.sums = std::move(writtenSums),
		};
	}
	return Failure::None;
}

PartFile::PartFile(const QString &folder)
: _folderPath(QFileInfo(folder).absoluteFilePath()) {
	_folder = ::open(QFile::encodeName(_folderPath).constData(), kFolderFlags);
	if (_folder < 0) {
		return;
	}
	if (::flock(_folder, LOCK_EX | LOCK_NB) == 0) {
		// No download runs here: what one left is stale.
		static const auto pattern = QRegularExpression(
			QString("^\\.download-[A-Za-z0-9]{%1}\\.(?:part|deb)$").arg(kCheckNameLetters));
		// A package an instance still offers is held by it.
		for (const auto &name : NamesMatching(_folder, pattern)) {
			const auto file = ::openat(
				_folder,
				name.constData(),
				O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
			struct stat info {};
			if (file >= 0
				&& ::fstat(file, &info) == 0
				&& S_ISREG(info.st_mode)
				&& ::flock(file, LOCK_EX | LOCK_NB) == 0
				&& StillNamed(_folder, name, file)) {
				::unlinkat(_folder, name.constData(), 0);
			}
			if (file >= 0) {
				::close(file);
			}
		}
	}
	// Held exclusively only by another download's clean-up of a moment,
	// or by an instance stopped in it: tried again later, never waited for.
	if (::flock(_folder, LOCK_SH | LOCK_NB) != 0) {
		_busy = (errno == EWOULDBLOCK);
		return;
	}
	static constexpr auto letters = std::string_view(
		"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
	for (auto attempt = 0; attempt != 100; ++attempt) {
		auto name = QByteArray(".download-");
		for (auto i = 0; i != kCheckNameLetters; ++i) {
			name += letters[QRandomGenerator::global()->bounded(int(letters.size()))];
		}
		name += ".part";
		const auto fd = ::openat(
			_folder,
			name.constData(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
			0644);
		if (fd >= 0) {
			::close(fd);
			_name = name;
			return;
		} else if (errno != EEXIST) {
			return;
		}
	}
}

PartFile::~PartFile() {
	if (!_name.isEmpty()) {
		::unlinkat(_folder, _name.constData(), 0);
	}
	if (_folder >= 0) {
		::close(_folder);
	}
}

QString PartFile::path() const {
	return _name.isEmpty()
		? QString()
		: (_folderPath + '/' + QString::fromLatin1(_name));
}

namespace {

// The packages this process offers, by path: each file held open with a
// shared lock.
std::mutex OffersMutex;
std::map<QString, int> Offers;

// Whether another process holds the package at `path`.
[[nodiscard]] bool OfferedByAnother(const QByteArray &path) {
	const auto fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0) {
		return false;
	}
	const auto held = (::flock(fd, LOCK_EX | LOCK_NB) != 0);
	::close(fd);
	return held;
}

} // namespace

QString OfferPackage(const QString &from, const QString &path) {
	const auto lock = std::lock_guard(OffersMutex);
	if (const auto i = Offers.find(path); i != Offers.end()) {
		::close(i->second);
		Offers.erase(i);
	}
	auto target = path;
	if (OfferedByAnother(QFile::encodeName(path))) {
		const auto name = QFileInfo(from).fileName();
		if (!name.startsWith(".download-") || !name.endsWith(".part")) {
			return QString();
		}
		target = QFileInfo(path).absolutePath() + '/' + name.chopped(5) + ".deb";
	}
	const auto encodedFrom = QFile::encodeName(from);
	const auto encodedTarget = QFile::encodeName(target);
	if (::rename(encodedFrom.constData(), encodedTarget.constData()) != 0) {
		return QString();
	}
	const auto fd = ::open(encodedTarget.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0) {
		Offers.emplace(target, fd);
	} else if (fd >= 0) {
		::close(fd);
	}
	return target;
}

bool DescriptorPathsWork() {
	const auto fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0) {
		return false;
	}
	const auto result = NamedByPassedPath(fd);
	::close(fd);
	return result;
}

struct Download::State {
	Transfer transfer;
	std::function<void(Failure)> done;
	QFile file;
	QNetworkReply *reply = nullptr;
	Failure result = Failure::None;
	qint64 announced = -1;
	qint64 written = 0;
	// The connections' receiver: they go with it.
	QObject context;

	void fail(Failure failure) {
		if (result == Failure::None) {
			result = failure;
		}
		reply->abort();
	}
	void end(Failure failure) {
		// The last step: `done` may end the Download.
		if (const auto call = std::exchange(done, nullptr)) {
			call(failure);
		}
	}
	void finished();
};

void Download::State::finished() {
	if (result == Failure::None && reply->isOpen()) {
		const auto rest = reply->readAll();
		written += rest.size();
		if (!rest.isEmpty() && file.write(rest) != rest.size()) {
			result = Failure::CannotWrite;
		}
	}
	const auto status = reply->attribute(
		QNetworkRequest::HttpStatusCodeAttribute).toInt();
	const auto error = reply->error();
	std::exchange(reply, nullptr)->deleteLater();
	if (!file.flush()) {
		result = (result == Failure::None) ? Failure::CannotWrite : result;
	}
	file.close();
	end([&] {
		if (result != Failure::None) {
			return result;
		} else if (error != QNetworkReply::NoError || status != 200) {
			return Failure::Transfer;
		} else if (written == 0) {
			// No package is empty.
			return Failure::Incomplete;
		} else if (announced < 0) {
			return Failure::NoLength;
		} else if (announced != written) {
			return Failure::Incomplete;
		}
		return Failure::None;
	}());
}

Download::Download(const Transfer &transfer, std::function<void(Failure)> done)
: _state(std::make_unique<State>()) {
	const auto state = _state.get();
	state->transfer = transfer;
	state->done = std::move(done);
	// Told from the event loop as every other end.
	const auto refuse = [&](Failure failure) {
		QMetaObject::invokeMethod(&state->context, [=] {
			state->end(failure);
		}, Qt::QueuedConnection);
	};
	if (!IsSecureUrl(transfer.url)) {
		refuse(Failure::Insecure);
		return;
	}
	state->file.setFileName(transfer.path);
	if (!state->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
		refuse(Failure::CannotWrite);
		return;
	}
	auto request = QNetworkRequest(QUrl(transfer.url, QUrl::StrictMode));
	request.setRawHeader("Connection", "close");
	request.setTransferTimeout(Net::RestClient::CurrentTimeouts().download);
	request.setAttribute(
		QNetworkRequest::RedirectPolicyAttribute,
		QNetworkRequest::UserVerifiedRedirectPolicy);
	Storage::AskPlainBody(request);
	const auto reply = state->reply = Net::RestClient::manager()->get(request);
	// A body faster than the file takes it waits at the transfer.
	reply->setReadBufferSize(kStreamChunk);
	Storage::BoundReply(reply, Storage::ReplyKind::Download);
	const auto context = &state->context;
	QObject::connect(reply, &QNetworkReply::redirected, context, [=](
			const QUrl &target) {
		if (target.scheme().toLower() == "https" && !target.host().isEmpty()) {
			emit reply->redirectAllowed();
		} else {
			state->fail(Failure::Insecure);
		}
	});
	QObject::connect(reply, &QNetworkReply::metaDataChanged, context, [=] {
		const auto status = reply->attribute(
			QNetworkRequest::HttpStatusCodeAttribute).toInt();
		if (status >= 300 && status < 400) {
			return;
		} else if (Storage::HasEncodedBody(reply)) {
			state->fail(Failure::Transfer);
			return;
		}
		if (!reply->hasRawHeader("Content-Length")) {
			state->announced = -1;
			return;
		}
		// A length Qt cannot read ("none", empty, two lines it joins)
		// announces no size, not one of 0.
		const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
		if (!length.isValid()) {
			state->fail(Failure::Transfer);
			return;
		}
		state->announced = length.toLongLong();
		if (state->announced > state->transfer.maxSize) {
			state->fail(Failure::TooLarge);
		}
	});
	QObject::connect(reply, &QNetworkReply::readyRead, context, [=] {
		const auto bytes = reply->readAll();
		if (state->result != Failure::None) {
			return;
		}
		state->written += bytes.size();
		if (state->written > state->transfer.maxSize) {
			state->fail(Failure::TooLarge);
			return;
		}
		if (state->file.write(bytes) != bytes.size()) {
			state->fail(Failure::CannotWrite);
		}
	});
	QObject::connect(reply, &QNetworkReply::downloadProgress, context, [=](
			qint64 received,
			qint64 total) {
		if (state->result == Failure::None && state->transfer.progress) {
			state->transfer.progress(received, total);
		}
	});
	const auto finished = [=] {
		if (state->reply) {
			state->finished();
		}
	};
	QObject::connect(reply, &QNetworkReply::finished, context, finished);
	if (reply->isFinished()) {
		QMetaObject::invokeMethod(context, finished, Qt::QueuedConnection);
	}
}

Download::~Download() {
	if (const auto reply = std::exchange(_state->reply, nullptr)) {
		// Its end is no longer told.
		QObject::disconnect(reply, nullptr, &_state->context, nullptr);
		reply->abort();
		reply->deleteLater();
	}
}

} // namespace Dialog::UpdatePackage
