/*
 * Computes MD5 with code of its own and hands SHA-1 and SHA-256 to OpenSSL. Input to HashMd5
 * gathers in a 64-byte buffer, full blocks are mixed into four state words, and the first request
 * for the result pads the message and writes the digest. All data must be fed before that request,
 * since the digest is then kept as it is. hashMd5() runs this whole path over one buffer, and
 * hashMd5Hex() turns the 16 bytes into text.
 */
#include "Storage/hash.h"

#include <openssl/sha.h>

#include <cstring>

namespace {

constexpr uint32_t kSine[64] = {
	0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee,
	0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
	0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be,
	0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
	0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa,
	0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
	0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
	0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
	0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c,
	0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
	0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05,
	0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
	0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039,
	0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
	0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
	0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

constexpr int kShift[64] = {
	7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
	5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
	4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
	6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// The count must lie between 1 and 31, as a shift by 32 is undefined; kShift holds 4 to 23.
inline uint32_t RotateLeft(uint32_t value, int count) {
	return (value << count) | (value >> (32 - count));
}

} // namespace

HashMd5::HashMd5(const void *input, unsigned int length) {
	init();
	if (input && length > 0) {
		feed(input, length);
	}
}

void HashMd5::init() {
	_finalized = false;
	_count[0] = _count[1] = 0;
	_state[0] = 0x67452301;
	_state[1] = 0xefcdab89;
	_state[2] = 0x98badcfe;
	_state[3] = 0x10325476;
}

void HashMd5::feed(const void *input, unsigned int length) {
	auto data = static_cast<const uchar*>(input);
	auto index = (_count[0] >> 3) & 0x3F;
	const auto bits = uint32_t(length) << 3;
	_count[0] += bits;
	// A sum smaller than its addend means the low word wrapped, so one is carried. The three bits
	// lost in length << 3 go to the high word below.
	if (_count[0] < bits) {
		++_count[1];
	}
	_count[1] += uint32_t(length) >> 29;

	const auto room = 64 - index;
	auto i = 0U;
	// With 10 bytes waiting and 150 given, 54 fill the buffer, 64 are taken straight from the
	// input and 32 wait for the next call.
	if (length >= room) {
		std::memcpy(_buffer + index, data, room);
		transform(_buffer);
		for (i = room; i + 63 < length; i += 64) {
			transform(data + i);
		}
		index = 0;
	}
	std::memcpy(_buffer + index, data + i, length - i);
}

const int32_t *HashMd5::result() {
	if (!_finalized) {
		finalize();
	}
	return reinterpret_cast<const int32_t*>(_digest);
}

void HashMd5::finalize() {
	// The length is saved before the padding is fed, because feeding changes _count too.
	uchar bits[8];
	for (auto i = 0; i != 8; ++i) {
		bits[i] = uchar(_count[i / 4] >> ((i % 4) * 8));
	}
	const auto index = (_count[0] >> 3) & 0x3F;
	// Padding stops 8 bytes short of a block: 55 waiting bytes take 1 more and 56 take 64, the
	// most pad can give.
	const auto padding = (index < 56) ? (56 - index) : (120 - index);
	uchar pad[64] = { 0x80 };
	feed(pad, padding);
	feed(bits, 8);
	for (auto i = 0; i != 16; ++i) {
		_digest[i] = uchar(_state[i / 4] >> ((i % 4) * 8));
	}
	_finalized = true;
}

void HashMd5::transform(const uchar *block) {
	uint32_t x[16];
	for (auto i = 0; i != 16; ++i) {
		x[i] = uint32_t(block[i * 4])
			| (uint32_t(block[i * 4 + 1]) << 8)
			| (uint32_t(block[i * 4 + 2]) << 16)
			| (uint32_t(block[i * 4 + 3]) << 24);
	}
	auto a = _state[0], b = _state[1], c = _state[2], d = _state[3];
	// Each 16 steps use another function f and another order g of the words: step 17 reads word (5
	// * 17 + 1) % 16 = 6.
	for (auto i = 0; i != 64; ++i) {
		auto f = uint32_t();
		auto g = 0;
		switch (i / 16) {
		case 0: f = (b & c) | (~b & d); g = i; break;
		case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
		case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
		default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
		}
		const auto next = d;
		d = c;
		c = b;
		b = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
		a = next;
	}
	_state[0] += a;
	_state[1] += b;
	_state[2] += c;
	_state[3] += d;
}

void hashMd5(const void *data, unsigned int len, void *dest) {
	HashMd5 md5(data, len);
	std::memcpy(dest, md5.result(), 16);
}

void hashMd5Hex(const qint32 *hashmd5, void *dest) {
	static constexpr char kDigits[] = "0123456789abcdef";
	const auto bytes = reinterpret_cast<const uchar*>(hashmd5);
	const auto out = static_cast<char*>(dest);
	for (auto i = 0; i != 16; ++i) {
		out[i * 2] = kDigits[bytes[i] >> 4];
		out[i * 2 + 1] = kDigits[bytes[i] & 0x0F];
	}
}

void *hashSha1(const void *data, unsigned int len, void *dest) {
	return SHA1(
		static_cast<const uchar*>(data),
		len,
		static_cast<uchar*>(dest));
}

void *hashSha256(const void *data, unsigned int len, void *dest) {
	return SHA256(
		static_cast<const uchar*>(data),
		len,
		static_cast<uchar*>(dest));
}
