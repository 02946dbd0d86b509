#include "util/file_util.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace Util {
namespace {

constexpr auto kCopyChunk = qint64(1024 * 1024);

QMutex UploaderMutex;
std::shared_ptr<ObjectUploader> UploaderValue;

[[nodiscard]] std::shared_ptr<ObjectUploader> Uploader() {
	const auto lock = QMutexLocker(&UploaderMutex);
	return UploaderValue;
}

} // namespace

bool FileUtil::copyFile(QString source, QString target) {
	auto from = QFile(source);
	if (!from.open(QIODevice::ReadOnly)) {
		return false;
	}
	auto to = QSaveFile(target);
	if (!to.open(QIODevice::WriteOnly)) {
		return false;
	}
	while (!from.atEnd()) {
		const auto chunk = from.read(kCopyChunk);
		if (chunk.isEmpty() || to.write(chunk) != chunk.size()) {
			to.cancelWriting();
			break;
		}
	}
	return to.commit();
}

QString FileUtil::saveToOss(const QString &path) {
	const auto info = QFileInfo(path);
	if (path.isEmpty() || !info.exists()) {
		return QString("");
	}
	const auto uploader = Uploader();
	if (!uploader) {
		return QString("");
	}
	const auto key = QString("business/app/template/%1/%2").arg(
		QDateTime::currentDateTime().toString("yyyyMMdd"),
		info.fileName());
	const auto address = QString("%1%2").arg(
		uploader->publicDomain(),
		QString::fromLatin1(QUrl::toPercentEncoding(key, "/")));
	const auto uploaded = uploader->uploadFile(
		key.toStdString(),
		path.toStdString(),
		nullptr,
		nullptr);
	return uploaded ? address : QString("");
}

int FileUtil::removeFiles(const QString &folder, QString pattern) {
	const auto dir = QDir(folder);
	if (!dir.exists()) {
		return -1;
	}
	auto removed = 0;
	const auto names = dir.entryList(
		QStringList{ pattern },
		QDir::Files,
		QDir::NoSort);
	for (const auto &name : names) {
		const auto path = dir.filePath(name);
		if (QFile::remove(path)) {
			++removed;
		} else {
			qWarning() << "删除失败:" << path;
		}
	}
	return removed;
}

void FileUtil::copyFilesToClipboard(const QStringList &paths) {
	auto urls = QList<QUrl>();
	urls.reserve(paths.size());
	for (const auto &path : paths) {
		urls.push_back(QUrl::fromLocalFile(path));
	}
	auto data = new QMimeData();
	data->setUrls(urls);
	QGuiApplication::clipboard()->setMimeData(data);
}

std::shared_ptr<ObjectUploader> FileUtil::objectUploader() {
	return Uploader();
}

void FileUtil::SetObjectUploader(std::shared_ptr<ObjectUploader> uploader) {
	const auto lock = QMutexLocker(&UploaderMutex);
	UploaderValue = std::move(uploader);
}

} // namespace Util
