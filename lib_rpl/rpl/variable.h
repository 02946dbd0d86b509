#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "rpl/single.h"
#include "rpl/then.h"

#include <type_traits>
#include <utility>

namespace rpl {

// A value with a stream of its changes.
template <typename Type>
class variable final {
public:
	variable() requires std::is_default_constructible_v<Type> = default;

	template <typename OtherType>
	requires (!std::is_same_v<std::decay_t<OtherType>, variable>
		&& std::is_constructible_v<Type, OtherType&&>)
	variable(OtherType &&data) : _data(std::forward<OtherType>(data)) {
	}

	variable(const variable &other) = delete;
	variable &operator=(const variable &other) = delete;

	template <typename OtherType>
	requires (!std::is_same_v<std::decay_t<OtherType>, variable>
		&& std::is_assignable_v<Type&, OtherType&&>)
	variable &operator=(OtherType &&data) {
		_lifetime.destroy();
		if (!(_data == data)) {
			_data = std::forward<OtherType>(data);
			// A copy: a handler may assign again while this fires.
			_changes.fire(Type(_data));
		}
		return *this;
	}

	[[nodiscard]] const Type &current() const {
		return _data;
	}

	// The value stored now, then every change.
	[[nodiscard]] auto value() const {
		return single(_data) | then(_changes.events());
	}

	[[nodiscard]] auto changes() const {
		return _changes.events();
	}

private:
	// Destroyed in reverse: the lifetime, the changes (done to every
	// consumer), then the value.
	Type _data{};
	event_stream<Type> _changes;
	lifetime _lifetime;

};

} // namespace rpl
