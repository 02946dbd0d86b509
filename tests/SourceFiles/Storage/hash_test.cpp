/*
 * Checks the MD5, SHA-1 and SHA-256 helpers against published digests. MD5 is tested both as a
 * single call and as an object fed in pieces, and the two must agree however the input is split.
 */
#include "Storage/hash.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

namespace {

// The digest is 16 bytes held in four integers, and its hex form takes 32 characters.
QByteArray Md5Hex(const QByteArray &data) {
	qint32 digest[4];
	hashMd5(data.constData(), data.size(), digest);
	auto hex = QByteArray(32, '\0');
	hashMd5Hex(digest, hex.data());
	return hex;
}

TEST(Md5Test, ReproducesRfc1321Suite) {
	const struct {
		const char *input;
		const char *digest;
	} cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e" },
		{ "a", "0cc175b9c0f1b6a831c399e269772661" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72" },
		{ "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
		{ "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
		{ "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
			"d174ab98d277d9f5a5611c2c9f419d9f" },
		{ "1234567890123456789012345678901234567890"
			"1234567890123456789012345678901234567890",
			"57edf4a22be3c955ac49da2e2107b67a" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Md5Hex(c.input), QByteArray(c.digest)) << c.input;
	}
}

TEST(Md5Test, PiecewiseFeedingMatchesOneShot) {
	auto data = QByteArray();
	for (auto i = 0; i != 1000; ++i) {
		data.append(char(i * 7 + 3));
	}
	qint32 whole[4];
	hashMd5(data.constData(), data.size(), whole);
	// MD5 works on 64-byte blocks, so these sizes end just before, on and just after a block edge.
	// The last piece is shorter: with 63 bytes, 15 pieces cover 945 and 55 remain.
	for (const auto piece : { 1, 63, 64, 65 }) {
		auto md5 = HashMd5();
		for (auto offset = 0; offset < data.size(); offset += piece) {
			md5.feed(
				data.constData() + offset,
				std::min(piece, int(data.size()) - offset));
		}
		// The digest is copied out before result() is called again. The second call must return
		// the same bytes, so finishing the hash may happen only once.
		const auto first = QByteArray(
			reinterpret_cast<const char*>(md5.result()), 16);
		const auto second = QByteArray(
			reinterpret_cast<const char*>(md5.result()), 16);
		EXPECT_EQ(first, QByteArray(reinterpret_cast<const char*>(whole), 16))
			<< piece;
		EXPECT_EQ(first, second);
	}
}

TEST(ShaTest, GivesFips180Digests) {
	uchar sha1[20];
	uchar sha256[32];
	// The hash functions return a pointer to the digest, which is why their results can be passed
	// straight to this helper.
	const auto hex = [](const uchar *bytes, int size) {
		return QByteArray(reinterpret_cast<const char*>(bytes), size).toHex();
	};
	EXPECT_EQ(hex(static_cast<uchar*>(hashSha1("abc", 3, sha1)), 20),
		QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
	EXPECT_EQ(hex(static_cast<uchar*>(hashSha1("", 0, sha1)), 20),
		QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
	EXPECT_EQ(hex(static_cast<uchar*>(hashSha256("abc", 3, sha256)), 32),
		QByteArray("ba7816bf8f01cfea414140de5dae2223"
			"b00361a396177a9cb410ff61f20015ad"));
	EXPECT_EQ(hex(static_cast<uchar*>(hashSha256("", 0, sha256)), 32),
		QByteArray("e3b0c44298fc1c149afbf4c8996fb924"
			"27ae41e4649b934ca495991b7852b855"));
}

} // namespace
