#include "Data/excel_xls_records.h"

#include <cstring>
#include <map>
#include <set>

namespace Data::Excel::details {
namespace {

constexpr auto kHeaderSize = 512;
constexpr auto kDirectoryEntrySize = 128;
// The name field of a directory entry: 32 UTF-16 units, the last a zero.
constexpr auto kDirectoryNameBytes = 64;
constexpr auto kEndOfChain = quint32(0xFFFFFFFE);
constexpr auto kFreeSector = quint32(0xFFFFFFFF);
constexpr auto kFatSector = quint32(0xFFFFFFFD);
constexpr auto kExtraTableSector = quint32(0xFFFFFFFC);
constexpr auto kNoEntry = quint32(0xFFFFFFFF);
constexpr auto kHeaderFatEntries = 109;
// Streams below this size live in 64-byte pieces of the root entry's.
constexpr auto kSmallStreamCutOff = 4096;
constexpr auto kSmallSectorSize = 64;

constexpr auto kRecordBof = quint16(0x0809);
constexpr auto kRecordEof = quint16(0x000A);
constexpr auto kRecordDateMode = quint16(0x0022);
constexpr auto kRecordFormat = quint16(0x041E);
constexpr auto kRecordXf = quint16(0x00E0);
constexpr auto kRecordSheet = quint16(0x0085);
constexpr auto kRecordNumber = quint16(0x0203);
constexpr auto kRecordRk = quint16(0x027E);
constexpr auto kRecordMulRk = quint16(0x00BD);
constexpr auto kRecordBoolErr = quint16(0x0205);
constexpr auto kRecordFormula = quint16(0x0006);
constexpr auto kRecordLabelSst = quint16(0x00FD);
constexpr auto kRecordLabel = quint16(0x0204);
constexpr auto kRecordRichLabel = quint16(0x00D6);
constexpr auto kRecordString = quint16(0x0207);
constexpr auto kRecordDimensions = quint16(0x0200);
constexpr auto kRecordFilePass = quint16(0x002F);
constexpr auto kRecordSst = quint16(0x00FC);
constexpr auto kRecordContinue = quint16(0x003C);

constexpr auto kBiff8 = quint16(0x0600);
constexpr auto kBiff5 = quint16(0x0500);

quint16 U16(const char *data) {
	return quint16(quint8(data[0]) | (quint8(data[1]) << 8));
}

quint32 U32(const char *data) {
	return quint32(U16(data)) | (quint32(U16(data + 2)) << 16);
}

double F64(const char *data) {
	auto bits = quint64(U32(data)) | (quint64(U32(data + 4)) << 32);
	auto result = 0.;
	std::memcpy(&result, &bits, sizeof(result));
	return result;
}

double RkValue(quint32 rk) {
	auto result = 0.;
	if (rk & 0x02) {
		result = double(qint32(rk) >> 2);
	} else {
		const auto bits = quint64(rk & 0xFFFFFFFCU) << 32;
		std::memcpy(&result, &bits, sizeof(result));
	}
	return (rk & 0x01) ? (result / 100.) : result;
}

// The sectors of a compound file, their allocation table and chains.
class CompoundFile final {
public:
	explicit CompoundFile(QByteArray file) : _file(std::move(file)) {
	}

	bool open(QString &error);
	std::optional<QByteArray> bookStream(QString &error);

private:
	// The sectors of a chain; nothing when it leaves the table or the
	// first limit entries of it, or loops.
	std::optional<std::vector<quint32>> chain(
		const std::vector<quint32> &table,
		quint32 start,
		quint32 limit) const;
	// A stream of whole sectors, cut to size when one is given.
	std::optional<QByteArray> read(quint32 start, std::int64_t size) const;
	[[nodiscard]] const char *sector(quint32 index) const;

	QByteArray _file;
	int _sectorSize = 0;
	quint32 _sectorCount = 0;
	std::vector<quint32> _fat;

};

bool CompoundFile::open(QString &error) {
	static const auto signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
	if (_file.size() < kHeaderSize || !_file.startsWith(signature)) {
		error = "not a compound file";
		return false;
	}
	const auto shift = U16(_file.constData() + 30);
	if ((shift != 9 && shift != 12) || U16(_file.constData() + 32) != 6) {
		error = "a compound file of unknown sector sizes";
		return false;
	}
	_sectorSize = 1 << shift;
	// Some writers leave the last sector short.
	if (const auto rest = _file.size() % _sectorSize) {
		_file.append(QByteArray(_sectorSize - rest, '\0'));
	}
	const auto header = _file.constData();
	_sectorCount = quint32((_file.size() - 1) / _sectorSize);
	const auto fatSectors = U32(header + 44);
	if (fatSectors > _sectorCount) {
		error = "an allocation table larger than the file";
		return false;
	}
	// The allocation table's sectors past the header's 109 are listed in
	// extra table sectors, each naming the next in its last entry; the
	// header counts them.
	const auto perSector = quint32(_sectorSize / 4 - 1);
	const auto extraNeeded = (fatSectors > kHeaderFatEntries)
		? (fatSectors - kHeaderFatEntries + perSector - 1) / perSector
		: quint32(0);
	const auto extraCount = U32(header + 72);
	if (extraCount != extraNeeded) {
		error = QString("the header counts %1 extra table sectors "
			"for %2 allocation table sectors, which take %3"
		).arg(extraCount).arg(fatSectors).arg(extraNeeded);
		return false;
	}
	auto fatIndexes = std::vector<quint32>();
	for (auto i = 0; i != kHeaderFatEntries && fatIndexes.size() < fatSectors; ++i) {
		fatIndexes.push_back(U32(header + 76 + 4 * i));
	}
	auto seen = std::vector<bool>(_sectorCount);
	auto next = U32(header + 68);
	for (auto i = quint32(0); i != extraCount; ++i) {
		const auto data = sector(next);
		if (!data || seen[next]) {
			error = "a broken extra table chain";
			return false;
		}
		seen[next] = true;
		for (auto j = quint32(0); j != perSector && fatIndexes.size() < fatSectors; ++j) {
			fatIndexes.push_back(U32(data + 4 * j));
		}
		next = U32(data + 4 * perSector);
	}
	if (fatIndexes.size() < fatSectors) {
		error = "an allocation table cut short";
		return false;
	}
	_fat.reserve(fatIndexes.size() * std::size_t(_sectorSize / 4));
	for (const auto index : fatIndexes) {
		const auto data = sector(index);
		if (!data) {
			error = "an allocation table outside the file";
			return false;
		}
		for (auto i = 0; i != _sectorSize / 4; ++i) {
			_fat.push_back(U32(data + 4 * i));
		}
	}
	return true;
}

const char *CompoundFile::sector(quint32 index) const {
	const auto offset = (std::int64_t(index) + 1) * _sectorSize;
	return (index < _sectorCount && offset + _sectorSize <= _file.size())
		? (_file.constData() + offset)
		: nullptr;
}

std::optional<std::vector<quint32>> CompoundFile::chain(
		const std::vector<quint32> &table,
		quint32 start,
		quint32 limit) const {
	// Each sector at most once: a chain that comes back to one loops.
	const auto count = std::min(quint32(table.size()), limit);
	auto seen = std::vector<bool>(count);
	auto result = std::vector<quint32>();
	for (auto index = start; index != kEndOfChain; index = table[index]) {
		if (index >= count || seen[index]) {
			return std::nullopt;
		}
		seen[index] = true;
		result.push_back(index);
	}
	return result;
}

std::optional<QByteArray> CompoundFile::read(
		quint32 start,
		std::int64_t size) const {
	const auto sectors = chain(_fat, start, _sectorCount);
	if (!sectors) {
		return std::nullopt;
	}
	auto result = QByteArray();
	result.reserve(int(std::min(
		std::int64_t(sectors->size()) * _sectorSize,
		kMaxPartBytes)));
	for (const auto index : *sectors) {
		const auto data = sector(index);
		if (!data || result.size() + _sectorSize > kMaxPartBytes) {
			return std::nullopt;
		}
		result.append(data, _sectorSize);
		if (size >= 0 && result.size() >= size) {
			break;
		}
	}
	if (size >= 0) {
		if (result.size() < size) {
			return std::nullopt;
		}
		result.truncate(int(size));
	}
	return result;
}

std::optional<QByteArray> CompoundFile::bookStream(QString &error) {
	const auto header = _file.constData();
	const auto directory = read(U32(header + 48), -1);
	if (!directory) {
		error = "a broken directory chain";
		return std::nullopt;
	}
	auto rootStart = kEndOfChain;
	auto rootSize = std::int64_t(0);
	auto bookStart = kEndOfChain;
	auto bookSize = std::int64_t(-1);
	auto bookEntry = -1;
	for (auto at = 0; at + kDirectoryEntrySize <= directory->size();
			at += kDirectoryEntrySize) {
		const auto index = at / kDirectoryEntrySize;
		const auto entry = directory->constData() + at;
		const auto nameBytes = U16(entry + 64);
		// FreeXL converts this many bytes of the entry as its name,
		// reading past its buffer when the count passes the field.
		if (nameBytes > kDirectoryNameBytes) {
			error = QString(
				"directory entry %1 gives a name of %2 bytes, "
				"past its field of %3 bytes"
			).arg(index).arg(nameBytes).arg(kDirectoryNameBytes);
			return std::nullopt;
		}
		const auto type = quint8(entry[66]);
		// The name ends at its first zero, as FreeXL reads it.
		auto name = QString();
		for (auto i = 0; i != nameBytes / 2; ++i) {
			const auto unit = U16(entry + 2 * i);
			if (!unit) {
				break;
			}
			name.append(QChar(unit));
		}
		const auto start = U32(entry + 116);
		const auto size = std::int64_t(U32(entry + 120));
		const auto book
			= !name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive)
			|| !name.compare(QLatin1String("Book"), Qt::CaseInsensitive);
		if (book && bookEntry >= 0) {
			// FreeXL takes a book by a rule of its own, from entries of
			// any type: it could read another one than the one checked.
			error = QString("directory entries %1 and %2 both name a book"
				).arg(bookEntry).arg(index);
			return std::nullopt;
		} else if (book) {
			bookEntry = index;
		}
		// Small streams are read from the root entry's stream: one root,
		// the first entry, leaves no other to read them from.
		if ((index == 0) != (type == 5)) {
			error = index
				? QString("directory entry %1 is a second root entry").arg(index)
				: QString("directory entry 0 is no root entry");
			return std::nullopt;
		} else if (type == 5) {
			rootStart = start;
			rootSize = size;
		} else if (type == 2 && book) {
			bookStart = start;
			bookSize = size;
		}
	}
	if (bookSize < 0) {
		error = "no book stream";
		return std::nullopt;
	}
	if (bookSize > kMaxPartBytes) {
		error = QString("a book stream of %1 bytes, past the limit of %2 bytes"
			).arg(bookSize).arg(kMaxPartBytes);
		return std::nullopt;
	}
	if (bookSize >= std::int64_t(U32(header + 56))) {
		auto result = read(bookStart, bookSize);
		if (!result) {
			error = "a broken book stream";
		}
		return result;
	}
	// A small stream lives in 64-byte pieces of the root entry's stream,
	// chained by the small-sector table of as many sectors as the header
	// counts.
	const auto miniTableSectors = chain(_fat, U32(header + 60), _sectorCount);
	if (!miniTableSectors
		|| miniTableSectors->size() != U32(header + 64)
		|| miniTableSectors->empty()) {
		error = QString("a small book stream without its small-sector "
			"table of %1 sectors").arg(U32(header + 64));
		return std::nullopt;
	}
	const auto miniStream = read(rootStart, rootSize);
	const auto miniTable = read(U32(header + 60), -1);
	if (!miniStream || !miniTable) {
		error = "a broken small-stream container";
		return std::nullopt;
	}
	const auto pieceCount = std::min(
		miniTable->size() / 4,
		miniStream->size() / kSmallSectorSize);
	auto table = std::vector<quint32>(std::size_t(pieceCount));
	for (auto i = std::size_t(0); i != table.size(); ++i) {
		table[i] = U32(miniTable->constData() + 4 * i);
	}
	const auto pieces = chain(table, bookStart, quint32(table.size()));
	if (!pieces
		|| std::int64_t(pieces->size()) * kSmallSectorSize < bookSize) {
		error = "a broken book stream";
		return std::nullopt;
	}
	auto result = QByteArray();
	result.reserve(int(bookSize));
	for (const auto index : *pieces) {
		const auto offset = std::int64_t(index) * kSmallSectorSize;
		result.append(miniStream->constData() + offset, kSmallSectorSize);
		if (result.size() >= bookSize) {
			break;
		}
	}
	result.truncate(int(bookSize));
	return result;
}

// Walks the records of a stream from an offset.
class RecordWalker final {
public:
	RecordWalker(const QByteArray &stream, qsizetype at)
	: _stream(stream)
	, _at(at) {
	}

	// The next record; false at the end of the stream or on a record that
	// runs past it (then failed() is true).
	bool next() {
		if (_at + 4 > _stream.size()) {
			_failed = (_at != _stream.size());
			return false;
		}
		const auto header = _stream.constData() + _at;
		type = U16(header);
		size = U16(header + 2);
		if (_at + 4 + size > _stream.size()) {
			_failed = true;
			return false;
		}
		data = header + 4;
		_at += 4 + size;
		return true;
	}
	[[nodiscard]] bool failed() const {
		return _failed;
	}

	quint16 type = 0;
	int size = 0;
	const char *data = nullptr;

private:
	const QByteArray &_stream;
	qsizetype _at = 0;
	bool _failed = false;

};

// Reads across a record and the CONTINUE records after it. Characters of a
// string that go on in the next record are preceded there by a new option
// byte: the rest may change between one and two bytes per character.
class SegmentReader final {
public:
	void add(const char *data, int size) {
		if (size > 0) {
			_segments.push_back({ data, size });
		}
	}
	[[nodiscard]] std::int64_t bytes() const {
		auto result = std::int64_t();
		for (const auto &segment : _segments) {
			result += segment.size;
		}
		return result;
	}

	[[nodiscard]] bool atEnd() {
		return !available();
	}

	bool u8(quint8 &out) {
		if (!available()) {
			return false;
		}
		out = quint8(_segments[_segment].data[_at++]);
		return true;
	}
	bool u16(quint16 &out) {
		auto low = quint8(), high = quint8();
		if (!u8(low) || !u8(high)) {
			return false;
		}
		out = quint16(low | (high << 8));
		return true;
	}
	bool u32(quint32 &out) {
		auto low = quint16(), high = quint16();
		if (!u16(low) || !u16(high)) {
			return false;
		}
		out = quint32(low) | (quint32(high) << 16);
		return true;
	}
	bool skip(std::int64_t count) {
		while (count > 0) {
			if (!available()) {
				return false;
			}
			const auto step = std::min(
				count,
				std::int64_t(_segments[_segment].size - _at));
			_at += int(step);
			count -= step;
		}
		return true;
	}
	// An unformatted string of its option byte: count characters.
	bool characters(int count, bool wide, QString &out) {
		out.reserve(out.size() + count);
		while (count > 0) {
			if (_segment < _segments.size()
				&& _at == _segments[_segment].size) {
				// The string goes on in the next record.
				if (++_segment >= _segments.size()) {
					return false;
				}
				_at = 0;
				auto options = quint8();
				if (!u8(options)) {
					return false;
				}
				wide = (options & 0x01) != 0;
			}
			if (_segment >= _segments.size()) {
				return false;
			}
			const auto &segment = _segments[_segment];
			const auto width = wide ? 2 : 1;
			const auto here = std::min(count, (segment.size - _at) / width);
			if (here == 0) {
				return false;
			}
			for (auto i = 0; i != here; ++i) {
				const auto at = segment.data + _at + i * width;
				out.append(wide ? QChar(U16(at)) : QChar(quint8(*at)));
			}
			_at += here * width;
			count -= here;
		}
		return true;
	}

private:
	struct Segment {
		const char *data = nullptr;
		int size = 0;
	};

	// Moves to the next record at the end of one; false at the end.
	bool available() {
		while (_segment < _segments.size() && _at == _segments[_segment].size) {
			++_segment;
			_at = 0;
		}
		return _segment < _segments.size();
	}

	std::vector<Segment> _segments;
	std::size_t _segment = 0;
	int _at = 0;

};

// A BIFF8 string: count, option byte, rich text runs and phonetic data
// counted in it, the characters, then the runs and phonetic data.
std::optional<QString> ReadBiff8String(SegmentReader &reader) {
	auto count = quint16();
	auto options = quint8();
	if (!reader.u16(count) || !reader.u8(options)) {
		return std::nullopt;
	}
	auto runs = quint16();
	auto phonetic = quint32();
	if (((options & 0x08) && !reader.u16(runs))
		|| ((options & 0x04) && !reader.u32(phonetic))) {
		return std::nullopt;
	}
	auto result = QString();
	if (!reader.characters(count, (options & 0x01) != 0, result)
		|| !reader.skip(std::int64_t(runs) * 4 + phonetic)) {
		return std::nullopt;
	}
	return result;
}

// The string of one record (LABEL, RSTRING, STRING) from an offset.
std::optional<QString> RecordString(const char *data, int size, int at) {
	if (size < at) {
		return std::nullopt;
	}
	auto reader = SegmentReader();
	reader.add(data + at, size - at);
	auto count = quint16();
	auto options = quint8();
	if (!reader.u16(count) || !reader.u8(options)) {
		return std::nullopt;
	}
	auto result = QString();
	if (!reader.characters(count, (options & 0x01) != 0, result)) {
		return std::nullopt;
	}
	return result;
}

bool ReadSharedStrings(
		SegmentReader &reader,
		std::vector<QString> &strings,
		QString &error) {
	auto total = quint32();
	auto unique = quint32();
	if (!reader.u32(total) || !reader.u32(unique)) {
		return true;
	}
	// Each string takes at least three bytes.
	const auto most = std::max(reader.bytes() / 3, std::int64_t(0));
	if (unique > most) {
		error = QString("the shared strings count %1 strings in %2 bytes"
			).arg(unique).arg(reader.bytes());
		return false;
	}
	strings.reserve(unique);
	for (auto i = quint32(0); i != unique; ++i) {
		if (reader.atEnd()) {
			// Fewer strings than counted: the cells keep what is there.
			break;
		}
		auto text = ReadBiff8String(reader);
		if (!text) {
			error = QString("shared string %1 runs past its records").arg(i);
			return false;
		}
		strings.push_back(std::move(*text));
	}
	return true;
}


// FreeXL reads the names and texts of BIFF5 books. It copies as many
// characters as a text record counts, also past the end of the record and
// of its buffer; and it loses the text of a cell given again or outside
// the size its sheet gives, and the cells of a sheet that gives its size
// again. Such books are refused before FreeXL sees them.
bool CheckForFreeXl(const QByteArray &stream, QString &error) {
	// The record buffer of FreeXL.
	constexpr auto kLargestRecord = 8224;
	// The text cells of the current sheet, by row and column, and its
	// size records.
	auto texts = std::set<quint32>();
	auto dimensions = 0;
	auto rows = -1;
	auto columns = -1;
	const auto again = [&](quint16 row, quint16 column) {
		if (texts.count((quint32(row) << 16) | column)) {
			error = QString("a BIFF5 sheet gives its text cell %1%2 again").arg(
				ColumnName(column)).arg(row + 1);
			return true;
		} else if (rows >= 0 && (row >= rows || column >= columns)) {
			error = QString("a BIFF5 sheet holds cell %1%2 outside its size"
				).arg(ColumnName(column)).arg(row + 1);
			return true;
		}
		return false;
	};
	auto walker = RecordWalker(stream, 0);
	while (walker.next()) {
		const auto data = walker.data;
		const auto size = walker.size;
		auto fits = (size <= kLargestRecord);
		if (walker.type == kRecordBof) {
			texts.clear();
			dimensions = 0;
			rows = columns = -1;
		} else if (walker.type == kRecordDimensions) {
			if (++dimensions > 1) {
				error = "a BIFF5 sheet gives its size twice";
				return false;
			} else if (size >= 8) {
				rows = U16(data + 2);
				columns = U16(data + 6);
			}
		} else if (walker.type == kRecordMulRk && size >= 4) {
			for (auto i = 0; 4 + 6 * (i + 1) + 2 <= size; ++i) {
				if (again(U16(data), quint16(U16(data + 2) + i))) {
					return false;
				}
			}
		} else if ((walker.type == kRecordNumber
				|| walker.type == kRecordRk
				|| walker.type == kRecordBoolErr
				|| walker.type == kRecordLabel
				|| walker.type == kRecordRichLabel)
			&& size >= 4
			&& again(U16(data), U16(data + 2))) {
			return false;
		}
		switch (walker.type) {
		case kRecordLabel:
		case kRecordRichLabel:
			fits = fits && size >= 8 && 8 + int(U16(data + 6)) <= size;
			texts.insert((quint32(U16(data)) << 16) | U16(data + 2));
			break;
		case kRecordSheet:
			fits = fits && size >= 7 && 7 + int(quint8(data[6])) <= size;
			break;
		}
		if (!fits) {
			error = QString("a BIFF5 record of type %1 and %2 bytes whose "
				"text doesn't fit it").arg(walker.type, 4, 16, QChar('0')).arg(size);
			return false;
		}
	}
	return true;
}

} // namespace

std::optional<QByteArray> ReadBookStream(QByteArray file, QString &error) {
	auto compound = CompoundFile(std::move(file));
	if (!compound.open(error)) {
		return std::nullopt;
	}
	return compound.bookStream(error);
}

QByteArray PlainCompoundFile(const QByteArray &book, const QString &name) {
	constexpr auto kSector = 512;
	constexpr auto kPerFatSector = quint32(kSector / 4);
	constexpr auto kPerExtraSector = kPerFatSector - 1;
	// Past both of FreeXL's rules for a small stream: 4,096 bytes or
	// less, or a header that counts small-sector table sectors.
	const auto padded = std::max(
		std::int64_t(2 * kSmallStreamCutOff),
		(std::int64_t(book.size()) + kSmallStreamCutOff - 1)
			/ kSmallStreamCutOff * kSmallStreamCutOff);
	const auto bookSectors = quint32(padded / kSector);
	const auto directory = bookSectors;
	// The allocation table covers its own sectors and the extra table's.
	auto fatSectors = quint32(0);
	auto extraSectors = quint32(0);
	for (auto total = bookSectors + 1;; ) {
		const auto fat = (total + fatSectors + extraSectors + kPerFatSector - 1)
			/ kPerFatSector;
		const auto extra = (fat > kHeaderFatEntries)
			? (fat - kHeaderFatEntries + kPerExtraSector - 1) / kPerExtraSector
			: quint32(0);
		if (fat == fatSectors && extra == extraSectors) {
			break;
		}
		fatSectors = fat;
		extraSectors = extra;
	}
	const auto firstFat = directory + 1;
	const auto firstExtra = firstFat + fatSectors;
	const auto sectors = firstExtra + extraSectors;

	auto result = QByteArray();
	result.reserve(int(kHeaderSize + std::int64_t(sectors) * kSector));
	const auto put16 = [&](quint16 value) {
		result.append(char(value & 0xFF)).append(char(value >> 8));
	};
	const auto put32 = [&](quint32 value) {
		put16(quint16(value & 0xFFFF));
		put16(quint16(value >> 16));
	};

	// The header: version 3, little-endian, sectors of 512 bytes and small
	// sectors of 64, no small-sector table.
	result.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
	result.append(QByteArray(16, '\0'));
	put16(0x003E);
	put16(3);
	put16(0xFFFE);
	put16(9);
	put16(6);
	result.append(QByteArray(10, '\0'));
	put32(fatSectors);
	put32(directory);
	put32(0);
	put32(kSmallStreamCutOff);
	put32(kEndOfChain);
	put32(0);
	put32(extraSectors ? firstExtra : kEndOfChain);
	put32(extraSectors);
	for (auto i = quint32(0); i != kHeaderFatEntries; ++i) {
		put32((i < fatSectors) ? (firstFat + i) : kFreeSector);
	}

	// The book, then the directory: the root entry and the book's.
	result.append(book);
	result.append(QByteArray(int(padded - book.size()), '\0'));
	const auto entry = [&](
			const QString &entryName,
			quint8 type,
			quint32 child,
			quint32 start,
			quint32 size) {
		const auto at = result.size();
		for (const auto unit : entryName.left(31)) {
			put16(unit.unicode());
		}
		result.append(QByteArray(kDirectoryNameBytes - (result.size() - at), '\0'));
		put16(entryName.isEmpty() ? 0 : quint16(2 * (entryName.left(31).size() + 1)));
		result.append(char(type));
		result.append(char(type ? 1 : 0));
		put32(kNoEntry);
		put32(kNoEntry);
		put32(child);
		result.append(QByteArray(16 + 4 + 16, '\0'));
		put32(start);
		put32(size);
		put32(0);
	};
	entry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
	entry(name, 2, kNoEntry, 0, quint32(padded));
	entry(QString(), 0, kNoEntry, 0, 0);
	entry(QString(), 0, kNoEntry, 0, 0);

	// The allocation table, then the extra table sectors.
	for (auto i = quint32(0); i != fatSectors * kPerFatSector; ++i) {
		put32((i + 1 < bookSectors)
			? (i + 1)
			: (i < bookSectors || i == directory)
			? kEndOfChain
			: (i >= firstFat && i < firstExtra)
			? kFatSector
			: (i >= firstExtra && i < sectors)
			? kExtraTableSector
			: kFreeSector);
	}
	for (auto i = quint32(0); i != extraSectors; ++i) {
		for (auto j = quint32(0); j != kPerExtraSector; ++j) {
			const auto fat = kHeaderFatEntries + i * kPerExtraSector + j;
			put32((fat < fatSectors) ? (firstFat + fat) : kFreeSector);
		}
		put32((i + 1 < extraSectors) ? (firstExtra + i + 1) : kEndOfChain);
	}
	return result;
}

bool XlsRecords::parse(QByteArray stream, QString &error) {
	_stream = std::move(stream);
	auto walker = RecordWalker(_stream, 0);
	if (!walker.next() || walker.type != kRecordBof || walker.size < 4) {
		error = "the book stream starts without a BOF record";
		return false;
	}
	const auto version = U16(walker.data);
	if (version != kBiff8 && version != kBiff5) {
		error = QString("a BIFF version %1 book").arg(version, 0, 16);
		return false;
	}
	_biff8 = (version == kBiff8);
	// Number formats defined by the book, by id: whether each shows a date.
	auto defined = std::map<int, bool>();
	auto xfFormats = std::vector<int>();
	auto strings = SegmentReader();
	auto inStrings = false;
	auto ended = false;
	while (!ended && walker.next()) {
		const auto data = walker.data;
		const auto size = walker.size;
		if (inStrings && walker.type == kRecordContinue) {
			strings.add(data, size);
			continue;
		}
		inStrings = false;
		switch (walker.type) {
		case kRecordSst:
			if (_biff8 && size >= 8) {
				strings = SegmentReader();
				strings.add(data, size);
				inStrings = true;
			}
			break;
		case kRecordEof: ended = true; break;
		case kRecordFilePass:
			// The records after it are encrypted.
			error = "the book is protected by a password";
			return false;
		case kRecordDateMode:
			if (size >= 2) {
				_date1904 = (U16(data) == 1);
			}
			break;
		case kRecordXf:
			if (size >= 4) {
				xfFormats.push_back(U16(data + 2));
			}
			break;
		case kRecordSheet:
			if (size >= 4) {
				_sheetOffsets.push_back(U32(data));
				// BIFF8 names: a count byte, an option byte, the characters.
				auto name = QString();
				if (_biff8 && size >= 8) {
					auto reader = SegmentReader();
					reader.add(data + 8, size - 8);
					if (!reader.characters(
							quint8(data[6]),
							(quint8(data[7]) & 0x01) != 0,
							name)) {
						name = QString();
					}
				}
				_sheetNames.push_back(std::move(name));
			}
			break;
		case kRecordFormat: {
			if (size < 3) {
				break;
			}
			const auto id = int(U16(data));
			auto code = QString();
			if (_biff8 && size >= 5) {
				const auto count = int(U16(data + 2));
				const auto wide = (quint8(data[4]) & 0x01) != 0;
				const auto available = (size - 5) / (wide ? 2 : 1);
				for (auto i = 0; i != std::min(count, available); ++i) {
					code.append(wide
						? QChar(U16(data + 5 + 2 * i))
						: QChar(quint8(data[5 + i])));
				}
			} else if (!_biff8) {
				// Date tokens are ASCII in every code page.
				const auto count = std::min(int(quint8(data[2])), size - 3);
				code = QString::fromLatin1(data + 3, count);
			}
			defined[id] = IsDateFormatCode(code);
		} break;
		}
	}
	if (walker.failed() || !ended) {
		error = "the book's globals run past the end of the stream";
		return false;
	}
	_dateFormats.reserve(xfFormats.size());
	for (const auto id : xfFormats) {
		const auto i = defined.find(id);
		_dateFormats.push_back((i != end(defined))
			? i->second
			: IsBuiltInDateFormat(id));
	}
	if (!_biff8 && !CheckForFreeXl(_stream, error)) {
		return false;
	}
	return ReadSharedStrings(strings, _sharedStrings, error);
}


bool XlsRecords::xfIsDate(int xf) const {
	return (xf >= 0)
		&& (std::size_t(xf) < _dateFormats.size())
		&& _dateFormats[std::size_t(xf)];
}

auto XlsRecords::sheetValues(int index, QString &error) const
-> std::optional<SheetValues> {
	if (index < 0 || index >= sheetCount()) {
		error = "no such sheet";
		return std::nullopt;
	}
	auto walker = RecordWalker(_stream, qsizetype(_sheetOffsets[index]));
	if (!walker.next() || walker.type != kRecordBof) {
		error = "the sheet starts without a BOF record";
		return std::nullopt;
	}
	auto result = SheetValues();
	const auto add = [&](const char *data, Cell cell) {
		cell.row = U16(data);
		cell.column = U16(data + 2);
		result.cells.push_back(std::move(cell));
	};
	const auto number = [&](const char *data, int xf, double value) {
		add(data, Cell{
			.type = CellType::Number,
			.date = xfIsDate(xf),
			.number = value,
		});
	};
	const auto text = [&](const char *data, std::optional<QString> value) {
		if (value) {
			add(data, Cell{ .type = CellType::Text, .text = std::move(*value) });
		}
	};
	// A formula's text result follows it in a STRING record.
	auto formulaText = std::optional<std::pair<int, int>>();
	// Charts embedded in a sheet bring their own BOF and EOF records.
	auto depth = 1;
	while (depth > 0 && walker.next()) {
		const auto data = walker.data;
		const auto size = walker.size;
		if (walker.type == kRecordBof) {
			++depth;
			continue;
		} else if (walker.type == kRecordEof) {
			--depth;
			continue;
		} else if (depth > 1) {
			continue;
		}
		if (walker.type == kRecordString && formulaText) {
			if (auto value = RecordString(data, size, 0)) {
				result.cells.push_back(Cell{
					.row = formulaText->first,
					.column = formulaText->second,
					.type = CellType::Text,
					.text = std::move(*value),
				});
			}
			formulaText = std::nullopt;
			continue;
		} else if (walker.type == kRecordFormula) {
			formulaText = std::nullopt;
		}
		switch (walker.type) {
		case kRecordNumber:
			if (size >= 14) {
				number(data, U16(data + 4), F64(data + 6));
			}
			break;
		case kRecordRk:
			if (size >= 10) {
				number(data, U16(data + 4), RkValue(U32(data + 6)));
			}
			break;
		case kRecordMulRk:
			if (size >= 6) {
				const auto row = U16(data);
				const auto first = U16(data + 2);
				for (auto i = 0; 4 + 6 * (i + 1) + 2 <= size; ++i) {
					const auto entry = data + 4 + 6 * i;
					result.cells.push_back(Cell{
						.row = row,
						.column = first + i,
						.type = CellType::Number,
						.date = xfIsDate(U16(entry)),
						.number = RkValue(U32(entry + 2)),
					});
				}
			}
			break;
		case kRecordBoolErr:
			if (size >= 8) {
				add(data, Cell{ .type = data[7]
					? CellType::Error
					: CellType::Boolean });
			}
			break;
		case kRecordFormula:
			if (size >= 14) {
				if (U16(data + 12) != 0xFFFF) {
					number(data, U16(data + 4), F64(data + 6));
				} else if (data[6] == 0 && _biff8) {
					formulaText = std::pair(int(U16(data)), int(U16(data + 2)));
				} else if (data[6] == 1) {
					add(data, Cell{ .type = CellType::Boolean });
				} else if (data[6] == 2) {
					add(data, Cell{ .type = CellType::Error });
				}
			}
			break;
		case kRecordLabelSst:
			if (!_biff8) {
				result.texts = true;
			} else if (size >= 10) {
				const auto index = U32(data + 6);
				if (index < _sharedStrings.size()) {
					text(data, _sharedStrings[index]);
				}
			}
			break;
		case kRecordLabel:
		case kRecordRichLabel:
			if (!_biff8) {
				result.texts = true;
			} else {
				text(data, RecordString(data, size, 6));
			}
			break;
		}
	}
	if (walker.failed() || depth > 0) {
		error = "the sheet's records run past the end of the stream";
		return std::nullopt;
	}
	return result;
}

} // namespace Data::Excel::details
