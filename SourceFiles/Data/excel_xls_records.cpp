#include "Data/excel_xls_records.h"

#include <QtCore/QTextCodec>

#include <cstring>
#include <map>

namespace Data::Excel::details {
namespace {

constexpr auto kHeaderSize = 512;
constexpr auto kDirectoryEntrySize = 128;
// The name field of a directory entry: 32 UTF-16 units, the last a zero.
constexpr auto kDirectoryNameBytes = 64;
constexpr auto kEndOfChain = quint32(0xFFFFFFFE);
constexpr auto kHeaderFatEntries = 109;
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
constexpr auto kRecordCodePage = quint16(0x0042);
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
		// A name count past its field leads a reader out of the entry.
		if (nameBytes > kDirectoryNameBytes) {
			error = QString(
				"directory entry %1 gives a name of %2 bytes, "
				"past its field of %3 bytes"
			).arg(index).arg(nameBytes).arg(kDirectoryNameBytes);
			return std::nullopt;
		}
		const auto type = quint8(entry[66]);
		// The name ends at its first zero.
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
			// Which of two books is the book is a guess: refused.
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
	// The type of the record after this one; nothing at the end.
	[[nodiscard]] std::optional<quint16> peek() const {
		return (_at + 4 <= _stream.size())
			? std::make_optional(U16(_stream.constData() + _at))
			: std::nullopt;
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
		if (count <= 0) {
			return true;
		}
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

// The string of a record (LABEL, RSTRING, STRING) and the CONTINUE
// records after it, from the start of the reader.
std::optional<QString> RecordString(SegmentReader &reader) {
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

// The string of one record from an offset.
std::optional<QString> RecordString(const char *data, int size, int at) {
	if (size < at) {
		return std::nullopt;
	}
	auto reader = SegmentReader();
	reader.add(data + at, size - at);
	return RecordString(reader);
}

bool ReadSharedStrings(
		SegmentReader &reader,
		std::vector<QString> &strings,
		BookBudget &budget,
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
	if (!budget.charge(std::int64_t(unique) * std::int64_t(sizeof(QString)))) {
		error = BookBudget::Refusal();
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
		if (!budget.chargeText(*text)) {
			error = BookBudget::Refusal();
			return false;
		}
		strings.push_back(std::move(*text));
	}
	return true;
}


// The bytes of a BIFF5 byte string with a 16-bit count at an offset of a
// record; nothing when they run past the record.
std::optional<std::pair<const char*, int>> ByteString(
		const char *data,
		int size,
		int at) {
	if (size < at + 2) {
		return std::nullopt;
	}
	const auto count = int(U16(data + at));
	if (at + 2 + count > size) {
		return std::nullopt;
	}
	return std::pair(data + at + 2, count);
}

} // namespace

std::optional<QByteArray> ReadBookStream(QByteArray file, QString &error) {
	auto compound = CompoundFile(std::move(file));
	if (!compound.open(error)) {
		return std::nullopt;
	}
	return compound.bookStream(error);
}

QTextCodec *CodecOfCodePage(int codePage) {
	auto name = QByteArray();
	switch (codePage) {
	case 367: name = "US-ASCII"; break;
	case 874: name = "windows-874"; break;
	case 932: name = "Shift_JIS"; break;
	case 936: name = "GBK"; break;
	case 949: name = "windows-949"; break;
	case 950: name = "Big5"; break;
	case 10000:
	case 32768: name = "macintosh"; break;
	case 10007: name = "x-mac-cyrillic"; break;
	case 32769: name = "windows-1252"; break;
	default:
		if (codePage >= 1250 && codePage <= 1258) {
			name = "windows-" + QByteArray::number(codePage);
		} else if (codePage >= 437 && codePage <= 869) {
			name = "IBM" + QByteArray::number(codePage);
		}
		break;
	}
	return name.isEmpty() ? nullptr : QTextCodec::codecForName(name);
}

QString XlsRecords::decode(const char *data, int size) const {
	return _codec ? _codec->toUnicode(data, size) : QString();
}

bool XlsRecords::parse(
		QByteArray stream,
		BookBudget &budget,
		QString &error) {
	_stream = std::move(stream);
	if (!budget.charge(_stream.size())) {
		error = BookBudget::Refusal();
		return false;
	}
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
	// BIFF5 sheet names, decoded once the code page is known. Books
	// without a CODEPAGE record are in the Western Windows code page.
	auto codePage = 1252;
	auto rawNames = std::vector<QByteArray>();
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
			// A BIFF5 book has no shared strings: its SST is not read.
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
		case kRecordCodePage:
			if (size >= 2) {
				codePage = U16(data);
			}
			break;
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
				} else if (!_biff8) {
					// BIFF5 names: a count byte, the bytes.
					if (size < 7 || 7 + int(quint8(data[6])) > size) {
						error = QString("the name of sheet %1 runs past its record"
							).arg(_sheetOffsets.size());
						return false;
					}
					rawNames.emplace_back(data + 7, int(quint8(data[6])));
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
	if (!_biff8) {
		_codec = CodecOfCodePage(codePage);
		if (!_codec) {
			error = QString("a BIFF5 book in code page %1, "
				"whose texts can't be read").arg(codePage);
			return false;
		}
		for (auto i = std::size_t(0); i != rawNames.size(); ++i) {
			_sheetNames[i] = decode(rawNames[i].constData(), rawNames[i].size());
		}
		return true;
	}
	return ReadSharedStrings(strings, _sharedStrings, budget, error);
}


bool XlsRecords::xfIsDate(int xf) const {
	return (xf >= 0)
		&& (std::size_t(xf) < _dateFormats.size())
		&& _dateFormats[std::size_t(xf)];
}

auto XlsRecords::sheetCells(
	int index,
	BookBudget &budget,
	QString &error) const
-> std::optional<std::vector<Cell>> {
	if (index < 0 || index >= sheetCount()) {
		error = "no such sheet";
		return std::nullopt;
	}
	auto walker = RecordWalker(_stream, qsizetype(_sheetOffsets[index]));
	if (!walker.next() || walker.type != kRecordBof) {
		error = "the sheet starts without a BOF record";
		return std::nullopt;
	}
	// The largest BIFF5 sheet: a cell outside it is no cell of a genuine
	// book, and would make the used range, and the table of texts built
	// over it, as large as it names.
	constexpr auto kMaxBiff5Rows = 16384;
	constexpr auto kMaxBiff5Columns = 256;
	auto result = std::vector<Cell>();
	auto outside = std::optional<std::pair<int, int>>();
	auto overBudget = false;
	// A text of its own record costs its own block; a shared string's is
	// the table's.
	auto ownText = true;
	const auto push = [&](Cell cell) {
		if (!_biff8
			&& (cell.row >= kMaxBiff5Rows || cell.column >= kMaxBiff5Columns)) {
			if (!outside) {
				outside = std::pair(cell.row, cell.column);
			}
		} else if (!budget.charge(BookBudget::kCellCost)
			|| (ownText && !budget.chargeText(cell.text))) {
			overBudget = true;
		} else {
			result.push_back(std::move(cell));
		}
	};
	const auto add = [&](const char *data, Cell cell) {
		cell.row = U16(data);
		cell.column = U16(data + 2);
		push(std::move(cell));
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
	// A BIFF5 text: false when it runs past its record.
	const auto byteText = [&](const char *data, int size, int at) {
		const auto bytes = ByteString(data, size, at);
		if (!bytes) {
			error = QString("a text record of %1 bytes whose text "
				"doesn't fit it").arg(size);
			return false;
		}
		text(data, decode(bytes->first, bytes->second));
		return true;
	};
	// A formula's text result follows it in a STRING record.
	auto formulaText = std::optional<std::pair<int, int>>();
	// Charts embedded in a sheet bring their own BOF and EOF records.
	auto depth = 1;
	while (depth > 0 && !overBudget && walker.next()) {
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
			// A long text goes on in CONTINUE records.
			auto reader = SegmentReader();
			reader.add(data, size);
			while (walker.peek() == kRecordContinue && walker.next()) {
				reader.add(walker.data, walker.size);
			}
			auto value = std::optional<QString>();
			if (_biff8) {
				value = RecordString(reader);
			} else if (const auto bytes = ByteString(data, size, 0)) {
				value = decode(bytes->first, bytes->second);
			}
			if (value) {
				push(Cell{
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
					push(Cell{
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
				} else if (data[6] == 0) {
					formulaText = std::pair(int(U16(data)), int(U16(data + 2)));
				} else if (data[6] == 1) {
					add(data, Cell{ .type = CellType::Boolean });
				} else if (data[6] == 2) {
					add(data, Cell{ .type = CellType::Error });
				}
			}
			break;
		case kRecordLabelSst:
			// Only BIFF8 books have shared strings.
			if (_biff8 && size >= 10) {
				const auto index = U32(data + 6);
				if (index < _sharedStrings.size()) {
					ownText = false;
					text(data, _sharedStrings[index]);
					ownText = true;
				}
			}
			break;
		case kRecordLabel:
		case kRecordRichLabel:
			if (_biff8) {
				text(data, RecordString(data, size, 6));
			} else if (!byteText(data, size, 6)) {
				return std::nullopt;
			}
			break;
		}
	}
	if (overBudget) {
		error = BookBudget::Refusal();
		return std::nullopt;
	} else if (walker.failed() || depth > 0) {
		error = "the sheet's records run past the end of the stream";
		return std::nullopt;
	} else if (outside) {
		error = QString("cell %1%2 lies outside the %3 rows and %4 columns "
			"of a BIFF5 sheet"
		).arg(ColumnName(outside->second)).arg(outside->first + 1)
			.arg(kMaxBiff5Rows).arg(kMaxBiff5Columns);
		return std::nullopt;
	}
	return result;
}

} // namespace Data::Excel::details
