#pragma once

#include "Data/data_excel_selected.h"
#include "core/graphics_type.h"
#include "support/memory_book.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <set>
#include <vector>

namespace test {

// The book of a long session: a header and 500 rows of a name, a bar code
// value and a link.
[[nodiscard]] inline std::shared_ptr<Data::DataExcelDocument> SessionBook() {
	auto rows = std::vector<std::vector<QString>>{ { "Name", "Code", "Link" } };
	for (auto i = 1; i <= 500; ++i) {
		const auto n = QString::number(i);
		rows.push_back({
			"Item " + n,
			"KV-" + n.rightJustified(6, '0'),
			"https://korvid.example/l?id=" + n,
		});
	}
	return MemoryBook(rows);
}

// Every row of the session's book, its columns feeding a text, a bar code
// and a QR Code.
[[nodiscard]] inline std::shared_ptr<Data::DataExcelSelected> SessionBookEveryRow() {
	const auto kind = [](Core::GraphicsType type) {
		auto result = QMap<Core::GraphicsType, int>();
		result.insert(type, 0);
		return result;
	};
	auto rows = std::set<int>();
	for (auto row = 1; row <= 500; ++row) {
		rows.insert(row);
	}
	const auto result = std::make_shared<Data::DataExcelSelected>();
	result->firstRowAsHeader = true;
	result->selectedSheet = 0;
	result->setRowSelected(rows);
	result->setColSelected(std::vector<int>{ 0, 1, 2 });
	result->columnTypes = {
		{ kind(Core::GraphicsType::Text) },
		{ kind(Core::GraphicsType::BarCode) },
		{ kind(Core::GraphicsType::QrCode) },
	};
	return result;
}

} // namespace test
