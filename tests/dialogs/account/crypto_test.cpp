/*
 * Checks AES-128 decryption in ECB mode with PKCS7 padding on cipher text from a NIST example,
 * from the fake back end and from a local encoder. Malformed input must give an empty result.
 */
#include "Data/data_aes.h"
#include "Storage/qaesencryption.h"
#include "support/fake_backend/fake_backend.h"

#include <gtest/gtest.h>

namespace {

const auto kNistKey = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const auto kNistPlain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172a");
const auto kNistCipher = QByteArray::fromHex("3ad77bb40d7a3660a89ecaf32466ef97");

[[nodiscard]] QByteArray Encode(const QByteArray &plain, const QByteArray &key) {
	auto coder = QAESEncryption(
		QAESEncryption::AES_128,
		QAESEncryption::ECB,
		QAESEncryption::PKCS7);
	return coder.encode(plain, key);
}

TEST(DecryptAes128, NistVectorAndItsPadding) {
	const auto cipher = Encode(kNistPlain, kNistKey);
	// PKCS7 pads a text of whole blocks with one more block, so 16 bytes become 32 and only the
	// first 16 can match the NIST block.
	ASSERT_EQ(cipher.size(), 32);
	EXPECT_EQ(cipher.left(16), kNistCipher);
	EXPECT_EQ(Data::decryptAES128(cipher, kNistKey), kNistPlain);
}

TEST(DecryptAes128, ReadsWhatTheBackEndEncrypted) {
	// The fake encrypts with OpenSSL under the build's body key.
	const auto plain = QByteArray(R"({"qrcode":"fake-qr-1","ü":"%1"})");
	const auto base64 = test::FakeBackEnd::Encrypt(plain);
	EXPECT_EQ(
		Data::decryptAES128(
			QByteArray::fromBase64(base64),
			test::FakeBackEnd::BodyKey()),
		plain);
	// The lengths lie around the block size: 15 gets one pad byte, 16 gets sixteen, and 0 encrypts
	// to a block of padding alone.
	for (const auto length : { 0, 1, 15, 16, 17, 31, 32 }) {
		const auto text = QByteArray(length, 'x');
		EXPECT_EQ(Data::decryptAES128(Encode(text, kNistKey), kNistKey), text)
			<< length;
	}
}

TEST(DecryptAes128, RefusesWhatIsNoWellFormedCipherText) {
	const auto good = Encode("hello", kNistKey);
	auto badLength = good;
	badLength.chop(1);
	// One block whose plain text ends in 0x00, 0x11 or mixed pad bytes.
	const auto block = [&](QByteArray plain) {
		// ECB encrypts blocks separately, so cutting off the encoder's pad block leaves these 16
		// bytes intact, and the decoder then takes their last bytes for padding.
		return Encode(plain, kNistKey).left(16);
	};
	const auto cases = std::vector<std::pair<const char*, QByteArray>>{
		{ "empty", QByteArray() },
		{ "not whole blocks", badLength },
		{ "pad zero", block(QByteArray(15, 'a') + char(0)) },
		{ "pad above 16", block(QByteArray(15, 'a') + char(0x11)) },
		{ "pad bytes differ", block(QByteArray(13, 'a') + "\x01\x03\x03") },
	};
	for (const auto &[name, data] : cases) {
		EXPECT_TRUE(Data::decryptAES128(data, kNistKey).isEmpty()) << name;
	}
	EXPECT_TRUE(Data::decryptAES128(good, "short").isEmpty());
}

} // namespace
