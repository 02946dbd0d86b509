#pragma once

#include "database/orm/binding.h"
#include "database/orm/condition.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace Orm {

enum class ErrorLevel {
	Debug = 2,
	Warning = 3,
	Notice = 4,
	Error = 5,
	Fatal = 6,
};

struct Error {
	ErrorLevel level = ErrorLevel::Error;
	int code = 0;
	std::string message;
	std::string sql;
	std::string path;

	// "Code: 26, Message: file is not a database, SQL: ..., Path: ...".
	// The SQL holds placeholders only, never the bound values.
	[[nodiscard]] std::string description() const;
};

using ErrorTracer = std::function<void(const Error &)>;

// One SQLCipher database file. Every operation is safe from any thread:
// the connection is opened in serialized mode and a transaction holds the
// connection for its thread until it ends. Failures return false (or no
// rows) and are reported to the process-wide error tracer.
class Database {
public:
	// Creates the missing folders and opens (or creates) the file.
	explicit Database(std::string path);
	Database(const Database &) = delete;
	Database &operator=(const Database &) = delete;
	~Database();

	// The tracer gets every error of every database, on the failing thread.
	static void SetGlobalErrorTracer(ErrorTracer tracer);

	[[nodiscard]] const std::string &path() const {
		return _path;
	}
	[[nodiscard]] bool isOpened() const;

	bool setCipherKey(std::string_view key, int pageSize);

	// Runs a read of the schema: false when the file can't be read, for
	// example under a wrong key.
	[[nodiscard]] bool canRead();

	// Creates the table with every column of the binding when it is
	// missing, otherwise adds the binding's columns the table lacks.
	template <typename Row>
	bool createTable(std::string_view table) {
		return createTable(table, Row::getObjectRelationBinding().columns());
	}

	// An index of one column, made when missing.
	bool createIndex(std::string_view table, std::string_view column) {
		return createIndex(
			table,
			std::string(table) + '_' + std::string(column),
			{ std::string(column) });
	}

	template <typename Row>
	bool insertObject(const Row &row, std::string_view table) {
		return insertRow(row, table, false);
	}

	template <typename Row>
	bool insertOrReplaceObject(const Row &row, std::string_view table) {
		return insertRow(row, table, true);
	}

	template <typename Row>
	[[nodiscard]] std::optional<Row> getFirstObject(
			std::string_view table,
			const Condition &where = {},
			const Orders &orders = {}) {
		auto result = std::optional<Row>();
		const auto &binding = Row::getObjectRelationBinding();
		select(table, binding.names(), where, orders, 1, [&](
				const ColumnReader &reader) {
			binding.read(result.emplace(), reader);
		});
		return result;
	}

	// At most limit rows when it is above 0; empty when the read failed.
	template <typename Row>
	[[nodiscard]] std::vector<Row> getAllObjects(
			std::string_view table,
			const Condition &where = {},
			const Orders &orders = {},
			int limit = 0) {
		auto result = readAllObjects<Row>(table, where, orders, limit);
		return result ? std::move(*result) : std::vector<Row>();
	}

	// The same read, telling a failed one (nullopt) from no rows.
	template <typename Row>
	[[nodiscard]] std::optional<std::vector<Row>> readAllObjects(
			std::string_view table,
			const Condition &where = {},
			const Orders &orders = {},
			int limit = 0) {
		auto result = std::vector<Row>();
		const auto &binding = Row::getObjectRelationBinding();
		const auto done = select(
			table,
			binding.names(),
			where,
			orders,
			std::max(limit, 0),
			[&](const ColumnReader &reader) {
				binding.read(result.emplace_back(), reader);
			});
		if (!done) {
			return std::nullopt;
		}
		return result;
	}

	// Sets the given columns of the matching rows to the row's values.
	template <typename Row>
	bool updateRows(
			std::string_view table,
			const Row &row,
			const std::vector<std::string> &columns,
			const Condition &where = {}) {
		const auto &binding = Row::getObjectRelationBinding();
		auto values = std::vector<Value>();
		values.reserve(columns.size());
		for (const auto &column : columns) {
			const auto index = binding.indexOf(column);
			if (!index) {
				return reportMisuse("No such column: " + column);
			}
			values.push_back(binding.get(row, *index));
		}
		return update(table, columns, values, where);
	}

	bool updateRows(
		std::string_view table,
		const std::string &column,
		Value value,
		const Condition &where = {});

	bool deleteObjects(std::string_view table, const Condition &where = {});

	// Creates the index over the columns when it is missing.
	bool createIndex(
		std::string_view table,
		std::string_view name,
		const std::vector<std::string> &columns);

	// Runs the body in one transaction: committed when it returns true,
	// rolled back otherwise. A nested call joins the outer transaction.
	bool runTransaction(const std::function<bool()> &body);

private:
	class Statement;

	template <typename Row>
	bool insertRow(const Row &row, std::string_view table, bool replace) {
		const auto &binding = Row::getObjectRelationBinding();
		const auto &columns = binding.columns();
		auto names = std::vector<std::string>();
		auto values = std::vector<Value>();
		for (auto i = std::size_t(); i != columns.size(); ++i) {
			if (row.isAutoIncrement && columns[i].autoIncrement) {
				continue;
			}
			names.push_back(columns[i].name);
			values.push_back(binding.get(row, i));
		}
		auto rowId = std::int64_t();
		if (!insert(table, names, values, replace, &rowId)) {
			return false;
		}
		if (row.isAutoIncrement) {
			*row.lastInsertedRowID = rowId;
		}
		return true;
	}

	bool createTable(
		std::string_view table,
		const std::vector<ColumnDef> &columns);
	bool insert(
		std::string_view table,
		const std::vector<std::string> &columns,
		const std::vector<Value> &values,
		bool replace,
		std::int64_t *rowId);
	bool select(
		std::string_view table,
		const std::vector<std::string> &columns,
		const Condition &where,
		const Orders &orders,
		int limit,
		const std::function<void(const ColumnReader &)> &row);
	bool update(
		std::string_view table,
		const std::vector<std::string> &columns,
		const std::vector<Value> &values,
		const Condition &where);
	bool execute(const std::string &sql, const std::vector<Value> &values = {});
	bool reportMisuse(const std::string &message);
	void report(int code, const std::string &sql);

	const std::string _path;
	sqlite3 *_handle = nullptr;
	std::recursive_mutex _mutex;
	int _transactionDepth = 0;

};

} // namespace Orm
