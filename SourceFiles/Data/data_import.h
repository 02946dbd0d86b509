#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

// The history of imported spreadsheets: the file "Korvid/DataHistory" of
// the working folder and the working copies in the Excel folder. An object
// reads the file when it is made and again before each change, so that
// objects alive at once keep each other's entries. Used on a thread with an
// event loop: changes call back 100 ms later.
class DataImport {
public:
	DataImport();

	// Appends an entry for a working copy under a unique display name made
	// from the imported file's name, which the callback gets (at once when
	// direct is set).
	void addHistoryFile(
		QString importedPath,
		QString copyPath,
		std::function<void(const QString&)> callback,
		bool direct);

	// "path|display name" per entry with a working copy, newest first.
	[[nodiscard]] QList<QString> initHistoryFileList() const;
	[[nodiscard]] QString getLastHistoryFileName() const;
	// The display name of a working copy; empty when it is not listed.
	[[nodiscard]] QString readExcelRealName(QString copyPath) const;
	// The display name of a working copy in the Excel folder of another
	// work folder, from that folder's history; empty when it lists none.
	[[nodiscard]] static QString ReadExcelRealNameBeside(const QString &copyPath);
	// The display name an import of the path would get.
	[[nodiscard]] QString renameHistoryFileName(const QString &importedPath) const;

	// Removal by position (oldest first), by working copy, of the newest
	// entry, of several positions and of everything. Working copies are
	// removed only inside the Excel folder, and only once the history no
	// longer lists them.
	void deleteHistoryFile(const int &position, std::function<void()> callback);
	void deleteHistoryFile(const QString &copyPath, std::function<void()> callback);
	void deleteLastHistoryFile(std::function<void()> callback);
	void deleteHistoryFileList(
		const QList<int> &positions,
		std::function<void()> callback);
	void clearHistoryFile(std::function<void()> callback);

	[[nodiscard]] const QString &excelFolder() const {
		return _excelFolder;
	}
	[[nodiscard]] const QString &historyPath() const {
		return _historyPath;
	}

private:
	void load();
	// False when the history file could not be replaced.
	bool write() const;
	void removeWorkingCopy(const QString &path) const;
	void removeEntry(int position);

	QString _excelFolder;
	QString _historyPath;
	QJsonArray _entries;

};
