#pragma once

#include "storage/cache/storage_cache_types.h"

#include <type_traits>
#include <vector>

namespace Storage {
class File;
} // namespace Storage

namespace Storage::Cache::details {

// Hands out the records of a binlog one at a time from large blocks read
// into one buffer; at the end the file position is the first byte that
// was not handed out.
class BinlogWrapper {
public:
	BinlogWrapper(File &binlog, const Settings &settings, size_type till = 0);

	[[nodiscard]] bool finished() const {
		return _finished;
	}
	[[nodiscard]] bool failed() const {
		return _failed;
	}

	[[nodiscard]] bool readPart();
	void finish(size_type rollback = 0);

	// -1 when more bytes are needed, -2 when the record is invalid.
	using ReadRecordSize = size_type(*)(
		const BinlogWrapper &that,
		bytes::const_span data);
	[[nodiscard]] bytes::const_span readRecord(ReadRecordSize readRecordSize);

	[[nodiscard]] const Settings &settings() const {
		return _settings;
	}

	[[nodiscard]] static std::optional<BasicHeader> ReadHeader(
		File &binlog,
		const Settings &settings);

private:
	File &_binlog;
	Settings _settings;
	size_type _end = 0;
	std::vector<bytes::type> _buffer;
	bytes::span _full;
	bytes::span _part;
	bool _finished = false;
	bool _failed = false;

};

// The length rule of binlog records, with or without time tracking.
template <typename StoreRecord>
class BinlogReader {
public:
	static constexpr auto kTimed = std::is_same_v<StoreRecord, StoreWithTime>;

	[[nodiscard]] static size_type ReadRecordSize(
		const BinlogWrapper &that,
		bytes::const_span data);

};

// Calls handler(record span) for each record until the data ends, the
// reader meets an invalid record or the handler returns false; a rejected
// record is given back, so that the position is its first byte.
template <typename Handler>
void ReadRecords(
		BinlogWrapper &wrapper,
		BinlogWrapper::ReadRecordSize readRecordSize,
		Handler &&handler) {
	while (wrapper.readPart()) {
		while (true) {
			const auto record = wrapper.readRecord(readRecordSize);
			if (record.empty()) {
				break;
			} else if (!handler(record)) {
				wrapper.finish(record.size());
				return;
			}
		}
	}
}

[[nodiscard]] BinlogWrapper::ReadRecordSize RecordSizeReader(
	const Settings &settings);

} // namespace Storage::Cache::details
