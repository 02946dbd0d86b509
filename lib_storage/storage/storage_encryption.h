#pragma once

#include "base/bytes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Storage {

constexpr auto kBlockSize = 16;
constexpr auto kSaltSize = 64;

// Counter-mode state of one encrypted file: the AES-256 key and the
// initial counter value.
class CtrState {
public:
	static constexpr auto kKeySize = 32;
	static constexpr auto kIvSize = 16;
	using Key = std::array<bytes::type, kKeySize>;
	using Iv = std::array<bytes::type, kIvSize>;

	CtrState(bytes::const_span key, bytes::const_span iv);

	// Both transform the data in place; offset is the key-stream offset
	// of the first byte, and both sizes are whole blocks.
	void encrypt(bytes::span data, std::int64_t offset) const;
	void decrypt(bytes::span data, std::int64_t offset) const;

	[[nodiscard]] Iv incrementedIv(std::int64_t blockIndex) const;

private:
	void process(bytes::span data, std::int64_t offset) const;

	Key _key = {};
	Iv _iv = {};

};

// The secret of a set of encrypted files; empty while it holds no key.
class EncryptionKey {
public:
	static constexpr auto kSize = 256;
	static constexpr auto kSize_v2 = 64;

	EncryptionKey() = default;
	explicit EncryptionKey(std::vector<bytes::type> &&data);

	[[nodiscard]] bool empty() const {
		return _data.empty();
	}
	explicit operator bool() const {
		return !empty();
	}
	[[nodiscard]] const std::vector<bytes::type> &data() const {
		return _data;
	}

	[[nodiscard]] CtrState prepareCtrState(bytes::const_span salt) const;

private:
	std::vector<bytes::type> _data;

};

// SHA-256 of the concatenated parts.
[[nodiscard]] std::array<bytes::type, 32> Sha256(
	std::initializer_list<bytes::const_span> parts);

} // namespace Storage
