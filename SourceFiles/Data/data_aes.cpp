/*
 * Runs the library's AES-128 ECB decoder and checks the PKCS7 padding itself before having it
 * stripped, so malformed padding gives an empty result.
 */
#include "Data/data_aes.h"

#include "Storage/qaesencryption.h"

namespace Data {
namespace {

constexpr auto kBlock = 16;

} // namespace

QByteArray decryptAES128(const QByteArray &data, const QByteArray &key) {
	if (data.isEmpty() || (data.size() % kBlock) || key.size() != kBlock) {
		return QByteArray();
	}
	auto coder = QAESEncryption(
		QAESEncryption::AES_128,
		QAESEncryption::ECB,
		QAESEncryption::PKCS7);
	const auto plain = coder.decode(data, key);
	// The decoder leaves the padding in place, so the lengths must match; this also ensures there
	// is a last byte to read.
	if (plain.size() != data.size()) {
		return QByteArray();
	}
	// Every padding byte must give the padding's length, 1 to 16.
	const auto count = int(uchar(plain.back()));
	if (count < 1 || count > kBlock) {
		return QByteArray();
	}
	// A last byte of 3 requires the last three bytes to be 3.
	for (auto i = plain.size() - count; i != plain.size(); ++i) {
		if (int(uchar(plain.at(i))) != count) {
			return QByteArray();
		}
	}
	return QAESEncryption::RemovePadding(plain, QAESEncryption::PKCS7);
}

} // namespace Data
