#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace Data {
namespace Excel {
struct DateParts;
} // namespace Excel

// The text cells of one sheet: row 0 and column 0 are the first row and
// column of the sheet's used range. Only the cells holding a text are
// kept, so that a sheet costs what its cells hold, not the range they
// span.
class DataSheet {
public:
	DataSheet() = default;

	void setSheetName(const QString &name);
	// Replaces the rows; the loaded flag and the counts stay as they are.
	void setSheetData(const std::vector<std::vector<QString>> &data);

	// The rows held: those given, or the rows of the read range.
	[[nodiscard]] int tableRows() const {
		return _rows;
	}
	// The texts of one row, as long as the row given, or the read range's
	// columns. Throws std::out_of_range for an index outside the rows.
	[[nodiscard]] std::vector<QString> rowData(int index) const;
	// Every row: for sheets to be written and small sheets only.
	[[nodiscard]] std::vector<std::vector<QString>> rows() const;

	// The text at (row, column); the empty text outside the rows.
	[[nodiscard]] const QString &cell(int row, int column) const;

	bool loaded = false;
	int rowCount = 0;
	int colCount = 0;
	// Only for sheets to be written; opened sheets keep their names in the
	// document.
	QString sheetName;

private:
	friend class DataExcelDocument;

	struct Entry {
		int row = 0;
		int column = 0;
		QString text;
	};

	// The range of a read sheet, its texts in reading order.
	void setCells(int rows, int columns, std::vector<Entry> cells);
	[[nodiscard]] int width(int row) const;

	// In reading order, empty texts left out.
	std::vector<Entry> _cells;
	int _rows = 0;
	int _columns = 0;
	// The length of each row given; empty for a read range.
	std::vector<int> _widths;

};

// One .xls or .xlsx file as sheets of text cells. Opening reads the sheet
// names; the cells of a sheet are read on its first use and kept. Used from
// one thread at a time.
class DataExcelDocument {
public:
	// Opens the file at once unless skipOpening is set (for writing).
	explicit DataExcelDocument(const QString &path, bool skipOpening = false);

	// Opens the book and reads the sheet names.
	bool parseExcelFile();

	// Throws std::out_of_range for an index outside the names.
	[[nodiscard]] const QString &sheetName(int index) const;
	// The sheet, its cells read first when they are not yet; a sheet that
	// can't be read comes back not loaded. Throws std::out_of_range for an
	// index outside the sheets.
	DataSheet &sheetData(int index);
	// Reads the cells of a sheet of the book into the given sheet; true
	// when it is loaded afterwards.
	bool parseSheetData(int index, DataSheet &sheet) const;

	// Writes a new file at the path, every cell as text; true when saved.
	bool createExcelFile(const std::vector<DataSheet*> &data);

	QString path;
	int sheetCount = 0;
	std::vector<QString> sheetNames;
	std::vector<DataSheet> sheets;

	class Impl;

private:
	std::shared_ptr<Impl> _impl;

};

// The text of a date cell: "yyyy/MM/dd" in Chinese, else "MM/dd/yyyy", a
// blank and "hh:mm:ss" when the time is not midnight; the time alone
// without a date; milliseconds dropped.
[[nodiscard]] QString DateCellText(const Excel::DateParts &parts, bool chinese);

} // namespace Data
