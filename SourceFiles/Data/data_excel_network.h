#pragma once

#include "database/tables.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Data {

// One spreadsheet file of the user in the cloud, with its local copy.
struct ExcelFileParams {
	int fileId = 0;
	QString fileName;
	QString fileOriginalName;
	QString fileUrl;
	// The object-storage key, set by the callers.
	QString ossPath;
	QString createTime;
	// The display name and path of the local copy, set by the callers.
	QString localFileName;
	QString localPath;
};

// The client of the user's cloud spreadsheet files and of the table that
// remembers their local copies (excelRecord), per user. Requests go through
// the installed back end (Data::SetExcelBackend).
class DataExcelNetwork {
public:
	[[nodiscard]] static DataExcelNetwork *instance();

	// Each request takes the access token and returns false, without
	// sending anything or calling back, when it is empty or no request
	// could be started. Objects handed to callbacks belong to the receiver.
	bool requestExcelFileList(
		const QString &token,
		std::function<void(bool, QList<ExcelFileParams*>)> callback,
		int pageNum,
		int pageSize,
		const QString &fileName,
		bool sync);
	bool requestUploadFile(
		const QString &token,
		std::function<void(bool, ExcelFileParams*)> callback,
		QString fileOriginalName,
		QString fileUrl,
		QString replaceFlag,
		bool sync);
	bool requestDeleteFileList(
		const QString &token,
		std::function<void(bool)> callback,
		QList<int> fileIds,
		bool sync);
	// Downloads into the local path; done gets (true, path, object key) once
	// the file is complete, or (false, "", "") once on any failure. The file
	// is put in place whole: one already there stays until then, and stays
	// as it was when the download fails.
	bool requestDownloadFile(
		QString url,
		QString localPath,
		std::function<void(bool, const QString&, const QString&)> done,
		std::function<void(long long, long long)> progress,
		std::function<void(long long)> size,
		bool sync);

	// Replaces the current user's row of the file; the caller keeps params.
	void addFileParamsToDatabase(ExcelFileParams *params);
	void deleteFileParamsFromDatabase(int fileId);
	// Every row, of every user.
	void deleteFileParamsFromDatabase();
	[[nodiscard]] std::optional<Database::Dao::ExcelRecord>
	getFileParamsFromDatabase(int fileId);
	[[nodiscard]] std::optional<Database::Dao::ExcelRecord>
	getFileParamsFromDatabase(const QString &localPath);

	// The page size of cloud file lists.
	int pageSize = 20;

private:
	DataExcelNetwork() = default;

};

// The object key of a download: the URL from "business/app/" on, or the
// whole URL without it.
[[nodiscard]] QString ObjectKeyOfUrl(const QString &url);

} // namespace Data

Q_DECLARE_METATYPE(Data::ExcelFileParams*)
