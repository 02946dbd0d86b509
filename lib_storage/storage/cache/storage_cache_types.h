/*
 * Defines the keys, settings and log records of the cache, with records laid out in memory as they
 * are on disk. ReadFrom() copies raw bytes straight into a record, and AsBytes() exposes a
 * record's own bytes for writing. Field order, widths and reserved bytes therefore cannot change
 * without making existing logs unreadable, and the size asserts catch only changes that alter the
 * total. Records with several parts start with a 16-byte head whose count gives the number of
 * parts.
 */
#pragma once

#include "base/bytes.h"
#include "base/flat_map.h"
#include "crl/crl_time.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <functional>
#include <optional>

namespace Storage::Cache {

struct Key {
	std::uint64_t high = 0;
	std::uint64_t low = 0;
};

[[nodiscard]] inline bool operator==(const Key &a, const Key &b) {
	return (a.high == b.high) && (a.low == b.low);
}
[[nodiscard]] inline bool operator!=(const Key &a, const Key &b) {
	return !(a == b);
}
// Compares the high half first and the low half on a tie; a strict order like this is what
// std::set<Key> needs.
[[nodiscard]] inline bool operator<(const Key &a, const Key &b) {
	return (a.high < b.high) || (a.high == b.high && a.low < b.low);
}

struct Error {
	enum class Type {
		None,
		IO,
		WrongKey,
		LockFailed,
	};
	Type type = Type::None;
	QString path;

	[[nodiscard]] static Error NoError() {
		return Error();
	}
};

} // namespace Storage::Cache

// Keys with swapped halves collide, as {1, 2} and {2, 1} both hash to 3; operator== still tells
// them apart.
template <>
struct std::hash<Storage::Cache::Key> {
	[[nodiscard]] std::size_t operator()(
			const Storage::Cache::Key &key) const {
		return std::size_t(key.high ^ key.low);
	}
};

namespace Storage::Cache::details {

static_assert(
	std::endian::native == std::endian::little,
	"Records are kept in memory in their little-endian disk form.");

using RecordType = std::uint8_t;
using PlaceId = std::array<std::uint8_t, 7>;
using EntrySize = std::uint32_t;
using size_type = std::int64_t;

// The first value that no longer fits Packed3, 16777216. The largest size that can be stored is
// one less, which is the default of maxDataSize.
constexpr auto kDataSizeLimit = size_type(1) << 24;
constexpr auto kBundledRecordsLimit = size_type(1) << 24;

struct TaggedValue {
	TaggedValue() = default;
	TaggedValue(QByteArray &&bytes, std::uint8_t tag)
	: bytes(std::move(bytes))
	, tag(tag) {
	}

	QByteArray bytes;
	std::uint8_t tag = 0;
};

// Units differ: the crl::time fields are milliseconds, so bundleWriteDelay is 900000 for 15
// minutes, while totalTimeLimit is in seconds, 2678400 for 31 days. Sizes are in bytes.
struct Settings {
	size_type maxBundledRecords = 16 * 1024;
	size_type readBlockSize = 8 * 1024 * 1024;
	size_type maxDataSize = (kDataSizeLimit - 1);
	crl::time bundleWriteDelay = 15 * 60 * crl::time(1000);
	size_type staleRemoveChunk = 256;
	size_type compactExcessThreshold = 8 * 1024 * 1024;
	size_type compactBinlogFactor = 0;
	size_type compactChunkSize = 16 * 1024;
	bool trackEstimatedTime = true;
	size_type totalSizeLimit = 1024 * 1024 * 1024;
	size_type totalTimeLimit = 31 * 24 * 60 * 60;
	crl::time pruneDelay = 5 * crl::time(1000);
	crl::time maxPruneCheckDelay = 3600 * crl::time(1000);
	bool resetOnWrongKey = false;
};

// A field left unset holds the default limit and does not mean "unchanged", so whoever changes one
// limit has to fill in the other as well.
struct SettingsUpdate {
	size_type totalSizeLimit = Settings().totalSizeLimit;
	size_type totalTimeLimit = Settings().totalTimeLimit;
};

// Where the engine takes its time from: wall-clock seconds for the use
// clock and monotonic milliseconds for the compaction back-off.
struct Clock {
	std::function<std::int32_t()> unixtime;
	std::function<crl::time()> now;

	[[nodiscard]] static Clock System();
};

// Wall-clock seconds of the clock, raised to 1 when not positive.
[[nodiscard]] std::int32_t GetUnixtime(const Clock &clock);

struct TaggedSummary {
	size_type count = 0;
	size_type totalSize = 0;
};

struct Stats {
	TaggedSummary overall;
	base::flat_map<std::uint8_t, TaggedSummary> byTag;
	bool clearing = false;
};

// Paths and files of a database folder.
[[nodiscard]] QString ComputeBasePath(const QString &original);
[[nodiscard]] QString VersionFilePath(const QString &base);
[[nodiscard]] QString VersionPath(const QString &base, std::int32_t version);
[[nodiscard]] std::optional<std::int32_t> ReadVersionValue(
	const QString &base);
[[nodiscard]] bool WriteVersionValue(
	const QString &base,
	std::int32_t value);
[[nodiscard]] std::int32_t FindAvailableVersion(const QString &base);
[[nodiscard]] QString PlaceFromId(PlaceId place);

constexpr auto kBinlogFilename = "binlog";
constexpr auto kReadyFilename = "binlog-ready";
constexpr auto kCompactFilename = "binlog-temp";

// A little-endian unsigned number of three bytes.
struct Packed3 {
	std::array<std::uint8_t, 3> bytes = {};

	// Asserts a count from 0 to 16777215; larger ones are not cut down.
	void set(size_type count);
	[[nodiscard]] size_type get() const;
	[[nodiscard]] static constexpr std::size_t size() {
		return 3;
	}
};

// Fills 16 bytes without padding: format at 0, flags at 1, systemTime at 4, reserved at 8.
struct BasicHeader {
	static constexpr auto kTrackEstimatedTime = 0x01;

	std::uint8_t format = 0;
	Packed3 flags;
	std::int32_t systemTime = 0;
	std::uint64_t reserved = 0;
};
static_assert(sizeof(BasicHeader) == 16);

// Not written as a whole: records hold the two fields separately, which avoids the padding at its
// end.
struct EstimatedTimePoint {
	std::uint64_t relative = 0;
	std::int32_t system = 0;
};

// The byte-sized fields come first, 1 + 1 + 3 + 7 = 12, so checksum falls on offset 12 and key on
// 16 with no padding. The size stays a multiple of 16, which matters as File::write() takes whole
// blocks only.
struct Store {
	static constexpr auto kType = RecordType(0x01);

	void setSize(size_type size);
	[[nodiscard]] size_type getSize() const;

	RecordType type = kType;
	std::uint8_t tag = 0;
	Packed3 size;
	PlaceId place = {};
	std::uint32_t checksum = 0;
	Key key;
};
static_assert(sizeof(Store) == 32);

struct StoreWithTime : Store {
	std::uint64_t relative = 0;
	std::int32_t system = 0;
	// Takes the place of four padding bytes after system, so that they are written as zeros and
	// not as leftover memory.
	std::uint32_t reserved = 0;

	void setTime(const EstimatedTimePoint &time) {
		relative = time.relative;
		system = time.system;
	}
	[[nodiscard]] EstimatedTimePoint getTime() const {
		return { relative, system };
	}
};
static_assert(sizeof(StoreWithTime) == 48);

// The head of a record of several stores; the parts follow it.
template <typename StoreRecord>
struct MultiStoreHead {
	// The count is of parts, not bytes: 10 parts of Store take 16 + 320 bytes, and 10 of
	// StoreWithTime take 16 + 480.
	static constexpr auto kType = RecordType(0x02);
	using Part = StoreRecord;

	// The default count is needed by ReadFrom(), which constructs an empty record before filling
	// it.
	explicit MultiStoreHead(size_type count = 0);

	RecordType type = kType;
	Packed3 count;
	std::array<std::uint8_t, 12> reserved = {};

	[[nodiscard]] size_type validateCount() const;
};
using MultiStore = MultiStoreHead<Store>;
using MultiStoreWithTime = MultiStoreHead<StoreWithTime>;
static_assert(sizeof(MultiStore) == 16);

struct MultiRemove {
	static constexpr auto kType = RecordType(0x03);
	using Part = Key;

	explicit MultiRemove(size_type count = 0);

	RecordType type = kType;
	Packed3 count;
	std::array<std::uint8_t, 12> reserved = {};

	[[nodiscard]] size_type validateCount() const;
};
static_assert(sizeof(MultiRemove) == 16);

#pragma pack(push, 1)
// Packed because relative sits at offset 4. With normal alignment it would move to 8 and the
// record would grow from 16 to 24 bytes.
struct MultiAccess {
	static constexpr auto kType = RecordType(0x04);
	using Part = Key;

	explicit MultiAccess(
		EstimatedTimePoint time = EstimatedTimePoint(),
		size_type count = 0);

	RecordType type = kType;
	Packed3 count;
	std::uint64_t relative = 0;
	std::int32_t system = 0;

	[[nodiscard]] size_type validateCount() const;
	[[nodiscard]] EstimatedTimePoint getTime() const {
		return { relative, system };
	}
};
#pragma pack(pop)
static_assert(sizeof(MultiAccess) == 16);

// Copies a record out of a possibly unaligned span.
template <typename Record>
[[nodiscard]] Record ReadFrom(bytes::const_span data) {
	// The span must hold at least sizeof(Record) bytes; nothing here checks it.
	auto result = Record();
	std::memcpy(&result, data.data(), sizeof(Record));
	return result;
}

// The span points into the record itself, so it must not outlive it, and passing it to
// File::write() leaves the record encrypted.
template <typename Record>
[[nodiscard]] bytes::span AsBytes(Record &record) {
	return bytes::span(reinterpret_cast<bytes::type*>(&record), sizeof(record));
}

} // namespace Storage::Cache::details
