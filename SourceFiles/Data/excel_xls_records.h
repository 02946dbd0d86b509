#pragma once

#include "Data/excel_book.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>
#include <vector>

// The records of a .xls book read by our own code: the compound file
// around the book, the globals that decide how numbers read (date system,
// number formats) and the number, boolean and error cells of each sheet.
// Texts are left to FreeXL, which handles the code pages of older books.
namespace Data::Excel::details {

// The compound file's stream that holds the book ("Workbook", or "Book"
// in older books); nothing, with the reason, when the file is not a
// compound file or its structure would lead a reader out of its buffers.
[[nodiscard]] std::optional<QByteArray> ReadBookStream(
	const QByteArray &file,
	QString &error);

// The globals and sheets of a book stream.
class XlsRecords final {
public:
	// False, with the reason, when the stream holds no BIFF5 or BIFF8 book.
	bool parse(QByteArray stream, QString &error);

	[[nodiscard]] bool date1904() const {
		return _date1904;
	}
	[[nodiscard]] int sheetCount() const {
		return int(_sheetOffsets.size());
	}

	struct SheetValues {
		// Number, boolean and error cells, formula results among them,
		// in the order of the records.
		std::vector<Cell> cells;
		// The sheet holds text cells, which FreeXL reads.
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
	// By cell format index: whether its number format shows a date.
	std::vector<bool> _dateFormats;

};

} // namespace Data::Excel::details
