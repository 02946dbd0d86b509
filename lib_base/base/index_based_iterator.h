#pragma once

#include "base/assertion.h"

#include <cstddef>
#include <iterator>

namespace base {

// A container pointer with an index: stays usable while the container
// reallocates, as long as the index itself stays meaningful.
template <typename Container>
class index_based_iterator {
public:
	using iterator_category = std::random_access_iterator_tag;
	using value_type = typename Container::value_type;
	using difference_type = std::ptrdiff_t;
	using pointer = value_type*;
	using reference = value_type&;
	using base_type = typename Container::iterator;

	index_based_iterator(Container *container, base_type impl)
	: _container(container)
	, _index(impl - _container->begin()) {
	}

	reference operator*() const {
		return *(_container->begin() + _index);
	}
	pointer operator->() const {
		return std::addressof(**this);
	}
	index_based_iterator &operator++() {
		++_index;
		return *this;
	}
	index_based_iterator operator++(int) {
		auto copy = *this;
		++*this;
		return copy;
	}
	index_based_iterator &operator--() {
		--_index;
		return *this;
	}
	index_based_iterator operator--(int) {
		auto copy = *this;
		--*this;
		return copy;
	}
	index_based_iterator &operator+=(difference_type offset) {
		_index += offset;
		return *this;
	}
	index_based_iterator &operator-=(difference_type offset) {
		_index -= offset;
		return *this;
	}
	index_based_iterator operator+(difference_type offset) const {
		auto copy = *this;
		return copy += offset;
	}
	index_based_iterator operator-(difference_type offset) const {
		auto copy = *this;
		return copy -= offset;
	}
	difference_type operator-(const index_based_iterator &other) const {
		Assert(_container == other._container);
		return _index - other._index;
	}
	reference operator[](difference_type offset) const {
		return *(*this + offset);
	}

	bool operator==(const index_based_iterator &other) const {
		Assert(_container == other._container);
		return _index == other._index;
	}
	bool operator<(const index_based_iterator &other) const {
		Assert(_container == other._container);
		return _index < other._index;
	}
	bool operator>(const index_based_iterator &other) const {
		return other < *this;
	}
	bool operator<=(const index_based_iterator &other) const {
		return !(other < *this);
	}
	bool operator>=(const index_based_iterator &other) const {
		return !(*this < other);
	}

	// The container's own iterator at the same index now.
	[[nodiscard]] base_type base() const {
		return _container->begin() + _index;
	}

private:
	Container *_container = nullptr;
	difference_type _index = 0;

};

template <typename Container>
index_based_iterator<Container> index_based_begin(Container &container) {
	return { &container, std::begin(container) };
}

template <typename Container>
index_based_iterator<Container> index_based_end(Container &container) {
	return { &container, std::end(container) };
}

} // namespace base
