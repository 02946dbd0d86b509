#pragma once

#include "base/flags.h"

#include <QtCore/QString>

#include <functional>
#include <variant>

namespace base::options {
namespace details {

enum class ScopeFlag : unsigned char {
	General = 0x01,
	Mac = 0x02,
	Windows = 0x04,
	Linux = 0x08,
};
inline constexpr bool is_flag_type(ScopeFlag) {
	return true;
}

using ValueType = std::variant<bool, int, QString>;
using ScopeType = std::variant<
	base::flags<ScopeFlag>,
	std::function<bool()>>;

// One registered option; registers itself by its identifier.
class BasicOption {
public:
	BasicOption(
		const char id[],
		const char name[],
		const char description[],
		ValueType defaultValue,
		ScopeType scope,
		bool restartRequired);
	BasicOption(const BasicOption &) = delete;
	BasicOption &operator=(const BasicOption &) = delete;

	void set(ValueType value);
	[[nodiscard]] const ValueType &value() const;
	[[nodiscard]] const ValueType &defaultValue() const;

	[[nodiscard]] const QString &id() const;
	[[nodiscard]] const QString &name() const;
	[[nodiscard]] const QString &description() const;
	[[nodiscard]] const ScopeType &scope() const;
	[[nodiscard]] bool relevant() const;
	[[nodiscard]] bool restartRequired() const;

private:
	ValueType _value;
	ValueType _defaultValue;
	QString _id;
	QString _name;
	QString _description;
	ScopeType _scope;
	bool _restartRequired = false;

};

[[nodiscard]] BasicOption &Lookup(const char name[]);

} // namespace details

template <typename Type>
struct descriptor {
	const char *id = nullptr;
	const char *name = "";
	const char *description = "";
	Type defaultValue = Type();
	details::ScopeType scope = details::ScopeFlag::Windows
		| details::ScopeFlag::Mac
		| details::ScopeFlag::Linux;
	bool restartRequired = false;
};

template <typename Type>
class option final : public details::BasicOption {
public:
	option(descriptor<Type> &&fields)
	: BasicOption(
		fields.id,
		fields.name,
		fields.description,
		std::move(fields.defaultValue),
		std::move(fields.scope),
		fields.restartRequired) {
	}

	[[nodiscard]] Type value() const {
		return std::get<Type>(BasicOption::value());
	}
	[[nodiscard]] Type defaultValue() const {
		return std::get<Type>(BasicOption::defaultValue());
	}
	void set(Type value) {
		BasicOption::set(std::move(value));
	}

};

template <typename Type>
[[nodiscard]] Type value(const char id[]) {
	return std::get<Type>(details::Lookup(id).value());
}

// Whether any option differs from its default.
[[nodiscard]] bool changed();

// Sets every option back to its default.
void reset();

} // namespace base::options
