/*
 * Checks the rules of an Excel selection: how row and column choices are ordered, that copies
 * share nothing, and how the kinds fed by each column are written to JSON and read back. The kinds
 * are a list with one entry per column, and each column holds a list of maps from a graphics kind
 * to a number.
 */
#include "Data/data_excel_selected.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

namespace {

using Data::DataExcelSelected;
using Core::GraphicsType;
using Types = DataExcelSelected::ColumnTypes;
using Map = QMap<GraphicsType, int>;

TEST(ExcelSelected, RowsAndColumnsKeepTheirOrderRules) {
	auto selected = DataExcelSelected();
	EXPECT_TRUE(selected.firstRowAsHeader);
	EXPECT_EQ(selected.selectedSheet, 0);
	EXPECT_EQ(selected.verticalArrangement, 0);

	// Duplicates are dropped. The set is sorted, while columnOrder keeps the order of first
	// choice, so 3, 1, 3 gives 3, 1.
	selected.setColSelected(std::vector<int>{ 3, 1, 3 });
	EXPECT_EQ(selected.selectedColumns, (std::set<int>{ 1, 3 }));
	EXPECT_EQ(selected.columnOrder, (std::vector<int>{ 3, 1 }));
	selected.removeColSelected(3);
	EXPECT_EQ(selected.selectedColumns, (std::set<int>{ 1 }));
	EXPECT_EQ(selected.columnOrder, (std::vector<int>{ 1 }));

	selected.setRowSelected(std::set<int>{ 1, 2 });
	// Row choices add up over calls and come out sorted: 1, 2 and then 2, 5 give 1, 2, 5.
	selected.setRowSelected(std::set<int>{ 2, 5 });
	EXPECT_EQ(selected.rowSelected(), (std::vector<int>{ 1, 2, 5 }));

	selected.setSessionNewColumns({ 9 });
	// These columns are replaced instead of added to: 9 is gone. The order is kept and the second
	// 4 is dropped.
	selected.setSessionNewColumns({ 4, 2, 4 });
	EXPECT_EQ(selected.sessionNewColumns, (std::vector<int>{ 4, 2 }));

	const auto five = QList<Types>{ {}, {}, {}, {}, {} };
	selected.columnTypes = five;
	// Five columns have the indexes 0 to 4, so 7 and -1 are ignored and the list does not grow.
	selected.updateColSelectedType(7, { Map{ { GraphicsType::Text, 0 } } });
	selected.updateColSelectedType(-1, { Map{ { GraphicsType::Text, 0 } } });
	EXPECT_EQ(selected.columnTypes, five);
	selected.updateColSelectedType(4, { Map{ { GraphicsType::BarCode, 2 } } });
	EXPECT_EQ(selected.columnTypes[4], (Types{ Map{ { GraphicsType::BarCode, 2 } } }));
}

TEST(ExcelSelected, CopiesAreDeep) {
	auto original = DataExcelSelected();
	original.columnTypes = { { Map{ { GraphicsType::Text, 0 } } } };
	original.setColSelected(1);
	original.itemOrder.push_back({ 1, GraphicsType::Text, 0 });
	const auto copy = original.copy();
	// The copy is changed at each depth, the map value, the column's list and the plain vectors,
	// so sharing at any level would show in the original.
	copy->columnTypes[0][0][GraphicsType::Text] = 7;
	copy->columnTypes[0].push_back(Map());
	copy->setColSelected(2);
	copy->itemOrder[0].codeType = 3;
	EXPECT_EQ(original.columnTypes, (QList<Types>{ { Map{ { GraphicsType::Text, 0 } } } }));
	EXPECT_EQ(original.columnOrder, (std::vector<int>{ 1 }));
	EXPECT_EQ(original.itemOrder[0].codeType, 0);
}

TEST(ExcelSelected, KindsPerColumnRoundTripThroughJson) {
	auto selected = DataExcelSelected();
	selected.columnTypes = {
		{ Map{ { GraphicsType::Text, 0 } }, Map{ { GraphicsType::BarCode, 2 } } },
		{},
		{ Map{ { GraphicsType::QrCode, 0 } } },
	};
	const auto text = selected.convertColsTypesListToJsonString();
	EXPECT_TRUE(text.contains('\n'));
	// The text is indented, so it is made compact before comparing. Kind and number are both
	// written as strings: a barcode with 2 becomes {"9":"2"}.
	EXPECT_EQ(
		QJsonDocument::fromJson(text.toUtf8()).toJson(QJsonDocument::Compact),
		R"([[{"4":"0"},{"9":"2"}],[{"#":"#"}],[{"5":"0"}]])");

	auto read = DataExcelSelected();
	read.convertJsonStringToColsTypesList(text);
	// The marker of an empty column reads back as a column feeding
	// nothing, which is written as the marker again: one form.
	EXPECT_EQ(read.columnTypes, selected.columnTypes);
	EXPECT_EQ(read.convertColsTypesListToJsonString(), text);
}

// An empty object (what an empty column once came back as) is no element:
// it reads as a column feeding nothing and is written as the marker.
TEST(ExcelSelected, AnEmptyKindObjectIsWrittenAsTheMarker) {
	auto read = DataExcelSelected();
	read.convertJsonStringToColsTypesList(R"([[{}], [{}, {"9": "4"}]])");
	EXPECT_EQ(read.columnTypes, (QList<Types>{
		{},
		{ Map{ { GraphicsType::BarCode, 4 } } },
	}));
	// The same state set up in memory, to show that writing drops empty maps on its own and does
	// not rely on reading having done so.
	auto live = DataExcelSelected();
	live.columnTypes = { { Map() }, { Map(), Map{ { GraphicsType::BarCode, 4 } } } };
	for (const auto &written : {
			read.convertColsTypesListToJsonString(),
			live.convertColsTypesListToJsonString() }) {
		EXPECT_EQ(
			QJsonDocument::fromJson(written.toUtf8()).toJson(QJsonDocument::Compact),
			R"([[{"#":"#"}],[{"9":"4"}]])");
	}
}

TEST(ExcelSelected, ReadingKindsToleratesOddJson) {
	// Set before each read, so that a case can tell an untouched list from an emptied one.
	const auto before = QList<Types>{ { Map{ { GraphicsType::Rfid, 1 } } } };
	struct Case {
		const char *text;
		std::optional<QList<Types>> types;
	};
	// A root that is not an array changes nothing, while "[]" empties the list. Elements that are
	// not arrays are skipped, so three become two columns. Unreadable kinds and numbers become 0,
	// and the number 2 reads like the text "2". A "#" key makes the whole column empty, whatever
	// else its object holds.
	const auto cases = std::vector<Case>{
		{ R"({"4": "0"})", std::nullopt },
		{ "not json", std::nullopt },
		{ "", std::nullopt },
		{ R"([[{"9": "2"}], 5, [{"9": 2}]])", QList<Types>{
			{ Map{ { GraphicsType::BarCode, 2 } } },
			{ Map{ { GraphicsType::BarCode, 2 } } } } },
		{ R"([[{"x": "y"}, 3, {"14": true}]])", QList<Types>{
			{ Map{ { GraphicsType(0), 0 } }, Map{ { GraphicsType::Rfid, 0 } } } } },
		{ R"([[{"#": "#", "4": "0"}], []])", QList<Types>{ {}, {} } },
		{ "[]", QList<Types>() },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.text);
		auto selected = DataExcelSelected();
		selected.columnTypes = before;
		selected.convertJsonStringToColsTypesList(QString::fromUtf8(entry.text));
		EXPECT_EQ(selected.columnTypes, entry.types.value_or(before));
	}
}

} // namespace
