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

class DataExcelDocument::Impl final {
public:
	std::unique_ptr<Excel::BookReader> book;
	// The book was opened and may be opened again once it was released.
	bool opened = false;
};

QString DateCellText(const Excel::DateParts &parts, bool chinese) {
	const auto hasDate = (parts.year + parts.month + parts.day) > 0;
	const auto hasTime = (parts.hour + parts.minute + parts.second) > 0;
	auto date = QString();
	if (hasDate) {
		const auto value = QDate(parts.year, parts.month, parts.day);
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
	rows = data;
}

std::vector<QString> &DataSheet::rowData(int index) {
	return rows.at(std::size_t(index));
}

const std::vector<QString> &DataSheet::rowData(int index) const {
	return rows.at(std::size_t(index));
}

const QString &DataSheet::cell(int row, int column) const {
	static const auto empty = QString();
	if (row < 0 || std::size_t(row) >= rows.size()) {
		return empty;
	}
	const auto &values = rows[std::size_t(row)];
	return (column >= 0 && std::size_t(column) < values.size())
		? values[std::size_t(column)]
		: empty;
}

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
	return sheetNames.at(std::size_t(index));
}

DataSheet &DataExcelDocument::sheetData(int index) {
	auto &sheet = sheets.at(std::size_t(index));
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
	const auto rowCount = cells->lastRow - cells->firstRow;
	const auto colCount = cells->lastColumn - cells->firstColumn;
	auto rows = std::vector<std::vector<QString>>(std::size_t(rowCount));
	for (auto &row : rows) {
		row.resize(std::size_t(colCount));
	}
	for (const auto &cell : cells->cells) {
		rows[std::size_t(cell.row - cells->firstRow)]
			[std::size_t(cell.column - cells->firstColumn)]
			= CellText(cell, *book);
	}
	cells = std::nullopt;
	sheet.rowCount = rowCount;
	sheet.colCount = colCount;
	sheet.rows = std::move(rows);
	sheet.loaded = true;
	return true;
}

bool DataExcelDocument::createExcelFile(const std::vector<DataSheet*> &data) {
	const auto kind = Excel::KindOfPath(path);
	_impl->book = nullptr;
	_impl->opened = false;
	const auto writer = kind ? Excel::CreateWriter(*kind, path) : nullptr;
	if (!writer) {
		qDebug("create excel _book failed");
		return false;
	}
	for (const auto sheet : data) {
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
		for (auto r = 0; r != int(sheet->rows.size()); ++r) {
			const auto &row = sheet->rows[std::size_t(r)];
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
	if (!writer->save()) {
		qDebug("create excel file failed");
		return false;
	}
	return true;
}

} // namespace Data
