// Pool threads that used libcrypto may still be ending while exit() runs
// (waiting for the pool only waits for their task loops). Were libcrypto
// cleaned up at exit, such a thread would free its per-thread state a
// second time, so the test main starts the library without that cleanup.
#include "base/random.h"

#include <openssl/crypto.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace {

bool CheckAfterExitHandlers = false;

// Runs after every exit handler, libcrypto's included; a stopped library
// refuses to start again.
[[gnu::destructor]] void ExitWithLibraryState() {
	if (CheckAfterExitHandlers) {
		const auto alive = OPENSSL_init_crypto(0, nullptr);
		_exit(alive == 1 ? 0 : 3);
	}
}

[[noreturn]] void UseOnWorkerAndExit() {
	std::thread([] {
		auto bytes = std::array<std::byte, 32>();
		base::RandomFill(bytes.data(), bytes.size());
	}).join();
	CheckAfterExitHandlers = true;
	std::exit(0);
}

TEST(CryptoExitTest, LibraryOutlivesTheExitHandlers) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(UseOnWorkerAndExit(), testing::ExitedWithCode(0), "");
}

} // namespace
