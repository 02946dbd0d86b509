#pragma once

#include "database/orm/database.h"
#include "database/tables.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace Database {

// Table names of "editor.db", in creation order.
inline constexpr auto kLabelTable = "label";
inline constexpr auto kTemplateTable = "template";
inline constexpr auto kMachineTypeTable = "machine_type";
inline constexpr auto kRemoteFontTable = "remote_font";
inline constexpr auto kExcelRecordTable = "excelRecord";
inline constexpr auto kTemplateRecordTable = "templateRecord";
inline constexpr auto kRecentlyUsedTable = "recentlyUsed";
inline constexpr auto kEventTrackingRecordTable = "eventTrackingRecord";

// The passphrase the build was configured with.
[[nodiscard]] QByteArray DefaultPassphrase();

struct Settings {
	QString workingDir;
	QByteArray passphrase = DefaultPassphrase();
};

// "Korvid/db/editor.db" inside the working folder.
[[nodiscard]] QString FilePath(const QString &workingDir);

// The application core installs where the working folder and the
// passphrase come from before the first use of instance().
void SetSettingsProvider(std::function<Settings()> provider);

// The index of the usage-event queue's same-event lookup.
bool CreateEventTrackingIndex(Orm::Database &database);

class Database final {
public:
	// Opens the file of the settings, installs the error tracer and creates
	// the tables. Failures are traced; the object is usable regardless.
	explicit Database(const Settings &settings);

	[[nodiscard]] static Database *instance();

	[[nodiscard]] Orm::Database *database() const;

	// The templateRecord row with that id, into record; false when there is
	// none or the read failed, with record unchanged.
	bool getTemplateRecord(int id, Dao::TemplateRecord &record) const;

private:
	class Impl;

	std::shared_ptr<Impl> _impl;

	static Database *_instance;

};

} // namespace Database
