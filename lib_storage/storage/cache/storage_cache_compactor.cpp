/*
 * Builds a compact copy of a binlog in steps that alternate between two queues. On its own queue
 * the object reads a chunk of keys from the old records, then asks the database on the other queue
 * for their entries, and comes back to write these in bundles, until the keys run out. Data
 * appended to the binlog since then is copied over in rounds, and the finished file's path goes to
 * the database. When a step fails, the compact file is removed and the failure is reported
 * instead.
 */
#include "storage/cache/storage_cache_compactor.h"

#include "base/assertion.h"
#include "storage/cache/storage_cache_binlog_reader.h"
#include "storage/cache/storage_cache_database_object.h"
#include "storage/storage_encrypted_file.h"

#include <QtCore/QFile>

#include <unordered_set>
#include <variant>

namespace Storage::Cache::details {

class CompactorObject {
public:
	using Entry = DatabaseObject::Entry;
	using Raw = std::pair<Key, Entry>;

	CompactorObject(
		crl::weak_on_queue<CompactorObject> weak,
		crl::weak_on_queue<DatabaseObject> database,
		base::binary_guard guard,
		const QString &base,
		const Settings &settings,
		EncryptionKey &&key,
		const Compactor::Info &info);

private:
	using Vector = std::vector<Raw>;
	using Iterator = Vector::const_iterator;

	void start();
	[[nodiscard]] QString binlogPath() const;
	[[nodiscard]] QString compactPath() const;
	[[nodiscard]] bool openBinlog();
	[[nodiscard]] bool readHeader();
	[[nodiscard]] bool openCompact();
	void parseChunk();
	void fail();
	void done(size_type till);
	void finish();
	void finalize();

	[[nodiscard]] std::vector<Key> readChunk();
	[[nodiscard]] bool readBlock(std::vector<Key> &result);
	void processValues(const Vector &values);

	template <typename StoreRecord>
	[[nodiscard]] Iterator fillList(
		std::vector<StoreRecord> &list,
		Iterator from,
		Iterator till);
	template <typename StoreRecord>
	[[nodiscard]] bool writeList(std::vector<StoreRecord> &list);

	crl::weak_on_queue<CompactorObject> _weak;
	crl::weak_on_queue<DatabaseObject> _database;
	base::binary_guard _guard;
	QString _base;
	Settings _settings;
	EncryptionKey _key;
	BasicHeader _header;
	Compactor::Info _info;
	File _binlog;
	File _compact;
	// Built from _binlog, _settings and _info, so it has to stay declared after them. The file is
	// not open yet at that time, so the end of the data has to come from a nonzero _info.till.
	BinlogWrapper _wrapper;
	size_type _partSize = 0;
	// Keys already taken into a bundle, so that a key stored several times in the binlog is
	// written once.
	std::unordered_set<Key> _written;
	std::variant<std::vector<Store>, std::vector<StoreWithTime>> _list;

};

CompactorObject::CompactorObject(
	crl::weak_on_queue<CompactorObject> weak,
	crl::weak_on_queue<DatabaseObject> database,
	base::binary_guard guard,
	const QString &base,
	const Settings &settings,
	EncryptionKey &&key,
	const Compactor::Info &info)
: _weak(std::move(weak))
, _database(std::move(database))
, _guard(std::move(guard))
, _base(base)
, _settings(settings)
, _key(std::move(key))
, _info(info)
, _wrapper(_binlog, _settings, _info.till)
, _partSize(_settings.maxBundledRecords)
, _written(std::max(_info.keysCount, size_type(1))) {
	Expects(_settings.compactChunkSize > 0);

	start();
}

QString CompactorObject::binlogPath() const {
	return _base + kBinlogFilename;
}

QString CompactorObject::compactPath() const {
	return _base + kCompactFilename;
}

void CompactorObject::start() {
	if (!openBinlog() || !readHeader() || !openCompact()) {
		fail();
		return;
	}
	// The variant starts out with the list without times. The switch has to come before the
	// reserve, or the reserved list would be thrown away.
	if (_settings.trackEstimatedTime) {
		_list = std::vector<StoreWithTime>();
	}
	std::visit([&](auto &list) {
		list.reserve(_partSize);
	}, _list);
	parseChunk();
}

bool CompactorObject::openBinlog() {
	const auto result = _binlog.open(binlogPath(), File::Mode::Read, _key);
	return (result == File::Result::Success)
		&& (_binlog.size() >= _info.till);
}

bool CompactorObject::readHeader() {
	if (const auto header = BinlogWrapper::ReadHeader(_binlog, _settings)) {
		_header = *header;
		return true;
	}
	return false;
}

bool CompactorObject::openCompact() {
	const auto result = _compact.open(compactPath(), File::Mode::Write, _key);
	if (result != File::Result::Success) {
		return false;
	}
	auto header = _header;
	return _compact.write(AsBytes(header));
}

void CompactorObject::fail() {
	// Closed first, because Windows normally refuses to remove an open file. The removal also
	// clears a file left at this path when start fails before opening its own.
	_compact.close();
	QFile::remove(compactPath());
	_database.with([](DatabaseObject &database) {
		database.compactorFail();
	});
}

void CompactorObject::done(size_type till) {
	const auto path = compactPath();
	// The guard is tested on the database's queue, right where the result is used, so a compaction
	// dropped while this task was waiting is ignored.
	_database.with([=, good = std::move(_guard)](DatabaseObject &database) {
		if (good.alive()) {
			database.compactorDone(path, till);
		}
	});
}

void CompactorObject::finish() {
	const auto written = std::visit([&](auto &list) {
		return writeList(list);
	}, _list);
	if (written) {
		finalize();
	} else {
		fail();
	}
}

void CompactorObject::finalize() {
	// CatchUp opens both files again by path.
	_binlog.close();
	_compact.close();

	// A round copies what was appended during the one before. The loop ends when nothing new came
	// or the amount no longer shrinks: with additions of 300, 100 and 100 bytes the third round is
	// the last, and its bytes are already copied.
	auto from = _info.till;
	auto last = size_type(0);
	while (true) {
		const auto till = CatchUp(
			compactPath(),
			binlogPath(),
			_key,
			from,
			_settings.readBlockSize);
		if (!till) {
			fail();
			return;
		} else if (till == from || (last > 0 && till - from >= last)) {
			done(till);
			return;
		}
		last = till - from;
		from = till;
	}
}

void CompactorObject::parseChunk() {
	auto keys = readChunk();
	// This test comes first because an invalid record also ends the reading. Taken for the end of
	// the data, it would let an incomplete file through.
	if (_wrapper.failed()) {
		fail();
		return;
	} else if (keys.empty()) {
		finish();
		return;
	}
	_database.with([
		weak = _weak,
		keys = std::move(keys)
	](DatabaseObject &database) {
		// The entries are those the database holds now, not those in the old records. The weak
		// reference drops the answer if the compactor is gone by then.
		weak.with([values = database.getManyRaw(keys)](
				CompactorObject &that) {
			that.processValues(values);
		});
	});
}

std::vector<Key> CompactorObject::readChunk() {
	auto result = std::vector<Key>();
	// Whole blocks are parsed, so the result can grow past compactChunkSize. A block without
	// stores doesn't end the loop, so an empty result means that the reading has ended.
	while (size_type(result.size()) < _settings.compactChunkSize
		&& readBlock(result)) {
	}
	return result;
}

bool CompactorObject::readBlock(std::vector<Key> &result) {
	if (!_wrapper.readPart()) {
		return false;
	}
	const auto readRecordSize = RecordSizeReader(_settings);
	const auto storeSize = _settings.trackEstimatedTime
		? sizeof(StoreWithTime)
		: sizeof(Store);
	while (true) {
		const auto record = _wrapper.readRecord(readRecordSize);
		if (record.empty()) {
			break;
		}
		// Other record types are passed over, since the database's answer decides what is written
		// for a key.
		switch (RecordType(record[0])) {
		case Store::kType:
			result.push_back(ReadFrom<Store>(record).key);
			break;
		case MultiStore::kType: {
			// The size function has already checked this count. Reading a part as Store is enough
			// for the key, as timed records begin with the same fields; the step between parts
			// still has to be the full record size.
			const auto count = ReadFrom<MultiStore>(record).count.get();
			for (auto i = size_type(0); i != count; ++i) {
				const auto part = record.subspan(
					sizeof(MultiStore) + i * storeSize);
				result.push_back(ReadFrom<Store>(part).key);
			}
		} break;
		}
	}
	return true;
}

void CompactorObject::processValues(const Vector &values) {
	std::visit([&](auto &list) {
		auto from = values.begin();
		const auto till = values.end();
		while (true) {
			// With room for 128 records and 200 new keys, the first 128 are written and 72 stay in
			// the list for the next chunk or for finish.
			from = fillList(list, from, till);
			if (from == till) {
				parseChunk();
				return;
			} else if (!writeList(list)) {
				fail();
				return;
			}
		}
	}, _list);
}

template <typename StoreRecord>
auto CompactorObject::fillList(
		std::vector<StoreRecord> &list,
		Iterator from,
		Iterator till) -> Iterator {
	for (; from != till && size_type(list.size()) < _partSize; ++from) {
		const auto &[key, entry] = *from;
		if (!_written.emplace(key).second) {
			continue;
		}
		auto record = StoreRecord();
		record.tag = entry.tag;
		record.setSize(entry.size);
		record.place = entry.place;
		record.checksum = entry.checksum;
		record.key = key;
		if constexpr (std::is_same_v<StoreRecord, StoreWithTime>) {
			record.relative = entry.useTime;
			record.system = _info.systemTime;
		}
		list.push_back(record);
	}
	return from;
}

template <typename StoreRecord>
bool CompactorObject::writeList(std::vector<StoreRecord> &list) {
	if (list.empty()) {
		return true;
	}
	auto head = MultiStoreHead<StoreRecord>(list.size());
	const auto records = bytes::span(
		reinterpret_cast<bytes::type*>(list.data()),
		list.size() * sizeof(StoreRecord));
	const auto result = _compact.write(AsBytes(head))
		&& _compact.write(records)
		&& _compact.flush();
	list.clear();
	return result;
}

Compactor::Compactor(
	crl::weak_on_queue<DatabaseObject> database,
	base::binary_guard guard,
	const QString &base,
	const Settings &settings,
	EncryptionKey &&key,
	const Info &info)
: _wrapped(
	std::move(database),
	std::move(guard),
	base,
	settings,
	std::move(key),
	info) {
}

Compactor::~Compactor() = default;

size_type CatchUp(
		const QString &compactPath,
		const QString &binlogPath,
		const EncryptionKey &key,
		size_type from,
		size_type block) {
	auto binlog = File();
	if (binlog.open(binlogPath, File::Mode::Read, key)
		!= File::Result::Success) {
		return 0;
	}
	// The size is taken once, so data appended during the copying is left for the next call.
	const auto till = binlog.size();
	if (till == from) {
		return from;
	} else if (till < from || !binlog.seek(from)) {
		return 0;
	}
	auto compact = File();
	if (compact.open(compactPath, File::Mode::ReadAppend, key)
		!= File::Result::Success
		|| !compact.seek(compact.size())) {
		return 0;
	}
	auto buffer = std::vector<bytes::type>(block);
	while (from < till) {
		const auto asked = std::min(block, till - from);
		const auto part = bytes::span(buffer).subspan(0, asked);
		const auto read = binlog.read(part);
		if (read <= 0 || read > asked) {
			return 0;
		} else if (!compact.write(part.subspan(0, read))) {
			return 0;
		}
		from += read;
	}
	return till;
}

} // namespace Storage::Cache::details
