#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <vector>

// Spreadsheet files made at test time: books written by libxlsxwriter and
// archives put together part by part.
namespace test::excel {

struct XlsxCell {
	enum class Kind {
		Text,
		Number,
		// A date, a time or both, written by the generator's own date code.
		DateTime,
		// A formula with its cached number, or its cached text when text is set.
		Formula,
		Boolean,
	};
	int row = 0;
	int column = 0;
	Kind kind = Kind::Text;
	QString text;
	double number = 0.;
	int year = 0;
	int month = 0;
	int day = 0;
	int hour = 0;
	int minute = 0;
	int second = 0;
	// A number format code, or a built-in id as "#14".
	QString format;
};

struct XlsxSheet {
	QString name;
	std::vector<XlsxCell> cells;
};

bool WriteXlsx(const QString &path, const std::vector<XlsxSheet> &sheets);

// The book of the reading cases: sheet "Data" (values, dates, formulas),
// "Range" (cells from C3), "Empty" and "数据".
bool WriteCasesBook(const QString &path);

// The rows and columns of the benchmark book: a header row, then texts,
// numbers and dates in six columns. The .csv holds the same texts.
bool WriteBenchBook(const QString &xlsx, const QString &csv, int rows);

struct ZipEntry {
	QString name;
	QByteArray data;
	// Compressed by bzip2 rather than deflated.
	bool bzip2 = false;
};
bool WriteZip(const QString &path, const std::vector<ZipEntry> &entries);

// Changes the uncompressed size that the archive declares for an entry.
bool PatchDeclaredSize(const QString &path, const QString &name, quint32 size);

// A one-sheet .xlsx archive around the given sheet XML ("<sheetData>..."
// inside a worksheet element), with optional styles and shared strings.
std::vector<ZipEntry> MinimalBook(
	const QByteArray &sheetData,
	const QByteArray &styles = QByteArray(),
	const QByteArray &sharedStrings = QByteArray(),
	bool date1904 = false);

} // namespace test::excel
