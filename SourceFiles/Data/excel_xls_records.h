#pragma once

#include "Data/excel_book.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

// The records of a .xls book read by our own code: the compound file
// around the book, the globals that decide how cells read (date system,
// number formats, shared strings) and the cells of each sheet. The texts
// of BIFF5 books, in the code page of the book, are left to FreeXL.
namespace Data::Excel::details {

// The compound file's stream that holds the book ("Workbook", or "Book"
// in older books); nothing, with the reason, when the file is not a
// compound file, its structure would lead a reader out of its buffers or
// its directory names more than one book (then FreeXL might read another
// book than the one checked here).
[[nodiscard]] std::optional<QByteArray> ReadBookStream(
	QByteArray file,
	QString &error);

// The book stream in a compound file of a plain layout of our own, as
// xlwt writes one: sectors of 512 bytes; the stream named name in the
// first whole sectors, with zeros after it to a multiple of 4,096 bytes
// and at least 8,192; no small streams; then the directory of the root
// entry and the book, the allocation table and the extra table sectors it
// needs past 109 of its own. What FreeXL reads is handed over in this form
// only.
[[nodiscard]] QByteArray PlainCompoundFile(
	const QByteArray &book,
	const QString &name);

// The globals and sheets of a book stream.
class XlsRecords final {
public:
	// False, with the reason, when the stream holds no BIFF5 or BIFF8 book.
	bool parse(QByteArray stream, QString &error);

	[[nodiscard]] bool date1904() const {
		return _date1904;
	}
	[[nodiscard]] bool biff8() const {
		return _biff8;
	}
	// The stream parsed.
	[[nodiscard]] const QByteArray &stream() const {
		return _stream;
	}
	[[nodiscard]] int sheetCount() const {
		return int(_sheetOffsets.size());
	}
	// The names of a BIFF8 book; BIFF5 names, in the book's code page,
	// come from FreeXL.
	[[nodiscard]] const std::vector<QString> &sheetNames() const {
		return _sheetNames;
	}

	struct SheetValues {
		// The cells, formula results among them, in the order of the
		// records: all of them in a BIFF8 book, all but texts in BIFF5.
		std::vector<Cell> cells;
		// The sheet holds texts left to FreeXL.
		bool texts = false;
	};
	// Nothing, with the reason, when the sheet's records can't be walked.
	[[nodiscard]] std::optional<SheetValues> sheetValues(
		int index,
		QString &error) const;

private:
	[[nodiscard]] bool xfIsDate(int xf) const;

	QByteArray _stream;
	bool _biff8 = false;
	bool _date1904 = false;
	std::vector<quint32> _sheetOffsets;
	std::vector<QString> _sheetNames;
	// By cell format index: whether its number format shows a date.
	std::vector<bool> _dateFormats;
	std::vector<QString> _sharedStrings;

};

} // namespace Data::Excel::details
