#pragma once

#include <cstdint>

namespace base {

// The CRC-32 of IEEE 802.3, as zlib computes it.
[[nodiscard]] std::int32_t crc32(const void *data, int size);

} // namespace base
