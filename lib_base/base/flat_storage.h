#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace base::details {

// One vector of elements kept sorted by the key that KeyOf reads from an
// element. Any insertion, erasure or growth invalidates every iterator.
template <typename Element, typename KeyOf, typename Compare>
class flat_storage {
public:
	using value_type = Element;
	using size_type = typename std::vector<Element>::size_type;
	using iterator = typename std::vector<Element>::iterator;
	using const_iterator = typename std::vector<Element>::const_iterator;
	using reverse_iterator = typename std::vector<Element>::reverse_iterator;
	using const_reverse_iterator
		= typename std::vector<Element>::const_reverse_iterator;

	flat_storage() = default;
	explicit flat_storage(const Compare &compare) : _compare(compare) {
	}

	[[nodiscard]] size_type size() const {
		return _impl.size();
	}
	[[nodiscard]] bool empty() const {
		return _impl.empty();
	}
	void clear() {
		_impl.clear();
	}
	void reserve(size_type size) {
		_impl.reserve(size);
	}

	iterator begin() {
		return _impl.begin();
	}
	iterator end() {
		return _impl.end();
	}
	const_iterator begin() const {
		return _impl.begin();
	}
	const_iterator end() const {
		return _impl.end();
	}
	const_iterator cbegin() const {
		return _impl.cbegin();
	}
	const_iterator cend() const {
		return _impl.cend();
	}
	reverse_iterator rbegin() {
		return _impl.rbegin();
	}
	reverse_iterator rend() {
		return _impl.rend();
	}
	const_reverse_iterator rbegin() const {
		return _impl.rbegin();
	}
	const_reverse_iterator rend() const {
		return _impl.rend();
	}
	Element &front() {
		return _impl.front();
	}
	const Element &front() const {
		return _impl.front();
	}
	Element &back() {
		return _impl.back();
	}
	const Element &back() const {
		return _impl.back();
	}

	template <typename Key>
	iterator lower_bound(const Key &key) {
		return _impl.begin() + lowerIndex(key);
	}
	template <typename Key>
	const_iterator lower_bound(const Key &key) const {
		return _impl.begin() + lowerIndex(key);
	}
	template <typename Key>
	iterator upper_bound(const Key &key) {
		return _impl.begin() + upperIndex(key);
	}
	template <typename Key>
	const_iterator upper_bound(const Key &key) const {
		return _impl.begin() + upperIndex(key);
	}

	template <typename Key>
	iterator find(const Key &key) {
		return _impl.begin() + findIndex(key);
	}
	template <typename Key>
	const_iterator find(const Key &key) const {
		return _impl.begin() + findIndex(key);
	}
	template <typename Key>
	[[nodiscard]] bool contains(const Key &key) const {
		return findIndex(key) != _impl.size();
	}

	iterator erase(const_iterator where) {
		return _impl.erase(where);
	}
	iterator erase(const_iterator from, const_iterator till) {
		return _impl.erase(from, till);
	}
	// Erases every element with this key, returns how many there were.
	template <typename Key>
	requires (!std::is_convertible_v<const Key&, const_iterator>)
	size_type erase(const Key &key) {
		const auto from = lower_bound(key);
		const auto till = upper_bound(key);
		const auto result = size_type(till - from);
		_impl.erase(from, till);
		return result;
	}

	friend bool operator==(const flat_storage &a, const flat_storage &b) {
		return a._impl == b._impl;
	}

protected:
	template <typename A, typename B>
	[[nodiscard]] bool less(const A &a, const B &b) const {
		return _compare(a, b);
	}

	// Appends a key greater than the last one without searching; keeps an
	// element with an equal key and leaves the new one unused.
	std::pair<iterator, bool> insert_unique(Element &&value) {
		const auto &key = KeyOf()(value);
		if (_impl.empty() || less(KeyOf()(_impl.back()), key)) {
			_impl.push_back(std::move(value));
			return { _impl.end() - 1, true };
		}
		const auto where = lower_bound(key);
		if (!less(key, KeyOf()(*where))) {
			return { where, false };
		}
		return { _impl.insert(where, std::move(value)), true };
	}

	std::vector<Element> _impl;

private:
	template <typename Key>
	[[nodiscard]] size_type lowerIndex(const Key &key) const {
		auto from = size_type(0);
		auto count = _impl.size();
		while (count > 0) {
			const auto half = count / 2;
			if (less(KeyOf()(_impl[from + half]), key)) {
				from += half + 1;
				count -= half + 1;
			} else {
				count = half;
			}
		}
		return from;
	}
	template <typename Key>
	[[nodiscard]] size_type upperIndex(const Key &key) const {
		auto from = size_type(0);
		auto count = _impl.size();
		while (count > 0) {
			const auto half = count / 2;
			if (!less(key, KeyOf()(_impl[from + half]))) {
				from += half + 1;
				count -= half + 1;
			} else {
				count = half;
			}
		}
		return from;
	}
	// Keys outside the first and the last one are rejected without search.
	template <typename Key>
	[[nodiscard]] size_type findIndex(const Key &key) const {
		if (_impl.empty()
			|| less(key, KeyOf()(_impl.front()))
			|| less(KeyOf()(_impl.back()), key)) {
			return _impl.size();
		}
		const auto index = lowerIndex(key);
		return less(key, KeyOf()(_impl[index])) ? _impl.size() : index;
	}

	[[no_unique_address]] Compare _compare;

};

} // namespace base::details
