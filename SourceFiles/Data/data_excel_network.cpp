/*
 * Sends spreadsheet file requests through the installed back end, turns the JSON replies into
 * heap-allocated records for the callers, and keeps a table of local copies per user. Each request
 * first takes its own shared pointer to the back end, and the JSON reply handlers hold on to it,
 * so installing another one does not destroy the one they still use. Downloads go through one
 * shared object that collects the blocks and reports a single end. The table methods stand apart
 * from the requests: nothing is stored until a caller passes in a filled record.
 */
#include "Data/data_excel_network.h"

#include "Data/excel_backend.h"
#include "base/platform/base_platform_file_utilities.h"
#include "database/database.h"

#include <QtCore/QDateTime>
#include <QtCore/QSaveFile>
#include <QtCore/QTimer>

#include <limits>
#include <memory>
#include <mutex>

namespace Data {
namespace {

// Where object keys start in the URLs of stored files.
const auto kObjectPrefix = QStringLiteral("business/app/");
// Asynchronous downloads report their end this much later.
constexpr auto kDownloadDoneDelay = 300;

// Guards only the pointer below; the lock is already released when a caller uses the back end it
// got.
std::mutex BackendMutex;
std::shared_ptr<ExcelBackend> Backend;

// The token becomes the header value as given, with no scheme word put before it.
ExcelBackend::Headers RequestHeaders(const QString &token) {
	return {
		{ QStringLiteral("Authorization"), token },
		{ QStringLiteral("Content-Type"), QStringLiteral("application/json") },
	};
}

// A missing member, a value that is not a number and a number outside the int range all give 0, so
// callers can't tell these from a real 0. For example 3000000000 gives 0, and so does the string
// "7".
int NumberMember(const nlohmann::json &object, const char *name) {
	const auto i = object.find(name);
	if (i == object.end() || !i->is_number()) {
		return 0;
	}
	if (i->is_number_integer()) {
		const auto value = i->get<std::int64_t>();
		return (value < std::numeric_limits<int>::min()
			|| value > std::numeric_limits<int>::max())
			? 0
			: int(value);
	}
	// Fractions are cut toward zero, so 12.9 gives 12. The range is checked before the cast
	// because converting an out-of-range double to int is undefined; NaN fails both comparisons
	// and gives 0.
	const auto value = i->get<double>();
	return (value > double(std::numeric_limits<int>::min())
		&& value < double(std::numeric_limits<int>::max()))
		? int(value)
		: 0;
}

QString TextMember(const nlohmann::json &object, const char *name) {
	const auto i = object.find(name);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get<std::string>())
		: QString();
}

// The caller owns the new object. The storage key and the local name and path stay empty here, as
// the reply is not read for them.
ExcelFileParams *ParamsFromReply(const nlohmann::json &object) {
	return new ExcelFileParams{
		.fileId = NumberMember(object, "fileId"),
		.fileName = TextMember(object, "fileName"),
		.fileOriginalName = TextMember(object, "fileOriginalName"),
		.fileUrl = TextMember(object, "fileUrl"),
		.createTime = TextMember(object, "createTime"),
	};
}

// Without a back end the id is -1, and the table methods then write and look up rows under that
// id.
int CurrentUserId() {
	const auto backend = GetExcelBackend();
	return backend ? backend->userId() : -1;
}

Orm::Database *Table() {
	const auto database = Database::Database::instance();
	return database ? database->database() : nullptr;
}

Orm::Condition UserRows(int userId) {
	return Orm::Column("userId") == userId;
}

// One download's file and end, shared by its callbacks. The bytes go to a
// temporary file beside the target, which replaces the target only once
// the transfer is whole: a copy there stays as it was until then.
class Download final {
public:
	Download(
		QString path,
		QString key,
		std::function<void(bool, const QString&, const QString&)> done,
		bool sync)
	: _path(std::move(path))
	, _key(std::move(key))
	, _done(std::move(done))
	, _sync(sync) {
	}

	// The first block opens the file, so a transfer that fails before any data arrives never
	// creates a temporary one. After a failure the ended flag makes later blocks fall through.
	void block(const QByteArray &bytes) {
		if (_ended) {
			return;
		}
		if (!_file) {
			_file = std::make_unique<QSaveFile>(_path);
			if (!_file->open(QIODevice::WriteOnly)) {
				fail();
				return;
			}
		}
		// A short write counts as a failure like an error (-1) does, since a file with a gap must
		// not reach the commit.
		if (_file->write(bytes) != bytes.size()) {
			fail();
		}
	}

	// Takes the shared pointer to this same object so that the delayed report can keep it alive
	// after the transfer's callbacks are gone.
	void finished(const std::shared_ptr<Download> &self) {
		if (_ended) {
			return;
		}
		// A transfer without a single block has no file to hand on.
		if (!_file) {
			fail();
			return;
		}
		// The commit syncs the file before it renames it over the target.
		if (!_file->commit()) {
			fail();
			return;
		}
		_file = nullptr;
		base::Platform::SyncParentDirectory(_path);
		base::Platform::RemoveStaleSaveFiles(_path);
		// Set before the report, so a late block or error arriving during the delay can neither
		// touch the file nor report a second end.
		_ended = true;
		const auto report = [self] {
			if (self->_done) {
				self->_done(true, self->_path, self->_key);
			}
		};
		// A synchronous caller gets the report before this method returns; the timer would need a
		// running event loop on this thread.
		if (_sync) {
			report();
		} else {
			QTimer::singleShot(kDownloadDoneDelay, report);
		}
	}

	// Reports the failure once; the temporary file goes, the target stays.
	void fail() {
		if (_ended) {
			return;
		}
		// The flag is set before the callback runs, so a nested call can't report again. Dropping
		// the uncommitted QSaveFile discards its temporary file.
		_ended = true;
		_file = nullptr;
		if (_done) {
			_done(false, QString(), QString());
		}
	}

private:
	// Null before the first block and again after the end, whichever way the transfer ends.
	std::unique_ptr<QSaveFile> _file;
	QString _path;
	QString _key;
	std::function<void(bool, const QString&, const QString&)> _done;
	bool _sync = false;
	bool _ended = false;

};

} // namespace

void SetExcelBackend(std::shared_ptr<ExcelBackend> backend) {
	const auto lock = std::lock_guard(BackendMutex);
	Backend = std::move(backend);
}

// Returns a copy of the shared pointer, which keeps that back end alive for the caller even when
// another is installed meanwhile; null when none is set.
std::shared_ptr<ExcelBackend> GetExcelBackend() {
	const auto lock = std::lock_guard(BackendMutex);
	return Backend;
}

// Cuts at the first occurrence and keeps all that follows, a query string included:
// "x/business/app/a.xlsx?v=1" gives "business/app/a.xlsx?v=1".
QString ObjectKeyOfUrl(const QString &url) {
	const auto position = url.indexOf(kObjectPrefix);
	return (position < 0) ? url : url.mid(position);
}

// The object is created once, also when several threads ask first at the same time, and is not
// deleted. The pointer type is registered before anyone can get the instance.
DataExcelNetwork *DataExcelNetwork::instance() {
	static auto once = std::once_flag();
	static DataExcelNetwork *result = nullptr;
	std::call_once(once, [] {
		qRegisterMetaType<ExcelFileParams*>();
		result = new DataExcelNetwork();
	});
	return result;
}

bool DataExcelNetwork::requestExcelFileList(
		const QString &token,
		std::function<void(bool, QList<ExcelFileParams*>)> callback,
		int pageNum,
		int pageSize,
		const QString &fileName,
		bool sync) {
	const auto backend = GetExcelBackend();
	if (token.isEmpty() || !backend) {
		return false;
	}
	const auto query = ExcelBackend::Query{
		{ QStringLiteral("pageNum"), QString::number(pageNum) },
		{ QStringLiteral("pageSize"), QString::number(pageSize) },
		{ QStringLiteral("fileName"), fileName },
	};
	return backend->get(
		backend->excelFileListUrl(),
		sync,
		RequestHeaders(token),
		query,
		[=](QByteArray body) {
			// The inner handler borrows the callback by reference from the enclosing lambda, so it
			// relies on being run before parseJson returns.
			backend->parseJson(body, [&](const nlohmann::json &data) {
				if (!data.is_object()) {
					return;
				}
				const auto rows = data.find("rows");
				if (rows == data.end() || !rows->is_array()) {
					return;
				}
				auto result = QList<ExcelFileParams*>();
				for (const auto &row : *rows) {
					// A row that is not an object still yields an entry, with zeros and empty
					// texts, so the list stays as long as the reply's array.
					result.push_back(ParamsFromReply(row.is_object()
						? row
						: nlohmann::json::object()));
				}
				if (callback) {
					callback(true, result);
				} else {
					// With no receiver to take ownership the records are deleted here.
					qDeleteAll(result);
				}
			});
		},
		[=](QNetworkReply::NetworkError) {
			if (callback) {
				callback(false, {});
			}
		});
}

bool DataExcelNetwork::requestUploadFile(
		const QString &token,
		std::function<void(bool, ExcelFileParams*)> callback,
		QString fileOriginalName,
		QString fileUrl,
		QString replaceFlag,
		bool sync) {
	const auto backend = GetExcelBackend();
	if (token.isEmpty() || !backend) {
		return false;
	}
	const auto body = nlohmann::json{
		{ "fileOriginalName", fileOriginalName.toStdString() },
		{ "fileUrl", fileUrl.toStdString() },
		{ "replaceFlag", replaceFlag.toStdString() },
	};
	return backend->post(
		backend->uploadExcelUrl(),
		QByteArray::fromStdString(body.dump()),
		sync,
		RequestHeaders(token),
		[=](QByteArray reply) {
			backend->parseJson(reply, [&](const nlohmann::json &data) {
				if (!data.is_object() || data.empty()) {
					return;
				}
				const auto params = ParamsFromReply(data);
				if (callback) {
					callback(true, params);
				} else {
					delete params;
				}
			});
		},
		[=](QNetworkReply::NetworkError) {
			if (callback) {
				callback(false, nullptr);
			}
		});
}

bool DataExcelNetwork::requestDeleteFileList(
		const QString &token,
		std::function<void(bool)> callback,
		QList<int> fileIds,
		bool sync) {
	const auto backend = GetExcelBackend();
	if (token.isEmpty() || !backend) {
		return false;
	}
	auto ids = nlohmann::json::array();
	for (const auto id : fileIds) {
		ids.push_back(id);
	}
	// The pair with a string in front makes this an object, so the ids 3 and 7 are sent as
	// {"idList":[3,7]}.
	const auto body = nlohmann::json{ { "idList", ids } };
	return backend->post(
		backend->excelDeleteFileUrl(),
		QByteArray::fromStdString(body.dump()),
		sync,
		RequestHeaders(token),
		[=](QByteArray reply) {
			// No data handler is needed: the result of the parsing alone decides what the callback
			// is told.
			const auto done = backend->parseJson(reply, nullptr);
			if (callback) {
				callback(done);
			}
		},
		[=](QNetworkReply::NetworkError) {
			if (callback) {
				callback(false);
			}
		});
}

bool DataExcelNetwork::requestDownloadFile(
		QString url,
		QString localPath,
		std::function<void(bool, const QString&, const QString&)> done,
		std::function<void(long long, long long)> progress,
		std::function<void(long long)> size,
		bool sync) {
	const auto backend = GetExcelBackend();
	if (!backend) {
		return false;
	}
	// The callbacks below share this object, so whichever of them ends the transfer first settles
	// the outcome for the others. It lives as long as one of them, or a pending report, holds it.
	const auto download = std::make_shared<Download>(
		localPath,
		ObjectKeyOfUrl(url),
		std::move(done),
		sync);
	return backend->download(
		url,
		sync,
		[=] { download->finished(download); },
		[=](QByteArray block) { download->block(block); },
		[=](qint64 received, qint64 total) {
			if (progress) {
				progress(received, total);
			}
		},
		[=](QNetworkReply::NetworkError) { download->fail(); },
		[=](qint64 total) {
			if (size) {
				size(total);
			}
		});
}

void DataExcelNetwork::addFileParamsToDatabase(ExcelFileParams *params) {
	const auto table = Table();
	if (!params || !table) {
		return;
	}
	// Read once, so that the delete and the insert below concern the same user.
	const auto userId = CurrentUserId();
	auto row = Database::Dao::ExcelRecord();
	row.isAutoIncrement = true;
	row.dt = QDateTime::currentSecsSinceEpoch();
	row.rFileName = params->fileOriginalName.toStdString();
	row.rFileUrl = params->fileUrl.toStdString();
	row.rOssPath = params->ossPath.toStdString();
	row.rFileId = params->fileId;
	row.lFileName = params->localFileName.toStdString();
	row.lFileUrl = params->localPath.toStdString();
	row.userId = userId;
	// The old row is deleted first so that a file keeps one row per user. If the delete fails, the
	// insert is not tried and the transaction gets false.
	table->runTransaction([&] {
		return table->deleteObjects(
				Database::kExcelRecordTable,
				UserRows(userId) && (Orm::Column("rFileId") == params->fileId))
			&& table->insertObject(row, Database::kExcelRecordTable);
	});
}

void DataExcelNetwork::deleteFileParamsFromDatabase(int fileId) {
	if (const auto table = Table()) {
		table->deleteObjects(
			Database::kExcelRecordTable,
			UserRows(CurrentUserId()) && (Orm::Column("rFileId") == fileId));
	}
}

void DataExcelNetwork::deleteFileParamsFromDatabase() {
	if (const auto table = Table()) {
		table->deleteObjects(Database::kExcelRecordTable);
	}
}

std::optional<Database::Dao::ExcelRecord>
DataExcelNetwork::getFileParamsFromDatabase(int fileId) {
	const auto table = Table();
	if (!table) {
		return std::nullopt;
	}
	return table->getFirstObject<Database::Dao::ExcelRecord>(
		Database::kExcelRecordTable,
		UserRows(CurrentUserId()) && (Orm::Column("rFileId") == fileId));
}

std::optional<Database::Dao::ExcelRecord>
DataExcelNetwork::getFileParamsFromDatabase(const QString &localPath) {
	const auto table = Table();
	if (!table) {
		return std::nullopt;
	}
	// Compares with the path text stored when the row was added, so the same file spelled with
	// another path form is not found.
	return table->getFirstObject<Database::Dao::ExcelRecord>(
		Database::kExcelRecordTable,
		UserRows(CurrentUserId())
			&& (Orm::Column("lFileUrl") == localPath.toStdString()));
}

} // namespace Data
