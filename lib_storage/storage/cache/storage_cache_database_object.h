/*
 * Declares the worker that keeps one cache database: an index of entries in memory, _map, beside a
 * log file, _binlog, with values stored apart under a PlaceId. Results go back through the done
 * callbacks, which are move-only and handed over by the caller. As all methods share one queue,
 * the fields need no lock. The cleaner and the compactor are separate objects that report back
 * through cleanerDone(), compactorDone() and compactorFail().
 */
#pragma once

#include "base/binary_guard.h"
#include "base/concurrent_timer.h"
#include "base/flat_map.h"
#include "base/unique_function.h"
#include "crl/crl_object_async.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "storage/cache/storage_cache_types.h"
#include "storage/storage_encrypted_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace Storage::Cache::details {

// Declared only: a unique_ptr member can name an incomplete class, but the code that destroys it
// needs the full definition.
class Cleaner;
class Compactor;

// The worker behind one cache database; every method runs on its queue.
class DatabaseObject {
public:
	using Version = std::int32_t;

	struct Entry {
		// Has to be spelled out, since the constructor below would otherwise suppress it.
		Entry() = default;
		Entry(
			PlaceId place,
			std::uint8_t tag,
			std::uint32_t checksum,
			size_type size,
			std::uint64_t useTime);

		// Fields run from the widest to the narrowest, so no gaps arise between them: 8 + 8 + 4 +
		// 7 + 1 = 28 bytes, rounded up to 32. The constructor takes its arguments in a different
		// order.
		std::uint64_t useTime = 0;
		size_type size = 0;
		std::uint32_t checksum = 0;
		PlaceId place = {};
		std::uint8_t tag = 0;
	};

	struct CompactorWrap {
		// Remembers a failure: the next attempt waits the current delay,
		// the delay doubles up to a day.
		void failed(crl::time now);

		std::unique_ptr<Compactor> object;
		size_type excessAtStart = 0;
		crl::time nextAttempt = 0;
		crl::time retryDelay = kInitialRetryDelay;
		// Declared after the object, so when the wrap is destroyed the guard goes first.
		base::binary_guard guard;

		// In milliseconds. Doubling from 10 seconds gives 20, 40 and so on up to 81920 seconds
		// after 13 steps; the next step would pass the cap of 86400 seconds.
		static constexpr auto kInitialRetryDelay = 10 * crl::time(1000);
		static constexpr auto kMaxRetryDelay = 24 * 60 * 60 * crl::time(1000);
	};

	DatabaseObject(
		crl::weak_on_queue<DatabaseObject> weak,
		const QString &path,
		const Settings &settings,
		Clock clock = Clock::System());
	DatabaseObject(const DatabaseObject &other) = delete;
	DatabaseObject &operator=(const DatabaseObject &other) = delete;
	// Must be defined where Cleaner and Compactor are complete, because it destroys the unique_ptr
	// members holding them.
	~DatabaseObject();

	void reconfigure(const Settings &settings);
	void updateSettings(const SettingsUpdate &update);

	void open(EncryptionKey &&key, base::unique_function<void(Error)> &&done);
	void close(base::unique_function<void()> &&done);

	void put(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done);
	void putIfEmpty(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done);
	// The callback takes no Error, so its type alone cannot tell a failed read from a missing
	// value.
	void get(
		const Key &key,
		base::unique_function<void(TaggedValue&&)> &&done);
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

	[[nodiscard]] rpl::producer<Stats> stats();

	void clear(base::unique_function<void(Error)> &&done);
	void clearByTag(
		std::uint8_t tag,
		base::unique_function<void(Error)> &&done);
	void waitForCleaner(base::unique_function<void()> &&done);

	// Returns copies of the entries, so the result stays valid when the map changes later.
	[[nodiscard]] std::vector<std::pair<Key, Entry>> getManyRaw(
		const std::vector<Key> &keys) const;

	void compactorDone(const QString &path, size_type originalReadTill);
	void compactorFail();

private:
	struct CleanerWrap {
		std::unique_ptr<Cleaner> object;
		base::binary_guard guard;
		// Holds one callback at a time: assigning another one drops the first without calling it.
		base::unique_function<void()> done;
		// Counts the cleaners made: an end reported by one that was
		// replaced since is not the current one's.
		std::uint64_t generation = 0;
	};
	using Map = std::unordered_map<Key, Entry>;

	void checkSettings();
	[[nodiscard]] QString computePath(Version version) const;
	[[nodiscard]] QString binlogPath(Version version) const;
	[[nodiscard]] QString binlogPath() const;
	[[nodiscard]] QString compactReadyPath(Version version) const;
	[[nodiscard]] QString compactReadyPath() const;
	[[nodiscard]] QString placePath(PlaceId place) const;
	[[nodiscard]] Error openSomeBinlog(const EncryptionKey &key);
	[[nodiscard]] Error openNewBinlog(const EncryptionKey &key);
	[[nodiscard]] File::Result openBinlog(
		Version version,
		File::Mode mode,
		const EncryptionKey &key);
	[[nodiscard]] bool readHeader();
	[[nodiscard]] bool writeHeader();

	void readBinlog();
	void removeOrphanValues();
	// StoreRecord stands for one of the two layouts of a stored entry, Store with 32 bytes or
	// StoreWithTime with 48.
	template <typename StoreRecord>
	void readBinlogHelper();
	template <typename StoreRecord>
	[[nodiscard]] bool processRecord(bytes::const_span record);
	template <typename StoreRecord>
	[[nodiscard]] bool processRecordStore(const StoreRecord &record);
	void adjustRelativeTime();

	void setMapEntry(const Key &key, Entry &&entry);
	// The iterator must point to an element of _map and must not be kept across an insertion,
	// since a rehash invalidates it.
	void eraseMapEntry(Map::iterator i);
	void recordEntryAccess(const Key &key);
	// The size has to come from the entry: File::writeWithPadding() fills the last block, so a
	// file's length may exceed that of its value.
	[[nodiscard]] QByteArray readValueData(PlaceId place, size_type size) const;
	[[nodiscard]] PlaceId chooseNewPlace() const;
	[[nodiscard]] Error writeNewEntry(PlaceId place, const TaggedValue &value);
	[[nodiscard]] Error writeStoreRecord(const Key &key, const Entry &entry);
	template <typename StoreRecord>
	[[nodiscard]] Error writeStoreRecordGeneric(
		const Key &key,
		const Entry &entry);
	[[nodiscard]] EstimatedTimePoint storeTimePoint() const;
	// Both buffers are mutable because File::write() encrypts in place; after a successful write
	// they may no longer hold readable keys.
	[[nodiscard]] Error writeKeys(
		bytes::span head,
		std::vector<Key> &keys);

	void writeMultiRemoveLazy();
	[[nodiscard]] Error writeMultiRemove();
	void writeMultiAccessLazy();
	[[nodiscard]] Error writeMultiAccess();
	[[nodiscard]] Error writeMultiAccessBlock();
	void writeBundlesLazy();
	void writeBundles();

	[[nodiscard]] std::uint64_t countRelativeTime() const;
	[[nodiscard]] bool acceptableTime(const EstimatedTimePoint &time) const;
	[[nodiscard]] EstimatedTimePoint countTimePoint() const;
	void applyTimePoint(EstimatedTimePoint time);

	void optimize();
	[[nodiscard]] bool startDelayedPruning();
	[[nodiscard]] std::uint64_t pruneBeforeTime() const;
	void prune();
	// Has the same two accumulators as collectSizeStale(), so one list and one sum can be carried
	// through both passes.
	void collectTimeStale(
		std::vector<Key> &stale,
		size_type &staleTotalSize);
	void collectSizeStale(
		std::vector<Key> &stale,
		size_type &staleTotalSize);
	void clearStaleNow(const std::vector<Key> &stale);
	void startStaleClear();
	void clearStaleChunkDelayed();
	void clearStaleChunk();

	void updateStats(const Entry &was, const Entry &now);
	[[nodiscard]] Stats collectStats() const;
	void pushStatsDelayed();
	void pushStats();

	void createCleaner();
	// The generation names the reporting cleaner: a report with 2 while _cleaner.generation is 3
	// comes from a replaced one.
	void cleanerDone(std::uint64_t generation, const Error &error);
	void checkCompactor();

	[[nodiscard]] Error ioError(const QString &path) const;
	void clearState();

	crl::weak_on_queue<DatabaseObject> _selfWeak;
	// VersionFilePath() and VersionPath() expect a base that ends with a slash, as
	// ComputeBasePath() returns it.
	QString _basePath;
	QString _versionPath;
	Settings _settings;
	Clock _clock;
	EncryptionKey _key;
	File _binlog;
	Map _map;
	// Sets, so a key noted twice is held once; they iterate in the order of the key's operator<.
	std::set<Key> _removing;
	std::set<Key> _accessed;
	std::vector<Key> _stale;

	EstimatedTimePoint _timePoint;

	size_type _binlogExcessLength = 0;
	size_type _totalSize = 0;
	std::uint64_t _minimalEntryTime = 0;
	size_type _entriesWithMinimalTimeCount = 0;

	base::flat_map<std::uint8_t, TaggedSummary> _tagSummaries;
	std::optional<rpl::event_stream<Stats>> _statsStream;
	bool _statsPushQueued = false;
	bool _staleClearQueued = false;

	base::ConcurrentTimer _writeBundlesTimer;
	base::ConcurrentTimer _pruneTimer;

	// Declared last and so destroyed first: the worker objects go before the timers, the map and
	// the log file.
	CleanerWrap _cleaner;
	CompactorWrap _compactor;

};

} // namespace Storage::Cache::details
