#pragma once

#include "database/orm/value.h"

#include <string>
#include <vector>

namespace Orm {

// A WHERE clause made of column comparisons. The values are always bound
// as statement parameters; only column names reach the SQL text.
class Condition {
public:
	Condition() = default;

	[[nodiscard]] bool empty() const {
		return _sql.empty();
	}
	[[nodiscard]] const std::string &sql() const {
		return _sql;
	}
	[[nodiscard]] const std::vector<Value> &parameters() const {
		return _parameters;
	}

	friend Condition operator&&(const Condition &a, const Condition &b);
	friend Condition operator||(const Condition &a, const Condition &b);
	friend Condition operator!(const Condition &a);

private:
	friend class Column;

	Condition(std::string sql, std::vector<Value> parameters);
	[[nodiscard]] static Condition Join(
		const Condition &a,
		const Condition &b,
		const char *op);

	std::string _sql;
	std::vector<Value> _parameters;

};

struct Order {
	std::string column;
	bool descending = false;
};
using Orders = std::vector<Order>;

class Column {
public:
	explicit Column(std::string name);

	[[nodiscard]] const std::string &name() const {
		return _name;
	}

	Condition operator==(Value value) const;
	Condition operator!=(Value value) const;
	Condition operator<(Value value) const;
	Condition operator<=(Value value) const;
	Condition operator>(Value value) const;
	Condition operator>=(Value value) const;
	[[nodiscard]] Condition isNull() const;

	[[nodiscard]] Order asc() const;
	[[nodiscard]] Order desc() const;

private:
	[[nodiscard]] Condition compare(const char *op, Value value) const;

	std::string _name;

};

// Identifiers are always quoted, so a name can never end the statement.
[[nodiscard]] std::string QuoteIdentifier(std::string_view name);

} // namespace Orm
