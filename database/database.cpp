#include "database/database.h"

#include "base/logs.h"

#include <QtCore/QDir>

#include <mutex>

namespace Database {
namespace {

// Everything else of the cipher is the linked SQLCipher's own default, so
// the file has that version's format (3.x on Debian 12).
constexpr auto kCipherPageSize = 4096;

std::mutex ProviderMutex;
std::function<Settings()> Provider;

void TraceError(const Orm::Error &error) {
	const auto text = QString::fromStdString(error.description());
	if (error.level == Orm::ErrorLevel::Fatal) {
		qCritical("WCDB fatal error: %s", qUtf8Printable(text));
	} else {
		qDebug("%s", qUtf8Printable(text));
	}
}

} // namespace

class Database::Impl final {
public:
	void init(const Settings &settings);

	[[nodiscard]] Orm::Database *database() const {
		return _database.get();
	}

private:
	std::unique_ptr<Orm::Database> _database;

};

Database *Database::_instance = nullptr;

QByteArray DefaultPassphrase() {
	return QByteArray(KORVID_DATABASE_PASSPHRASE);
}

QString FilePath(const QString &workingDir) {
	const auto relative = QString("Korvid/db/editor.db");
	return workingDir.endsWith('/')
		? workingDir + relative
		: workingDir + '/' + relative;
}

void SetSettingsProvider(std::function<Settings()> provider) {
	const auto lock = std::lock_guard(ProviderMutex);
	Provider = std::move(provider);
}

void Database::Impl::init(const Settings &settings) {
	const auto path = FilePath(settings.workingDir);
	Orm::Database::SetGlobalErrorTracer(TraceError);
	_database = std::make_unique<Orm::Database>(path.toStdString());
	_database->setCipherKey(
		std::string_view(
			settings.passphrase.constData(),
			settings.passphrase.size()),
		kCipherPageSize);
	if (!_database->isOpened()) {
		LOG(("Database Error: could not open '%1'; "
			"the local data is not available in this run.").arg(path));
	} else if (!_database->canRead()) {
		LOG(("Database Error: could not read '%1', "
			"the file is damaged or was written under another passphrase; "
			"the local data is not available in this run.").arg(path));
	}
}

Database::Database(const Settings &settings)
: _impl(std::make_shared<Impl>()) {
	_impl->init(settings);
	auto &database = *_impl->database();
	database.createTable<Dao::Label>(kLabelTable);
	database.createTable<Dao::Template>(kTemplateTable);
	database.createTable<Dao::MachineType>(kMachineTypeTable);
	database.createTable<Dao::RemoteFont>(kRemoteFontTable);
	database.createTable<Dao::ExcelRecord>(kExcelRecordTable);
	database.createTable<Dao::TemplateRecord>(kTemplateRecordTable);
	database.createTable<Dao::RecentlyUsed>(kRecentlyUsedTable);
	// The home page lists read the newest rows first.
	database.createIndex(kTemplateRecordTable, "udt");
	database.createIndex(kRecentlyUsedTable, "udt");
	database.createTable<Dao::EventTrackingRecord>(kEventTrackingRecordTable);
	CreateEventTrackingIndex(database);
}

bool CreateEventTrackingIndex(Orm::Database &database) {
	return database.createIndex(
		kEventTrackingRecordTable,
		"eventTrackingRecord_sameEvent",
		{
			"cEventType",
			"cEventTypeName",
			"cLanguage",
			"cSystem",
			"cModel",
			"cValue",
			"cElement",
			"cType",
			"cTime",
		});
}

Database *Database::instance() {
	static auto once = std::once_flag();
	std::call_once(once, [] {
		// The launcher makes the working folder the current folder.
		auto settings = Settings{ .workingDir = QDir::currentPath() };
		{
			const auto lock = std::lock_guard(ProviderMutex);
			if (Provider) {
				settings = Provider();
			}
		}
		_instance = new Database(settings);
	});
	return _instance;
}

Orm::Database *Database::database() const {
	return _impl->database();
}

bool Database::getTemplateRecord(int id, Dao::TemplateRecord &record) const {
	const auto found = database()->getFirstObject<Dao::TemplateRecord>(
		kTemplateRecordTable,
		Orm::Column("id") == id);
	if (!found) {
		return false;
	}
	const auto insertion = static_cast<const Orm::Object &>(record);
	record = *found;
	static_cast<Orm::Object &>(record) = insertion;
	return true;
}

} // namespace Database
