#pragma once

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace Data {
namespace Excel {
struct DateParts;
} // namespace Excel

// The text cells of one sheet: row 0 and column 0 are the first row and
// column of the sheet's used range.
class DataSheet {
public:
	DataSheet() = default;

	void setSheetName(const QString &name);
	// Replaces the rows; the loaded flag and the counts stay as they are.
	void setSheetData(const std::vector<std::vector<QString>> &data);

	// Throw std::out_of_range for an index outside the rows.
	[[nodiscard]] std::vector<QString> &rowData(int index);
	[[nodiscard]] const std::vector<QString> &rowData(int index) const;

	// The text at (row, column); the empty text outside the rows.
	[[nodiscard]] const QString &cell(int row, int column) const;

	bool loaded = false;
	int rowCount = 0;
	int colCount = 0;
	std::vector<std::vector<QString>> rows;
	// Only for sheets to be written; opened sheets keep their names in the
	// document.
	QString sheetName;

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
