/*
 * Checks how a local key is derived from a passcode and salt, the AES-IGE routines under it, and
 * the encrypted blocks built on both. Each layer is compared with a reference made from OpenSSL
 * calls or with a block put together by hand. The block tests then go through PrepareEncrypted and
 * DecryptLocal, covering sizes, wrong keys and false length fields. The last test places a salt
 * and a block in a container file and reads them back.
 */
#include "Storage/local_key.h"

#include "Storage/hash.h"
#include "Storage/storage_file.h"

#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <cstring>

namespace {

using namespace Storage;
using namespace Storage::details;

QByteArray KeyBytes(const std::shared_ptr<AuthKey> &key) {
	return QByteArray(
		reinterpret_cast<const char*>(key->data().data()),
		AuthKey::kSize);
}

// Derives 256 bytes with HMAC-SHA1. PBKDF2 builds its output in 20-byte blocks that do not depend
// on the total length, so the first 20 bytes can be held against a published vector that asks for
// only 20.
QByteArray Pbkdf2(const QByteArray &passcode, const QByteArray &salt, int rounds) {
	auto result = QByteArray(256, '\0');
	PKCS5_PBKDF2_HMAC(
		passcode.constData(), passcode.size(),
		reinterpret_cast<const uchar*>(salt.constData()), salt.size(),
		rounds, EVP_sha1(), 256,
		reinterpret_cast<uchar*>(result.data()));
	return result;
}

TEST(LocalKeyTest, DerivationMatchesPbkdf2Sha1) {
	const auto salt = QByteArray(32, 's');
	// An empty passcode is stretched with 4 rounds, a non-empty one with 4000.
	EXPECT_EQ(KeyBytes(CreateLegacyLocalKey(QByteArray(), salt)),
		Pbkdf2(QByteArray(), salt, 4));
	EXPECT_EQ(KeyBytes(CreateLegacyLocalKey("secret", salt)),
		Pbkdf2("secret", salt, 4000));
	// RFC 6070: "password" with "salt", one block of 4096 rounds.
	EXPECT_EQ(Pbkdf2("password", "salt", 4096).left(20).toHex(),
		QByteArray("4b007901b765489abead49d926f721d065a429c1"));
}

// IGE from the definition: c_i = E(p_i ^ c_{i-1}) ^ p_{i-1}, with the iv
// holding c_0 and then p_0.
QByteArray ReferenceIge(const QByteArray &plain, const QByteArray &key, const QByteArray &iv) {
	const auto context = EVP_CIPHER_CTX_new();
	EVP_EncryptInit_ex(context, EVP_aes_256_ecb(), nullptr,
		reinterpret_cast<const uchar*>(key.constData()), nullptr);
	// Whole blocks go in one at a time and come out of the update call directly, so no padding and
	// no final call are wanted.
	EVP_CIPHER_CTX_set_padding(context, 0);
	auto previousCipher = iv.left(16);
	auto previousPlain = iv.mid(16);
	auto result = QByteArray();
	for (auto i = 0; i < plain.size(); i += 16) {
		const auto block = plain.mid(i, 16);
		uchar in[16], out[32];
		for (auto j = 0; j != 16; ++j) {
			in[j] = uchar(block[j] ^ previousCipher[j]);
		}
		auto length = 0;
		EVP_EncryptUpdate(context, out, &length, in, 16);
		auto cipher = QByteArray(16, '\0');
		for (auto j = 0; j != 16; ++j) {
			// This needs the plain block of the previous step, so the two "previous" values may
			// change only after the cipher block is finished.
			cipher[j] = char(out[j] ^ uchar(previousPlain[j]));
		}
		result += cipher;
		previousCipher = cipher;
		previousPlain = block;
	}
	EVP_CIPHER_CTX_free(context);
	return result;
}

TEST(LocalKeyTest, IgeMatchesReferenceAndKeepsIv) {
	auto key = QByteArray(32, '\0');
	auto iv = QByteArray(32, '\0');
	auto plain = QByteArray(64, '\0');
	for (auto i = 0; i != 64; ++i) {
		// The text, key and iv all hold different byte runs, so mixing up two blocks or the two
		// halves of the iv would change the result.
		plain[i] = char(i * 3);
		if (i < 32) {
			key[i] = char(i);
			iv[i] = char(100 + i);
		}
	}
	const auto ivBefore = iv;
	auto encrypted = QByteArray(64, '\0');
	aesIgeEncryptRaw(plain.constData(), encrypted.data(), 64, key.constData(), iv.constData());
	EXPECT_EQ(encrypted, ReferenceIge(plain, key, iv));
	EXPECT_EQ(iv, ivBefore);
	auto decrypted = QByteArray(64, '\0');
	aesIgeDecryptRaw(encrypted.constData(), decrypted.data(), 64, key.constData(), iv.constData());
	EXPECT_EQ(decrypted, plain);
}

class EncryptedBlockTest : public ::testing::Test {
protected:
	void SetUp() override {
		_log = &test::InstallIntegration();
		_log->clear();
	}

	bool lastMainContains(const QString &text) const {
		const auto lines = _log->mainLines();
		return !lines.isEmpty() && lines.back().contains(text);
	}

	// A descriptor made here starts with a 4-byte length field, so contentBytes values give 4 +
	// contentBytes bytes before padding.
	QByteArray encrypt(int contentBytes) const {
		EncryptedDescriptor data(0);
		for (auto i = 0; i != contentBytes; ++i) {
			data.stream << quint8(i);
		}
		return PrepareEncrypted(data, _key);
	}

	test::Integration *_log = nullptr;
	// The empty passcode keeps the derivation at 4 rounds, which is cheap enough to repeat for
	// every test.
	std::shared_ptr<AuthKey> _key = CreateLegacyLocalKey({}, QByteArray(32, 'a'));
};

TEST_F(EncryptedBlockTest, SizesAndPadding) {
	const struct {
		int content;
		int block;
		// True where length field and content fill the AES blocks exactly and no padding is
		// needed. 4 + 12 = 16 bytes plus the 16-byte message key make 32, while 4 + 13 = 17 is
		// padded to 32 and makes 48. Padded blocks are not compared, since their padding may
		// differ from call to call.
		bool deterministic;
	} cases[] = {
		{ 0, 32, false },
		{ 12, 32, true },
		{ 13, 48, false },
	};
	for (const auto &c : cases) {
		const auto block = encrypt(c.content);
		EXPECT_EQ(block.size(), c.block) << c.content;
		if (c.deterministic) {
			EXPECT_EQ(block, encrypt(c.content));
		}
		EncryptedDescriptor read;
		ASSERT_TRUE(DecryptLocal(read, block, _key)) << c.content;
		// The decrypted data keeps its length field, but the stream already stands behind it.
		EXPECT_EQ(read.data.size(), 4 + c.content);
		for (auto i = 0; i != c.content; ++i) {
			quint8 value = 0;
			read.stream >> value;
			EXPECT_EQ(value, quint8(i));
		}
		EXPECT_TRUE(read.stream.atEnd());
	}
}

TEST_F(EncryptedBlockTest, RefusedBlocks) {
	// A block needs a 16-byte message key and at least one AES block, so 0 and 16 are too short,
	// and 40 is not a multiple of 16.
	for (const auto size : { 0, 16, 40 }) {
		EncryptedDescriptor read;
		EXPECT_FALSE(DecryptLocal(read, QByteArray(size, 'x'), _key));
		EXPECT_TRUE(lastMainContains(
			QString("bad encrypted part size: %1").arg(size)));
	}
	const auto block = encrypt(20);
	// The salt differs, so the key does too. The refused block must leave no decrypted data
	// behind.
	EncryptedDescriptor read;
	EXPECT_FALSE(DecryptLocal(
		read,
		block,
		CreateLegacyLocalKey({}, QByteArray(32, 'b'))));
	EXPECT_TRUE(lastMainContains(
		"bad decrypt key, data not decrypted - incorrect password?"));
	EXPECT_TRUE(read.data.isEmpty());
}

// A block whose length field lies, encrypted properly under the key.
QByteArray BlockWithLength(
		const std::shared_ptr<AuthKey> &key,
		quint32 length,
		int full) {
	// The length overwrites the first four bytes before hashing, because the message key is the
	// first 16 bytes of the SHA-1 of the whole content. With a matching hash, DecryptLocal gets
	// past its key check and judges the length alone.
	auto content = QByteArray(full, 'c');
	qToLittleEndian(length, content.data());
	uchar sha[20];
	hashSha1(content.constData(), content.size(), sha);
	auto msgKey = Int128();
	std::memcpy(msgKey.data(), sha, 16);
	auto aesKey = Int256();
	auto aesIV = Int256();
	// Key and iv must come out as they do in DecryptLocal, or the block would fail as a wrong key.
	key->prepareAES(msgKey, aesKey, aesIV, false);
	auto result = QByteArray(16 + full, '\0');
	std::memcpy(result.data(), sha, 16);
	aesIgeEncryptRaw(content.constData(), result.data() + 16, full, aesKey.data(), aesIV.data());
	return result;
}

// For 32 decrypted bytes the length must be above 16 and at most 32: 16 would mean a whole block
// of padding, and 33 runs past the end. With a single block, 4 is the least, since the length
// counts its own field.
TEST_F(EncryptedBlockTest, LengthFieldBounds) {
	const struct {
		quint32 length;
		bool ok;
	} cases[] = {
		{ 16, false },
		{ 17, true },
		{ 32, true },
		{ 33, false },
	};
	for (const auto &c : cases) {
		EncryptedDescriptor read;
		EXPECT_EQ(DecryptLocal(read, BlockWithLength(_key, c.length, 32), _key), c.ok)
			<< c.length;
		if (!c.ok) {
			EXPECT_TRUE(lastMainContains(QString(
				"bad decrypted part size: %1, fullLen: 32, decrypted size: 32"
			).arg(c.length)));
		}
	}
	EncryptedDescriptor small;
	EXPECT_FALSE(DecryptLocal(small, BlockWithLength(_key, 3, 16), _key));
	EncryptedDescriptor minimal;
	EXPECT_TRUE(DecryptLocal(minimal, BlockWithLength(_key, 4, 16), _key));
}

TEST_F(EncryptedBlockTest, ContainerCarriesSaltAndBlock) {
	// The process id in the path keeps test runs at the same time apart.
	const auto salt = QByteArray(32, 'z');
	const auto path = QDir::tempPath() + "/korvid-local-key-"
		+ QString::number(QCoreApplication::applicationPid());
	{
		FileWriteDescriptor file(path, true);
		file.writeData(salt);
		EncryptedDescriptor data(5);
		data.stream << QString("hello");
		file.writeEncrypted(data, _key);
	}
	FileReadDescriptor read;
	ASSERT_TRUE(ReadFile(read, path));
	QByteArray readSalt, block;
	// Records come back in the order they were written, and the salt stands first in clear because
	// it is needed to derive a key for the block.
	read.stream >> readSalt >> block;
	ASSERT_TRUE(CheckStreamStatus(read.stream));
	EXPECT_EQ(readSalt, salt);
	EncryptedDescriptor content;
	ASSERT_TRUE(DecryptLocal(content, block, _key));
	QString text;
	content.stream >> text;
	EXPECT_EQ(text, "hello");
	QFile::remove(path);
}

} // namespace
