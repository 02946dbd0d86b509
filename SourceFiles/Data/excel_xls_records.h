#pragma once

#include "Data/excel_book.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

class QTextCodec;

// The records of a .xls book: the compound file around the book, the
// globals that decide how cells read (date system, number formats, code
// page, shared strings) and the cells of each sheet.
namespace Data::Excel::details {

// The compound file's stream that holds the book ("Workbook", or "Book"
// in older books); nothing, with the reason, when the file is not a
// compound file, its structure would lead a reader out of its buffers or
// its directory names more than one book.
[[nodiscard]] std::optional<QByteArray> ReadBookStream(
	QByteArray file,
	QString &error);

// The text encoding of a BIFF5 book's code page; nothing for a code page
// whose byte strings can't be read.
[[nodiscard]] QTextCodec *CodecOfCodePage(int codePage);

// The globals and sheets of a book stream.
class XlsRecords final {
public:
	// False, with the reason, when the stream holds no BIFF5 or BIFF8 book
	// or its globals can't be read.
	// The stream and the shared strings are charged to the budget.
	bool parse(QByteArray stream, BookBudget &budget, QString &error);

	[[nodiscard]] bool date1904() const {
		return _date1904;
	}
	[[nodiscard]] bool biff8() const {
		return _biff8;
	}
	[[nodiscard]] int sheetCount() const {
		return int(_sheetOffsets.size());
	}
	[[nodiscard]] const std::vector<QString> &sheetNames() const {
		return _sheetNames;
	}
	[[nodiscard]] const std::vector<quint32> &sheetOffsets() const {
		return _sheetOffsets;
	}

	// The cells of a sheet, formula results among them, in the order of
	// the records; nothing, with the reason, when the sheet's records can't
	// be walked or read.
	// The cells are charged to the budget.
	[[nodiscard]] std::optional<std::vector<Cell>> sheetCells(
		int index,
		BookBudget &budget,
		QString &error) const;

private:
	[[nodiscard]] bool xfIsDate(int xf) const;
	// A byte string of a BIFF5 book in its code page.
	[[nodiscard]] QString decode(const char *data, int size) const;

	QByteArray _stream;
	bool _biff8 = false;
	bool _date1904 = false;
	// BIFF5 only.
	QTextCodec *_codec = nullptr;
	std::vector<quint32> _sheetOffsets;
	std::vector<QString> _sheetNames;
	// By cell format index: whether its number format shows a date.
	std::vector<bool> _dateFormats;
	std::vector<QString> _sharedStrings;

};

} // namespace Data::Excel::details
