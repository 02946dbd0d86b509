/*
 * Checks the QAESEncryption class against published AES vectors and against OpenSSL. The first
 * tests use whole blocks with ZERO padding, which adds nothing to them, so the cipher bytes can be
 * compared directly. Later tests turn to short blocks, wrong iv lengths and the three padding
 * schemes. Decoding leaves the padding in place and removing it is a separate call, so the two
 * steps are checked apart. Both the static calls and coder objects are used.
 */
#include "Storage/qaesencryption.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

QByteArray Hex(const char *text) {
	return QByteArray::fromHex(text);
}

constexpr auto kPlainBlock = "00112233445566778899aabbccddeeff";
constexpr auto kSp800Key = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr auto kSp800Iv = "000102030405060708090a0b0c0d0e0f";
constexpr auto kSp800Plain =
	"6bc1bee22e409f96e93d7e117393172a"
	"ae2d8a571e03ac9c9eb76fac45af8e51"
	"30c81c46a35ce411e5fbc1191a0a52ef"
	"f69f2445df4f9b17ad2b417be66c3710";

TEST(AesTest, BlockCipherMatchesFips197) {
	const struct {
		QAESEncryption::Aes level;
		const char *key;
		const char *cipher;
	} cases[] = {
		{ QAESEncryption::AES_128,
			"000102030405060708090a0b0c0d0e0f",
			"69c4e0d86a7b0430d8cdb78070b4c55a" },
		{ QAESEncryption::AES_192,
			"000102030405060708090a0b0c0d0e0f1011121314151617",
			"dda97ca4864cdfe06eaf70a0ec0d7191" },
		{ QAESEncryption::AES_256,
			"000102030405060708090a0b0c0d0e0f"
			"101112131415161718191a1b1c1d1e1f",
			"8ea2b7ca516745bfeafc49904b496089" },
	};
	for (const auto &c : cases) {
		// The text is exactly one 16-byte block, so ZERO padding leaves its size alone and the
		// result is the bare cipher block. ECB needs no iv, hence the empty argument.
		const auto encoded = QAESEncryption::Crypt(
			c.level, QAESEncryption::ECB, Hex(kPlainBlock), Hex(c.key),
			{}, QAESEncryption::ZERO);
		EXPECT_EQ(encoded.toHex(), QByteArray(c.cipher)) << c.level;
		EXPECT_EQ(QAESEncryption::Decrypt(
			c.level, QAESEncryption::ECB, encoded, Hex(c.key),
			{}, QAESEncryption::ZERO).toHex(), QByteArray(kPlainBlock));

		// Key bytes beyond the key length take no part.
		EXPECT_EQ(QAESEncryption::Crypt(
			c.level, QAESEncryption::ECB, Hex(kPlainBlock),
			Hex(c.key) + QByteArray(9, 'x'), {}, QAESEncryption::ZERO),
			encoded);
	}
}

TEST(AesTest, ChainedModesMatchSp800_38a) {
	const struct {
		QAESEncryption::Mode mode;
		const char *cipher;
	} cases[] = {
		{ QAESEncryption::CBC,
			"7649abac8119b246cee98e9b12e9197d"
			"5086cb9b507219ee95db113a917678b2"
			"73bed6b8e3c1743b7116e69e22229516"
			"3ff1caa1681fac09120eca307586e1a7" },
		{ QAESEncryption::CFB,
			"3b3fd92eb72dad20333449f8e83cfb4a"
			"c8a64537a0b3a93fcde3cdad9f1ce58b"
			"26751f67a3cbb140b1808cf187a4f4df"
			"c04b05357c5d1c0eeac4c66f9ff7f2e6" },
		{ QAESEncryption::OFB,
			"3b3fd92eb72dad20333449f8e83cfb4a"
			"7789508d16918f03f53c52dac54ed825"
			"9740051e9c5fecf64344f7a82260edcc"
			"304c6528f659c77866a510d9c1d6ae5e" },
	};
	for (const auto &c : cases) {
		// One coder does both directions. Decoding has to start from the iv passed to it, not from
		// the chaining state that encoding four blocks may have left behind.
		auto coder = QAESEncryption(
			QAESEncryption::AES_128, c.mode, QAESEncryption::ZERO);
		const auto encoded = coder.encode(
			Hex(kSp800Plain), Hex(kSp800Key), Hex(kSp800Iv));
		EXPECT_EQ(encoded.toHex(), QByteArray(c.cipher)) << c.mode;
		EXPECT_EQ(coder.decode(encoded, Hex(kSp800Key), Hex(kSp800Iv)).toHex(),
			QByteArray(kSp800Plain)) << c.mode;
	}
}

TEST(AesTest, StreamModesDecodeShortLastBlock) {
	for (const auto mode : { QAESEncryption::CFB, QAESEncryption::OFB }) {
		// The first 21 bytes of the sample text stand in as cipher bytes: one whole block and 5
		// bytes of a second. In CFB and OFB any bytes decode to something, so no real cipher text
		// is needed.
		const auto cipher = Hex(kSp800Plain).left(16 + 5);
		const auto plain = QAESEncryption::Decrypt(
			QAESEncryption::AES_128, mode, cipher, Hex(kSp800Key),
			Hex(kSp800Iv), QAESEncryption::ZERO);
		ASSERT_EQ(plain.size(), cipher.size());
		const auto again = QAESEncryption::Crypt(
			QAESEncryption::AES_128, mode, plain, Hex(kSp800Key),
			Hex(kSp800Iv), QAESEncryption::ZERO);
		// Encoding may fill the 21 bytes up to a whole block, so only the part that was really
		// given is compared.
		EXPECT_EQ(again.left(cipher.size()), cipher) << mode;
	}
}

TEST(AesTest, WrongIvLengthGivesEmptyResult) {
	// One iv is empty and the other is one byte short of the 16 that CBC needs.
	for (const auto &iv : { QByteArray(), QByteArray(15, 'i') }) {
		auto coder = QAESEncryption(
			QAESEncryption::AES_128, QAESEncryption::CBC, QAESEncryption::PKCS7);
		EXPECT_TRUE(coder.encode("text", Hex(kSp800Key), iv).isEmpty());
		// The input is one whole block, so its length cannot be the cause of the empty result;
		// only the iv can.
		EXPECT_TRUE(coder.decode(QByteArray(16, 'c'), Hex(kSp800Key), iv).isEmpty());
	}
}

TEST(AesTest, PaddingOnEncode) {
	const struct {
		QAESEncryption::Padding padding;
		int length;
		int encodedLength;
		// What decoding leaves after the text, which is the padding itself. A full 16-byte text
		// gets a whole extra block under PKCS7 (16 + 16 = 32), but nothing under ISO or ZERO.
		QByteArray tail;
	} cases[] = {
		{ QAESEncryption::PKCS7, 16, 32, QByteArray(16, char(16)) },
		{ QAESEncryption::PKCS7, 0, 16, QByteArray(16, char(16)) },
		{ QAESEncryption::PKCS7, 13, 16, QByteArray(3, char(3)) },
		{ QAESEncryption::ISO, 16, 16, QByteArray() },
		{ QAESEncryption::ISO, 15, 16, QByteArray(1, char(0x80)) },
		{ QAESEncryption::ISO, 13, 16, QByteArray("\x80\0\0", 3) },
		{ QAESEncryption::ZERO, 16, 16, QByteArray() },
		{ QAESEncryption::ZERO, 14, 16, QByteArray(2, '\0') },
	};
	for (const auto &c : cases) {
		auto coder = QAESEncryption(
			QAESEncryption::AES_128, QAESEncryption::ECB, c.padding);
		// The letter 'a' is neither zero nor 0x80, so ISO and ZERO removal cannot mistake the end
		// of the text for padding when none was added.
		const auto text = QByteArray(c.length, 'a');
		const auto encoded = coder.encode(text, Hex(kSp800Key));
		ASSERT_EQ(encoded.size(), c.encodedLength) << c.padding << c.length;
		const auto decoded = coder.decode(encoded, Hex(kSp800Key));
		EXPECT_EQ(decoded, text + c.tail) << c.padding << c.length;
		EXPECT_EQ(coder.removePadding(decoded), text) << c.padding << c.length;
	}
}

TEST(AesTest, PaddingRemovalTable) {
	using P = QAESEncryption;
	// PKCS7 reads the last byte as a count. In "abc\x02\x02" it drops 2 of 5 bytes, and in
	// "abc\x04" it drops all 4. A count of zero, or one above the text size such as 7 in a 3-byte
	// text, leaves the text whole. ISO drops trailing zeros only when a 0x80 stands before them;
	// 0x81 or nothing but zeros changes nothing.
	const struct {
		P::Padding padding;
		QByteArray text;
		QByteArray result;
	} cases[] = {
		{ P::ZERO, QByteArray("ab\0\0", 4), "ab" },
		{ P::ZERO, QByteArray(5, '\0'), "" },
		{ P::PKCS7, QByteArray("abc\x02\x02"), "abc" },
		{ P::PKCS7, QByteArray("abc\0", 4), QByteArray("abc\0", 4) },
		{ P::PKCS7, QByteArray("abc\x80"), QByteArray("abc\x80") },
		{ P::PKCS7, QByteArray("abc\xff"), QByteArray("abc\xff") },
		{ P::PKCS7, QByteArray("ab\x07"), QByteArray("ab\x07") },
		{ P::PKCS7, QByteArray("abc\x04"), QByteArray() },
		{ P::ISO, QByteArray("ab\x80\0\0", 5), "ab" },
		{ P::ISO, QByteArray("ab\x81\0", 4), QByteArray("ab\x81\0", 4) },
		{ P::ISO, QByteArray(3, '\0'), QByteArray(3, '\0') },
		{ P::ISO, QByteArray(), QByteArray() },
	};
	for (const auto &c : cases) {
		// Hex keeps zero and high bytes visible when a comparison fails.
		EXPECT_EQ(P::RemovePadding(c.text, c.padding).toHex(), c.result.toHex())
			<< c.padding << " " << c.text.toHex().constData();
	}
}

// Encrypts with OpenSSL's own padding, which is PKCS7 unless switched off. The cipher passed in
// must need no iv, since none is given.
QByteArray EvpEncrypt(
		const EVP_CIPHER *cipher,
		const QByteArray &text,
		const QByteArray &key) {
	const auto context = EVP_CIPHER_CTX_new();
	EVP_EncryptInit_ex(
		context,
		cipher,
		nullptr,
		reinterpret_cast<const uchar*>(key.constData()),
		nullptr);
	// Padding adds between 1 and 16 bytes, so one extra block is enough room.
	auto result = QByteArray(text.size() + 16, '\0');
	auto length = 0;
	auto final = 0;
	EVP_EncryptUpdate(
		context,
		reinterpret_cast<uchar*>(result.data()),
		&length,
		reinterpret_cast<const uchar*>(text.constData()),
		text.size());
	// The update call writes whole blocks only, and this adds the padded last one after them. For
	// 17 bytes the update gives 16 and the final call 16 more, so the result is cut to 32.
	EVP_EncryptFinal_ex(
		context,
		reinterpret_cast<uchar*>(result.data()) + length,
		&final);
	EVP_CIPHER_CTX_free(context);
	result.resize(length + final);
	return result;
}

TEST(AesTest, EcbPkcs7MatchesOpenSsl) {
	const auto key = QByteArray("0123456789abcdef");
	// The lengths lie around the block edge. For 0 and 16 the padding is a block of its own,
	// giving 16 and 32 bytes.
	for (const auto length : { 0, 1, 15, 16, 17, 1000 }) {
		auto text = QByteArray();
		for (auto i = 0; i != length; ++i) {
			text.append(char(i * 31 + 5));
		}
		const auto ours = QAESEncryption::Crypt(
			QAESEncryption::AES_128, QAESEncryption::ECB, text, key,
			{}, QAESEncryption::PKCS7);
		EXPECT_EQ(ours, EvpEncrypt(EVP_aes_128_ecb(), text, key)) << length;
	}
}

} // namespace
