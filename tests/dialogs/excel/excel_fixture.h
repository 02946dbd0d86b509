#pragma once

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "dialogs/dialog_fixture.h"
#include "support/memory_passcodes.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

namespace test::excel {

// A header row "c0".."cN" (or the given names) and data rows "r,c".
[[nodiscard]] inline std::vector<std::vector<QString>> Rows(
		int dataRows,
		int columns,
		std::vector<QString> names = {}) {
	auto result = std::vector<std::vector<QString>>();
	if (names.empty()) {
		for (auto c = 0; c != columns; ++c) {
			names.push_back(QString("c%1").arg(c));
		}
	}
	result.push_back(names);
	for (auto r = 1; r <= dataRows; ++r) {
		auto row = std::vector<QString>();
		for (auto c = 0; c != columns; ++c) {
			row.push_back(QString("%1,%2").arg(r).arg(c));
		}
		result.push_back(row);
	}
	return result;
}

// A document held in memory, one sheet per entry.
[[nodiscard]] inline std::shared_ptr<Data::DataExcelDocument> Book(
		const std::vector<std::vector<std::vector<QString>>> &sheets,
		const QString &path = "memory.xlsx") {
	auto result = std::make_shared<Data::DataExcelDocument>(path, true);
	for (auto i = 0; i != int(sheets.size()); ++i) {
		auto sheet = Data::DataSheet();
		sheet.setSheetData(sheets[i]);
		sheet.loaded = true;
		sheet.rowCount = int(sheets[i].size());
		for (const auto &row : sheets[i]) {
			sheet.colCount = std::max(sheet.colCount, int(row.size()));
		}
		result->sheets.push_back(sheet);
		result->sheetNames.push_back(QString("Sheet%1").arg(i + 1));
	}
	result->sheetCount = int(sheets.size());
	return result;
}

// Writes a real workbook of one sheet.
inline bool WriteBook(
		const QString &path,
		const std::vector<std::vector<QString>> &rows) {
	auto sheet = Data::DataSheet();
	sheet.setSheetName("Sheet1");
	sheet.setSheetData(rows);
	auto writer = Data::DataExcelDocument(path, true);
	return writer.createExcelFile({ &sheet });
}

// The dialogs' window with the storage the import history is kept in.
class ExcelTest : public test::dialogs::DialogsTest {
public:
	void SetUp() override {
		DialogsTest::SetUp();
		storageSettings = std::make_unique<Core::Settings>();
		storage = std::make_unique<Storage::Storage>(
			*storageSettings,
			std::make_unique<MemoryPasscodes>());
	}
	void TearDown() override {
		storage = nullptr;
		storageSettings = nullptr;
		DialogsTest::TearDown();
	}

	std::unique_ptr<Core::Settings> storageSettings;
	std::unique_ptr<Storage::Storage> storage;
};

} // namespace test::excel
