#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <string>

namespace Util {

// The cloud object store as the file helpers use it; the back-end client
// installs the real one.
class ObjectUploader {
public:
	using Done = std::function<void(QString, QString)>;
	using Progress = std::function<void(unsigned long, long, long, void*)>;

	virtual ~ObjectUploader() = default;

	// Uploads synchronously; true on success.
	virtual bool uploadFile(
		const std::string &key,
		const std::string &path,
		Done done,
		Progress progress) = 0;
	// The public address of an object is this text followed by its key.
	[[nodiscard]] virtual QString publicDomain() const = 0;
};

class FileUtil : public QObject {
	Q_OBJECT

public:
	// Replaces the target atomically; false leaves an old target intact.
	static bool copyFile(QString source, QString target);

	// Uploads a template preview under "business/app/template/<day>/<name>";
	// the public address, or an empty string.
	[[nodiscard]] static QString saveToOss(const QString &path);

	// Removes the folder's plain files matching the name pattern; the count
	// removed, -1 for a missing folder.
	static int removeFiles(const QString &folder, QString pattern);

	static void copyFilesToClipboard(const QStringList &paths);

	static void SetObjectUploader(std::shared_ptr<ObjectUploader> uploader);
	// The installed uploader, or null.
	[[nodiscard]] static std::shared_ptr<ObjectUploader> objectUploader();

};

} // namespace Util
