#pragma once

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QDataStream>

#include <array>
#include <cstddef>
#include <memory>

namespace Storage {

using Int128 = std::array<std::byte, 16>;
using Int256 = std::array<std::byte, 32>;

// The 256-byte local key derived from a passcode and a salt.
class AuthKey final {
public:
	static constexpr auto kSize = 256;
	using Data = std::array<std::byte, kSize>;

	explicit AuthKey(const Data &data);

	void prepareAES(
		const Int128 &msgKey,
		Int256 &aesKey,
		Int256 &aesIV,
		bool send) const;

	[[nodiscard]] const Data &data() const {
		return _key;
	}

private:
	Data _key = {};

};

// AES-256-IGE; len a multiple of 16, key and iv 32 bytes each. The iv is
// copied, the caller's stays unchanged.
void aesIgeEncryptRaw(
	const void *src,
	void *dst,
	unsigned int len,
	const void *key,
	const void *iv);
void aesIgeDecryptRaw(
	const void *src,
	void *dst,
	unsigned int len,
	const void *key,
	const void *iv);

namespace details {

[[nodiscard]] std::shared_ptr<AuthKey> CreateLegacyLocalKey(
	const QByteArray &passcode,
	const QByteArray &salt);

// Content of an encrypted block, written or read through its stream.
struct EncryptedDescriptor final {
	EncryptedDescriptor();
	explicit EncryptedDescriptor(unsigned int sizeHint);
	EncryptedDescriptor(const EncryptedDescriptor &other) = delete;
	EncryptedDescriptor &operator=(const EncryptedDescriptor &other) = delete;
	~EncryptedDescriptor();

	void finish();

	QByteArray data;
	QBuffer buffer;
	QDataStream stream;
};

[[nodiscard]] QByteArray PrepareEncrypted(
	EncryptedDescriptor &data,
	const std::shared_ptr<AuthKey> &key);

[[nodiscard]] bool DecryptLocal(
	EncryptedDescriptor &result,
	const QByteArray &encrypted,
	const std::shared_ptr<AuthKey> &key);

} // namespace details
} // namespace Storage
