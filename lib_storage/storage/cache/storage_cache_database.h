/*
 * Puts a key-value cache behind a queue: Database holds only _wrapped, and the DatabaseObject
 * inside it does the work and owns all the state. Calls are handled in the order in which they are
 * posted, so a put may follow an open without waiting for its callback. Before an open has
 * succeeded, put and remove hand an IO error to done.
 */
#pragma once

#include "base/unique_function.h"
#include "crl/crl_object_async.h"
#include "rpl/producer.h"
#include "storage/cache/storage_cache_types.h"
#include "storage/storage_encryption.h"

#include <vector>

namespace Storage::Cache {
namespace details {
class DatabaseObject;
} // namespace details

using details::Settings;
using details::SettingsUpdate;
using details::TaggedValue;

// An encrypted key-value store in one folder. Every call returns at once
// and runs on the database's own queue; so do the callbacks.
class Database {
public:
	using Settings = details::Settings;

	Database(
		const QString &path,
		const Settings &settings,
		details::Clock clock = details::Clock::System());
	Database(const Database &other) = delete;
	Database &operator=(const Database &other) = delete;
	~Database();

	// Needs a closed database, because the implementation expects its key to be empty.
	void reconfigure(const Settings &settings);
	void updateSettings(const SettingsUpdate &update);

	void open(EncryptionKey &&key, base::unique_function<void(Error)> &&done);
	void close(base::unique_function<void()> &&done);
	void waitForCleaner(base::unique_function<void()> &&done);

	void put(
		const Key &key,
		QByteArray &&value,
		base::unique_function<void(Error)> &&done);
	void put(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done);
	void putIfEmpty(
		const Key &key,
		QByteArray &&value,
		base::unique_function<void(Error)> &&done);
	void putIfEmpty(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done);
	// A missing key and a damaged value both give empty bytes. No stored value is empty, since
	// putting one removes the key.
	void get(const Key &key, base::unique_function<void(QByteArray&&)> &&done);
	void getWithTag(
		const Key &key,
		base::unique_function<void(TaggedValue&&)> &&done);
	// The sizes follow the order of keys, with 0 for a missing one.
	void getWithSizes(
		const Key &key,
		std::vector<Key> &&keys,
		base::unique_function<void(QByteArray&&, std::vector<int>&&)> &&done);
	void remove(const Key &key, base::unique_function<void(Error)> &&done);
	void copyIfEmpty(
		const Key &from,
		const Key &to,
		base::unique_function<void(Error)> &&done);
	void moveIfEmpty(
		const Key &from,
		const Key &to,
		base::unique_function<void(Error)> &&done);

	// Delivers the statistics on the main thread.
	[[nodiscard]] rpl::producer<details::Stats> statsOnMain();

	void clear(base::unique_function<void(Error)> &&done);
	// The callback may run while entries are still being removed in chunks.
	void clearByTag(
		std::uint8_t tag,
		base::unique_function<void(Error)> &&done);

	// Blocks until every call posted before has run.
	void sync();

private:
	using Implementation = details::DatabaseObject;
	crl::object_on_queue<Implementation> _wrapped;

};

} // namespace Storage::Cache
