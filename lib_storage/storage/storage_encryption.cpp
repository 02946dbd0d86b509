/*
 * Turns a stored key and a salt into AES-256-CTR state and applies that state to data at a given
 * offset. prepareCtrState() hashes halves of both with Sha256() to get the cipher key and the
 * first counter. process() then moves the counter to the wanted block, so a piece can be handled
 * without the data before it.
 */
#include "storage/storage_encryption.h"

#include "base/assertion.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace Storage {

CtrState::CtrState(bytes::const_span key, bytes::const_span iv) {
	Expects(key.size() == _key.size());
	Expects(iv.size() == _iv.size());

	std::copy(key.begin(), key.end(), _key.begin());
	std::copy(iv.begin(), iv.end(), _iv.begin());
}

// Counter mode XORs the data with a key stream, so the same process() call serves both directions.
void CtrState::encrypt(bytes::span data, std::int64_t offset) const {
	process(data, offset);
}

void CtrState::decrypt(bytes::span data, std::int64_t offset) const {
	process(data, offset);
}

// Adds the block index to the counter as one big-endian number, from the last byte up. With an
// ending of 00 FF and index 1, the last byte becomes 00 and the carry makes the one before it 01.
// A carry out of the first byte is dropped.
auto CtrState::incrementedIv(std::int64_t blockIndex) const -> Iv {
	Expects(blockIndex >= 0);

	auto result = _iv;
	auto add = std::uint64_t(blockIndex);
	for (auto i = int(result.size()); i != 0 && add != 0;) {
		--i;
		const auto sum = std::uint64_t(result[i]) + (add & 0xFF);
		result[i] = bytes::type(sum & 0xFF);
		add = (add >> 8) + (sum >> 8);
	}
	return result;
}

void CtrState::process(bytes::span data, std::int64_t offset) const {
	Expects((data.size() % kBlockSize) == 0);
	Expects((offset % kBlockSize) == 0);

	if (data.empty()) {
		return;
	}
	const auto iv = incrementedIv(offset / kBlockSize);
	const auto context = std::unique_ptr<
		EVP_CIPHER_CTX,
		decltype(&EVP_CIPHER_CTX_free)>(
			EVP_CIPHER_CTX_new(),
			&EVP_CIPHER_CTX_free);
	Assert(context != nullptr);
	const auto key = reinterpret_cast<const unsigned char*>(_key.data());
	const auto counter = reinterpret_cast<const unsigned char*>(iv.data());
	Assert(EVP_EncryptInit_ex(
		context.get(),
		EVP_aes_256_ctr(),
		nullptr,
		key,
		counter) == 1);
	const auto buffer = reinterpret_cast<unsigned char*>(data.data());
	auto processed = std::size_t(0);
	// The context carries the counter from one chunk to the next, and 1 << 30 is a multiple of 16,
	// so no chunk splits a block.
	while (processed < data.size()) {
		// EVP takes an int length.
		const auto chunk = int(std::min(
			data.size() - processed,
			std::size_t(1) << 30));
		auto written = 0;
		Assert(EVP_EncryptUpdate(
			context.get(),
			buffer + processed,
			&written,
			buffer + processed,
			chunk) == 1);
		Assert(written == chunk);
		processed += chunk;
	}
}

EncryptionKey::EncryptionKey(std::vector<bytes::type> &&data)
: _data(std::move(data)) {
	Expects(_data.size() == kSize || _data.size() == kSize_v2);
}

// With a 64-byte key, the cipher key is the hash of key bytes 0-31 and salt bytes 0-31, and the
// counter is the first 16 bytes of the hash of the two second halves.
CtrState EncryptionKey::prepareCtrState(bytes::const_span salt) const {
	Expects(salt.size() == kSaltSize);
	Expects(!empty());

	const auto half = _data.size() / 2;
	const auto key = bytes::const_span(_data);
	const auto ctrKey = Sha256({
		key.subspan(0, half),
		salt.subspan(0, kSaltSize / 2),
	});
	const auto ctrIv = Sha256({
		key.subspan(half),
		salt.subspan(kSaltSize / 2),
	});
	return CtrState(
		ctrKey,
		bytes::const_span(ctrIv).subspan(0, CtrState::kIvSize));
}

std::array<bytes::type, 32> Sha256(
		std::initializer_list<bytes::const_span> parts) {
	const auto context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>(
		EVP_MD_CTX_new(),
		&EVP_MD_CTX_free);
	Assert(context != nullptr);
	Assert(EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1);
	for (const auto &part : parts) {
		Assert(EVP_DigestUpdate(context.get(), part.data(), part.size()) == 1);
	}
	auto result = std::array<bytes::type, 32>();
	auto size = 0U;
	Assert(EVP_DigestFinal_ex(
		context.get(),
		reinterpret_cast<unsigned char*>(result.data()),
		&size) == 1);
	Assert(size == result.size());
	return result;
}

} // namespace Storage
