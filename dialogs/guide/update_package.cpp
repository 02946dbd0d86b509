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

#include <memory>
#include <mutex>
#include <optional>
#include <set>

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
	return RelationNames(list).value_or(QStringList());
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
	};
}

Failure CheckPackage(
		const QString &path,
		const Expected &expected,
		QByteArray *sha256) {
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

	// The data archive, read as it streams out of dpkg-deb: nothing is
	// written anywhere, and it stops at the first member past a bound.
	auto listing = DataListing(expected.packageId);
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
	}
	if (sha256) {
		*sha256 = *digest;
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
