#pragma once

#include <QtCore/QtGlobal>

#include <cstdint>

// MD5 (RFC 1321), fed incrementally.
class HashMd5 {
public:
	explicit HashMd5(const void *input = nullptr, unsigned int length = 0);

	void feed(const void *input, unsigned int length);

	// The 16 digest bytes; the first call finalizes the digest.
	[[nodiscard]] const int32_t *result();

private:
	void init();
	void finalize();
	void transform(const uchar *block);

	bool _finalized = false;
	uchar _buffer[64] = { 0 };
	uint32_t _count[2] = { 0 };
	uint32_t _state[4] = { 0 };
	uchar _digest[16] = { 0 };

};

// MD5 of a buffer, 16 bytes written to dest.
void hashMd5(const void *data, unsigned int len, void *dest);

// The 16 digest bytes as 32 lower-case hexadecimal characters, without a
// terminating zero.
void hashMd5Hex(const qint32 *hashmd5, void *dest);

// SHA-1 (20 bytes) and SHA-256 (32 bytes) into dest; both return dest.
void *hashSha1(const void *data, unsigned int len, void *dest);
void *hashSha256(const void *data, unsigned int len, void *dest);
