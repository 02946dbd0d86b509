#include "dialogs/guide/update_package.h"

#include "Storage/file_download/plain_reply.h"
#include "lang/lang_instance.h"
#include "network/net_rest_client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Dialog::UpdatePackage {
namespace {

constexpr auto kTransferTimeout = 10000;
constexpr auto kToolTimeout = 120000;
constexpr auto kStreamChunk = qint64(1024) * 1024;
constexpr auto kCheckFolder = "/.check-XXXXXX";

struct ToolResult {
	bool ok = false;
	QByteArray output;
};

// A tool run with an argument list: no shell reads any of it.
[[nodiscard]] ToolResult Run(const QString &program, const QStringList &arguments) {
	auto process = QProcess();
	process.setProgram(program);
	process.setArguments(arguments);
	process.setProcessChannelMode(QProcess::SeparateChannels);
	process.start(QIODevice::ReadOnly);
	if (!process.waitForStarted() || !process.waitForFinished(kToolTimeout)) {
		process.kill();
		process.waitForFinished();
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
		const std::function<bool(const char *data, qsizetype size)> &sink) {
	auto process = QProcess();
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
		process.kill();
		process.waitForFinished();
		return result;
	}
	if (process.state() != QProcess::NotRunning
		&& !process.waitForFinished(kToolTimeout)) {
		process.kill();
		process.waitForFinished();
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

// The package copied to a private file, hashed on the way: what is checked
// is what the digest names.
[[nodiscard]] std::optional<QByteArray> CopyAndHash(
		const QString &from,
		const QString &to,
		Failure &failure) {
	auto source = QFile(from);
	auto target = QFile(to);
	if (!source.open(QIODevice::ReadOnly)) {
		failure = Failure::NotDebian;
		return std::nullopt;
	} else if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
		failure = Failure::CannotWrite;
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

// The folders of the checks this process runs.
std::mutex ChecksMutex;
std::set<QString> LiveChecks;

// The private folders of checks that a kill ended, beside the package:
// only folders named as a check names them, none of this process's, never
// through a link.
void RemoveStaleChecks(const QString &folder) {
	static const auto name = QRegularExpression("^\\.check-[A-Za-z0-9]{6}$");
	const auto entries = QDir(folder).entryInfoList(
		QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
	for (const auto &info : entries) {
		if (name.match(info.fileName()).hasMatch()
			&& info.isDir()
			&& !info.isSymLink()
			&& !LiveChecks.count(info.absoluteFilePath())) {
			// Links inside are removed, not followed.
			QDir(info.absoluteFilePath()).removeRecursively();
		}
	}
}

// A check's own folder, beside the package, kept from RemoveStaleChecks
// while the check runs.
class CheckFolder final {
public:
	explicit CheckFolder(const QString &package) {
		const auto folder = QFileInfo(package).absolutePath();
		const auto lock = std::lock_guard(ChecksMutex);
		RemoveStaleChecks(folder);
		_dir.emplace(folder + kCheckFolder);
		if (_dir->isValid()) {
			_path = QFileInfo(_dir->path()).absoluteFilePath();
			LiveChecks.insert(_path);
		}
	}
	~CheckFolder() {
		const auto lock = std::lock_guard(ChecksMutex);
		LiveChecks.erase(_path);
		_dir.reset();
	}

	[[nodiscard]] bool valid() const {
		return !_path.isEmpty();
	}
	[[nodiscard]] QString filePath(const QString &name) const {
		return _dir->filePath(name);
	}

private:
	std::optional<QTemporaryDir> _dir;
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

// The checked members written to a private folder by the program itself:
// folders and executables 0755, other files 0644, links as checked,
// nothing else. Links are made last, so nothing is written through one.
class TreeWriter final : public ListingSink {
public:
	explicit TreeWriter(const QString &root)
	: _root(QFile::encodeName(root)) {
	}
	~TreeWriter() override {
		[[maybe_unused]] const auto closed = close();
	}

	Failure entry(const ListedEntry &entry) override {
		if (!close()) {
			return Failure::CannotWrite;
		}
		const auto path = _root + '/' + entry.path;
		if (!parents(entry.path)) {
			return Failure::CannotWrite;
		}
		switch (entry.kind) {
		case ListedEntry::Kind::Folder:
			return folder(path) ? Failure::None : Failure::CannotWrite;
		case ListedEntry::Kind::Link:
			_links.emplace_back(path, entry.link);
			return Failure::None;
		case ListedEntry::Kind::File:
			break;
		}
		const auto mode = entry.executable ? 0755 : 0644;
		_file = ::open(
			path.constData(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
			mode);
		if (_file < 0 || ::fchmod(_file, mode) != 0) {
			return Failure::CannotWrite;
		}
		return Failure::None;
	}

	Failure data(const char *data, qsizetype size) override {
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

	// The links, once every file and folder is in place.
	[[nodiscard]] bool finish() {
		if (!close()) {
			return false;
		}
		for (const auto &[path, target] : _links) {
			if (::symlink(target.constData(), path.constData()) != 0) {
				return false;
			}
		}
		_links.clear();
		return true;
	}

private:
	[[nodiscard]] bool close() {
		if (_file < 0) {
			return true;
		}
		const auto closed = (::close(_file) == 0);
		_file = -1;
		return closed;
	}
	[[nodiscard]] bool folder(const QByteArray &path) {
		if (::mkdir(path.constData(), 0755) != 0) {
			struct stat info {};
			// Made already as the parent of an earlier member.
			if (errno != EEXIST
				|| ::lstat(path.constData(), &info) != 0
				|| !S_ISDIR(info.st_mode)) {
				return false;
			}
		}
		return ::chmod(path.constData(), 0755) == 0;
	}
	[[nodiscard]] bool parents(const QByteArray &path) {
		for (auto slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1)) {
			if (!folder(_root + '/' + path.left(slash))) {
				return false;
			}
		}
		return true;
	}

	QByteArray _root;
	int _file = -1;
	std::vector<std::pair<QByteArray, QByteArray>> _links;

};

[[nodiscard]] bool WriteFile(const QString &path, const QByteArray &bytes, int mode) {
	auto file = QFile(path);
	if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
		|| file.write(bytes) != bytes.size()
		|| !file.flush()) {
		return false;
	}
	return ::fchmod(file.handle(), mode_t(mode)) == 0;
}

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

[[nodiscard]] std::optional<QByteArray> HashFile(const QString &path) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return std::nullopt;
	}
	auto hash = QCryptographicHash(QCryptographicHash::Sha256);
	if (!hash.addData(&file) || file.error() != QFileDevice::NoError) {
		return std::nullopt;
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
	};
}

Failure CheckPackage(
		const QString &path,
		const Expected &expected,
		QByteArray *sha256,
		Rebuilt *rebuilt) {
	// Beside the package: on its disk, not in a temporary folder that may
	// live in memory.
	const auto dir = CheckFolder(path);
	if (!dir.valid()) {
		return Failure::CannotWrite;
	}
	// Absolute: never read as an option.
	const auto copy = QFileInfo(dir.filePath("package.deb")).absoluteFilePath();
	auto failure = Failure::None;
	const auto digest = CopyAndHash(path, copy, failure);
	if (!digest) {
		return failure;
	}
	// dpkg-deb takes the first control member and the data member; apt
	// may read another. Only the one shape dpkg-deb builds goes on.
	{
		auto file = QFile(copy);
		if (!file.open(QIODevice::ReadOnly)) {
			return Failure::CannotWrite;
		} else if (const auto failed = CheckDebMembers(file);
				failed != Failure::None) {
			return failed;
		}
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
	const auto controlRead = StreamTool("dpkg-deb", { "--ctrl-tarfile", copy }, [&](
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
		{ "--field", copy, "Package", "Version", "Architecture" });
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

	// The data archive, read as it streams out of dpkg-deb: only the
	// members the check takes are written, by the program, into its own
	// folder, and it stops at the first member past a bound.
	const auto root = QFileInfo(dir.filePath("root")).absoluteFilePath();
	if (!QDir().mkdir(root)
		|| ::chmod(QFile::encodeName(root).constData(), 0755) != 0) {
		return Failure::CannotWrite;
	}
	auto tree = TreeWriter(root);
	auto listing = DataListing(expected.packageId, kMaxUnpackedSize, &tree);
	const auto dataRead = StreamTool("dpkg-deb", { "--fsys-tarfile", copy }, [&](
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
	QFile::remove(copy);

	// The package that is installed: written from what was checked, the
	// control file and the program's own postinst by the program, the
	// archive by dpkg-deb, every member root's.
	const auto controlText = RebuiltControl(
		*fields,
		InstalledKiB(listing.entries()));
	if (!controlText || expected.postinst.isEmpty()) {
		return Failure::CannotRebuild;
	}
	auto sumsText = QByteArray();
	for (const auto &[name, sum] : listing.sums()) {
		sumsText += sum + "  " + name + '\n';
	}
	const auto debian = root + "/DEBIAN";
	if (!QDir().mkdir(debian)
		|| ::chmod(QFile::encodeName(debian).constData(), 0755) != 0
		|| !WriteFile(debian + "/control", *controlText, 0644)
		|| !WriteFile(debian + "/md5sums", sumsText, 0644)
		|| !WriteFile(debian + "/postinst", expected.postinst, 0755)) {
		return Failure::CannotWrite;
	}
	const auto built = QFileInfo(dir.filePath("rebuilt.deb")).absoluteFilePath();
	const auto build = Run("dpkg-deb", {
		"--root-owner-group",
		BuildCompression(),
		"--build",
		root,
		built,
	});
	QDir(root).removeRecursively();
	if (!build.ok) {
		return Failure::CannotRebuild;
	}
	const auto rebuiltDigest = HashFile(built);
	if (!rebuiltDigest) {
		return Failure::CannotWrite;
	}
	// The checked package gives way to the written one in one step.
	if (::rename(
			QFile::encodeName(built).constData(),
			QFile::encodeName(path).constData()) != 0) {
		return Failure::CannotWrite;
	}
	if (sha256) {
		*sha256 = *rebuiltDigest;
	}
	if (rebuilt) {
		*rebuilt = Rebuilt{
			.entries = listing.entries(),
			.control = *controlText,
			.sums = listing.sums(),
		};
	}
	return Failure::None;
}

Failure Download(const Transfer &transfer) {
	if (!IsSecureUrl(transfer.url)) {
		return Failure::Insecure;
	}
	auto file = QFile(transfer.path);
	if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
		return Failure::CannotWrite;
	}
	auto request = QNetworkRequest(QUrl(transfer.url, QUrl::StrictMode));
	request.setRawHeader("Connection", "close");
	request.setTransferTimeout(kTransferTimeout);
	request.setAttribute(
		QNetworkRequest::RedirectPolicyAttribute,
		QNetworkRequest::UserVerifiedRedirectPolicy);
	Storage::AskPlainBody(request);
	const auto reply = Net::RestClient::manager()->get(request);
	Storage::BoundReply(reply, Storage::ReplyKind::Download);
	auto result = Failure::None;
	auto announced = qint64(-1);
	auto written = qint64(0);
	auto loop = QEventLoop();
	const auto fail = [&](Failure failure) {
		if (result == Failure::None) {
			result = failure;
		}
		reply->abort();
	};
	QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](
			const QUrl &target) {
		if (target.scheme().toLower() == "https" && !target.host().isEmpty()) {
			emit reply->redirectAllowed();
		} else {
			fail(Failure::Insecure);
		}
	});
	QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
		const auto status = reply->attribute(
			QNetworkRequest::HttpStatusCodeAttribute).toInt();
		if (status >= 300 && status < 400) {
			return;
		} else if (Storage::HasEncodedBody(reply)) {
			fail(Failure::Transfer);
			return;
		}
		if (!reply->hasRawHeader("Content-Length")) {
			announced = -1;
			return;
		}
		// A length Qt cannot read ("none", empty, two lines it joins)
		// announces no size, not one of 0.
		const auto length = reply->header(QNetworkRequest::ContentLengthHeader);
		if (!length.isValid()) {
			fail(Failure::Transfer);
			return;
		}
		announced = length.toLongLong();
		if (announced > transfer.maxSize) {
			fail(Failure::TooLarge);
		}
	});
	QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
		const auto bytes = reply->readAll();
		if (result != Failure::None) {
			return;
		}
		written += bytes.size();
		if (written > transfer.maxSize) {
			fail(Failure::TooLarge);
			return;
		}
		if (file.write(bytes) != bytes.size()) {
			fail(Failure::CannotWrite);
		}
	});
	QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](
			qint64 received,
			qint64 total) {
		if (result == Failure::None && transfer.progress) {
			transfer.progress(received, total);
		}
	});
	QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
	if (!reply->isFinished()) {
		loop.exec();
	}
	if (result == Failure::None) {
		const auto rest = reply->readAll();
		written += rest.size();
		if (!rest.isEmpty() && file.write(rest) != rest.size()) {
			result = Failure::CannotWrite;
		}
	}
	const auto status = reply->attribute(
		QNetworkRequest::HttpStatusCodeAttribute).toInt();
	const auto error = reply->error();
	reply->deleteLater();
	if (!file.flush()) {
		result = (result == Failure::None) ? Failure::CannotWrite : result;
	}
	file.close();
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
}

} // namespace Dialog::UpdatePackage
