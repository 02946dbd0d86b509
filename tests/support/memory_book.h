#pragma once

#include "Data/data_excel_document.h"

#include <QtCore/QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace test {

// A document of one sheet held in memory, rows as given (a short row has
// no cell in the last columns); its path names no file.
[[nodiscard]] inline std::shared_ptr<Data::DataExcelDocument> MemoryBook(
		const std::vector<std::vector<QString>> &rows,
		const QString &path = "memory.xlsx") {
	auto result = std::make_shared<Data::DataExcelDocument>(path, true);
	auto sheet = Data::DataSheet();
	sheet.rowCount = int(rows.size());
	for (const auto &row : rows) {
		sheet.colCount = std::max(sheet.colCount, int(row.size()));
	}
	sheet.setSheetData(rows);
	sheet.loaded = true;
	result->sheetCount = 1;
	result->sheetNames = { "Sheet1" };
	result->sheets = { std::move(sheet) };
	return result;
}

} // namespace test
