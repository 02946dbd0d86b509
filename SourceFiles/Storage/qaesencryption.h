/*
 * Declares an AES coder whose level, mode and padding are chosen once, in the constructor, while
 * the text, key and IV come with each call. The static functions take the same choices as
 * arguments, for callers that keep no object.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

// AES-128/192/256 on byte arrays in ECB, CBC, CFB (full block) and OFB
// modes, with zero, PKCS7 or ISO padding.
class QAESEncryption : public QObject {
	Q_OBJECT

public:
	enum Aes {
		AES_128 = 0,
		AES_192 = 1,
		AES_256 = 2,
	};
	enum Mode {
		ECB = 0,
		CBC = 1,
		CFB = 2,
		OFB = 3,
	};
	enum Padding {
		// Zero padding cannot be told from text that itself ends in zero bytes, so such text needs
		// one of the other two.
		ZERO = 0,
		PKCS7 = 1,
		ISO = 2,
	};

	QAESEncryption(Aes level, Mode mode, Padding padding);

	[[nodiscard]] static QByteArray Crypt(
		Aes level,
		Mode mode,
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv = QByteArray(),
		Padding padding = ISO);
	[[nodiscard]] static QByteArray Decrypt(
		Aes level,
		Mode mode,
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv = QByteArray(),
		Padding padding = ISO);
	// By the AES standard a valid key grows to one 16-byte round key more than there are rounds:
	// 176, 208 or 240 bytes.
	[[nodiscard]] static QByteArray ExpandKey(
		Aes level,
		Mode mode,
		const QByteArray &key);
	// The padding must be the one used for encoding, as the bytes do not record it.
	[[nodiscard]] static QByteArray RemovePadding(
		const QByteArray &rawText,
		Padding padding);

	[[nodiscard]] QByteArray encode(
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv = QByteArray());
	[[nodiscard]] QByteArray decode(
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv = QByteArray());
	[[nodiscard]] QByteArray removePadding(const QByteArray &rawText);
	[[nodiscard]] QByteArray expandKey(const QByteArray &key);

	[[nodiscard]] static QString printArray(
		const unsigned char *bytes,
		int length);

private:
	static constexpr int kBlockLength = 16;

	[[nodiscard]] QByteArray padding(int length) const;
	// Both work on one 16-byte block in place.
	void cipher(const uchar *roundKeys, uchar *state) const;
	void invCipher(const uchar *roundKeys, uchar *state) const;

	// XOR undoes itself, so this step serves both directions, while the other three need an inv
	// twin.
	void addRoundKey(uchar *state, const uchar *roundKeys, int round) const;
	void subBytes(uchar *state) const;
	void invSubBytes(uchar *state) const;
	void shiftRows(uchar *state) const;
	void invShiftRows(uchar *state) const;
	void mixColumns(uchar *state) const;
	void invMixColumns(uchar *state) const;

	int _nk = 0;
	int _nr = 0;
	int _keyLength = 0;
	int _expandedKeyLength = 0;
	Mode _mode = ECB;
	Padding _padding = ISO;

};
