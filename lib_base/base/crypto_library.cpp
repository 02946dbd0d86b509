#include "base/crypto_library.h"

#include <openssl/crypto.h>

namespace base {

void StartCryptoLibrary() {
	OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

} // namespace base
