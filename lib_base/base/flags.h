#pragma once

#include <type_traits>

namespace base {

// A set of the flag values of one enumeration, kept in its underlying
// integer.
template <typename Enum>
class flags {
public:
	using Type = std::underlying_type_t<Enum>;
	using Enum_ = Enum;

	constexpr flags() = default;
	constexpr flags(Enum value) noexcept : _value(static_cast<Type>(value)) {
	}
	static constexpr flags from_raw(Type value) noexcept {
		auto result = flags();
		result._value = value;
		return result;
	}

	[[nodiscard]] constexpr Type value() const noexcept {
		return _value;
	}
	constexpr explicit operator bool() const noexcept {
		return _value != 0;
	}
	[[nodiscard]] constexpr bool empty() const noexcept {
		return _value == 0;
	}

	constexpr flags &operator|=(flags other) noexcept {
		_value |= other._value;
		return *this;
	}
	constexpr flags &operator&=(flags other) noexcept {
		_value &= other._value;
		return *this;
	}
	constexpr flags &operator^=(flags other) noexcept {
		_value ^= other._value;
		return *this;
	}
	friend constexpr flags operator|(flags a, flags b) noexcept {
		return a |= b;
	}
	friend constexpr flags operator&(flags a, flags b) noexcept {
		return a &= b;
	}
	friend constexpr flags operator^(flags a, flags b) noexcept {
		return a ^= b;
	}
	constexpr flags operator~() const noexcept {
		return from_raw(static_cast<Type>(~_value));
	}
	friend constexpr bool operator==(flags a, flags b) noexcept = default;

	// Whether any bit of the argument is set (every bit, for has_all).
	[[nodiscard]] constexpr bool has(flags other) const noexcept {
		return (_value & other._value) != 0;
	}
	[[nodiscard]] constexpr bool has_all(flags other) const noexcept {
		return (_value & other._value) == other._value;
	}
	constexpr void set(flags other, bool enabled) noexcept {
		if (enabled) {
			*this |= other;
		} else {
			*this &= ~other;
		}
	}

private:
	Type _value = 0;

};

// Declare `constexpr bool is_flag_type(Enum) { return true; }` next to an
// enumeration to combine its values with | and & into base::flags.
template <typename Enum>
concept flag_enum = std::is_enum_v<Enum> && is_flag_type(Enum{});

} // namespace base

template <base::flag_enum Enum>
constexpr base::flags<Enum> operator|(Enum a, Enum b) noexcept {
	return base::flags<Enum>(a) | b;
}

template <base::flag_enum Enum>
constexpr base::flags<Enum> operator&(Enum a, Enum b) noexcept {
	return base::flags<Enum>(a) & b;
}

template <base::flag_enum Enum>
constexpr base::flags<Enum> operator~(Enum a) noexcept {
	return ~base::flags<Enum>(a);
}
