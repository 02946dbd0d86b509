// AES_ige_encrypt has no EVP form; the low-level calls are deprecated.
#define OPENSSL_API_COMPAT 0x10100000L

#include "Storage/local_key.h"

#include "Storage/hash.h"
#include "base/logs.h"
#include "base/random.h"

#include <QtCore/QtEndian>

#include <openssl/aes.h>
#include <openssl/evp.h>

#include <cstring>

namespace Storage {
namespace {

// Both counts shape the derived key: with another count the same passcode and salt give another
// key, and data encrypted earlier no longer opens.
constexpr auto kEmptyPasscodeIterations = 4;
constexpr auto kPasscodeIterations = 4000;

template <typename Bytes>
const uchar *Raw(const Bytes &bytes) {
	return reinterpret_cast<const uchar*>(bytes.data());
}

void AesIge(
		const void *src,
		void *dst,
		unsigned int len,
		const void *key,
		const void *iv,
		bool encrypt) {
	auto schedule = AES_KEY();
	if (encrypt) {
		AES_set_encrypt_key(static_cast<const uchar*>(key), 256, &schedule);
	} else {
		AES_set_decrypt_key(static_cast<const uchar*>(key), 256, &schedule);
	}
	// AES_ige_encrypt writes its last blocks back into the 32-byte iv it is given, so it gets a
	// copy.
	uchar ivCopy[32];
	std::memcpy(ivCopy, iv, 32);
	AES_ige_encrypt(
		static_cast<const uchar*>(src),
		static_cast<uchar*>(dst),
		len,
		&schedule,
		ivCopy,
		encrypt ? AES_ENCRYPT : AES_DECRYPT);
}

} // namespace

AuthKey::AuthKey(const Data &data) : _key(data) {
}

// Hashes the message key with two 36-byte stretches of the local key and interleaves the two
// digests into the AES key and iv. The stretches start at x and 40 + x, so both directions need
// the same send: PrepareEncrypted() and DecryptLocal() pass false, which reads bytes 8 to 43 and
// 48 to 83.
void AuthKey::prepareAES(
		const Int128 &msgKey,
		Int256 &aesKey,
		Int256 &aesIV,
		bool send) const {
	const auto x = send ? 0 : 8;
	uchar in[52];
	uchar a[32];
	uchar b[32];

	std::memcpy(in, msgKey.data(), 16);
	std::memcpy(in + 16, _key.data() + x, 36);
	hashSha256(in, 52, a);

	std::memcpy(in, _key.data() + 40 + x, 36);
	std::memcpy(in + 36, msgKey.data(), 16);
	hashSha256(in, 52, b);

	const auto key = reinterpret_cast<uchar*>(aesKey.data());
	std::memcpy(key, a, 8);
	std::memcpy(key + 8, b + 8, 16);
	std::memcpy(key + 24, a + 24, 8);

	const auto iv = reinterpret_cast<uchar*>(aesIV.data());
	std::memcpy(iv, b, 8);
	std::memcpy(iv + 8, a + 8, 16);
	std::memcpy(iv + 24, b + 24, 8);
}

void aesIgeEncryptRaw(
		const void *src,
		void *dst,
		unsigned int len,
		const void *key,
		const void *iv) {
	AesIge(src, dst, len, key, iv, true);
}

void aesIgeDecryptRaw(
		const void *src,
		void *dst,
		unsigned int len,
		const void *key,
		const void *iv) {
	AesIge(src, dst, len, key, iv, false);
}

namespace details {

std::shared_ptr<AuthKey> CreateLegacyLocalKey(
		const QByteArray &passcode,
		const QByteArray &salt) {
	auto key = AuthKey::Data();
	const auto iterations = passcode.isEmpty()
		? kEmptyPasscodeIterations
		: kPasscodeIterations;
	PKCS5_PBKDF2_HMAC_SHA1(
		passcode.constData(),
		passcode.size(),
		Raw(salt),
		salt.size(),
		iterations,
		key.size(),
		reinterpret_cast<uchar*>(key.data()));
	return std::make_shared<AuthKey>(key);
}

EncryptedDescriptor::EncryptedDescriptor() = default;

EncryptedDescriptor::EncryptedDescriptor(unsigned int sizeHint) {
	// The content and its 4-byte size, rounded up to whole blocks: a hint of 20 gives 32, so
	// padding added later needs no new allocation if the hint holds.
	const auto full = ((sizeHint + 4 + 15) / 16) * 16;
	data.reserve(int(full) + 1);
	data.resize(4);
	buffer.setBuffer(&data);
	buffer.open(QIODevice::WriteOnly);
	// The first 4 bytes are kept for the size that PrepareEncrypted() writes.
	buffer.seek(4);
	stream.setDevice(&buffer);
	stream.setVersion(QDataStream::Qt_5_1);
}

EncryptedDescriptor::~EncryptedDescriptor() {
	finish();
}

// Leaves the content in data and may be called again. The buffer is closed before it is detached,
// since an open QBuffer refuses another array.
void EncryptedDescriptor::finish() {
	if (stream.device()) {
		stream.setDevice(nullptr);
	}
	if (buffer.isOpen()) {
		buffer.close();
	}
	buffer.setBuffer(nullptr);
}

// Returns the 16-byte message key followed by the encrypted content. 21 bytes written to the
// stream make 25 with the size, 7 random bytes bring them to 32, and the result has 48. The
// padding stays in data, so a second call would count it as content.
QByteArray PrepareEncrypted(
		EncryptedDescriptor &data,
		const std::shared_ptr<AuthKey> &key) {
	data.finish();
	auto &content = data.data;
	if (content.size() < 4) {
		content.resize(4);
	}
	const auto size = quint32(content.size());
	const auto full = (size & 0x0F) ? (size + 0x10 - (size & 0x0F)) : size;
	if (full != size) {
		content.resize(int(full));
		base::RandomFill(content.data() + size, full - size);
	}
	// The size counts itself but not the padding. It is written before hashing, because the hash
	// covers size, content and padding.
	qToLittleEndian(size, content.data());

	uchar sha[20];
	hashSha1(content.constData(), content.size(), sha);
	auto msgKey = Int128();
	std::memcpy(msgKey.data(), sha, 16);

	auto aesKey = Int256();
	auto aesIV = Int256();
	key->prepareAES(msgKey, aesKey, aesIV, false);

	auto result = QByteArray(int(full) + 16, Qt::Uninitialized);
	std::memcpy(result.data(), msgKey.data(), 16);
	aesIgeEncryptRaw(
		content.constData(),
		result.data() + 16,
		full,
		aesKey.data(),
		aesIV.data());
	return result;
}

bool DecryptLocal(
		EncryptedDescriptor &result,
		const QByteArray &encrypted,
		const std::shared_ptr<AuthKey> &key) {
	const auto total = encrypted.size();
	if (total <= 16 || (total & 0x0F)) {
		LOG(("App Error: bad encrypted part size: %1").arg(total));
		return false;
	}
	const auto fullLen = total - 16;

	auto msgKey = Int128();
	std::memcpy(msgKey.data(), encrypted.constData(), 16);
	auto aesKey = Int256();
	auto aesIV = Int256();
	key->prepareAES(msgKey, aesKey, aesIV, false);

	auto decrypted = QByteArray(fullLen, Qt::Uninitialized);
	aesIgeDecryptRaw(
		encrypted.constData() + 16,
		decrypted.data(),
		fullLen,
		aesKey.data(),
		aesIV.data());

	uchar sha[20];
	hashSha1(decrypted.constData(), decrypted.size(), sha);
	// The message key is the start of the SHA-1 of the plain content, so a wrong key or changed
	// bytes show here, before the size is used.
	if (std::memcmp(sha, msgKey.data(), 16) != 0) {
		LOG(("App Info: bad decrypt key, data not decrypted - incorrect password?"));
		return false;
	}

	const auto size = qFromLittleEndian<quint32>(decrypted.constData());
	// Padding is at most 15 bytes: with fullLen 32 the size must be 17 to 32, with 16 it must be 4
	// to 16, as it counts its own field.
	if (size > quint32(fullLen)
		|| size <= quint32(std::max(fullLen - 16, 3))) {
		LOG(("App Error: bad decrypted part size: %1, fullLen: %2, decrypted size: %3"
			).arg(size).arg(fullLen).arg(decrypted.size()));
		return false;
	}
	decrypted.resize(int(size));

	// Only now is result changed; its buffer must be closed before it can be set on the new data.
	result.finish();
	result.data = std::move(decrypted);
	result.buffer.setBuffer(&result.data);
	result.buffer.open(QIODevice::ReadOnly);
	result.buffer.seek(4);
	result.stream.setDevice(&result.buffer);
	result.stream.setVersion(QDataStream::Qt_5_1);
	return true;
}

} // namespace details
} // namespace Storage
