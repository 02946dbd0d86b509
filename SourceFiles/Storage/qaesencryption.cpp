/*
 * Encrypts and decrypts byte arrays with AES in ECB, CBC, CFB or OFB mode, using lookup tables and
 * byte arithmetic. The constructor fixes key size, mode and padding; encode() and decode() then
 * expand the key and change the text in place, one 16-byte block after another, through cipher()
 * or invCipher(). Outside ECB a chain block starts as the iv and links each block to the one
 * before. Crypt(), Decrypt() and ExpandKey() build an object for a single call. encode() adds the
 * padding but decode() leaves it on, so removing it is a separate step.
 */
#include "Storage/qaesencryption.h"

#include <algorithm>
#include <cstring>

namespace {

// block ^= chain over the first length bytes.
void XorInto(uchar *block, const uchar *chain, int length) {
	for (auto j = 0; j != length; ++j) {
		block[j] ^= chain[j];
	}
}

constexpr uchar kSbox[256] = {
	0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
	0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
	0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
	0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
	0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
	0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
	0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
	0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
	0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
	0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
	0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
	0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
	0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
	0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
	0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
	0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Inverts kSbox at compile time: kSbox[0] is 0x63, so values[0x63] is 0. kSbox holds each byte
// value once, so no entry is left unset.
struct InverseSbox {
	uchar values[256] = { 0 };
	constexpr InverseSbox() {
		for (auto i = 0; i != 256; ++i) {
			values[kSbox[i]] = uchar(i);
		}
	}
};
constexpr InverseSbox kInvSbox;

// Rcon[i], indexed from 1.
constexpr uchar kRcon[11] = {
	0x8d, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36,
};

// Doubles in the AES field: a bit shifted out at the top is folded back as 0x1b, so 0x80 gives
// 0x1b.
inline uchar Times2(uchar x) {
	return uchar((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Adds, by XOR, the doubled x for each set bit of y: for 2 and 9 it adds 2 and 16, which gives
// 0x12.
inline uchar Multiply(uchar x, uchar y) {
	auto result = uchar(0);
	while (y) {
		if (y & 1) {
			result ^= x;
		}
		x = Times2(x);
		y >>= 1;
	}
	return result;
}

} // namespace

QAESEncryption::QAESEncryption(Aes level, Mode mode, Padding padding)
: _mode(mode)
, _padding(padding) {
	switch (level) {
	case AES_128: _nk = 4; _nr = 10; break;
	case AES_192: _nk = 6; _nr = 12; break;
	case AES_256: _nk = 8; _nr = 14; break;
	}
	// Keys of 16, 24 and 32 bytes expand to 176, 208 and 240: one block before the first round and
	// one for each round.
	_keyLength = _nk * 4;
	_expandedKeyLength = (_nr + 1) * kBlockLength;
}

QByteArray QAESEncryption::Crypt(
		Aes level,
		Mode mode,
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv,
		Padding padding) {
	return QAESEncryption(level, mode, padding).encode(rawText, key, iv);
}

QByteArray QAESEncryption::Decrypt(
		Aes level,
		Mode mode,
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv,
		Padding padding) {
	return QAESEncryption(level, mode, padding).decode(rawText, key, iv);
}

// The mode only serves to build the object; it has no effect on the expanded key.
QByteArray QAESEncryption::ExpandKey(
		Aes level,
		Mode mode,
		const QByteArray &key) {
	return QAESEncryption(level, mode, ZERO).expandKey(key);
}

QByteArray QAESEncryption::RemovePadding(
		const QByteArray &rawText,
		Padding padding) {
	if (rawText.isEmpty()) {
		return rawText;
	}
	auto result = rawText;
	switch (padding) {
	case ZERO: {
		// Zeros that ended the text itself are removed along with the padding.
		auto size = result.size();
		while (size > 0 && result.at(size - 1) == '\0') {
			--size;
		}
		result.truncate(size);
	} break;
	case PKCS7: {
		// The last byte is the count. Read as signed, 0x80 and above are negative; a count below 1
		// or over the size leaves the text whole.
		const auto count = int(static_cast<signed char>(result.back()));
		if (count >= 1 && count <= result.size()) {
			result.chop(count);
		}
	} break;
	case ISO: {
		// Without a 0x80 just before the trailing zeros nothing is cut, not even the zeros.
		auto last = result.size() - 1;
		while (last >= 0 && result.at(last) == '\0') {
			--last;
		}
		if (last >= 0 && uchar(result.at(last)) == 0x80) {
			result.truncate(last);
		}
	} break;
	}
	return result;
}

// Keys shorter than the key length are zero-filled; longer ones are cut.
QByteArray QAESEncryption::expandKey(const QByteArray &key) {
	const auto total = 4 * (_nr + 1);
	auto words = QByteArray(total * 4, '\0');
	const auto used = std::min(int(key.size()), _keyLength);
	for (auto i = 0; i != used; ++i) {
		words[i] = key[i];
	}
	for (auto i = _nk; i != total; ++i) {
		uchar temp[4];
		for (auto j = 0; j != 4; ++j) {
			temp[j] = uchar(words[(i - 1) * 4 + j]);
		}
		if (i % _nk == 0) {
			// The first byte is kept because temp[0] is overwritten before temp[3] needs it. i /
			// _nk is at most 10, reached with 128-bit keys (43 / 4), which is the last index of
			// kRcon.
			const auto first = temp[0];
			temp[0] = uchar(kSbox[temp[1]] ^ kRcon[i / _nk]);
			temp[1] = kSbox[temp[2]];
			temp[2] = kSbox[temp[3]];
			temp[3] = kSbox[first];
		} else if (_nk > 6 && i % _nk == 4) {
			// Only 256-bit keys take this extra substitution, at words 12, 20 and so on.
			for (auto &value : temp) {
				value = kSbox[value];
			}
		}
		for (auto j = 0; j != 4; ++j) {
			words[i * 4 + j] = char(uchar(words[(i - _nk) * 4 + j]) ^ temp[j]);
		}
	}
	return words.left(_expandedKeyLength);
}

QByteArray QAESEncryption::padding(int length) const {
	// A length of 20 gives 12 and one of 32 gives 0. For 0 PKCS7 still adds a full block, so that
	// there is a count to read back; the others add nothing.
	const auto p = (kBlockLength - length % kBlockLength) % kBlockLength;
	switch (_padding) {
	case ZERO:
		return QByteArray(p, '\0');
	case PKCS7:
		return p
			? QByteArray(p, char(p))
			: QByteArray(kBlockLength, char(kBlockLength));
	case ISO:
		return p ? (QByteArray(1, char(0x80)) + QByteArray(p - 1, '\0')) : QByteArray();
	}
	return QByteArray();
}

void QAESEncryption::addRoundKey(
		uchar *state,
		const uchar *roundKeys,
		int round) const {
	for (auto i = 0; i != kBlockLength; ++i) {
		state[i] ^= roundKeys[round * kBlockLength + i];
	}
}

void QAESEncryption::subBytes(uchar *state) const {
	for (auto i = 0; i != kBlockLength; ++i) {
		state[i] = kSbox[state[i]];
	}
}

void QAESEncryption::invSubBytes(uchar *state) const {
	for (auto i = 0; i != kBlockLength; ++i) {
		state[i] = kInvSbox.values[state[i]];
	}
}

// Row r of column c is state[c * 4 + r]; row r moves left by r columns.
void QAESEncryption::shiftRows(uchar *state) const {
	// The copy is needed because a byte's source may already be overwritten: state[1] takes
	// copy[5], and state[5] takes copy[9].
	uchar copy[kBlockLength];
	std::copy(state, state + kBlockLength, copy);
	for (auto c = 0; c != 4; ++c) {
		for (auto r = 0; r != 4; ++r) {
			state[c * 4 + r] = copy[((c + r) % 4) * 4 + r];
		}
	}
}

void QAESEncryption::invShiftRows(uchar *state) const {
	uchar copy[kBlockLength];
	std::copy(state, state + kBlockLength, copy);
	for (auto c = 0; c != 4; ++c) {
		for (auto r = 0; r != 4; ++r) {
			// The indexes of shiftRows() trade places, so state[5] takes copy[1] again.
			state[((c + r) % 4) * 4 + r] = copy[c * 4 + r];
		}
	}
}

void QAESEncryption::mixColumns(uchar *state) const {
	for (auto c = 0; c != 4; ++c) {
		const auto s = state + c * 4;
		// All four bytes are read first, as each result depends on all of them. Times2(a) ^ a is
		// three times a, so the column 1, 0, 0, 0 becomes 2, 1, 1, 3.
		const uchar a0 = s[0], a1 = s[1], a2 = s[2], a3 = s[3];
		s[0] = uchar(Times2(a0) ^ Times2(a1) ^ a1 ^ a2 ^ a3);
		s[1] = uchar(a0 ^ Times2(a1) ^ Times2(a2) ^ a2 ^ a3);
		s[2] = uchar(a0 ^ a1 ^ Times2(a2) ^ Times2(a3) ^ a3);
		s[3] = uchar(Times2(a0) ^ a0 ^ a1 ^ a2 ^ Times2(a3));
	}
}

void QAESEncryption::invMixColumns(uchar *state) const {
	for (auto c = 0; c != 4; ++c) {
		const auto s = state + c * 4;
		const uchar a0 = s[0], a1 = s[1], a2 = s[2], a3 = s[3];
		// These factors undo mixColumns(): for the column 2, 1, 1, 3 the first byte is 28 ^ 11 ^
		// 13 ^ 27 = 1.
		s[0] = uchar(Multiply(a0, 14) ^ Multiply(a1, 11) ^ Multiply(a2, 13) ^ Multiply(a3, 9));
		s[1] = uchar(Multiply(a0, 9) ^ Multiply(a1, 14) ^ Multiply(a2, 11) ^ Multiply(a3, 13));
		s[2] = uchar(Multiply(a0, 13) ^ Multiply(a1, 9) ^ Multiply(a2, 14) ^ Multiply(a3, 11));
		s[3] = uchar(Multiply(a0, 11) ^ Multiply(a1, 13) ^ Multiply(a2, 9) ^ Multiply(a3, 14));
	}
}

void QAESEncryption::cipher(const uchar *roundKeys, uchar *state) const {
	addRoundKey(state, roundKeys, 0);
	for (auto round = 1; round != _nr; ++round) {
		subBytes(state);
		shiftRows(state);
		mixColumns(state);
		addRoundKey(state, roundKeys, round);
	}
	// The last round leaves out mixColumns(), and invCipher() counts on that by starting without
	// invMixColumns().
	subBytes(state);
	shiftRows(state);
	addRoundKey(state, roundKeys, _nr);
}

// Undoes cipher() from the last round key to the first. The round key comes off before the columns
// are unmixed, because cipher() adds it after mixing them.
void QAESEncryption::invCipher(const uchar *roundKeys, uchar *state) const {
	addRoundKey(state, roundKeys, _nr);
	for (auto round = _nr - 1; round > 0; --round) {
		invShiftRows(state);
		invSubBytes(state);
		addRoundKey(state, roundKeys, round);
		invMixColumns(state);
	}
	invShiftRows(state);
	invSubBytes(state);
	addRoundKey(state, roundKeys, 0);
}

// Returns an empty array when a mode other than ECB gets an iv that is not 16 bytes. Empty text
// gives an empty array as well, except with PKCS7, which makes one block of it. Padding is added
// in CFB and OFB too.
QByteArray QAESEncryption::encode(
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv) {
	if (_mode != ECB && iv.size() != kBlockLength) {
		return QByteArray();
	} else if (_mode != ECB && _mode != CBC && _mode != CFB && _mode != OFB) {
		return QByteArray();
	}
	const auto expanded = expandKey(key);
	const auto roundKeys = reinterpret_cast<const uchar*>(expanded.constData());
	auto result = rawText + padding(rawText.size());
	const auto data = reinterpret_cast<uchar*>(result.data());
	uchar chain[kBlockLength] = { 0 };
	if (_mode != ECB) {
		std::memcpy(chain, iv.constData(), kBlockLength);
	}
	for (auto i = 0; i < result.size(); i += kBlockLength) {
		const auto block = data + i;
		switch (_mode) {
		case ECB:
			cipher(roundKeys, block);
			break;
		case CBC:
			XorInto(block, chain, kBlockLength);
			cipher(roundKeys, block);
			std::memcpy(chain, block, kBlockLength);
			break;
		// The previous ciphertext block, or the iv at first, is encrypted and XORed with the text;
		// the result feeds the next block.
		case CFB:
			cipher(roundKeys, chain);
			XorInto(block, chain, kBlockLength);
			std::memcpy(chain, block, kBlockLength);
			break;
		// The chain is encrypted over and over and takes in no text, so decode() repeats this same
		// step.
		case OFB:
			cipher(roundKeys, chain);
			XorInto(block, chain, kBlockLength);
			break;
		}
	}
	return result;
}

// A last partial block is zero-filled before ECB and CBC decryption.
QByteArray QAESEncryption::decode(
		const QByteArray &rawText,
		const QByteArray &key,
		const QByteArray &iv) {
	if (_mode != ECB && iv.size() != kBlockLength) {
		return QByteArray();
	} else if (_mode != ECB && _mode != CBC && _mode != CFB && _mode != OFB) {
		return QByteArray();
	}
	const auto expanded = expandKey(key);
	const auto roundKeys = reinterpret_cast<const uchar*>(expanded.constData());
	const auto whole = (_mode == ECB || _mode == CBC);
	const auto size = int(rawText.size());
	auto result = rawText;
	// invCipher() changes 16 bytes at a time and would run past a short last block. CFB and OFB
	// only XOR length bytes, so they keep the size as it is.
	if (whole && (size % kBlockLength)) {
		result.append(QByteArray(kBlockLength - size % kBlockLength, '\0'));
	}
	const auto data = reinterpret_cast<uchar*>(result.data());
	uchar chain[kBlockLength] = { 0 };
	if (_mode != ECB) {
		std::memcpy(chain, iv.constData(), kBlockLength);
	}
	for (auto i = 0; i < result.size(); i += kBlockLength) {
		const auto block = data + i;
		const auto length = std::min(kBlockLength, int(result.size()) - i);
		uchar saved[kBlockLength] = { 0 };
		// The block is decrypted in place, but CBC and CFB need its ciphertext afterwards for the
		// chain.
		std::memcpy(saved, block, length);
		switch (_mode) {
		case ECB:
			invCipher(roundKeys, block);
			break;
		case CBC:
			invCipher(roundKeys, block);
			XorInto(block, chain, kBlockLength);
			std::memcpy(chain, saved, kBlockLength);
			break;
		case CFB:
			// CFB needs the same key stream as in encode(), so it runs cipher() here and not
			// invCipher().
			cipher(roundKeys, chain);
			XorInto(block, chain, length);
			std::memcpy(chain, saved, kBlockLength);
			break;
		case OFB:
			cipher(roundKeys, chain);
			XorInto(block, chain, length);
			break;
		}
	}
	return result;
}

QByteArray QAESEncryption::removePadding(const QByteArray &rawText) {
	return RemovePadding(rawText, _padding);
}

// Gives two lower-case hexadecimal digits for each byte, without separators: 0x0a and 0xff become
// 0aff.
QString QAESEncryption::printArray(const unsigned char *bytes, int length) {
	return QString::fromLatin1(
		QByteArray(reinterpret_cast<const char*>(bytes), length).toHex());
}
