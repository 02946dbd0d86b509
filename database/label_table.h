#pragma once

#include "core/global.h"
#include "database/tables.h"

#include <functional>

namespace Orm {
class Database;
} // namespace Orm

namespace Database {

// The label stocks of Global in the "label" table.
class LabelTable final : public Global::LabelTable {
public:
	// The database is asked for at each use, so that installing the table
	// doesn't open the file.
	explicit LabelTable(std::function<Orm::Database*()> database);

	std::optional<Core::Label> findById(const QString &labelId) override;
	std::optional<Core::Label> findByName(const QString &labelName) override;
	bool insertOrReplace(const Core::Label &label, int languageType) override;
	bool updatePreviewLocalPath(
		const QString &labelId,
		const QString &path) override;

	[[nodiscard]] static Core::Label FromRow(const Dao::Label &row);
	[[nodiscard]] static Dao::Label ToRow(
		const Core::Label &label,
		int languageType);

private:
	std::function<Orm::Database*()> _database;

};

// Gives Global the label table of Database::instance().
void InstallLabelTable();

} // namespace Database
