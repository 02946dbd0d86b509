/*
 * Splits a binlog into records through one fixed buffer. readPart adds a block behind the bytes
 * not yet parsed and readRecord cuts records off the front until the rest is too short, so the two
 * are called in turn. The size function passed in decides where a record ends. The header has to
 * be read before the first readPart, since both start from the file's current position.
 */
#include "storage/cache/storage_cache_binlog_reader.h"

#include "base/assertion.h"
#include "storage/storage_encrypted_file.h"

#include <algorithm>
#include <cstring>

namespace Storage::Cache::details {
namespace {

template <typename Multi>
[[nodiscard]] size_type MultiRecordSize(
		const Settings &settings,
		bytes::const_span data) {
	if (data.size() < sizeof(Multi)) {
		return -1;
	}
	// The count is checked before it is multiplied, so a damaged head can't claim more than
	// maxBundledRecords parts.
	const auto head = ReadFrom<Multi>(data);
	const auto count = head.validateCount();
	return (count < 0 || count > settings.maxBundledRecords)
		? -2
		: size_type(sizeof(Multi) + count * sizeof(typename Multi::Part));
}

} // namespace

BinlogWrapper::BinlogWrapper(
	File &binlog,
	const Settings &settings,
	size_type till)
: _binlog(binlog)
, _settings(settings)
, _end(till ? till : binlog.size())
, _buffer(settings.readBlockSize)
, _full(_buffer)
, _part(_full.subspan(0, 0)) {
	Expects(settings.readBlockSize % kBlockSize == 0);
}

bool BinlogWrapper::readPart() {
	if (_finished) {
		return false;
	}
	const auto left = _end - _binlog.offset();
	if (!left) {
		finish();
		return false;
	}
	// The start of an incomplete record goes to the front to make room. With a 1024-byte buffer
	// and 32 bytes unparsed, up to 992 bytes are then read behind them.
	if (!_part.empty() && _part.data() != _full.data()) {
		std::memmove(_full.data(), _part.data(), _part.size());
		_part = _full.subspan(0, _part.size());
	}
	const auto amount = std::min(
		left,
		size_type(_full.size() - _part.size()));
	if (amount <= 0) {
		// A record longer than the buffer: end as a failed read.
		finish();
		_finished = _failed = true;
		return false;
	}
	const auto count = _binlog.read(_full.subspan(_part.size(), amount));
	if (count <= 0) {
		finish();
		return false;
	}
	_part = _full.subspan(0, _part.size() + count);
	return true;
}

bytes::const_span BinlogWrapper::readRecord(ReadRecordSize readRecordSize) {
	if (_finished) {
		return {};
	}
	const auto size = readRecordSize(*this, _part);
	if (size == -1) {
		return {};
	} else if (size == -2) {
		finish();
		_finished = _failed = true;
		return {};
	} else if (size > size_type(_part.size())) {
		// The bytes stay in _part until readPart brings the rest of the record.
		return {};
	}
	Assert(size >= 0);
	// The span points into the buffer, so it holds only until the next readPart moves or
	// overwrites these bytes.
	const auto result = _part.subspan(0, size);
	_part = _part.subspan(size);
	return result;
}

void BinlogWrapper::finish(size_type rollback) {
	Expects(rollback >= 0);

	if (rollback > 0) {
		_failed = true;
	}
	// The file stands behind everything buffered, including a record already handed out. At offset
	// 1000 with 100 bytes unparsed and a rollback of 40, the new position is 860.
	const auto back = rollback + size_type(_part.size());
	[[maybe_unused]] const auto sought = _binlog.seek(_binlog.offset() - back);
	_part = _full.subspan(0, 0);
}

std::optional<BasicHeader> BinlogWrapper::ReadHeader(
		File &binlog,
		const Settings &settings) {
	if (binlog.offset() != 0) {
		return std::nullopt;
	}
	auto result = BasicHeader();
	if (binlog.read(AsBytes(result)) != sizeof(result)) {
		return std::nullopt;
	} else if (result.format != 0 || result.systemTime < 0) {
		// Our headers never hold a time before 1970 (0 without tracking).
		return std::nullopt;
	}
	const auto tracking = (result.flags.get()
		& BasicHeader::kTrackEstimatedTime) != 0;
	// The setting decides the size of store records, so a binlog written with the other one would
	// be split in the wrong places.
	if (tracking != settings.trackEstimatedTime) {
		return std::nullopt;
	}
	return result;
}

template <typename StoreRecord>
size_type BinlogReader<StoreRecord>::ReadRecordSize(
		const BinlogWrapper &that,
		bytes::const_span data) {
	if (data.empty()) {
		return -1;
	}
	const auto &settings = that.settings();
	switch (RecordType(data[0])) {
	case StoreRecord::kType:
		return sizeof(StoreRecord);
	case MultiStoreHead<StoreRecord>::kType:
		return MultiRecordSize<MultiStoreHead<StoreRecord>>(settings, data);
	case MultiRemove::kType:
		return MultiRecordSize<MultiRemove>(settings, data);
	case MultiAccess::kType:
		if constexpr (kTimed) {
			return MultiRecordSize<MultiAccess>(settings, data);
		}
		break;
	}
	return -2;
}

template class BinlogReader<Store>;
template class BinlogReader<StoreWithTime>;

BinlogWrapper::ReadRecordSize RecordSizeReader(const Settings &settings) {
	return settings.trackEstimatedTime
		? &BinlogReader<StoreWithTime>::ReadRecordSize
		: &BinlogReader<Store>::ReadRecordSize;
}

} // namespace Storage::Cache::details
