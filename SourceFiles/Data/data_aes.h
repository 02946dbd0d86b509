#pragma once

#include <QtCore/QByteArray>

namespace Data {

// AES-128 in ECB mode with the 16-byte key, PKCS7 padding removed. Empty
// when the input is no whole number of blocks, the key is no 16 bytes or
// the padding is not well formed.
[[nodiscard]] QByteArray decryptAES128(
	const QByteArray &data,
	const QByteArray &key);

} // namespace Data
