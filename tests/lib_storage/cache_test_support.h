#pragma once

#include "crl/crl_object_async.h"
#include "storage/cache/storage_cache_compactor.h"
#include "storage/cache/storage_cache_database_object.h"
#include "storage/storage_encryption.h"

#include <QtCore/QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>

namespace test::cache {

using namespace Storage::Cache;
using namespace Storage::Cache::details;

// A clock the test moves by hand.
// A clock the test sets by hand. The clocks it hands out share its state,
// so a database that finishes closing on its queue after the test has
// ended still reads a live clock.
struct ManualClock {
	struct State {
		std::atomic<std::int32_t> seconds = 1'700'000'000;
		std::atomic<crl::time> milliseconds = 1'000'000;
	};
	std::shared_ptr<State> state = std::make_shared<State>();
	std::atomic<std::int32_t> &seconds = state->seconds;
	std::atomic<crl::time> &milliseconds = state->milliseconds;

	[[nodiscard]] Clock clock();
};

[[nodiscard]] Storage::EncryptionKey MakeKey(unsigned char fill);
[[nodiscard]] QByteArray Bytes(int size, char fill);

// Waits, running the main queue, until the check holds or a few seconds
// have passed; returns the last result of the check.
bool WaitFor(const std::function<bool()> &check);

// Settings whose timers fire within milliseconds.
[[nodiscard]] Settings FastSettings();

// The engine on its queue, with blocking helpers.
class Engine {
public:
	Engine(const QString &path, const Settings &settings, Clock clock);

	// Closes before it returns, so that the next engine on the folder
	// finds every record written.
	~Engine();

	template <typename Method>
	void sync(Method &&method) {
		_object.sync(std::forward<Method>(method));
	}
	template <typename Method>
	void async(Method &&method) {
		_object.async(std::forward<Method>(method));
	}

	Error open(const Storage::EncryptionKey &key);
	void close();
	Error put(const Key &key, const QByteArray &bytes, std::uint8_t tag = 0);
	[[nodiscard]] TaggedValue get(const Key &key);
	Error remove(const Key &key);
	Error copy(const Key &from, const Key &to);
	Error move(const Key &from, const Key &to);
	Error clear();
	void waitForCleaner();
	[[nodiscard]] Stats stats();

private:
	crl::object_on_queue<DatabaseObject> _object;

};

// Count of value files in a version folder.
[[nodiscard]] int CountValueFiles(const QString &versionPath);

// Decrypted binlog data of a version folder, or empty when unreadable.
[[nodiscard]] QByteArray ReadBinlogData(
	const QString &path,
	const Storage::EncryptionKey &key);

} // namespace test::cache
