#pragma once

#include "base/flat_storage.h"

#include <utility>

namespace base {

// The element of a sorted-vector map: the key followed by the value.
template <typename Key, typename Type>
class flat_multi_map_pair_type {
public:
	using first_type = Key;
	using second_type = Type;

	flat_multi_map_pair_type() = default;

	template <typename OtherKey, typename OtherType>
	flat_multi_map_pair_type(OtherKey &&key, OtherType &&value)
	: first(std::forward<OtherKey>(key))
	, second(std::forward<OtherType>(value)) {
	}

	flat_multi_map_pair_type(flat_multi_map_pair_type &&other)
	: first(std::move(other.first))
	, second(std::move(other.second)) {
	}
	flat_multi_map_pair_type &operator=(flat_multi_map_pair_type &&other) {
		first = std::move(other.first);
		second = std::move(other.second);
		return *this;
	}
	flat_multi_map_pair_type(const flat_multi_map_pair_type &other) = default;
	flat_multi_map_pair_type &operator=(
		const flat_multi_map_pair_type &other) = default;

	friend bool operator==(
			const flat_multi_map_pair_type &a,
			const flat_multi_map_pair_type &b) {
		return (a.first == b.first) && (a.second == b.second);
	}

	Key first;
	Type second;

};

namespace details {

struct flat_map_key {
	template <typename Pair>
	const auto &operator()(const Pair &pair) const {
		return pair.first;
	}
};

} // namespace details

// Sorted-vector map that keeps equal keys in the order of insertion.
template <typename Key, typename Type, typename Compare = std::less<>>
class flat_multi_map
: public details::flat_storage<
	flat_multi_map_pair_type<Key, Type>,
	details::flat_map_key,
	Compare> {
	using storage = details::flat_storage<
		flat_multi_map_pair_type<Key, Type>,
		details::flat_map_key,
		Compare>;

public:
	using key_type = Key;
	using mapped_type = Type;
	using typename storage::value_type;
	using typename storage::iterator;
	using typename storage::const_iterator;
	using storage::storage;

	iterator insert(value_type &&value) {
		const auto where = this->upper_bound(value.first);
		return this->_impl.insert(where, std::move(value));
	}
	iterator insert(const value_type &value) {
		return insert(value_type(value));
	}
	template <typename ...Args>
	iterator emplace(Args &&...args) {
		return insert(value_type(std::forward<Args>(args)...));
	}

};

// Sorted-vector map with unique keys.
template <typename Key, typename Type, typename Compare = std::less<>>
class flat_map
: public details::flat_storage<
	flat_multi_map_pair_type<Key, Type>,
	details::flat_map_key,
	Compare> {
	using storage = details::flat_storage<
		flat_multi_map_pair_type<Key, Type>,
		details::flat_map_key,
		Compare>;

public:
	using key_type = Key;
	using mapped_type = Type;
	using typename storage::value_type;
	using typename storage::iterator;
	using typename storage::const_iterator;
	using storage::storage;

	// An element with an equal key is left as it is, and so is value.
	std::pair<iterator, bool> insert(value_type &&value) {
		return this->insert_unique(std::move(value));
	}
	std::pair<iterator, bool> insert(const value_type &value) {
		return this->insert_unique(value_type(value));
	}
	template <typename ...Args>
	std::pair<iterator, bool> emplace(Args &&...args) {
		return insert(value_type(std::forward<Args>(args)...));
	}

	// Inserts a default value at the lower bound when the key is absent.
	Type &operator[](const Key &key) {
		const auto where = this->lower_bound(key);
		if (where != this->end() && !this->less(key, where->first)) {
			return where->second;
		}
		return this->_impl.insert(where, value_type(key, Type()))->second;
	}

};

} // namespace base
