#include "database/orm/database.h"

#include <sqlcipher/sqlite3.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace Orm {
namespace {

std::mutex TracerMutex;
std::shared_ptr<const ErrorTracer> Tracer;

void Trace(const Error &error) {
	auto tracer = std::shared_ptr<const ErrorTracer>();
	{
		const auto lock = std::lock_guard(TracerMutex);
		tracer = Tracer;
	}
	if (tracer && *tracer) {
		(*tracer)(error);
	}
}

[[nodiscard]] ErrorLevel LevelOf(int code) {
	switch (code & 0xFF) {
	case SQLITE_CORRUPT:
	case SQLITE_NOTADB:
	case SQLITE_CANTOPEN:
		return ErrorLevel::Fatal;
	}
	return ErrorLevel::Error;
}

[[nodiscard]] const char *TypeName(ColumnType type) {
	switch (type) {
	case ColumnType::Integer: return "INTEGER";
	case ColumnType::Real: return "REAL";
	case ColumnType::Text: return "TEXT";
	}
	return "";
}

// A literal for a DEFAULT clause; the value comes from a row binding.
[[nodiscard]] std::string Literal(const Value &value) {
	struct Visitor {
		std::string operator()(std::monostate) const {
			return "NULL";
		}
		std::string operator()(std::int64_t v) const {
			return std::to_string(v);
		}
		std::string operator()(double v) const {
			auto buffer = std::array<char, 32>();
			std::snprintf(buffer.data(), buffer.size(), "%.17g", v);
			return buffer.data();
		}
		std::string operator()(const std::string &v) const {
			auto result = std::string("'");
			for (const auto ch : v) {
				if (ch == '\'') {
					result += '\'';
				}
				result += ch;
			}
			return result + '\'';
		}
	};
	return std::visit(Visitor(), value.data());
}

[[nodiscard]] std::string ColumnDefinition(
		const ColumnDef &column,
		bool withKey) {
	auto result = QuoteIdentifier(column.name) + ' ' + TypeName(column.type);
	if (withKey && column.primaryKey) {
		result += " PRIMARY KEY";
		if (column.autoIncrement) {
			result += " AUTOINCREMENT";
		}
	}
	if (!column.defaultValue.isNull()) {
		result += " DEFAULT " + Literal(column.defaultValue);
	}
	return result;
}

[[nodiscard]] std::string JoinNames(
		const std::vector<std::string> &names,
		const char *suffix = "") {
	auto result = std::string();
	for (const auto &name : names) {
		if (!result.empty()) {
			result += ", ";
		}
		result += QuoteIdentifier(name) + suffix;
	}
	return result;
}

} // namespace

std::string Error::description() const {
	auto result = "Code: " + std::to_string(code) + ", Message: " + message;
	if (!sql.empty()) {
		result += ", SQL: " + sql;
	}
	if (!path.empty()) {
		result += ", Path: " + path;
	}
	return result;
}

class Database::Statement final : public ColumnReader {
public:
	Statement(Database &database, std::string sql)
	: _database(database)
	, _sql(std::move(sql)) {
		if (!_database._handle) {
			_database.report(SQLITE_CANTOPEN, _sql);
			return;
		}
		const auto result = sqlite3_prepare_v2(
			_database._handle,
			_sql.c_str(),
			int(_sql.size()),
			&_statement,
			nullptr);
		if (result != SQLITE_OK) {
			_database.report(result, _sql);
		}
	}
	Statement(const Statement &) = delete;
	Statement &operator=(const Statement &) = delete;
	~Statement() {
		sqlite3_finalize(_statement);
	}

	[[nodiscard]] bool bind(const std::vector<Value> &values) {
		if (!_statement) {
			return false;
		}
		auto index = 0;
		for (const auto &value : values) {
			if (!bind(++index, value)) {
				return false;
			}
		}
		return true;
	}

	// True for a row, false when done or failed (see failed()).
	[[nodiscard]] bool step() {
		if (!_statement || _failed) {
			return false;
		}
		const auto result = sqlite3_step(_statement);
		if (result == SQLITE_ROW) {
			return true;
		} else if (result != SQLITE_DONE) {
			_failed = true;
			_database.report(result, _sql);
		}
		return false;
	}

	// Runs a statement that returns no rows we need.
	[[nodiscard]] bool run() {
		while (step()) {
		}
		return !failed();
	}

	[[nodiscard]] bool failed() const {
		return !_statement || _failed;
	}

	bool isNull(int index) const override {
		return sqlite3_column_type(_statement, index) == SQLITE_NULL;
	}
	std::int64_t integer(int index) const override {
		return sqlite3_column_int64(_statement, index);
	}
	double real(int index) const override {
		return sqlite3_column_double(_statement, index);
	}
	std::string text(int index) const override {
		const auto data = sqlite3_column_text(_statement, index);
		const auto size = sqlite3_column_bytes(_statement, index);
		return data
			? std::string(reinterpret_cast<const char*>(data), size)
			: std::string();
	}

private:
	[[nodiscard]] bool bind(int index, const Value &value) {
		const auto result = std::visit([&](const auto &v) {
			using T = std::decay_t<decltype(v)>;
			if constexpr (std::is_same_v<T, std::monostate>) {
				return sqlite3_bind_null(_statement, index);
			} else if constexpr (std::is_same_v<T, std::int64_t>) {
				return sqlite3_bind_int64(_statement, index, v);
			} else if constexpr (std::is_same_v<T, double>) {
				return sqlite3_bind_double(_statement, index, v);
			} else {
				return sqlite3_bind_text64(
					_statement,
					index,
					v.data(),
					v.size(),
					SQLITE_TRANSIENT,
					SQLITE_UTF8);
			}
		}, value.data());
		if (result != SQLITE_OK) {
			_failed = true;
			_database.report(result, _sql);
			return false;
		}
		return true;
	}

	Database &_database;
	const std::string _sql;
	sqlite3_stmt *_statement = nullptr;
	bool _failed = false;

};

Database::Database(std::string path) : _path(std::move(path)) {
	auto error = std::error_code();
	const auto folder = std::filesystem::path(_path).parent_path();
	if (!folder.empty()) {
		std::filesystem::create_directories(folder, error);
	}
	const auto flags = SQLITE_OPEN_READWRITE
		| SQLITE_OPEN_CREATE
		| SQLITE_OPEN_FULLMUTEX;
	const auto result = sqlite3_open_v2(
		_path.c_str(),
		&_handle,
		flags,
		nullptr);
	if (result != SQLITE_OK) {
		report(result, std::string());
		sqlite3_close(_handle);
		_handle = nullptr;
	} else {
		sqlite3_extended_result_codes(_handle, 1);
	}
}

Database::~Database() {
	sqlite3_close(_handle);
}

void Database::SetGlobalErrorTracer(ErrorTracer tracer) {
	auto shared = std::make_shared<const ErrorTracer>(std::move(tracer));
	const auto lock = std::lock_guard(TracerMutex);
	Tracer = std::move(shared);
}

bool Database::isOpened() const {
	return _handle != nullptr;
}

bool Database::setCipherKey(std::string_view key, int pageSize) {
	const auto lock = std::lock_guard(_mutex);
	if (!_handle) {
		report(SQLITE_CANTOPEN, std::string());
		return false;
	}
	const auto result = sqlite3_key_v2(
		_handle,
		"main",
		key.data(),
		int(key.size()));
	if (result != SQLITE_OK) {
		// The statement text is not given: it would hold the key.
		report(result, std::string());
		return false;
	}
	return execute("PRAGMA cipher_page_size = " + std::to_string(pageSize));
}

bool Database::canRead() {
	const auto lock = std::lock_guard(_mutex);
	auto statement = Statement(*this, "SELECT count(*) FROM sqlite_master");
	return statement.run();
}

bool Database::createTable(
		std::string_view table,
		const std::vector<ColumnDef> &columns) {
	return runTransaction([&] {
		auto definitions = std::string();
		for (const auto &column : columns) {
			if (!definitions.empty()) {
				definitions += ", ";
			}
			definitions += ColumnDefinition(column, true);
		}
		const auto quoted = QuoteIdentifier(table);
		if (!execute(
				"CREATE TABLE IF NOT EXISTS " + quoted
				+ '(' + definitions + ')')) {
			return false;
		}
		auto existing = std::set<std::string>();
		auto info = Statement(*this, "PRAGMA table_info(" + quoted + ')');
		while (info.step()) {
			existing.insert(info.text(1));
		}
		if (info.failed()) {
			return false;
		}
		for (const auto &column : columns) {
			if (!existing.contains(column.name)
				&& !execute("ALTER TABLE " + quoted + " ADD COLUMN "
					+ ColumnDefinition(column, false))) {
				return false;
			}
		}
		return true;
	});
}

bool Database::insert(
		std::string_view table,
		const std::vector<std::string> &columns,
		const std::vector<Value> &values,
		bool replace,
		std::int64_t *rowId) {
	auto placeholders = std::string();
	for (auto i = std::size_t(); i != values.size(); ++i) {
		placeholders += i ? ", ?" : "?";
	}
	const auto sql = std::string(replace ? "INSERT OR REPLACE" : "INSERT")
		+ " INTO " + QuoteIdentifier(table)
		+ '(' + JoinNames(columns) + ") VALUES(" + placeholders + ')';
	const auto lock = std::lock_guard(_mutex);
	if (!execute(sql, values)) {
		return false;
	}
	*rowId = sqlite3_last_insert_rowid(_handle);
	return true;
}

bool Database::select(
		std::string_view table,
		const std::vector<std::string> &columns,
		const Condition &where,
		const Orders &orders,
		int limit,
		const std::function<void(const ColumnReader &)> &row) {
	auto sql = "SELECT " + JoinNames(columns) + " FROM " + QuoteIdentifier(table);
	if (!where.empty()) {
		sql += " WHERE " + where.sql();
	}
	for (auto i = std::size_t(); i != orders.size(); ++i) {
		sql += i ? ", " : " ORDER BY ";
		sql += QuoteIdentifier(orders[i].column);
		sql += orders[i].descending ? " DESC" : " ASC";
	}
	if (limit > 0) {
		sql += " LIMIT " + std::to_string(limit);
	}
	const auto lock = std::lock_guard(_mutex);
	auto statement = Statement(*this, sql);
	if (!statement.bind(where.parameters())) {
		return false;
	}
	while (statement.step()) {
		row(statement);
	}
	return !statement.failed();
}

bool Database::update(
		std::string_view table,
		const std::vector<std::string> &columns,
		const std::vector<Value> &values,
		const Condition &where) {
	if (columns.empty()) {
		return reportMisuse("No columns to update");
	}
	auto sql = "UPDATE " + QuoteIdentifier(table)
		+ " SET " + JoinNames(columns, " = ?");
	auto parameters = values;
	if (!where.empty()) {
		sql += " WHERE " + where.sql();
		parameters.insert(
			end(parameters),
			begin(where.parameters()),
			end(where.parameters()));
	}
	return execute(sql, parameters);
}

bool Database::updateRows(
		std::string_view table,
		const std::string &column,
		Value value,
		const Condition &where) {
	return update(table, { column }, { std::move(value) }, where);
}

bool Database::deleteObjects(std::string_view table, const Condition &where) {
	auto sql = "DELETE FROM " + QuoteIdentifier(table);
	if (!where.empty()) {
		sql += " WHERE " + where.sql();
	}
	return execute(sql, where.parameters());
}

bool Database::createIndex(
		std::string_view table,
		std::string_view name,
		const std::vector<std::string> &columns) {
	if (columns.empty()) {
		return reportMisuse("An index needs columns.");
	}
	auto sql = "CREATE INDEX IF NOT EXISTS " + QuoteIdentifier(name)
		+ " ON " + QuoteIdentifier(table) + " (";
	for (auto i = std::size_t(); i != columns.size(); ++i) {
		sql += (i ? ", " : "") + QuoteIdentifier(columns[i]);
	}
	sql += ")";
	return execute(sql);
}

bool Database::runTransaction(const std::function<bool()> &body) {
	const auto lock = std::lock_guard(_mutex);
	if (_transactionDepth > 0) {
		++_transactionDepth;
		const auto result = body();
		--_transactionDepth;
		return result;
	}
	if (!execute("BEGIN IMMEDIATE")) {
		return false;
	}
	++_transactionDepth;
	const auto result = body();
	--_transactionDepth;
	if (result && execute("COMMIT")) {
		return true;
	}
	execute("ROLLBACK");
	return false;
}

bool Database::execute(
		const std::string &sql,
		const std::vector<Value> &values) {
	const auto lock = std::lock_guard(_mutex);
	auto statement = Statement(*this, sql);
	return statement.bind(values) && statement.run();
}

bool Database::reportMisuse(const std::string &message) {
	Trace({
		.level = ErrorLevel::Error,
		.code = SQLITE_MISUSE,
		.message = message,
		.path = _path,
	});
	return false;
}

void Database::report(int code, const std::string &sql) {
	auto message = std::string(sqlite3_errstr(code));
	if (_handle && sqlite3_errcode(_handle) == code) {
		message = sqlite3_errmsg(_handle);
	}
	Trace({
		.level = LevelOf(code),
		.code = code,
		.message = std::move(message),
		.sql = sql,
		.path = _path,
	});
}

} // namespace Orm
