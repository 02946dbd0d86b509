/*
 * Keeps an encrypted cache as one append-only binlog plus a file for each value, with _map as the
 * picture in memory of what the binlog says. A store is written to the binlog first and then
 * applied to _map; opening replays the records through processRecord to rebuild that map. Removed
 * and accessed keys gather in _removing and _accessed and are written in bundles by a timer, by a
 * full set or by close. After changes, optimize chooses between pruning and compacting the binlog.
 * The methods share this state without locks, so they must run on the object's queue.
 */
#include "storage/cache/storage_cache_database_object.h"

#include "base/algorithm.h"
#include "base/assertion.h"
#include "gsl/gsl"
#include "rpl/single.h"
#include "rpl/then.h"
#include "storage/cache/storage_cache_binlog_reader.h"
#include "storage/cache/storage_cache_cleaner.h"
#include "storage/cache/storage_cache_compactor.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>

#include <xxhash.h>

#include <algorithm>
#include <limits>
#include <map>

namespace Storage::Cache::details {
namespace {

// An empty callback is allowed, so internal calls such as remove(key, nullptr) need no path of
// their own.
template <typename Callback, typename ...Args>
void Invoke(Callback &callback, Args &&...args) {
	if (callback) {
		callback(std::forward<Args>(args)...);
	}
}

// The result is stored in the binlog records, so another seed or algorithm would make get treat
// the values already stored as damaged and remove them.
[[nodiscard]] std::uint32_t CountChecksum(const QByteArray &bytes) {
	return XXH32(bytes.constData(), std::size_t(bytes.size()), 0);
}

// How far a record's use time may run ahead of the use clock: more is a
// damaged record, whose time would make the clock's sums wrap.
constexpr auto kMaxTimeLead = std::uint64_t(100) * 366 * 24 * 60 * 60;

// The comparison subtracts instead of adding, so it can't wrap itself. With a two below the
// maximum and b = 5, a exceeds max - 5 and the result is the maximum.
[[nodiscard]] std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
	const auto max = std::numeric_limits<std::uint64_t>::max();
	return (a > max - b) ? max : (a + b);
}

// Seconds of the use clock as milliseconds, saturating.
[[nodiscard]] crl::time Milliseconds(std::uint64_t seconds) {
	// Clamping comes before the multiplication, so the product always fits into crl::time.
	constexpr auto kMax = std::uint64_t(
		std::numeric_limits<crl::time>::max() / 1000);
	return crl::time(std::min(seconds, kMax)) * 1000;
}

// Gives the memory of the keys themselves, writable and not copied. The keys go to the binlog in
// this raw form and processRecord reads them back with ReadFrom, so the layout of Key is part of
// the file format.
[[nodiscard]] bytes::span KeysBytes(std::vector<Key> &keys) {
	return bytes::span(
		reinterpret_cast<bytes::type*>(keys.data()),
		keys.size() * sizeof(Key));
}

} // namespace

DatabaseObject::Entry::Entry(
	PlaceId place,
	std::uint8_t tag,
	std::uint32_t checksum,
	size_type size,
	std::uint64_t useTime)
: useTime(useTime)
, size(size)
, checksum(checksum)
, place(place)
, tag(tag) {
}

// Drops the running compactor and doubles the wait before the next one. Starting from a delay of
// 10, repeated failures wait 10, 20, 40 and so on, until kMaxRetryDelay caps the growth. The delay
// is read before it is doubled, so the first wait is the undoubled one.
void DatabaseObject::CompactorWrap::failed(crl::time now) {
	const auto delay = retryDelay;
	object = nullptr;
	guard = base::binary_guard();
	nextAttempt = now + delay;
	retryDelay = std::min(delay * 2, kMaxRetryDelay);
}

DatabaseObject::DatabaseObject(
	crl::weak_on_queue<DatabaseObject> weak,
	const QString &path,
	const Settings &settings,
	Clock clock)
: _selfWeak(std::move(weak))
, _basePath(ComputeBasePath(path))
, _settings(settings)
, _clock(std::move(clock))
, _writeBundlesTimer(_selfWeak.runner(), [this] {
	// Writing the bundles adds to the excess length, so the compactor is checked after it and sees
	// the new total.
	writeBundles();
	checkCompactor();
})
, _pruneTimer(_selfWeak.runner(), [this] { prune(); }) {
	checkSettings();
}

DatabaseObject::~DatabaseObject() {
	close(nullptr);
}

// The chunk must be positive or clearing stale entries would never advance. The total size limit
// must exceed maxDataSize so that a single value of the greatest size still fits under it. A limit
// of 0 switches that limit off.
void DatabaseObject::checkSettings() {
	Expects(_settings.staleRemoveChunk > 0);
	Expects(_settings.maxDataSize > 0
		&& _settings.maxDataSize < kDataSizeLimit);
	Expects(_settings.maxBundledRecords > 0
		&& _settings.maxBundledRecords < kBundledRecordsLimit);
	Expects(!_settings.totalTimeLimit
		|| _settings.totalTimeLimit > 0);
	Expects(!_settings.totalSizeLimit
		|| _settings.totalSizeLimit > _settings.maxDataSize);
}

// An empty _key marks a closed database. The settings choose between Store and StoreWithTime
// records, so changing them under an open binlog would mix two record formats in one file.
void DatabaseObject::reconfigure(const Settings &settings) {
	Expects(_key.empty());

	_settings = settings;
	checkSettings();
}

// Only the two limits change here, which no record format depends on, so this may run on an open
// database. The call to optimize lets a lowered limit take effect without waiting for the next
// write.
void DatabaseObject::updateSettings(const SettingsUpdate &update) {
	_settings.totalSizeLimit = update.totalSizeLimit;
	_settings.totalTimeLimit = update.totalTimeLimit;
	checkSettings();

	optimize();
}

QString DatabaseObject::computePath(Version version) const {
	return VersionPath(_basePath, version);
}

QString DatabaseObject::binlogPath(Version version) const {
	return computePath(version) + kBinlogFilename;
}

QString DatabaseObject::binlogPath() const {
	return _versionPath + kBinlogFilename;
}

QString DatabaseObject::compactReadyPath(Version version) const {
	return computePath(version) + kReadyFilename;
}

QString DatabaseObject::compactReadyPath() const {
	return _versionPath + kReadyFilename;
}

QString DatabaseObject::placePath(PlaceId place) const {
	return _versionPath + PlaceFromId(place);
}

Error DatabaseObject::ioError(const QString &path) const {
	return { Error::Type::IO, path };
}

void DatabaseObject::open(
		EncryptionKey &&key,
		base::unique_function<void(Error)> &&done) {
	// State left from an earlier open must be gone first: replaying a binlog into a filled _map
	// would mix the entries of two databases.
	close(nullptr);

	const auto error = openSomeBinlog(key);
	if (error.type != Error::Type::None) {
		close(nullptr);
	}
	Invoke(done, error);
}

// Without a readable version value the search starts at version 0. A binlog that fails to open is
// abandoned for a new version, and a wrong key does the same only with resetOnWrongKey. A failed
// lock is reported and never answered with a new version.
Error DatabaseObject::openSomeBinlog(const EncryptionKey &key) {
	const auto version = ReadVersionValue(_basePath).value_or(0);
	switch (openBinlog(version, File::Mode::ReadAppend, key)) {
	case File::Result::Success:
		return Error::NoError();
	case File::Result::Failed:
		return openNewBinlog(key);
	case File::Result::WrongKey:
		return _settings.resetOnWrongKey
			? openNewBinlog(key)
			: Error{ Error::Type::WrongKey, binlogPath(version) };
	case File::Result::LockFailed:
		return Error{ Error::Type::LockFailed, binlogPath(version) };
	}
	Unexpected("Result of DatabaseObject::openBinlog.");
}

// The version value is written before the binlog is created, because the next open finds the
// folder through that value.
Error DatabaseObject::openNewBinlog(const EncryptionKey &key) {
	const auto version = FindAvailableVersion(_basePath);
	if (!WriteVersionValue(_basePath, version)) {
		return ioError(VersionFilePath(_basePath));
	}
	const auto result = openBinlog(version, File::Mode::Write, key);
	if (result != File::Result::Success) {
		return ioError(binlogPath(version));
	}
	return Error::NoError();
}

File::Result DatabaseObject::openBinlog(
		Version version,
		File::Mode mode,
		const EncryptionKey &key) {
	const auto path = binlogPath(version);
	const auto ready = compactReadyPath(version);
	// A ready file is a complete compacted binlog whose final rename didn't happen. Moving it into
	// place here finishes that compaction before any record is read.
	if (QFile::exists(ready) && !File::Move(ready, path)) {
		return File::Result::Failed;
	}
	const auto result = _binlog.open(path, mode, key);
	if (result != File::Result::Success) {
		return result;
	}
	// ReadAppend also covers a binlog that didn't exist before: its size is then 0, and it needs a
	// new header instead of a check of the old one.
	const auto existing = (mode == File::Mode::Read)
		|| (mode == File::Mode::ReadAppend && _binlog.size() > 0);
	const auto ok = existing ? readHeader() : writeHeader();
	if (!ok) {
		_binlog.close();
		return File::Result::Failed;
	}
	// The path and the key must be set before readBinlog, since the clean-up of value files builds
	// its paths from _versionPath and later reads of values use _key.
	_versionPath = computePath(version);
	_key = key;
	createCleaner();
	readBinlog();
	return File::Result::Success;
}

// The use clock starts at the system time kept in the header, and later records move it on from
// there.
bool DatabaseObject::readHeader() {
	if (const auto header = BinlogWrapper::ReadHeader(_binlog, _settings)) {
		_timePoint.relative = _timePoint.system = header->systemTime;
		return true;
	}
	return false;
}

bool DatabaseObject::writeHeader() {
	auto header = BasicHeader();
	if (_settings.trackEstimatedTime) {
		header.flags.set(BasicHeader::kTrackEstimatedTime);
		header.systemTime = GetUnixtime(_clock);
	}
	_timePoint.relative = _timePoint.system = header.systemTime;
	return _binlog.write(AsBytes(header)) && _binlog.flush();
}

void DatabaseObject::readBinlog() {
	if (_settings.trackEstimatedTime) {
		readBinlogHelper<StoreWithTime>();
	} else {
		readBinlogHelper<Store>();
	}
	// This must follow the replay, because a value file not named in _map is deleted: with the map
	// still empty, all the value files would go.
	removeOrphanValues();
	adjustRelativeTime();
	optimize();
}

// A value file written just before the program ended, whose store record
// never reached the binlog, is named by no entry: it goes once per open.
void DatabaseObject::removeOrphanValues() {
	if (!_binlog.isOpen()) {
		return;
	}
	// Accepts upper-case hexadecimal names of an exact length, so only paths such as
	// 0A/1B2C3D4E5F60 are candidates for deletion. The binlog and other files next to the value
	// folders are left alone.
	const auto isName = [](const QString &name, int length) {
		if (name.size() != length) {
			return false;
		}
		for (const auto ch : name) {
			if (!(ch >= '0' && ch <= '9') && !(ch >= 'A' && ch <= 'F')) {
				return false;
			}
		}
		return true;
	};
	auto named = QSet<QString>();
	named.reserve(int(_map.size()));
	for (const auto &[key, entry] : _map) {
		named.insert(PlaceFromId(entry.place));
	}
	const auto version = QDir(_versionPath);
	const auto folders = version.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
	for (const auto &folder : folders) {
		if (!isName(folder, 2)) {
			continue;
		}
		const auto files = QDir(_versionPath + folder).entryList(QDir::Files);
		for (const auto &file : files) {
			if (isName(file, 12) && !named.contains(folder + '/' + file)) {
				QFile::remove(_versionPath + folder + '/' + file);
			}
		}
	}
}

template <typename StoreRecord>
void DatabaseObject::readBinlogHelper() {
	Expects(_settings.readBlockSize >= size_type(sizeof(StoreRecord)));

	auto wrapper = BinlogWrapper(_binlog, _settings);
	ReadRecords(
		wrapper,
		&BinlogReader<StoreRecord>::ReadRecordSize,
		[&](bytes::const_span record) {
			return processRecord<StoreRecord>(record);
		});

	// Bytes behind the last good record must never be read as records.
	if (_binlog.offset() < _binlog.size() && !_binlog.truncateHere()) {
		_binlog.close();
	}
}

// Applies one record to the state, in the order of the file, so a later record for a key overrides
// an earlier one. A false result rejects the record's content, such as a bad size or time. The
// length checks are assertions because the record has already been cut to its own size by
// ReadRecordSize.
template <typename StoreRecord>
bool DatabaseObject::processRecord(bytes::const_span record) {
	using MultiStoreRecord = MultiStoreHead<StoreRecord>;
	constexpr auto kTimed = BinlogReader<StoreRecord>::kTimed;

	switch (RecordType(record[0])) {
	case StoreRecord::kType:
		Assert(record.size() == sizeof(StoreRecord));
		return processRecordStore(ReadFrom<StoreRecord>(record));
	case MultiStoreRecord::kType: {
		Assert(record.size() >= sizeof(MultiStoreRecord));
		const auto count = ReadFrom<MultiStoreRecord>(record).validateCount();
		Assert(record.size() == sizeof(MultiStoreRecord)
			+ count * sizeof(StoreRecord));
		for (auto i = size_type(0); i != count; ++i) {
			const auto part = record.subspan(
				sizeof(MultiStoreRecord) + i * sizeof(StoreRecord));
			if (!processRecordStore(ReadFrom<StoreRecord>(part))) {
				return false;
			}
		}
		return true;
	}
	case MultiRemove::kType: {
		Assert(record.size() >= sizeof(MultiRemove));
		const auto count = ReadFrom<MultiRemove>(record).validateCount();
		Assert(record.size() == sizeof(MultiRemove) + count * sizeof(Key));
		// A remove record only cancels earlier ones and describes no live entry, so its full
		// length counts as excess that compaction can win back.
		_binlogExcessLength += record.size();
		for (auto i = size_type(0); i != count; ++i) {
			const auto key = ReadFrom<Key>(
				record.subspan(sizeof(MultiRemove) + i * sizeof(Key)));
			if (const auto j = _map.find(key); j != end(_map)) {
				eraseMapEntry(j);
			}
		}
		return true;
	}
	case MultiAccess::kType:
		if constexpr (kTimed) {
			Assert(record.size() >= sizeof(MultiAccess));
			const auto head = ReadFrom<MultiAccess>(record);
			const auto count = head.validateCount();
			Assert(record.size() == sizeof(MultiAccess)
				+ count * sizeof(Key));
			const auto time = head.getTime();
			// The time is checked before it reaches _timePoint: one far-off value there would
			// shift all the times counted later.
			if (!acceptableTime(time)) {
				return false;
			}
			applyTimePoint(time);
			_binlogExcessLength += record.size();
			for (auto i = size_type(0); i != count; ++i) {
				const auto key = ReadFrom<Key>(
					record.subspan(sizeof(MultiAccess) + i * sizeof(Key)));
				if (const auto j = _map.find(key); j != end(_map)) {
					j->second.useTime = time.relative;
				}
			}
			return true;
		}
		break;
	}
	Unexpected("Bad type in BinlogReaderRecursive::HandleRecord.");
}

// Serves both the replay and a live write, so an entry gets the same state either way. A timed
// record supplies its own use time and moves the clock; an untimed one takes the current point.
template <typename StoreRecord>
bool DatabaseObject::processRecordStore(const StoreRecord &record) {
	constexpr auto kTimed = BinlogReader<StoreRecord>::kTimed;

	const auto size = record.getSize();
	// Size 0 has to be refused, since setMapEntry and updateStats read it as "no entry here".
	if (size <= 0 || size > _settings.maxDataSize) {
		return false;
	}
	auto entry = Entry(
		record.place,
		record.tag,
		record.checksum,
		size,
		_timePoint.relative);
	if constexpr (kTimed) {
		if (!acceptableTime(record.getTime())) {
			return false;
		}
		entry.useTime = record.relative;
		applyTimePoint(record.getTime());
	}
	setMapEntry(record.key, std::move(entry));
	return true;
}

void DatabaseObject::adjustRelativeTime() {
	if (!_settings.trackEstimatedTime || !_binlog.isOpen()) {
		return;
	}
	// With the wall clock behind _timePoint.system, countRelativeTime adds nothing and the use
	// clock would stand still until the wall clock caught up. The block written here keeps the
	// relative time and takes the earlier system time, so seconds count again.
	if (GetUnixtime(_clock) < _timePoint.system) {
		// The wall clock went back: anchor the use clock to it again.
		[[maybe_unused]] const auto error = writeMultiAccessBlock();
	}
}

// Adds the wall time passed since _timePoint to its relative time, and never goes backwards. With
// a point of relative 500 and system 1000, a wall clock of 1030 gives 530, while one of 900 gives
// 500.
std::uint64_t DatabaseObject::countRelativeTime() const {
	const auto now = GetUnixtime(_clock);
	const auto delta = std::max(
		std::int64_t(now) - std::int64_t(_timePoint.system),
		std::int64_t(0));
	return SaturatingAdd(_timePoint.relative, std::uint64_t(delta));
}

bool DatabaseObject::acceptableTime(const EstimatedTimePoint &time) const {
	return time.relative <= SaturatingAdd(countRelativeTime(), kMaxTimeLead);
}

EstimatedTimePoint DatabaseObject::countTimePoint() const {
	return { countRelativeTime(), GetUnixtime(_clock) };
}

// Takes only later points, so records with an equal or older time can't turn the use clock back.
void DatabaseObject::applyTimePoint(EstimatedTimePoint time) {
	if (time.relative > _timePoint.relative) {
		_timePoint = time;
	}
}

// Reuses the last point while less than bundleWriteDelay has passed, so stores made close together
// share one use time. With a delay of 1500 ms, a step of 1 second keeps the old point and a step
// of 2 seconds takes the new one.
EstimatedTimePoint DatabaseObject::storeTimePoint() const {
	const auto writing = countTimePoint();
	Assert(writing.relative >= _timePoint.relative);
	const auto step = Milliseconds(writing.relative - _timePoint.relative);
	return (step < _settings.bundleWriteDelay) ? _timePoint : writing;
}

void DatabaseObject::setMapEntry(const Key &key, Entry &&entry) {
	auto &already = _map[key];
	updateStats(already, entry);
	// The default entry that operator[] inserts has size 0, so a nonzero size means an older store
	// record for this key. The new one makes it dead weight in the binlog, so its length is added
	// to the excess.
	if (already.size != 0) {
		_binlogExcessLength += _settings.trackEstimatedTime
			? sizeof(StoreWithTime)
			: sizeof(Store);
	}
	// _minimalEntryTime is the lowest use time noted and the counter tells how many entries were
	// counted at it. With 50 noted for one entry, a store at 40 makes it 40 with a count of 1, and
	// another new entry at 40 raises the count to 2. Zero means that no lowest time is known.
	if (entry.useTime != 0
		&& (entry.useTime < _minimalEntryTime || !_minimalEntryTime)) {
		_minimalEntryTime = entry.useTime;
		_entriesWithMinimalTimeCount = 1;
	} else if (!_minimalEntryTime && !entry.useTime) {
	} else if (entry.useTime != already.useTime) {
		if (entry.useTime == _minimalEntryTime) {
			Assert(_entriesWithMinimalTimeCount > 0);
			++_entriesWithMinimalTimeCount;
		} else if (already.useTime == _minimalEntryTime) {
			Assert(_entriesWithMinimalTimeCount > 0);
			if (!--_entriesWithMinimalTimeCount) {
				_minimalEntryTime = 0;
			}
		}
	}
	already = std::move(entry);
}

void DatabaseObject::eraseMapEntry(Map::iterator i) {
	const auto &entry = i->second;
	// Statistics and the time counter read the entry through a reference, so both steps must come
	// before the erase.
	updateStats(entry, Entry());
	if (_minimalEntryTime != 0 && entry.useTime == _minimalEntryTime) {
		Assert(_entriesWithMinimalTimeCount > 0);
		if (!--_entriesWithMinimalTimeCount) {
			_minimalEntryTime = 0;
		}
	}
	_map.erase(i);
}

void DatabaseObject::close(base::unique_function<void()> &&done) {
	if (_binlog.isOpen()) {
		// Pending removes and accesses exist only in memory, so they have to be written while the
		// binlog is still open.
		writeBundles();
		_binlog.close();
	}
	Invoke(done);
	clearState();
}

void DatabaseObject::clearState() {
	_versionPath = QString();
	_key = EncryptionKey();
	_map = Map();
	_removing = {};
	_accessed = {};
	_stale = {};
	_timePoint = EstimatedTimePoint();
	_binlogExcessLength = 0;
	_totalSize = 0;
	_minimalEntryTime = 0;
	_entriesWithMinimalTimeCount = 0;
	_tagSummaries = {};
	_statsPushQueued = false;
	_writeBundlesTimer.cancel();
	_pruneTimer.cancel();
	_compactor = CompactorWrap();
}

void DatabaseObject::put(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done) {
	if (!_binlog.isOpen()) {
		Invoke(done, ioError(VersionFilePath(_basePath)));
		return;
	} else if (value.bytes.isEmpty()) {
		// Empty bytes stand for "no value" throughout, so storing them removes the key.
		remove(key, std::move(done));
		return;
	} else if (value.bytes.size() > _settings.maxDataSize) {
		// No store record could describe it.
		Invoke(done, ioError(QString()));
		return;
	}
	// A remove still waiting in the bundle would be written after the new store record and cancel
	// it at the next replay. A key queued as stale would likewise lose its new value to the next
	// chunk.
	_removing.erase(key);
	std::erase(_stale, key);

	const auto checksum = CountChecksum(value.bytes);
	const auto size = size_type(value.bytes.size());
	auto previous = std::optional<PlaceId>();
	if (const auto i = _map.find(key); i != end(_map)) {
		const auto &already = i->second;
		// The cheap comparisons come first, so the old file is read only when tag, size and
		// checksum all match. If the bytes match too, nothing is rewritten and only the access is
		// noted.
		if (already.tag == value.tag
			&& already.size == size
			&& already.checksum == checksum
			&& readValueData(already.place, size) == value.bytes) {
			Invoke(done, Error::NoError());
			recordEntryAccess(key);
			return;
		}
		previous = already.place;
	}
	// The value goes to a new place and the store record follows once the file is flushed. Until
	// that record is written the old record and its file stay intact, so an interruption leaves
	// the old value readable and at most one unnamed file, which the next open deletes.
	const auto place = chooseNewPlace();
	auto error = writeNewEntry(place, value);
	if (error.type == Error::Type::None) {
		error = writeStoreRecord(
			key,
			Entry(place, value.tag, checksum, size, 0));
	}
	// Neither failure leaves a record in _map that names the new file, so the file is dropped
	// here.
	if (error.type != Error::Type::None) {
		QFile::remove(placePath(place));
		Invoke(done, error);
		return;
	}
	// Runs after the store record, when nothing in _map names the old file any more. The places
	// can be equal if the old file was missing, because chooseNewPlace checks for files and not
	// for entries; deleting would then destroy the new value.
	if (previous && *previous != place) {
		QFile::remove(placePath(*previous));
	}
	Invoke(done, Error::NoError());
	optimize();
}

void DatabaseObject::putIfEmpty(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done) {
	if (_map.contains(key)) {
		Invoke(done, Error::NoError());
		return;
	}
	put(key, std::move(value), std::move(done));
}

PlaceId DatabaseObject::chooseNewPlace() const {
	auto result = PlaceId();
	do {
		bytes::set_random(bytes::span(
			reinterpret_cast<bytes::type*>(result.data()),
			result.size()));
	} while (QFile::exists(placePath(result)));
	return result;
}

Error DatabaseObject::writeNewEntry(PlaceId place, const TaggedValue &value) {
	const auto path = placePath(place);
	auto data = File();
	switch (data.open(path, File::Mode::Write, _key)) {
	case File::Result::Success:
		break;
	case File::Result::LockFailed:
		return { Error::Type::LockFailed, path };
	default:
		return ioError(path);
	}
	// The file is encrypted in place, so it gets a copy of the bytes.
	auto bytes = value.bytes;
	if (!data.writeWithPadding(bytes::make_detached_span(bytes))
		|| !data.flush()) {
		return ioError(path);
	}
	return Error::NoError();
}

Error DatabaseObject::writeStoreRecord(const Key &key, const Entry &entry) {
	return _settings.trackEstimatedTime
		? writeStoreRecordGeneric<StoreWithTime>(key, entry)
		: writeStoreRecordGeneric<Store>(key, entry);
}

template <typename StoreRecord>
Error DatabaseObject::writeStoreRecordGeneric(
		const Key &key,
		const Entry &entry) {
	// The use time in the entry is ignored here: a timed record gets the time from storeTimePoint,
	// which is why put passes 0.
	auto record = StoreRecord();
	record.tag = entry.tag;
	record.setSize(entry.size);
	record.place = entry.place;
	record.checksum = entry.checksum;
	record.key = key;
	if constexpr (BinlogReader<StoreRecord>::kTimed) {
		record.setTime(storeTimePoint());
	}
	// The write gets a copy because encryption changes the bytes in place, and processRecordStore
	// below still needs the plain record.
	auto encrypted = record;
	if (!_binlog.write(AsBytes(encrypted)) || !_binlog.flush()) {
		// After a failed write the end of the file may hold part of a record. Closing the binlog
		// stops further records from being appended behind it.
		_binlog.close();
		return ioError(binlogPath());
	}
	[[maybe_unused]] const auto applied = processRecordStore(record);
	Assert(applied);
	return Error::NoError();
}

// Returns empty bytes for any failure, including a file shorter than the recorded size. This is
// unambiguous, as an entry's size is always above 0.
QByteArray DatabaseObject::readValueData(
		PlaceId place,
		size_type size) const {
	auto data = File();
	switch (data.open(placePath(place), File::Mode::Read, _key)) {
	case File::Result::Success: {
		auto result = QByteArray(size, Qt::Uninitialized);
		const auto read = data.readWithPadding(
			bytes::make_detached_span(result));
		return (read == size) ? result : QByteArray();
	}
	case File::Result::LockFailed:
		Unexpected("Lock in DatabaseObject::readValueData.");
	default:
		return QByteArray();
	}
}

void DatabaseObject::get(
		const Key &key,
		base::unique_function<void(TaggedValue&&)> &&done) {
	const auto i = _map.find(key);
	if (i == end(_map)) {
		Invoke(done, TaggedValue());
		return;
	}
	// The entry is copied because remove below, or a callback that stores a value, can change the
	// map and leave the iterator invalid.
	const auto entry = i->second;
	auto bytes = readValueData(entry.place, entry.size);
	// A missing, short or altered file makes the entry useless, so it is removed and the caller
	// sees the same result as for an unknown key.
	if (bytes.isEmpty() || CountChecksum(bytes) != entry.checksum) {
		remove(key, nullptr);
		Invoke(done, TaggedValue());
		return;
	}
	Invoke(done, TaggedValue(std::move(bytes), entry.tag));
	recordEntryAccess(key);
}

void DatabaseObject::getWithSizes(
		const Key &key,
		std::vector<Key> &&keys,
		base::unique_function<void(QByteArray&&, std::vector<int>&&)> &&done) {
	get(key, [&](TaggedValue &&value) {
		// get runs its callback before it returns, so capturing keys and done by reference holds.
		// The sizes come from _map alone and no file of the other keys is read.
		auto sizes = std::vector<int>();
		if (!value.bytes.isEmpty()) {
			sizes.reserve(keys.size());
			for (const auto &other : keys) {
				const auto i = _map.find(other);
				sizes.push_back((i != end(_map)) ? int(i->second.size) : 0);
			}
		}
		Invoke(done, std::move(value.bytes), std::move(sizes));
	});
}

void DatabaseObject::remove(
		const Key &key,
		base::unique_function<void(Error)> &&done) {
	if (!_binlog.isOpen()) {
		Invoke(done, ioError(VersionFilePath(_basePath)));
		return;
	}
	const auto i = _map.find(key);
	if (i == end(_map)) {
		Invoke(done, Error::NoError());
		return;
	}
	// The remove record may be written later than the file is deleted. If the program ends in
	// between, the next open restores an entry without a file, and the first get finds no bytes
	// and removes it again.
	_removing.emplace(key);
	writeMultiRemoveLazy();

	// The path has to be built before the erase, which destroys the entry that holds the place.
	const auto path = placePath(i->second.place);
	eraseMapEntry(i);
	// A file that is already gone counts as removed; only one that still exists afterwards is an
	// error.
	if (QFile::remove(path) || !QFile::exists(path)) {
		Invoke(done, Error::NoError());
	} else {
		Invoke(done, ioError(path));
	}
}

void DatabaseObject::copyIfEmpty(
		const Key &from,
		const Key &to,
		base::unique_function<void(Error)> &&done) {
	// For a missing source, get yields an empty value, and put turns that into a remove of the
	// target. The target isn't in _map at this point, so done receives no error and nothing
	// changes.
	if (_map.contains(to)) {
		Invoke(done, Error::NoError());
		return;
	}
	get(from, [&](TaggedValue &&value) {
		put(to, std::move(value), std::move(done));
	});
}

void DatabaseObject::moveIfEmpty(
		const Key &from,
		const Key &to,
		base::unique_function<void(Error)> &&done) {
	if (!_binlog.isOpen()) {
		Invoke(done, ioError(VersionFilePath(_basePath)));
		return;
	}
	const auto i = _map.find(from);
	if (_map.contains(to) || i == end(_map)) {
		Invoke(done, Error::NoError());
		return;
	}
	// Only the key changes: the entry keeps its place, so the value file is neither read nor
	// rewritten. The bundle is written at once rather than lazily, which also puts a pending
	// remove of the target ahead of the target's new store record.
	_removing.emplace(from);
	const auto entry = i->second;
	eraseMapEntry(i);
	if (const auto error = writeMultiRemove(); error.type != Error::Type::None) {
		Invoke(done, error);
		return;
	}
	_removing.erase(to);
	std::erase(_stale, to);
	Invoke(done, writeStoreRecord(to, entry));
}

std::vector<std::pair<Key, DatabaseObject::Entry>> DatabaseObject::getManyRaw(
		const std::vector<Key> &keys) const {
	auto result = std::vector<std::pair<Key, Entry>>();
	result.reserve(keys.size());
	for (const auto &key : keys) {
		if (const auto i = _map.find(key); i != end(_map)) {
			result.emplace_back(*i);
		}
	}
	return result;
}

void DatabaseObject::recordEntryAccess(const Key &key) {
	if (!_settings.trackEstimatedTime) {
		return;
	}
	_accessed.emplace(key);
	writeMultiAccessLazy();
	optimize();
}

void DatabaseObject::writeBundlesLazy() {
	// An active timer isn't restarted, so a steady stream of calls can't keep postponing the
	// write.
	if (!_writeBundlesTimer.isActive()) {
		_writeBundlesTimer.callOnce(_settings.bundleWriteDelay);
	}
}

void DatabaseObject::writeMultiRemoveLazy() {
	// An equality test is enough, as the set grows by one key at a time and is emptied on reaching
	// the limit. With a limit of 3, the third distinct key writes the bundle at once and the first
	// two wait for the timer.
	if (size_type(_removing.size()) == _settings.maxBundledRecords) {
		[[maybe_unused]] const auto error = writeMultiRemove();
	} else {
		writeBundlesLazy();
	}
}

void DatabaseObject::writeMultiAccessLazy() {
	if (size_type(_accessed.size()) == _settings.maxBundledRecords) {
		[[maybe_unused]] const auto error = writeMultiAccess();
	} else {
		writeBundlesLazy();
	}
}

// Writes a head and its keys as one record. The keys are passed as writable memory, so the caller
// mustn't rely on their contents afterwards. The full length counts as excess, since compaction
// needs only the live entries.
Error DatabaseObject::writeKeys(bytes::span head, std::vector<Key> &keys) {
	if (!_binlog.write(head)
		|| (!keys.empty() && !_binlog.write(KeysBytes(keys)))
		|| !_binlog.flush()) {
		// Head and keys are separate writes, so a failure may leave an incomplete record; with the
		// binlog closed, nothing can follow it.
		_binlog.close();
		return ioError(binlogPath());
	}
	_binlogExcessLength += head.size() + keys.size() * sizeof(Key);
	return Error::NoError();
}

Error DatabaseObject::writeMultiRemove() {
	Expects(size_type(_removing.size()) <= _settings.maxBundledRecords);

	if (_removing.empty()) {
		return Error::NoError();
	}
	auto keys = std::vector<Key>(_removing.begin(), _removing.end());
	_removing.clear();
	auto head = MultiRemove(keys.size());
	return writeKeys(AsBytes(head), keys);
}

Error DatabaseObject::writeMultiAccess() {
	return _accessed.empty() ? Error::NoError() : writeMultiAccessBlock();
}

// Also works with no keys at all, which adjustRelativeTime uses to write just a new time point.
Error DatabaseObject::writeMultiAccessBlock() {
	Expects(_settings.trackEstimatedTime);
	Expects(size_type(_accessed.size()) <= _settings.maxBundledRecords);

	const auto time = countTimePoint();
	auto keys = std::vector<Key>(_accessed.begin(), _accessed.end());
	_accessed.clear();
	_timePoint = time;
	// The use times must be set before writeKeys, which may change the keys in place. Keys removed
	// since their access are no longer in _map and are skipped.
	for (const auto &key : keys) {
		if (const auto i = _map.find(key); i != end(_map)) {
			i->second.useTime = time.relative;
		}
	}
	auto head = MultiAccess(time, keys.size());
	return writeKeys(AsBytes(head), keys);
}

void DatabaseObject::writeBundles() {
	[[maybe_unused]] const auto removed = writeMultiRemove();
	if (_settings.trackEstimatedTime) {
		[[maybe_unused]] const auto accessed = writeMultiAccess();
	}
}

void DatabaseObject::clear(base::unique_function<void(Error)> &&done) {
	// The key is taken out first, because close wipes it and the database has to be opened again
	// with it. An empty key means it was closed, and then only the version is changed. If writing
	// the version fails, the database stays closed.
	auto key = base::take(_key);
	if (!key.empty()) {
		close(nullptr);
	}
	const auto version = FindAvailableVersion(_basePath);
	if (!WriteVersionValue(_basePath, version)) {
		Invoke(done, ioError(VersionFilePath(_basePath)));
		return;
	}
	if (key.empty()) {
		Invoke(done, Error::NoError());
		createCleaner();
		return;
	}
	open(std::move(key), std::move(done));
}

// Limits, pruning and statistics.

void DatabaseObject::optimize() {
	// Pruning removes entries and so adds remove records to the binlog. The compactor check is
	// therefore skipped while a prune is due.
	if (!startDelayedPruning()) {
		checkCompactor();
	}
}

// Entries used at or before this time are stale. With a limit of 100 and a use clock at 1000 the
// result is 900; with no limit, or one the clock hasn't passed yet, it is 0.
std::uint64_t DatabaseObject::pruneBeforeTime() const {
	const auto relative = countRelativeTime();
	return (_settings.totalTimeLimit
		&& std::uint64_t(_settings.totalTimeLimit) < relative)
		? (relative - _settings.totalTimeLimit)
		: 0;
}

// Returns true when a prune is due shortly, and false when there is nothing to prune yet.
bool DatabaseObject::startDelayedPruning() {
	if (!_settings.trackEstimatedTime || _map.empty()) {
		return false;
	}
	const auto before = pruneBeforeTime();
	const auto sizeWithinLimit = (_settings.totalSizeLimit <= 0)
		|| (_settings.totalSizeLimit >= _totalSize);
	if (sizeWithinLimit
		&& _minimalEntryTime != 0
		&& _minimalEntryTime > before) {
		if (!_pruneTimer.isActive()) {
			// The difference is the time left until the oldest noted entry expires: 1000 against
			// 940 gives 60 seconds, or 60000 ms. The cap makes the limits be checked again at
			// least once per maxPruneCheckDelay.
			const auto wait = Milliseconds(_minimalEntryTime - before);
			_pruneTimer.callOnce(std::min(wait, _settings.maxPruneCheckDelay));
		}
		return false;
	}
	// A timer set for a distant check is brought forward, but one already due sooner is kept, so
	// frequent writes don't push the prune away.
	if (!_pruneTimer.isActive()
		|| _pruneTimer.remainingTime() > _settings.pruneDelay) {
		_pruneTimer.callOnce(_settings.pruneDelay);
	}
	return true;
}

void DatabaseObject::prune() {
	// An unfinished clearing still holds entries that count in _totalSize, so a new selection
	// would take too much. The last chunk calls optimize, which schedules the next prune if one is
	// needed.
	if (!_stale.empty()) {
		return;
	}
	auto stale = std::vector<Key>();
	auto staleTotalSize = size_type();
	collectTimeStale(stale, staleTotalSize);
	collectSizeStale(stale, staleTotalSize);
	if (size_type(stale.size()) <= _settings.staleRemoveChunk) {
		clearStaleNow(stale);
	} else {
		_stale = std::move(stale);
		startStaleClear();
	}
}

void DatabaseObject::collectTimeStale(
		std::vector<Key> &stale,
		size_type &staleTotalSize) {
	if (!_settings.totalTimeLimit) {
		return;
	}
	const auto before = pruneBeforeTime();
	if (!_minimalEntryTime || _minimalEntryTime > before) {
		return;
	}
	// The pass over the map rebuilds the lowest time and its count from the entries that stay. The
	// stale ones lie below the new minimum, so erasing them later doesn't touch the counter.
	_minimalEntryTime = 0;
	_entriesWithMinimalTimeCount = 0;
	for (const auto &[key, entry] : _map) {
		if (entry.useTime > before) {
			if (!_minimalEntryTime || entry.useTime < _minimalEntryTime) {
				_minimalEntryTime = entry.useTime;
				_entriesWithMinimalTimeCount = 1;
			} else if (entry.useTime == _minimalEntryTime) {
				++_entriesWithMinimalTimeCount;
			}
		} else {
			stale.push_back(key);
			staleTotalSize += entry.size;
		}
	}
	// collectSizeStale looks these keys up by binary search and needs them sorted.
	std::sort(stale.begin(), stale.end());
}

void DatabaseObject::collectSizeStale(
		std::vector<Key> &stale,
		size_type &staleTotalSize) {
	if (_settings.totalSizeLimit <= 0) {
		return;
	}
	// Entries already stale by time count as freed: a total of 1000 with 200 stale and a limit of
	// 700 leaves an excess of 100.
	const auto excess = _totalSize - staleTotalSize - _settings.totalSizeLimit;
	if (excess <= 0) {
		return;
	}
	// Candidates from the newest use time to the oldest; equal times keep
	// the order in which they were met.
	auto candidates = std::multimap<
		std::uint64_t,
		std::pair<Key, size_type>,
		std::greater<>>();
	auto taken = size_type(0);
	for (const auto &[key, entry] : _map) {
		if (std::binary_search(stale.begin(), stale.end(), key)) {
			continue;
		} else if (taken >= excess
			&& (candidates.empty()
				|| entry.useTime >= candidates.begin()->first)) {
			continue;
		}
		// Drops newer candidates that an older entry makes unnecessary, as long as the rest still
		// covers the excess. With an excess of 100 and entries met as time 30 size 60, time 20
		// size 50 and time 10 size 70, the third one lets the first go: 60 + 50 + 70 - 100 = 80 is
		// at least 60. The second stays, as 50 + 70 - 100 = 20 is below 50, and 120 bytes are
		// chosen.
		while (!candidates.empty()
			&& candidates.begin()->first >= entry.useTime
			&& (taken + entry.size - excess
				>= candidates.begin()->second.second)) {
			taken -= candidates.begin()->second.second;
			candidates.erase(candidates.begin());
		}
		taken += entry.size;
		candidates.emplace(entry.useTime, std::pair{ key, entry.size });
	}
	for (const auto &[time, candidate] : candidates) {
		stale.push_back(candidate.first);
	}
	staleTotalSize += taken;
	std::sort(stale.begin(), stale.end());
}

void DatabaseObject::clearStaleNow(const std::vector<Key> &stale) {
	if (stale.empty()) {
		return;
	}
	// One key in _stale makes collectStats report clearing while the removal runs. It is only a
	// marker, and the loop goes over the separate list.
	_stale.push_back(stale.front());
	pushStats();
	for (const auto &key : stale) {
		remove(key, nullptr);
	}
	_stale.clear();
	optimize();
}

void DatabaseObject::startStaleClear() {
	pushStats();
	clearStaleChunk();
}

void DatabaseObject::clearStaleChunkDelayed() {
	if (_staleClearQueued) {
		return;
	}
	_staleClearQueued = true;
	_selfWeak.with([](DatabaseObject &that) {
		// The flag limits the queue to one pending chunk. Posting each chunk separately lets other
		// calls run between them.
		if (base::take(that._staleClearQueued)) {
			that.clearStaleChunk();
		}
	});
}

void DatabaseObject::clearStaleChunk() {
	if (_stale.empty()) {
		return;
	}
	// Chunks come off the end, so the rest needn't be shifted. With 250 keys and a chunk of 100,
	// the calls remove 100, 100 and 50, leaving 150, 50 and 0.
	const auto count = std::min(
		_settings.staleRemoveChunk,
		size_type(_stale.size()));
	const auto from = _stale.size() - count;
	const auto chunk = std::vector<Key>(_stale.begin() + from, _stale.end());
	_stale.resize(from);
	for (const auto &key : chunk) {
		remove(key, nullptr);
	}
	if (!_stale.empty()) {
		clearStaleChunkDelayed();
	} else {
		_stale = std::vector<Key>();
		optimize();
	}
}

// A clearing already under way picks up the added keys by itself, so a second one isn't started. A
// key may end up in the list twice: the second remove finds no entry and does nothing.
void DatabaseObject::clearByTag(
		std::uint8_t tag,
		base::unique_function<void(Error)> &&done) {
	const auto hadStale = !_stale.empty();
	for (const auto &[key, entry] : _map) {
		if (entry.tag == tag) {
			_stale.push_back(key);
		}
	}
	if (!hadStale) {
		startStaleClear();
	}
	Invoke(done, Error::NoError());
}

void DatabaseObject::waitForCleaner(base::unique_function<void()> &&done) {
	// Finishes the stale entries here instead of waiting for the queued chunks. Every pass
	// shortens the list, since the chunk size is at least 1. A chunk that was already queued then
	// finds the list empty and returns.
	while (!_stale.empty()) {
		clearStaleChunk();
	}
	if (_cleaner.object) {
		_cleaner.done = std::move(done);
	} else {
		Invoke(done);
	}
}

// Applies the difference between two states of one entry, where size 0 means absent. Replacing 300
// bytes by 500 under the same tag changes the count by 0 and the size by 200. A changed tag moves
// the entry from one summary to the other, and tag 0 is counted in the overall figures only.
void DatabaseObject::updateStats(const Entry &was, const Entry &now) {
	_totalSize += now.size - was.size;
	const auto change = [&](std::uint8_t tag, int count, size_type size) {
		if (tag) {
			auto &summary = _tagSummaries[tag];
			summary.count += count;
			summary.totalSize += size;
		}
	};
	if (now.tag != was.tag) {
		change(now.tag, now.size ? 1 : 0, now.size);
		change(was.tag, was.size ? -1 : 0, -was.size);
	} else {
		change(
			now.tag,
			(now.size ? 1 : 0) - (was.size ? 1 : 0),
			now.size - was.size);
	}
	pushStatsDelayed();
}

Stats DatabaseObject::collectStats() const {
	auto result = Stats();
	result.overall.count = _map.size();
	result.overall.totalSize = _totalSize;
	result.byTag = _tagSummaries;
	result.clearing = (_cleaner.object != nullptr) || !_stale.empty();
	return result;
}

void DatabaseObject::pushStatsDelayed() {
	// Many changes in a row lead to one push, which collects the figures when it runs and so
	// reports the final state.
	if (_statsPushQueued) {
		return;
	}
	_statsPushQueued = true;
	_selfWeak.with([](DatabaseObject &that) {
		if (base::take(that._statsPushQueued)) {
			that.pushStats();
		}
	});
}

void DatabaseObject::pushStats() {
	if (_statsStream) {
		_statsStream->fire(collectStats());
	}
}

// The stream is created on first use; until then pushStats does nothing. A subscriber gets the
// current figures at once and the changes after them.
rpl::producer<Stats> DatabaseObject::stats() {
	if (!_statsStream) {
		_statsStream.emplace();
	}
	return rpl::single(collectStats()) | rpl::then(_statsStream->events());
}

void DatabaseObject::createCleaner() {
	auto guard = _cleaner.guard.make_guard();
	// Each cleaner's callback carries the number it was created with, so a late report of a
	// replaced cleaner can be told from that of the current one.
	const auto generation = ++_cleaner.generation;
	_cleaner.object = std::make_unique<Cleaner>(
		_basePath,
		std::move(guard),
		[weak = _selfWeak, generation](Error error) {
			weak.with([=, error = std::move(error)](DatabaseObject &that) {
				that.cleanerDone(generation, error);
			});
		});
	pushStatsDelayed();
}

void DatabaseObject::cleanerDone(
		std::uint64_t generation,
		const Error &error) {
	Q_UNUSED(error);

	// Ignoring an outdated report keeps the newer cleaner alive, and a callback from
	// waitForCleaner goes on waiting for it.
	if (generation != _cleaner.generation) {
		return;
	}
	auto done = base::take(_cleaner.done);
	_cleaner.object = nullptr;
	_cleaner.guard = base::binary_guard();
	Invoke(done);
	pushStatsDelayed();
}

// Starts a compactor only when none is running, the excess has reached the threshold and the wait
// after a failure is over. The factor adds a relative test: with a threshold of 10, a factor of
// 100 and a binlog of 1000 bytes, the excess must also be at least 100.
void DatabaseObject::checkCompactor() {
	if (_compactor.object
		|| !_settings.compactExcessThreshold
		|| _binlogExcessLength < _settings.compactExcessThreshold) {
		return;
	} else if (_settings.compactBinlogFactor
		&& (_binlogExcessLength * _settings.compactBinlogFactor
			< _settings.compactExcessThreshold * _binlog.size())) {
		return;
	} else if (_clock.now() < _compactor.nextAttempt || !_binlog.isOpen()) {
		return;
	}
	auto info = Compactor::Info();
	// Fixes the part of the binlog the compactor covers. Records may be appended while it runs,
	// and compactorDone handles those behind this point.
	info.till = _binlog.size();
	info.systemTime = _timePoint.system;
	info.keysCount = _map.size();
	auto key = _key;
	_compactor.object = std::make_unique<Compactor>(
		_selfWeak,
		_compactor.guard.make_guard(),
		_versionPath,
		_settings,
		std::move(key),
		info);
	_compactor.excessAtStart = _binlogExcessLength;
}

void DatabaseObject::compactorDone(
		const QString &path,
		size_type originalReadTill) {
	const auto size = _binlog.size();
	// The binlog grew while the compactor worked, so the new records are added to its result.
	// Unless they are followed up to the current end, the swap would lose records, and the
	// compaction counts as failed.
	if (size != originalReadTill) {
		const auto reached = CatchUp(
			path,
			binlogPath(),
			_key,
			originalReadTill,
			_settings.readBlockSize);
		if (reached != size) {
			compactorFail();
			return;
		}
	}
	// The ready name is given only to a result that has caught up. An open that finds this file
	// can therefore put it in place of the binlog, even if the program ended before the steps
	// below.
	const auto ready = compactReadyPath();
	if (!File::Move(path, ready)) {
		compactorFail();
		return;
	}
	const auto finally = gsl::finally([&] {
		_compactor.object = nullptr;
		_compactor.guard = base::binary_guard();
	});
	const auto binlog = binlogPath();
	// The old file has to be closed before it is replaced. The new one is then positioned at its
	// end, so later records are appended and don't overwrite it.
	_binlog.close();
	if (!File::Move(ready, binlog)
		|| _binlog.open(binlog, File::Mode::ReadAppend, _key)
			!= File::Result::Success
		|| !_binlog.seek(_binlog.size())) {
		_binlog.close();
		compactorFail();
		return;
	}
	// Only the excess known at the start has been compacted away. With 500 then and 620 now, 120
	// remain for the records written in the meantime.
	_binlogExcessLength -= _compactor.excessAtStart;
	Assert(_binlogExcessLength >= 0);
}

void DatabaseObject::compactorFail() {
	_compactor.failed(_clock.now());
	if (!_versionPath.isEmpty()) {
		// A ready file left behind would replace the binlog at the next open and drop whatever was
		// written after this failure. Without a version path there is no open database to build
		// the name from.
		QFile::remove(compactReadyPath());
	}
}

} // namespace Storage::Cache::details
