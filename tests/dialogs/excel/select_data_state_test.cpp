/*
 * Exercises the bookkeeping behind the column choice of a sheet, with no widget involved. A state
 * is built from a mode and, where the test needs one, an earlier selection; loadSheet then sets
 * the starting checks, and toggles and kind changes work on top of those. Because loading decides
 * what is checked at first, tests that count on such a start load before they toggle. The results
 * are read back as column orders, as changes made in the session, or as a selection ready to be
 * stored.
 */
#include "dialogs/excel/select_data_state.h"

#include "Data/data_excel_document.h"

#include <gtest/gtest.h>

namespace {

using Dialog::SelectDataState;
using Kind = Core::GraphicsType;
using Types = SelectDataState::ColumnTypes;
using Order = SelectDataState::ItemOrder;

// Builds a loaded sheet in memory. The header is row 0 and counts in rowCount, so two data rows
// give a rowCount of 3. A data cell holds its row's number, counted from 0.
[[nodiscard]] Data::DataSheet Sheet(
		std::vector<QString> header,
		int dataRows = 2) {
	auto rows = std::vector<std::vector<QString>>{ header };
	for (auto i = 0; i != dataRows; ++i) {
		rows.push_back(std::vector<QString>(header.size(), QString::number(i)));
	}
	auto result = Data::DataSheet();
	result.setSheetData(rows);
	result.rowCount = int(rows.size());
	result.colCount = int(header.size());
	result.loaded = true;
	return result;
}

// Gives every kind an entry of its own, so the order of the pairs is the order of the resulting
// list, and comparing two lists compares that order too.
[[nodiscard]] Types Of(std::vector<std::pair<Kind, int>> kinds) {
	auto result = Types();
	for (const auto &[kind, code] : kinds) {
		result.push_back({ { kind, code } });
	}
	return result;
}

// Stands for a selection made earlier: one data row, the checked columns in the given order, and
// kinds indexed by column number, which is why callers pad the list with empty entries.
[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> Imported(
		std::vector<int> order,
		QList<Types> kinds = {}) {
	auto result = std::make_shared<Data::DataExcelSelected>();
	result->setRowSelected(1);
	result->setColSelected(order);
	result->columnTypes = kinds;
	return result;
}

TEST(SelectDataState, VisibleColumnsNormalisedAndFittedToTheSheet) {
	EXPECT_EQ(SelectDataState::Normalized({ 3, 1, 3, -2 }), (std::vector<int>{ 1, 3 }));
	struct Case {
		std::vector<int> stored;
		int columns;
		std::vector<int> expected;
	};
	// Stored columns the sheet lacks are dropped: { 1, 3 } on two columns leaves { 1 }. When none
	// is left, as with { 5, 7 } on three columns, all columns are visible. A sheet without columns
	// gives an empty list.
	for (const auto &c : {
			Case{ { 1, 3 }, 2, { 1 } },
			Case{ { 5, 7 }, 3, { 0, 1, 2 } },
			Case{ {}, 4, { 0, 1, 2, 3 } },
			Case{ { 1, 2 }, 0, {} },
			Case{ { -1 }, 2, { 0, 1 } } }) {
		auto state = SelectDataState(0, nullptr);
		state.setVisibleColumnIndexsForSheet(1, c.stored);
		EXPECT_EQ(state.normalizedVisibleColumnIndexsForSheet(1, c.columns), c.expected);
	}
}

TEST(SelectDataState, FirstImportChecksTheFirstNamedColumnOnly) {
	auto state = SelectDataState(0, nullptr);
	state.loadSheet(0, Sheet({ "", "Name", "Price" }));
	EXPECT_FALSE(state.isColumnEnabled(0));
	EXPECT_FALSE(state.isColumnChecked(0));
	EXPECT_TRUE(state.isColumnChecked(1));
	EXPECT_FALSE(state.isColumnChecked(2));
	EXPECT_EQ(state.getButtonsFromColumn(1), SelectDataState::TextKind());
	EXPECT_TRUE(state.getButtonsFromColumn(2).isEmpty());
	// An empty header disables the column, so even an explicit request to check it has no effect.
	state.toggleColumn(0, true);
	EXPECT_FALSE(state.isColumnChecked(0));
}

TEST(SelectDataState, CheckedOrderPutsTheUsersClicksFirst) {
	auto state = SelectDataState(0, nullptr);
	state.loadSheet(0, Sheet({ "a", "b", "c", "d", "", "f" }));
	// Loading has checked column 0. Taking it off and checking it again after 5 moves it behind 5,
	// so the order follows the clicks and not the column numbers.
	state.toggleColumn(0, false);
	state.toggleColumn(5, true);
	state.toggleColumn(0, true);
	state.toggleColumn(2, true);
	EXPECT_EQ(state.checkedColumnOrder(), (std::vector<int>{ 5, 0, 2 }));

	// A hidden column and a column without a name are left out.
	state.toggleColumn(4, true);
	state.setVisibleColumnIndexsForSheet(0, { 0, 2, 3, 4 });
	EXPECT_EQ(state.checkedColumnOrder(), (std::vector<int>{ 0, 2 }));

	state.setVisibleColumnIndexsForSheet(0, { 0, 1, 2, 3, 4, 5 });
	// Column 9 does not exist in the six columns and is dropped. The checked columns the call does
	// not name, 0 and 5, follow after 2 and stay checked.
	state.setCheckedColumnOrder({ 2, 9 });
	EXPECT_EQ(state.checkedColumnOrder(), (std::vector<int>{ 2, 0, 5 }));
}

TEST(SelectDataState, NewlyCheckedAgainstTheImportedColumns) {
	auto state = SelectDataState(2, Imported({ 1, 2 }));
	state.loadSheet(0, Sheet({ "a", "b", "c", "d", "e" }));
	ASSERT_TRUE(state.hasImportedSelectionForSheet(0));
	EXPECT_EQ(state.checkedColumnOrder(), (std::vector<int>{ 1, 2 }));
	EXPECT_TRUE(state.sessionNewCheckedColumns(0).empty());

	state.toggleColumn(4, true);
	EXPECT_EQ(state.sessionNewCheckedColumns(0), (std::vector<int>{ 4 }));
	state.toggleColumn(4, false);
	EXPECT_TRUE(state.sessionNewCheckedColumns(0).empty());

	// Column 1 was imported, yet unchecking and checking it again makes it count as new, together
	// with 3. Column 4 above, checked and unchecked, leaves no trace.
	state.toggleColumn(1, false);
	state.toggleColumn(1, true);
	state.toggleColumn(3, true);
	EXPECT_EQ(state.sessionNewCheckedColumns(0), (std::vector<int>{ 1, 3 }));

	// With no import to compare with, all checked columns are new, including column 0, which
	// loading checked by itself.
	auto first = SelectDataState(0, nullptr);
	first.loadSheet(0, Sheet({ "a", "b", "c" }));
	first.toggleColumn(2, true);
	EXPECT_EQ(first.sessionNewCheckedColumns(0), (std::vector<int>{ 0, 2 }));
}

TEST(SelectDataState, RemovedKindsAddedAgainAreReAdded) {
	auto kinds = QList<Types>{ {}, {}, {}, Of({ { Kind::Text, 0 }, { Kind::BarCode, 3 } }) };
	auto state = SelectDataState(2, Imported({ 3 }, kinds));
	state.loadSheet(0, Sheet({ "a", "b", "c", "d" }));
	EXPECT_EQ(state.getButtonsFromColumn(3).size(), 2);

	state.clearButtonsFromColumn(3, int(Kind::BarCode));
	EXPECT_TRUE(state.sessionReaddedItems(0).empty());
	// The kind returns with another code type, 5 for 3, and still counts as added again; the entry
	// carries code type 0 whichever was chosen.
	state.addColTypeToColumn(3, { { Kind::BarCode, 5 } });
	EXPECT_EQ(state.sessionReaddedItems(0), (std::vector<Order>{ { 3, Kind::BarCode, 0 } }));
	state.clearButtonsFromColumn(3, int(Kind::BarCode));
	EXPECT_TRUE(state.sessionReaddedItems(0).empty());
}

TEST(SelectDataState, ItemOrderKeepsFirstChoiceWithLatestCodeType) {
	auto selection = Imported({ 1, 2 }, { {}, Of({ { Kind::BarCode, 3 } }), Of({ { Kind::Text, 0 } }) });
	selection->itemOrder = { { 2, Kind::Text, 0 }, { 1, Kind::BarCode, 3 } };
	auto state = SelectDataState(2, selection);
	state.loadSheet(0, Sheet({ "a", "b", "c" }));
	// Column 2 loses Text and gains BarCode, so its old first place goes and the new kind joins at
	// the end, behind column 1.
	state.updateColTypesToColumn(2, Of({ { Kind::BarCode, 2 } }));
	EXPECT_EQ(state.itemSelectedOrder(), (std::vector<Order>{
		{ 1, Kind::BarCode, 3 },
		{ 2, Kind::BarCode, 2 },
	}));
	state.updateColTypesToColumn(1, Of({ { Kind::BarCode, 7 }, { Kind::Text, 0 } }));
	EXPECT_EQ(state.itemSelectedOrder(), (std::vector<Order>{
		{ 1, Kind::BarCode, 7 },
		{ 2, Kind::BarCode, 2 },
		{ 1, Kind::Text, 0 },
	}));
}

TEST(SelectDataState, RfidStaysInOneColumn) {
	auto state = SelectDataState(0, nullptr);
	state.loadSheet(0, Sheet({ "a", "b", "c", "d" }));
	state.updateColTypesToColumn(1, Of({ { Kind::Text, 0 }, { Kind::Rfid, 0 } }));
	state.toggleColumn(1, true);
	state.updateColTypesToColumn(2, Of({ { Kind::Rfid, 0 } }));
	state.toggleColumn(2, true);
	state.updateColTypesToColumn(3, Of({ { Kind::Rfid, 1 } }));
	state.toggleColumn(3, true);
	// Column 2 had RFID alone, so losing it leaves no kind and unchecks the column. Column 1 still
	// has Text and stays checked.
	state.clearRfidFromOtherColumn(3);
	EXPECT_EQ(state.getButtonsFromColumn(1), SelectDataState::TextKind());
	EXPECT_TRUE(state.isColumnChecked(1));
	EXPECT_FALSE(state.isColumnChecked(2));
	EXPECT_EQ(state.getButtonsFromColumn(3), Of({ { Kind::Rfid, 1 } }));
}

TEST(SelectDataState, CarryOverKeepsWhatTheSheetCannotJudge) {
	auto kinds = QList<Types>{ {}, {}, {}, {}, Of({ { Kind::QrCode, 1 } }), {}, {}, Of({ { Kind::Text, 0 } }) };
	auto state = SelectDataState(2, Imported({ 4, 1, 7 }, kinds));
	state.loadSheet(0, Sheet({ "a", "b", "c", "d", "e" }));
	// The sheet ends at column 4, so imported column 7 cannot be checked against it and is kept.
	// Column 4 was unchecked and goes, 1 keeps its place before 7 although it was toggled, and 3
	// joins last.
	state.toggleColumn(4, false);
	state.toggleColumn(1, false);
	state.toggleColumn(1, true);
	state.toggleColumn(3, true);
	const auto result = state.selectionForExcelFileSwitch(false);
	EXPECT_EQ(result->columnOrder, (std::vector<int>{ 1, 7, 3 }));
	EXPECT_FALSE(result->firstRowAsHeader);
	ASSERT_EQ(result->columnTypes.size(), 8);
	EXPECT_TRUE(result->columnTypes[4].isEmpty());
	EXPECT_EQ(result->columnTypes[3], SelectDataState::TextKind());
	EXPECT_EQ(result->columnTypes[7], Of({ { Kind::Text, 0 } }));
	EXPECT_TRUE(result->visibleColumns.empty());

	// Hidden in the sheet: its kinds and its place stay.
	auto hidden = SelectDataState(2, Imported({ 2 }, { {}, {}, Of({ { Kind::BarCode, 1 } }) }));
	hidden.setVisibleColumnIndexsForSheet(0, { 0, 1 });
	hidden.loadSheet(0, Sheet({ "a", "b", "c" }));
	const auto kept = hidden.selectionForExcelFileSwitch(true);
	EXPECT_EQ(kept->columnOrder, (std::vector<int>{ 2 }));
	EXPECT_EQ(kept->columnTypes[2], Of({ { Kind::BarCode, 1 } }));
}

TEST(SelectDataState, WriteSelectionTakesAtMostAThousandRows) {
	struct Case {
		int rows;
		bool refused;
		int selected;
	};
	for (const auto &c : {
			// The row count includes the header: 2 rows give one data row, 1001 give exactly 1000,
			// and 5000 are cut to 1000. Without a data row the write is refused.
			Case{ 0, true, 0 },
			Case{ 1, true, 0 },
			Case{ 2, false, 1 },
			Case{ 1001, false, 1000 },
			Case{ 5000, false, 1000 } }) {
		SCOPED_TRACE(c.rows);
		auto state = SelectDataState(0, nullptr);
		// For no rows the subtraction would give -1, which the loop in Sheet, running until i
		// equals the count, must not get.
		state.loadSheet(0, Sheet({ "a", "b" }, std::max(c.rows - 1, 0)));
		const auto result = state.writeSelection(true, 0, c.rows);
		EXPECT_EQ(result.refused, c.refused);
		EXPECT_EQ(int(state.selection()->selectedRows.size()), c.selected);
		if (!c.refused) {
			EXPECT_EQ(*state.selection()->selectedRows.begin(), 1);
			EXPECT_EQ(state.selection()->columnOrder, (std::vector<int>{ 0 }));
		}
	}

	auto none = SelectDataState(0, nullptr);
	none.loadSheet(0, Sheet({ "a", "b" }));
	none.toggleColumn(0, false);
	// A copy taken before the call, to show that a refused write leaves the kinds as they were.
	const auto before = none.selection()->columnTypes;
	EXPECT_TRUE(none.writeSelection(true, 0, 3).refused);
	EXPECT_EQ(none.selection()->columnTypes, before);
	EXPECT_TRUE(none.selection()->selectedRows.empty());
}

} // namespace
