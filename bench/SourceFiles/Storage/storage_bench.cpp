/*
 * Times the storage code: a file written in 100 blocks, the legacy local key derivation, and
 * AES-128 in ECB mode through QAESEncryption against OpenSSL. The two AES benchmarks share the
 * key, the text and the sizes, so their bytes per second compare directly.
 */
#include "Storage/local_key.h"
#include "Storage/qaesencryption.h"
#include "Storage/storage_file.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>

#include <openssl/evp.h>

namespace {

void BM_ContainerWrite100Blocks(benchmark::State &state) {
	QTemporaryDir dir;
	const auto block = QByteArray(256, 'b');
	for (auto _ : state) {
		// The descriptor lives for one pass, so its construction and destruction are timed along
		// with 100 x 256 = 25600 bytes of data.
		Storage::details::FileWriteDescriptor file("bench", dir.path() + '/', true);
		for (auto i = 0; i != 100; ++i) {
			file.writeData(block);
		}
	}
}
BENCHMARK(BM_ContainerWrite100Blocks)->Unit(benchmark::kMicrosecond);

void BM_LocalKeyDerivation(benchmark::State &state) {
	// Argument 0 derives from an empty passcode, 1 from one of 32 bytes.
	const auto passcode = state.range(0) ? QByteArray(32, 'p') : QByteArray();
	const auto salt = QByteArray(32, 's');
	for (auto _ : state) {
		benchmark::DoNotOptimize(
			Storage::details::CreateLegacyLocalKey(passcode, salt));
	}
}
BENCHMARK(BM_LocalKeyDerivation)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AesEcbOurs(benchmark::State &state) {
	const auto text = QByteArray(int(state.range(0)), 't');
	const auto key = QByteArray("0123456789abcdef");
	for (auto _ : state) {
		benchmark::DoNotOptimize(QAESEncryption::Crypt(
			QAESEncryption::AES_128,
			QAESEncryption::ECB,
			text,
			key,
			QByteArray(),
			QAESEncryption::PKCS7));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesEcbOurs)->Arg(1024)->Arg(1024 * 1024);

void BM_AesEcbOpenSsl(benchmark::State &state) {
	const auto text = QByteArray(int(state.range(0)), 't');
	const auto key = QByteArray("0123456789abcdef");
	// Padding adds 1 to 16 bytes, and a full block when the text is a multiple of 16: 1024 bytes
	// become 1040.
	auto result = QByteArray(text.size() + 16, '\0');
	for (auto _ : state) {
		const auto context = EVP_CIPHER_CTX_new();
		EVP_EncryptInit_ex(
			context,
			EVP_aes_128_ecb(),
			nullptr,
			reinterpret_cast<const uchar*>(key.constData()),
			nullptr);
		auto length = 0;
		auto final = 0;
		EVP_EncryptUpdate(
			context,
			reinterpret_cast<uchar*>(result.data()),
			&length,
			reinterpret_cast<const uchar*>(text.constData()),
			text.size());
		// Writes the padding block right behind the `length` bytes that the update produced.
		EVP_EncryptFinal_ex(
			context,
			reinterpret_cast<uchar*>(result.data()) + length,
			&final);
		EVP_CIPHER_CTX_free(context);
		benchmark::DoNotOptimize(result.data());
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AesEcbOpenSsl)->Arg(1024)->Arg(1024 * 1024);

} // namespace

BENCHMARK_MAIN();
