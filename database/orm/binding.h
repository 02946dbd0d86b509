#pragma once

#include "database/orm/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace Orm {

// What every row type carries for inserting: with isAutoIncrement set the
// database assigns the auto-increment key and the new row id is written
// into the holder, which copies of the row share.
struct Object {
	bool isAutoIncrement = false;
	std::shared_ptr<std::int64_t> lastInsertedRowID
		= std::make_shared<std::int64_t>(0);
};

struct ColumnDef {
	std::string name;
	ColumnType type = ColumnType::Integer;
	bool primaryKey = false;
	bool autoIncrement = false;
	Value defaultValue;
};

struct Constraint {
	bool primaryKey = false;
	bool autoIncrement = false;
	Value defaultValue;
};

// Read access to the current result row of a statement.
class ColumnReader {
public:
	virtual ~ColumnReader() = default;

	[[nodiscard]] virtual bool isNull(int index) const = 0;
	[[nodiscard]] virtual std::int64_t integer(int index) const = 0;
	[[nodiscard]] virtual double real(int index) const = 0;
	[[nodiscard]] virtual std::string text(int index) const = 0;
};

// The columns of a row type: name, SQL type and constraints of each, and
// how the column is read from and written to the row's member.
template <typename Row>
class Binding {
public:
	template <typename Member>
	Binding &column(
			std::string name,
			Member Row::*member,
			Constraint constraint = {}) {
		static_assert(std::is_arithmetic_v<Member>
			|| std::is_same_v<Member, std::string>);
		_columns.push_back({
			.name = std::move(name),
			.type = TypeOf<Member>(),
			.primaryKey = constraint.primaryKey,
			.autoIncrement = constraint.autoIncrement,
			.defaultValue = std::move(constraint.defaultValue),
		});
		_names.push_back(_columns.back().name);
		_accessors.push_back({
			.get = [=](const Row &row) { return Value(row.*member); },
			.set = [=](Row &row, const ColumnReader &reader, int index) {
				Read(row.*member, reader, index);
			},
		});
		return *this;
	}

	[[nodiscard]] const std::vector<ColumnDef> &columns() const {
		return _columns;
	}
	[[nodiscard]] const std::vector<std::string> &names() const {
		return _names;
	}
	[[nodiscard]] std::optional<std::size_t> indexOf(
			std::string_view name) const {
		for (auto i = std::size_t(); i != _names.size(); ++i) {
			if (_names[i] == name) {
				return i;
			}
		}
		return std::nullopt;
	}
	[[nodiscard]] Value get(const Row &row, std::size_t index) const {
		return _accessors[index].get(row);
	}

	// Fills the row from a result row holding every column in binding
	// order. A NULL column leaves the member at the row type's default.
	void read(Row &row, const ColumnReader &reader) const {
		for (auto i = std::size_t(); i != _accessors.size(); ++i) {
			if (!reader.isNull(int(i))) {
				_accessors[i].set(row, reader, int(i));
			}
		}
	}

private:
	struct Accessor {
		std::function<Value(const Row &)> get;
		std::function<void(Row &, const ColumnReader &, int)> set;
	};

	template <typename Member>
	[[nodiscard]] static constexpr ColumnType TypeOf() {
		if constexpr (std::is_integral_v<Member>) {
			return ColumnType::Integer;
		} else if constexpr (std::is_floating_point_v<Member>) {
			return ColumnType::Real;
		} else {
			return ColumnType::Text;
		}
	}

	template <typename Member>
	static void Read(Member &to, const ColumnReader &reader, int index) {
		if constexpr (std::is_same_v<Member, bool>) {
			to = (reader.integer(index) != 0);
		} else if constexpr (std::is_integral_v<Member>) {
			to = static_cast<Member>(reader.integer(index));
		} else if constexpr (std::is_floating_point_v<Member>) {
			to = static_cast<Member>(reader.real(index));
		} else {
			to = reader.text(index);
		}
	}

	std::vector<ColumnDef> _columns;
	std::vector<std::string> _names;
	std::vector<Accessor> _accessors;

};

} // namespace Orm
