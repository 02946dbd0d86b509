#include "base/crc32.h"

#include <array>

namespace base {
namespace {

constexpr auto kPolynomial = std::uint32_t(0x04C11DB7);

template <int Bits>
constexpr std::uint32_t Reflect(std::uint32_t value) {
	auto result = std::uint32_t(0);
	for (auto i = 0; i != Bits; ++i) {
		if (value & (std::uint32_t(1) << i)) {
			result |= std::uint32_t(1) << (Bits - 1 - i);
		}
	}
	return result;
}

// The reflected byte-wise table.
std::array<std::uint32_t, 256> MakeTable() {
	auto result = std::array<std::uint32_t, 256>();
	for (auto i = std::uint32_t(0); i != 256; ++i) {
		auto value = Reflect<8>(i) << 24;
		for (auto bit = 0; bit != 8; ++bit) {
			value = (value & 0x80000000U)
				? ((value << 1) ^ kPolynomial)
				: (value << 1);
		}
		result[i] = Reflect<32>(value);
	}
	return result;
}

} // namespace

std::int32_t crc32(const void *data, int size) {
	static const auto table = MakeTable();

	auto bytes = static_cast<const unsigned char*>(data);
	auto value = std::uint32_t(0xFFFFFFFFU);
	for (auto i = 0; i < size; ++i) {
		value = (value >> 8) ^ table[(value ^ bytes[i]) & 0xFFU];
	}
	return std::int32_t(~value);
}

} // namespace base
