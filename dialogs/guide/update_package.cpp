#include "dialogs/guide/update_package.h"

#include "lang/lang_instance.h"
#include "network/net_rest_client.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>
#include <set>

namespace Dialog::UpdatePackage {
namespace {

constexpr auto kTransferTimeout = 10000;
constexpr auto kToolTimeout = 120000;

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

// The upstream part of a Debian version: no epoch, no revision.
[[nodiscard]] QString Upstream(QString version) {
	if (const auto colon = version.indexOf(':'); colon >= 0) {
		version = version.mid(colon + 1);
	}
	if (const auto dash = version.lastIndexOf('-'); dash > 0) {
		version = version.left(dash);
	}
	return version;
}

[[nodiscard]] bool SafeRelativePath(const QString &path) {
	if (path.isEmpty() || path.startsWith('/')) {
		return false;
	}
	for (const auto &part : path.split('/')) {
		if (part == "..") {
			return false;
		}
	}
	return true;
}

[[nodiscard]] QByteArray FileMd5(const QString &path) {
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly)) {
		return QByteArray();
	}
	auto hash = QCryptographicHash(QCryptographicHash::Md5);
	if (!hash.addData(&file)) {
		return QByteArray();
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
	return {
		.packageId = QString::fromUtf8(KORVID_PACKAGE_ID),
		.version = version,
	};
}

QString FailureText(Failure failure) {
	switch (failure) {
	case Failure::None: return "no failure";
	case Failure::Insecure: return "the address is not https";
	case Failure::NoFileName: return "the address names no .deb file";
	case Failure::CannotWrite: return "the package file cannot be written";
	case Failure::Transfer: return "the transfer failed";
	case Failure::NoLength: return "the server sent no length";
	case Failure::Incomplete: return "the package is incomplete";
	case Failure::TooLarge: return "the package is too large";
	case Failure::NotDebian: return "not a Debian package";
	case Failure::WrongPackage: return "another package";
	case Failure::WrongVersion: return "another version";
	case Failure::WrongArchitecture: return "another architecture";
	case Failure::Tampered: return "a file does not match its checksum";
	}
	return QString();
}

Failure CheckPackage(const QString &path, const Expected &expected) {
	// Absolute: never read as an option.
	const auto file = QFileInfo(path).absoluteFilePath();
	const auto fields = Run(
		"dpkg-deb",
		{ "--field", file, "Package", "Version", "Architecture" });
	if (!fields.ok) {
		return Failure::NotDebian;
	}
	if (Field(fields.output, "Package") != expected.packageId) {
		return Failure::WrongPackage;
	}
	const auto version = Field(fields.output, "Version");
	if (version != expected.version && Upstream(version) != expected.version) {
		return Failure::WrongVersion;
	}
	const auto architecture = Field(fields.output, "Architecture");
	const auto machine = expected.architecture.isEmpty()
		? MachineArchitecture()
		: expected.architecture;
	if (architecture != "all" && (machine.isEmpty() || architecture != machine)) {
		return Failure::WrongArchitecture;
	}

	auto dir = QTemporaryDir();
	if (!dir.isValid()) {
		return Failure::CannotWrite;
	}
	const auto control = dir.filePath("control");
	const auto files = dir.filePath("files");
	if (!QDir().mkpath(control) || !QDir().mkpath(files)) {
		return Failure::CannotWrite;
	}
	if (!Run("dpkg-deb", { "--control", file, control }).ok
		|| !Run("dpkg-deb", { "--extract", file, files }).ok) {
		return Failure::NotDebian;
	}
	auto sums = QFile(control + "/md5sums");
	if (!sums.open(QIODevice::ReadOnly)) {
		return Failure::Tampered;
	}
	auto listed = std::set<QString>();
	for (const auto &raw : sums.readAll().split('\n')) {
		const auto line = raw.trimmed();
		if (line.isEmpty()) {
			continue;
		}
		const auto space = line.indexOf(' ');
		if (space != 32) {
			return Failure::Tampered;
		}
		const auto sum = line.left(32).toLower();
		const auto name = QString::fromUtf8(line.mid(space).trimmed());
		if (!SafeRelativePath(name)) {
			return Failure::Tampered;
		}
		const auto extracted = files + '/' + name;
		const auto info = QFileInfo(extracted);
		if (info.isSymLink() || !info.isFile() || FileMd5(extracted) != sum) {
			return Failure::Tampered;
		}
		listed.insert(QDir::cleanPath(name));
	}
	if (listed.empty()) {
		return Failure::Tampered;
	}
	// Every file the package would install has its own sum.
	const auto root = QDir(files);
	auto all = QDirIterator(
		files,
		QDir::Files | QDir::Hidden | QDir::System,
		QDirIterator::Subdirectories);
	while (all.hasNext()) {
		const auto path = all.next();
		if (all.fileInfo().isSymLink()) {
			continue;
		}
		if (!listed.count(QDir::cleanPath(root.relativeFilePath(path)))) {
			return Failure::Tampered;
		}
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
	const auto reply = Net::RestClient::manager()->get(request);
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
		}
		if (!reply->hasRawHeader("Content-Length")) {
			announced = -1;
			return;
		}
		announced = reply->header(
			QNetworkRequest::ContentLengthHeader).toLongLong();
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
	} else if (announced < 0) {
		return Failure::NoLength;
	} else if (announced != written) {
		return Failure::Incomplete;
	}
	return Failure::None;
}

} // namespace Dialog::UpdatePackage
