#pragma once

#include "base/flat_storage.h"

#include <utility>

namespace base {
namespace details {

struct flat_set_key {
	template <typename Type>
	const Type &operator()(const Type &value) const {
		return value;
	}
};

} // namespace details

// Sorted-vector set with unique keys. Elements are reached as constants
// only, so that the order can not be broken through an iterator.
template <typename Type, typename Compare = std::less<>>
class flat_set
: public details::flat_storage<Type, details::flat_set_key, Compare> {
	using storage = details::flat_storage<
		Type,
		details::flat_set_key,
		Compare>;

public:
	using typename storage::const_iterator;
	using iterator = const_iterator;
	using storage::storage;

	flat_set(std::initializer_list<Type> list) {
		for (auto &value : list) {
			insert(value);
		}
	}

	std::pair<const_iterator, bool> insert(Type &&value) {
		return this->insert_unique(std::move(value));
	}
	std::pair<const_iterator, bool> insert(const Type &value) {
		return this->insert_unique(Type(value));
	}
	template <typename ...Args>
	std::pair<const_iterator, bool> emplace(Args &&...args) {
		return insert(Type(std::forward<Args>(args)...));
	}

	const_iterator begin() const {
		return storage::begin();
	}
	const_iterator end() const {
		return storage::end();
	}
	template <typename OtherKey>
	const_iterator find(const OtherKey &key) const {
		return storage::find(key);
	}
	template <typename OtherKey>
	const_iterator lower_bound(const OtherKey &key) const {
		return storage::lower_bound(key);
	}

	// Removes the key, returns whether it was there.
	template <typename OtherKey>
	bool remove(const OtherKey &key) {
		return this->erase(key) > 0;
	}

};

} // namespace base
