#pragma once

#include "base/assertion.h"
#include "base/bytes.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace base {

// Random bytes from OpenSSL; a failure of the generator is a failed check.
void RandomFill(bytes::span destination);

inline void RandomFill(void *destination, std::size_t size) {
	RandomFill(bytes::span(static_cast<bytes::type*>(destination), size));
}

template <typename T>
[[nodiscard]] T RandomValue() {
	static_assert(std::is_trivially_copyable_v<T>);
	auto result = T();
	RandomFill(&result, sizeof(result));
	return result;
}

// Random values drawn from a buffer that is refilled whole when used up.
template <typename T>
class BufferedRandom final {
public:
	static_assert(std::is_trivially_copyable_v<T>);

	explicit BufferedRandom(int bufferSize)
	: _buffer(std::size_t(bufferSize))
	, _used(_buffer.size()) {
		Expects(bufferSize > 0);
	}

	[[nodiscard]] T next() {
		if (_used == _buffer.size()) {
			RandomFill(_buffer.data(), _buffer.size() * sizeof(T));
			_used = 0;
		}
		return _buffer[_used++];
	}

private:
	std::vector<T> _buffer;
	std::size_t _used = 0;

};

// A uniform index in [0, count); count must be positive.
[[nodiscard]] int RandomIndex(int count);
[[nodiscard]] int RandomIndex(
	int count,
	BufferedRandom<std::uint32_t> &random);

void RandomAddSeed(bytes::const_span data);

} // namespace base
