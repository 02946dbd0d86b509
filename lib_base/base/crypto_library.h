#pragma once

namespace base {

// Starts libcrypto without its exit-time cleanup (a failure to start shows
// at the first use).
// Call it first thing in main(), before anything else uses OpenSSL: the
// first start decides.
//
// Worker threads that used libcrypto free their per-thread state as they
// end, and a pool thread may still be ending while exit() runs. Had the
// cleanup run meanwhile, that thread would free the state a second time
// and wait on freed locks. The end of the process releases the memory.
void StartCryptoLibrary();

} // namespace base
