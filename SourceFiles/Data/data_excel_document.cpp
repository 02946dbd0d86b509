/*
 * Reads spreadsheet files into sheets of text cells and writes such sheets back. Opening a file
 * only lists its sheets; sheetData() parses one on first access and releases the book when all are
 * loaded. Sheets keep only non-empty cells, sorted by row and then column, and lookups depend on
 * that order for their binary searches. Writing goes through a separate writer and ends any
 * reading session of the document.
 */
#include "Data/data_excel_document.h"

#include "Data/excel_book.h"
#include "core/application.h"

#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtCore/QtDebug>

#include <algorithm>
#include <stdexcept>

namespace Data {
namespace {

// Asked for every date cell, also on the scene's pool threads: the language
// is fixed for the run, and without an application dates are not Chinese.
bool ChineseDates() {
	return Core::IsAppLaunched() && Core::App().isChinese();
}

QString CellText(const Excel::Cell &cell, const Excel::BookReader &book) {
	// Dates are tested first, because a date cell carries its value as a number and would
	// otherwise show as one. Boolean and error cells give no text and so are left out of the
	// sheet.
	if (cell.date) {
		const auto parts = book.dateUnpack(cell.number);
		return parts ? DateCellText(*parts, ChineseDates()) : QString();
	}
	switch (cell.type) {
	case Excel::CellType::Number: return Excel::NumberText(cell.number);
	case Excel::CellType::Text: return cell.text;
	case Excel::CellType::Boolean:
	case Excel::CellType::Error: return QString();
	}
	return QString();
}

} // namespace

// Reached through a pointer, which lets the const parseSheetData() replace the book.
class DataExcelDocument::Impl final {
public:
	std::unique_ptr<Excel::BookReader> book;
	// The book was opened and may be opened again once it was released.
	bool opened = false;
};

QString DateCellText(const Excel::DateParts &parts, bool chinese) {
	// All-zero parts mean that half is absent. 2024-03-05 at midnight gives "03/05/2024", or
	// "2024/03/05" in Chinese; 12:30:00 with a zero date gives just "12:30:00".
	const auto hasDate = (parts.year + parts.month + parts.day) > 0;
	const auto hasTime = (parts.hour + parts.minute + parts.second) > 0;
	auto date = QString();
	if (hasDate) {
		const auto value = QDate(parts.year, parts.month, parts.day);
		// An impossible date adds no date text.
		if (value.isValid()) {
			date = value.toString(chinese
				? QStringLiteral("yyyy/MM/dd")
				: QStringLiteral("MM/dd/yyyy"));
		}
	}
	const auto time = hasTime
		? QTime(parts.hour, parts.minute, parts.second).toString(
			QStringLiteral("hh:mm:ss"))
		: QString();
	if (hasDate && hasTime) {
		return date + ' ' + time;
	}
	return hasDate ? date : time;
}

void DataSheet::setSheetName(const QString &name) {
	sheetName = name;
}

void DataSheet::setSheetData(const std::vector<std::vector<QString>> &data) {
	_cells.clear();
	_widths.clear();
	_widths.reserve(data.size());
	_columns = 0;
	for (auto r = 0; r != int(data.size()); ++r) {
		const auto &row = data[std::size_t(r)];
		// Each row's own length is kept, so uneven rows come back as given: rows of 3 and 1 cells
		// give _columns 3, but width(1) is 1.
		_widths.push_back(int(row.size()));
		_columns = std::max(_columns, int(row.size()));
		for (auto c = 0; c != int(row.size()); ++c) {
			if (!row[std::size_t(c)].isEmpty()) {
				// Visited row by row, left to right, which yields the order the searches need.
				_cells.push_back({ r, c, row[std::size_t(c)] });
			}
		}
	}
	_rows = int(data.size());
}

// The cells must already be sorted by row, then column, and lie within the given bounds; nothing
// here checks it. With the widths cleared, every row is as wide as the sheet.
void DataSheet::setCells(int rows, int columns, std::vector<Entry> cells) {
	_cells = std::move(cells);
	_widths.clear();
	_rows = rows;
	_columns = columns;
}

int DataSheet::width(int row) const {
	// The row must be in range; rowData() and cell() check it before calling.
	return _widths.empty() ? _columns : _widths[std::size_t(row)];
}

// Rebuilds a full row, with empty strings where no cell is stored. A bad index throws, whereas
// cell() answers one with an empty text.
std::vector<QString> DataSheet::rowData(int index) const {
	if (index < 0 || index >= _rows) {
		throw std::out_of_range("DataSheet::rowData");
	}
	auto result = std::vector<QString>(std::size_t(width(index)));
	const auto before = [](const Entry &entry, int row) {
		return entry.row < row;
	};
	// Finds the row's first entry; the row's other entries follow it directly.
	auto i = std::lower_bound(begin(_cells), end(_cells), index, before);
	for (; i != end(_cells) && i->row == index; ++i) {
		if (i->column < int(result.size())) {
			result[std::size_t(i->column)] = i->text;
		}
	}
	return result;
}

std::vector<std::vector<QString>> DataSheet::rows() const {
	auto result = std::vector<std::vector<QString>>();
	result.reserve(std::size_t(_rows));
	for (auto r = 0; r != _rows; ++r) {
		result.push_back(rowData(r));
	}
	return result;
}

const QString &DataSheet::cell(int row, int column) const {
	// Static, so the returned reference stays valid after the call.
	static const auto empty = QString();
	if (row < 0 || row >= _rows || column < 0 || column >= width(row)) {
		return empty;
	}
	const auto before = [](const Entry &entry, std::pair<int, int> at) {
		return std::pair(entry.row, entry.column) < at;
	};
	const auto i = std::lower_bound(
		begin(_cells),
		end(_cells),
		std::pair(row, column),
		before);
	return (i != end(_cells) && i->row == row && i->column == column)
		? i->text
		: empty;
}

// With skipOpening the sheet list stays empty until parseExcelFile() is called; createExcelFile()
// needs only the path.
DataExcelDocument::DataExcelDocument(const QString &path, bool skipOpening)
: path(path)
, _impl(std::make_shared<Impl>()) {
	if (!skipOpening) {
		parseExcelFile();
	}
}

bool DataExcelDocument::parseExcelFile() {
	const auto kind = Excel::KindOfPath(path);
	_impl->book = kind ? Excel::CreateReader(*kind) : nullptr;
	_impl->opened = false;
	if (!_impl->book) {
		qDebug("create excel _book failed");
		return false;
	}
	if (!_impl->book->load(path)) {
		qDebug().noquote() << QString("load excel file failed: %1").arg(path);
		_impl->book = nullptr;
		return false;
	}
	_impl->opened = true;
	// The lists are replaced only after the file was loaded. Each sheet gets an unloaded
	// placeholder, so sheetData() can fill it by index later.
	sheetCount = _impl->book->sheetCount();
	sheetNames.clear();
	sheets.clear();
	sheetNames.reserve(sheetCount);
	sheets.reserve(sheetCount);
	for (auto i = 0; i != sheetCount; ++i) {
		sheetNames.push_back(_impl->book->sheetName(i));
		sheets.emplace_back();
	}
	return true;
}

const QString &DataExcelDocument::sheetName(int index) const {
	// Throws std::out_of_range for a bad index.
	return sheetNames.at(std::size_t(index));
}

DataSheet &DataExcelDocument::sheetData(int index) {
	auto &sheet = sheets.at(std::size_t(index));
	// A sheet that fails to parse is returned as it is and stays unloaded, so the next access
	// tries again.
	if (!sheet.loaded && parseSheetData(index, sheet)) {
		// Once every sheet is read the book is no longer needed.
		const auto all = std::all_of(begin(sheets), end(sheets), [](
				const DataSheet &sheet) {
			return sheet.loaded;
		});
		if (all) {
			_impl->book = nullptr;
		}
	}
	return sheet;
}

bool DataExcelDocument::parseSheetData(int index, DataSheet &sheet) const {
	if (sheet.loaded) {
		return true;
	}
	// The book was released after a successful opening, so it is loaded again from the same path.
	// It is stored only once loading succeeds.
	if (!_impl->book && _impl->opened) {
		const auto kind = Excel::KindOfPath(path);
		auto book = kind ? Excel::CreateReader(*kind) : nullptr;
		if (!book || !book->load(path)) {
			return false;
		}
		_impl->book = std::move(book);
	}
	const auto book = _impl->book.get();
	if (!book || index < 0 || index >= book->sheetCount()) {
		return false;
	}
	auto cells = book->readSheet(index);
	if (!cells) {
		return false;
	}
	// The last row and column are exclusive, and the used range is moved to start at zero. With
	// firstRow 2 and lastRow 5 there are 3 rows, and a cell in row 4 lands in row 2.
	const auto rowCount = cells->lastRow - cells->firstRow;
	const auto colCount = cells->lastColumn - cells->firstColumn;
	auto entries = std::vector<DataSheet::Entry>();
	entries.reserve(cells->cells.size());
	for (const auto &cell : cells->cells) {
		auto text = CellText(cell, *book);
		if (!text.isEmpty()) {
			entries.push_back({
				cell.row - cells->firstRow,
				cell.column - cells->firstColumn,
				std::move(text),
			});
		}
	}
	// Lets go of the reader's cells before shrinking, which may allocate a second list, to keep
	// the memory peak down. The list was reserved for all cells, including those dropped for
	// having no text.
	cells = std::nullopt;
	entries.shrink_to_fit();
	sheet.rowCount = rowCount;
	sheet.colCount = colCount;
	sheet.setCells(rowCount, colCount, std::move(entries));
	// Set last, so a sheet counts as loaded only with its cells in place.
	sheet.loaded = true;
	return true;
}

bool DataExcelDocument::createExcelFile(const std::vector<DataSheet*> &data) {
	const auto kind = Excel::KindOfPath(path);
	// Drops the reader before writing to the same path. Clearing the flag also keeps
	// parseSheetData() from opening the file again, until parseExcelFile() succeeds.
	_impl->book = nullptr;
	_impl->opened = false;
	const auto writer = kind ? Excel::CreateWriter(*kind, path) : nullptr;
	if (!writer) {
		qDebug("create excel _book failed");
		return false;
	}
	for (const auto sheet : data) {
		// Null entries are skipped and add no sheet.
		if (!sheet) {
			continue;
		}
		const auto name = sheet->sheetName.isEmpty()
			? QStringLiteral("Sheet1")
			: sheet->sheetName;
		if (!writer->addSheet(name)) {
			qDebug("create excel _sheet failed");
			return false;
		}
		for (auto r = 0; r != sheet->tableRows(); ++r) {
			// The row comes with its gaps filled, so empty cells are passed to the writer as empty
			// texts too.
			const auto row = sheet->rowData(r);
			for (auto c = 0; c != int(row.size()); ++c) {
				// A text that can't be stored fails the whole file rather
				// than leaving a hole in it.
				if (!writer->writeStr(r, c, row[std::size_t(c)])) {
					qDebug("create excel file failed");
					return false;
				}
			}
		}
	}
	// Reached only when every sheet and text was accepted; an earlier failure returns without
	// saving.
	if (!writer->save()) {
		qDebug("create excel file failed");
		return false;
	}
	return true;
}

} // namespace Data
