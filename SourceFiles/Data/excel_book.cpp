/*
 * Holds the format-independent part of the spreadsheet kit: serial dates, number texts, date
 * formats, cell references, the reading budget and cell ordering. CreateReader and CreateWriter
 * ask an installed factory first and fall back to the built-in implementations; the factory is
 * shared state under FactoryMutex. UnpackSerialDate and SerialDate are inverse conversions and
 * must keep the same base dates. A BookBudget carries its totals from charge to charge, so one
 * object has to follow a book through all its reading.
 */
#include "Data/excel_book.h"

#include <QtCore/QDate>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Data::Excel {
namespace {

constexpr auto kMsPerDay = std::int64_t(86'400'000);
// 31 December 9999 in either system.
constexpr auto kLastSerial1900 = 2'958'465.;
// The 1904 system starts 1462 days later: 2,958,465 - 1462 = 2,957,003.
constexpr auto kLastSerial1904 = 2'957'003.;
// Serial 60 is the 29 February 1900 that never was; later serials count
// one day more than the calendar.
constexpr auto kPhantomLeapDay = 60;

std::mutex FactoryMutex;
BookFactory Factory;

} // namespace

std::optional<BookKind> KindOfPath(const QString &path) {
	const auto suffix = QFileInfo(path).suffix().toLower();
	if (suffix == u"xls") {
		return BookKind::Xls;
	} else if (suffix == u"xlsx") {
		return BookKind::Xlsx;
	}
	return std::nullopt;
}

std::optional<DateParts> UnpackSerialDate(double serial, bool date1904) {
	const auto last = date1904 ? kLastSerial1904 : kLastSerial1900;
	// The bound is last + 1 because the last day also has times, such as last + 0.5 for its noon.
	if (!std::isfinite(serial) || serial < 0. || serial >= last + 1.) {
		return std::nullopt;
	}
	// Rounding to whole milliseconds comes before the split, so a carry reaches the day:
	// 1.9999999999 gives day 2 at 0:00, not day 1 at 23:59:59 and 1000 ms.
	const auto total = std::llround(serial * double(kMsPerDay));
	const auto days = total / kMsPerDay;
	auto rest = total % kMsPerDay;
	auto result = DateParts();
	result.hour = int(rest / 3'600'000);
	rest %= 3'600'000;
	result.minute = int(rest / 60'000);
	rest %= 60'000;
	result.second = int(rest / 1000);
	result.millisecond = int(rest % 1000);
	if (days == 0) {
		return result;
	}
	auto date = QDate();
	if (date1904) {
		date = QDate(1904, 1, 1).addDays(days);
	} else if (days < kPhantomLeapDay) {
		// Serial 1 is 1 January 1900 and 59 is 28 February. Past the phantom day the base moves
		// back by one, so 61 is 1 March.
		date = QDate(1899, 12, 31).addDays(days);
	} else if (days == kPhantomLeapDay) {
		// QDate rejects this date, so the parts are filled in directly.
		result.year = 1900;
		result.month = 2;
		result.day = 29;
		return result;
	} else {
		date = QDate(1899, 12, 30).addDays(days);
	}
	// Rounding can carry a serial just below the bound into the year 10000.
	if (!date.isValid() || date.year() > 9999) {
		return std::nullopt;
	}
	result.year = date.year();
	result.month = date.month();
	result.day = date.day();
	return result;
}

std::optional<double> SerialDate(const DateParts &parts, bool date1904) {
	const auto time = (parts.hour * 3'600'000.
		+ parts.minute * 60'000.
		+ parts.second * 1000.
		+ parts.millisecond) / double(kMsPerDay);
	// A time outside one day is refused, not carried into the date: 24:00 gives 1.0 and fails.
	if (time < 0. || time >= 1.) {
		return std::nullopt;
	}
	if (!parts.year && !parts.month && !parts.day) {
		return time;
	}
	if (!date1904 && parts.year == 1900 && parts.month == 2 && parts.day == 29) {
		return kPhantomLeapDay + time;
	}
	const auto date = QDate(parts.year, parts.month, parts.day);
	if (!date.isValid()) {
		return std::nullopt;
	}
	auto days = qint64();
	if (date1904) {
		days = QDate(1904, 1, 1).daysTo(date);
	} else if (date < QDate(1900, 3, 1)) {
		// Mirrors the bases of UnpackSerialDate: 28 February 1900 gives 59 and 1 March gives 61,
		// leaving 60 to the phantom day.
		days = QDate(1899, 12, 31).daysTo(date);
	} else {
		days = QDate(1899, 12, 30).daysTo(date);
	}
	if (days < 0) {
		return std::nullopt;
	}
	return double(days) + time;
}

QString NumberText(double value) {
	// Whole numbers below 10^15 print the same as integers, much faster.
	constexpr auto kExact = 1e15;
	if (value > -kExact && value < kExact && value == std::trunc(value)) {
		// The integer conversion would lose the sign of a negative zero.
		return (value == 0. && std::signbit(value))
			? QStringLiteral("-0")
			: QString::number(qint64(value));
	}
	return QString::number(value, 'g', 15);
}

bool IsBuiltInDateFormat(int id) {
	return (id >= 14 && id <= 22)
		|| (id >= 27 && id <= 36)
		|| (id >= 45 && id <= 47)
		|| (id >= 50 && id <= 58);
}

bool IsDateFormatCode(QStringView code) {
	for (auto i = qsizetype(0), size = code.size(); i < size; ++i) {
		const auto ch = code[i];
		if (ch == u'"') {
			while (++i < size && code[i] != u'"') {
			}
		} else if (ch == u'[') {
			while (++i < size && code[i] != u']') {
			}
		} else if (ch == u'\\' || ch == u'_' || ch == u'*') {
			// The character after each of these is not a token, so 0\d is no date format.
			++i;
		} else {
			switch (ch.toLower().unicode()) {
			case u'd':
			case u'm':
			case u'y':
			case u'h':
			case u's':
				return true;
			}
		}
	}
	return false;
}

std::optional<CellReference> ParseCellReference(QStringView text) {
	auto i = qsizetype(0);
	auto column = 0;
	// Four letters are enough to refuse a column: AAAA is already 18,279, past the limit, and
	// stopping there keeps column from overflowing.
	for (; i < text.size() && i < 4; ++i) {
		const auto ch = text[i].toUpper().unicode();
		if (ch < u'A' || ch > u'Z') {
			break;
		}
		column = column * 26 + (ch - u'A' + 1);
	}
	if (i == 0 || column > kMaxColumns) {
		return std::nullopt;
	}
	auto row = std::int64_t(0);
	const auto digits = i;
	for (; i < text.size(); ++i) {
		const auto ch = text[i].unicode();
		if (ch < u'0' || ch > u'9') {
			return std::nullopt;
		}
		row = row * 10 + (ch - u'0');
		// Tested at each digit, so a long run of digits can't overflow row.
		if (row > kMaxRows) {
			return std::nullopt;
		}
	}
	if (i == digits || row < 1 || row > kMaxRows) {
		return std::nullopt;
	}
	return CellReference{ .row = int(row - 1), .column = column - 1 };
}

// Letters are digits from 1 to 26 without a zero, hence the value - 1. Column 27 starts as 28: 27
// % 26 gives B, then 27 / 26 = 1 gives A, so "AB".
QString ColumnName(int column) {
	auto result = QString();
	for (auto value = column + 1; value > 0; value = (value - 1) / 26) {
		result.prepend(QChar(u'A' + (value - 1) % 26));
	}
	return result;
}

std::unique_ptr<BookReader> CreateReader(BookKind kind) {
	{
		const auto lock = std::lock_guard(FactoryMutex);
		if (Factory.reader) {
			// The installed function runs with the mutex held, so it must not call CreateReader,
			// CreateWriter or SetBookFactory itself.
			return Factory.reader(kind);
		}
	}
	switch (kind) {
	case BookKind::Xls: return details::CreateXlsReader();
	case BookKind::Xlsx: return details::CreateXlsxReader();
	}
	return nullptr;
}

std::unique_ptr<BookWriter> CreateWriter(BookKind kind, const QString &path) {
	{
		const auto lock = std::lock_guard(FactoryMutex);
		if (Factory.writer) {
			return Factory.writer(kind, path);
		}
	}
	return (kind == BookKind::Xlsx) ? details::CreateXlsxWriter(path) : nullptr;
}

void SetBookFactory(BookFactory factory) {
	const auto lock = std::lock_guard(FactoryMutex);
	Factory = std::move(factory);
}

bool BookBudget::charge(std::int64_t bytes) {
	// The charge that crosses the limit already fails. After it _spent stands still, and negative
	// amounts count as 0, so nothing is ever given back.
	if (!_exceeded) {
		_spent += std::max(bytes, std::int64_t(0));
		_exceeded = (_spent > kMaxBookCost);
	}
	return !_exceeded;
}

bool BookBudget::chargeDecoded(std::int64_t bytes) {
	// Counted in whole shares, so that small reads add up.
	const auto before = _decoded / kDecodedShare;
	// With a share of 2, three reads of one byte charge 0, 1 and 0; halving each read by itself
	// would charge nothing.
	_decoded += std::max(bytes, std::int64_t(0));
	return charge(_decoded / kDecodedShare - before);
}

bool BookBudget::chargeText(const QString &text) {
	// A null or empty text shares one block; others have their own, of
	// a header and the characters with their end.
	constexpr auto kBlockHeader = std::int64_t(24);
	// "ab" costs 24 + (2 + 1) * 2 = 30 bytes.
	return text.isEmpty()
		|| charge(kBlockHeader + (std::int64_t(text.size()) + 1) * 2);
}

QString BookBudget::Refusal() {
	return QString(
		"the book needs more than %1 MiB for its cells, texts and "
		"decoded parts"
	).arg(kMaxBookCost >> 20);
}

void SortCells(std::vector<Cell> &cells) {
	const auto before = [](const Cell &a, const Cell &b) {
		return (a.row < b.row) || (a.row == b.row && a.column < b.column);
	};
	if (!std::is_sorted(begin(cells), end(cells), before)) {
		// The sort must be stable: cells of one position stay in the order they were read, which
		// lets the loop below keep the last one.
		std::stable_sort(begin(cells), end(cells), before);
	}
	const auto same = [](const Cell &a, const Cell &b) {
		return a.row == b.row && a.column == b.column;
	};
	// Without duplicates the second vector is never allocated.
	if (std::adjacent_find(begin(cells), end(cells), same) == end(cells)) {
		return;
	}
	auto kept = std::vector<Cell>();
	kept.reserve(cells.size());
	for (auto &cell : cells) {
		if (!kept.empty() && same(kept.back(), cell)) {
			kept.back() = std::move(cell);
		} else {
			kept.push_back(std::move(cell));
		}
	}
	cells = std::move(kept);
}

} // namespace Data::Excel
