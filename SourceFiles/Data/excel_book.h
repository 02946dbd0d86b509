#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The spreadsheet kit under the documents: reading .xlsx and .xls books into
// cells, and writing .xlsx books of text cells.
namespace Data::Excel {

// Limits that keep a hostile file from exhausting memory or time. The
// budget of a book admits some 300,000 cells of numbers and shared texts.
//
// One part of a .xlsx archive (a sheet, the shared strings, the styles),
// counted both as declared by the archive and as actually inflated.
inline constexpr std::int64_t kMaxPartBytes = std::int64_t(256) << 20;
// All the parts of one book that are ever read, declared and inflated.
inline constexpr std::int64_t kMaxBookBytes = std::int64_t(512) << 20;
// One XML token (a text run, a tag) of a part.
inline constexpr std::int64_t kMaxTokenBytes = std::int64_t(16) << 20;
// The used range of one sheet, rows times columns.
inline constexpr std::int64_t kMaxSheetCells = 10'000'000;
// The book file itself, as the import takes it: 5 MiB or more is refused
// on every path that opens a book.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t(5) << 20;
// What reading one book may cost over its life: the memory of the cells
// and texts it reads, and the bytes it decodes to read them.
inline constexpr std::int64_t kMaxBookCost = std::int64_t(48) << 20;
// An element of an XML part: its attributes, namespace declarations
// among them.
inline constexpr int kMaxAttributes = 64;

// The cost of one book, charged as it is read: once past the budget every
// further charge fails and the first refusal stays.
class BookBudget final {
public:
	// The memory a cell takes while it is read and kept, its own text
	// apart.
	static constexpr std::int64_t kCellCost = 96;
	// Decoded bytes are read through, not kept: each counts a half.
	static constexpr std::int64_t kDecodedShare = 2;
	// The time of a tag, which the XML reader takes far longer to read
	// than a byte.
	static constexpr std::int64_t kTagCost = 8;
	// And of each pair of attributes of an element, which it compares.
	static constexpr std::int64_t kAttributePairCost = 1;
	// The memory of a level of open elements, whose names the XML reader
	// keeps while they are open.
	static constexpr std::int64_t kOpenElementCost = 128;
	// A sheet entry of the book and a relationship of a part, their texts
	// apart.
	static constexpr std::int64_t kEntryCost = 64;

	bool charge(std::int64_t bytes);
	bool chargeDecoded(std::int64_t bytes);
	// A text held by the book or a cell: its characters and their block.
	bool chargeText(const QString &text);

	[[nodiscard]] bool exceeded() const {
		return _exceeded;
	}
	[[nodiscard]] std::int64_t spent() const {
		return _spent;
	}
	// The reason of a refusal, for the log.
	[[nodiscard]] static QString Refusal();

private:
	std::int64_t _spent = 0;
	std::int64_t _decoded = 0;
	bool _exceeded = false;

};

// The largest sheet of the .xlsx format.
inline constexpr int kMaxRows = 1'048'576;
inline constexpr int kMaxColumns = 16'384;

enum class BookKind {
	Xls,
	Xlsx,
};

// The book kind of a path by its suffix, case-insensitively.
[[nodiscard]] std::optional<BookKind> KindOfPath(const QString &path);

enum class CellType : std::uint8_t {
	Number,
	Text,
	Boolean,
	Error,
};

// One cell that holds a value.
struct Cell {
	int row = 0;
	int column = 0;
	CellType type = CellType::Number;
	// A number formatted as a date or time: the number is the serial date.
	bool date = false;
	double number = 0.;
	QString text;
};

// Puts the cells in reading order (rows, then columns); a cell given twice
// keeps its last value.
void SortCells(std::vector<Cell> &cells);

// The cells of one sheet and its used range: the box of the cells holding
// a value, the last row and column one past the last used ones. A sheet
// without values has an empty range at 0.
struct SheetCells {
	int firstRow = 0;
	int lastRow = 0;
	int firstColumn = 0;
	int lastColumn = 0;
	// Row by row, left to right.
	std::vector<Cell> cells;
};

struct DateParts {
	int year = 0;
	int month = 0;
	int day = 0;
	int hour = 0;
	int minute = 0;
	int second = 0;
	int millisecond = 0;

	friend bool operator==(const DateParts &, const DateParts &) = default;
};

// Splits a serial date of the 1900 system (with its phantom 29 February
// 1900) or of the 1904 system. A serial below 1 is a time without a date
// (year, month and day 0). Negative and too large serials give nothing.
[[nodiscard]] std::optional<DateParts> UnpackSerialDate(
	double serial,
	bool date1904);
// The serial date of the parts; a date of 0/0/0 gives the time alone.
[[nodiscard]] std::optional<double> SerialDate(
	const DateParts &parts,
	bool date1904);

// The text of a number: up to 15 significant digits in the shortest form,
// independent of the C locale ("%.15g" in the "C" locale).
[[nodiscard]] QString NumberText(double value);

// Whether a number format shows a date or time: a format code with date or
// time tokens outside quoted text, brackets and escaped characters, or,
// for an id the book doesn't define, the built-in date and time ids: 14 to
// 22, 45 to 47 and the East Asian ones, 27 to 36 and 50 to 58.
[[nodiscard]] bool IsBuiltInDateFormat(int id);
[[nodiscard]] bool IsDateFormatCode(QStringView code);

// "A1" style reference, both from 0; nothing outside the largest sheet.
struct CellReference {
	int row = 0;
	int column = 0;
};
[[nodiscard]] std::optional<CellReference> ParseCellReference(QStringView text);
// The column letters of a column from 0, "A" for 0.
[[nodiscard]] QString ColumnName(int column);

// A book opened for reading. Not safe to share between threads.
class BookReader {
public:
	virtual ~BookReader() = default;

	// Opens the file; false when it can't be read as a book of this kind.
	// The reason goes to the debug log.
	virtual bool load(const QString &path) = 0;
	[[nodiscard]] virtual int sheetCount() const = 0;
	[[nodiscard]] virtual QString sheetName(int index) const = 0;
	// Reads the cells of one sheet; nothing when it can't be read (the
	// reason goes to the debug log).
	[[nodiscard]] virtual std::optional<SheetCells> readSheet(int index) = 0;
	// Splits a serial date by the book's date system.
	[[nodiscard]] virtual std::optional<DateParts> dateUnpack(
		double serial) const = 0;
};

// A new book of text cells, written to its path by save().
class BookWriter {
public:
	virtual ~BookWriter() = default;

	// Appends a sheet that the next writes go to; false when no sheet of
	// that name can be added.
	virtual bool addSheet(const QString &name) = 0;
	// Stores a text cell, centred, in black; false when the cell is outside
	// the sheet or the text can't be stored.
	virtual bool writeStr(int row, int column, const QString &text) = 0;
	// Writes the book atomically: a temporary file beside the path is
	// renamed over it; a failure leaves an existing file as it was.
	virtual bool save() = 0;
};

[[nodiscard]] std::unique_ptr<BookReader> CreateReader(BookKind kind);
// Nothing for a kind that can't be written (there is no .xls writer).
[[nodiscard]] std::unique_ptr<BookWriter> CreateWriter(
	BookKind kind,
	const QString &path);

// Replaces the kit for tests; an empty factory puts the real one back.
struct BookFactory {
	std::function<std::unique_ptr<BookReader>(BookKind)> reader;
	std::function<std::unique_ptr<BookWriter>(BookKind, const QString&)> writer;
};
void SetBookFactory(BookFactory factory);

namespace details {

[[nodiscard]] std::unique_ptr<BookReader> CreateXlsxReader();
[[nodiscard]] std::unique_ptr<BookReader> CreateXlsReader();
[[nodiscard]] std::unique_ptr<BookWriter> CreateXlsxWriter(const QString &path);

} // namespace details
} // namespace Data::Excel
