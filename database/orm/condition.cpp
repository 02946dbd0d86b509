#include "database/orm/condition.h"

namespace Orm {

std::string QuoteIdentifier(std::string_view name) {
	auto result = std::string("\"");
	for (const auto ch : name) {
		if (ch == '"') {
			result += '"';
		}
		result += ch;
	}
	result += '"';
	return result;
}

Condition::Condition(std::string sql, std::vector<Value> parameters)
: _sql(std::move(sql))
, _parameters(std::move(parameters)) {
}

Condition Condition::Join(
		const Condition &a,
		const Condition &b,
		const char *op) {
	auto parameters = a._parameters;
	parameters.insert(end(parameters), begin(b._parameters), end(b._parameters));
	return Condition(
		'(' + a._sql + ") " + op + " (" + b._sql + ')',
		std::move(parameters));
}

Condition operator&&(const Condition &a, const Condition &b) {
	if (a.empty() || b.empty()) {
		return a.empty() ? b : a;
	}
	return Condition::Join(a, b, "AND");
}

Condition operator||(const Condition &a, const Condition &b) {
	if (a.empty() || b.empty()) {
		// An empty condition matches every row.
		return Condition();
	}
	return Condition::Join(a, b, "OR");
}

Condition operator!(const Condition &a) {
	return a.empty()
		? Condition("0", {})
		: Condition("NOT (" + a._sql + ')', a._parameters);
}

Column::Column(std::string name) : _name(std::move(name)) {
}

Condition Column::compare(const char *op, Value value) const {
	return Condition(
		QuoteIdentifier(_name) + ' ' + op + " ?",
		{ std::move(value) });
}

Condition Column::operator==(Value value) const {
	return value.isNull() ? isNull() : compare("=", std::move(value));
}

Condition Column::operator!=(Value value) const {
	return value.isNull() ? !isNull() : compare("!=", std::move(value));
}

Condition Column::operator<(Value value) const {
	return compare("<", std::move(value));
}

Condition Column::operator<=(Value value) const {
	return compare("<=", std::move(value));
}

Condition Column::operator>(Value value) const {
	return compare(">", std::move(value));
}

Condition Column::operator>=(Value value) const {
	return compare(">=", std::move(value));
}

Condition Column::isNull() const {
	return Condition(QuoteIdentifier(_name) + " IS NULL", {});
}

Order Column::asc() const {
	return { _name, false };
}

Order Column::desc() const {
	return { _name, true };
}

} // namespace Orm
