#include "base/options.h"

#include "base/assertion.h"
#include "base/flat_map.h"

#include <gsl/gsl>

#include <cstring>

namespace base::options {
namespace details {
namespace {

struct CompareIds {
	bool operator()(const char *a, const char *b) const {
		return std::strcmp(a, b) < 0;
	}
};

using OptionsMap = base::flat_map<
	const char*,
	gsl::not_null<BasicOption*>,
	CompareIds>;

OptionsMap &Map() {
	static auto result = OptionsMap();
	return result;
}

} // namespace

BasicOption::BasicOption(
	const char id[],
	const char name[],
	const char description[],
	ValueType defaultValue,
	ScopeType scope,
	bool restartRequired)
: _value(defaultValue)
, _defaultValue(std::move(defaultValue))
, _id(QString::fromUtf8(id))
, _name(QString::fromUtf8(name))
, _description(QString::fromUtf8(description))
, _scope(std::move(scope))
, _restartRequired(restartRequired) {
	const auto ok = Map().emplace(id, gsl::not_null<BasicOption*>(this)).second;
	Assert(ok);
}

void BasicOption::set(ValueType value) {
	Expects(value.index() == _value.index());

	_value = std::move(value);
}

const ValueType &BasicOption::value() const {
	return _value;
}

const ValueType &BasicOption::defaultValue() const {
	return _defaultValue;
}

const QString &BasicOption::id() const {
	return _id;
}

const QString &BasicOption::name() const {
	return _name;
}

const QString &BasicOption::description() const {
	return _description;
}

const ScopeType &BasicOption::scope() const {
	return _scope;
}

bool BasicOption::relevant() const {
	if (const auto flags = std::get_if<base::flags<ScopeFlag>>(&_scope)) {
		return flags->has(ScopeFlag::Linux);
	}
	return std::get<std::function<bool()>>(_scope)();
}

bool BasicOption::restartRequired() const {
	return _restartRequired;
}

BasicOption &Lookup(const char name[]) {
	using std::end;
	const auto i = Map().find(name);
	Assert(i != end(Map()));

	return *i->second;
}

} // namespace details

bool changed() {
	for (const auto &[id, option] : details::Map()) {
		if (option->value() != option->defaultValue()) {
			return true;
		}
	}
	return false;
}

void reset() {
	for (const auto &[id, option] : details::Map()) {
		if (option->value() != option->defaultValue()) {
			option->set(option->defaultValue());
		}
	}
}

} // namespace base::options
