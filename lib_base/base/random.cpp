/*
 * Fills memory with OpenSSL's random bytes and maps 32-bit draws, fresh or buffered, to evenly
 * spread indexes.
 */
#include "base/random.h"

#include "base/assertion.h"

#include <openssl/rand.h>

#include <cstdint>
#include <limits>

namespace base {

void RandomFill(bytes::span destination) {
	const auto result = RAND_bytes(
		reinterpret_cast<unsigned char*>(destination.data()),
		int(destination.size()));
	Assert(result);
}

namespace {

template <typename Draw>
int RandomIndexWith(int count, Draw &&draw) {
	Expects(count > 0);

	if (count == 1) {
		return 0;
	}
	// Draws from the largest multiple of count upward are repeated, as they would favour low
	// indexes. For count 10 the limit is 4294967290, so the top six values are rejected.
	const auto limit = std::uint32_t(
		(std::numeric_limits<std::uint32_t>::max() / std::uint32_t(count))
		* std::uint32_t(count));
	while (true) {
		const auto value = std::uint32_t(draw());
		if (value < limit) {
			return int(value % std::uint32_t(count));
		}
	}
}

} // namespace

int RandomIndex(int count) {
	return RandomIndexWith(count, [] {
		return RandomValue<std::uint32_t>();
	});
}

int RandomIndex(int count, BufferedRandom<std::uint32_t> &random) {
	return RandomIndexWith(count, [&] {
		return random.next();
	});
}

void RandomAddSeed(bytes::const_span data) {
	RAND_seed(data.data(), int(data.size()));
}

} // namespace base
