/*
 * Checks how a table record is read into an element and written back: default values, spans,
 * fonts, alignment, scaling, limits on the counts and the lock. Some tests put the table on a
 * canvas, for geometry, selection or the overlay; the others call Read, which hands back a table
 * outside a scene. Records start from the generated grid and have single fields changed, so each
 * case differs from a valid record only in what it tests. A refused record shows up as a null
 * table.
 */
#include "table_fixture.h"

#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_font.h"
#include "Graphics/Item/table_helper.h"
#include "Graphics/Item/table_overlay.h"
#include "support/test_integration.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using nlohmann::json;

std::unique_ptr<Table> Read(const json &record, double ratio = 1.) {
	auto context = ReadContext();
	context.ratio = ratio;
	auto built = BuildFromRecord(record, context);
	// The caller owns the table. Null stands for a record that could not be built, so tests assert
	// on it before use.
	return std::unique_ptr<Table>(dynamic_cast<Table*>(built.release()));
}

// Returns a reference into the record, so an assignment through it changes the record itself. A
// cell that is not there throws, which keeps a mistyped position from passing unnoticed.
json &Cell(json &record, int row, int column) {
	for (auto &cell : record["formAttribution"]) {
		if (cell["rowNum"] == row && cell["colNum"] == column) {
			return cell;
		}
	}
	throw std::runtime_error("no cell");
}

TEST(TableRecord, ANewTableIsTwoByTwoOfDefaultCells) {
	auto f = TableCanvas();
	const auto table = f.table;
	ASSERT_EQ(table->rowCount(), 2);
	ASSERT_EQ(table->columnCount(), 2);
	EXPECT_EQ(f.rowHeights(), (std::vector{ 40, 40 }));
	EXPECT_EQ(f.columnWidths(), (std::vector{ 80, 80 }));
	for (auto r = 0; r != 2; ++r) {
		for (auto c = 0; c != 2; ++c) {
			const auto item = table->item(r, c);
			ASSERT_NE(item, nullptr);
			EXPECT_EQ(item->text(), QString());
			EXPECT_EQ(item->font().family(), QString(kDefaultFontFamily));
			EXPECT_EQ(item->font().pixelSize(), 22);
			EXPECT_EQ(item->textAlignment(), 132);
			EXPECT_DOUBLE_EQ(cellLineSpacing(item), 1.);
		}
	}
	EXPECT_EQ(table->contentRect().size(), QSizeF(160., 80.));
	// The element holds the cells, the widget's room around them, one
	// pixel on each side and the frame margins.
	const auto vm = f.widget()->cellsMargins();
	// The 22 is one pixel on each side plus twice the margin of 10, and that margin also puts the
	// corner at -10, -10.
	EXPECT_EQ(table->rect(), QRectF(
		-10.,
		-10.,
		160. + vm.left() + vm.right() + 22.,
		80. + vm.top() + vm.bottom() + 22.));
	// Two columns at most 40..800 wide, two rows likewise.
	EXPECT_EQ(table->minimumSize(), QSizeF(
		vm.left() + vm.right() + 80. + 20.,
		vm.top() + vm.bottom() + 80. + 20.));
	// Two columns of 800 make the 1600, and the 20 is the margins; the extra pixel on each side is
	// not counted in the limits.
	EXPECT_EQ(table->maximumSize().width(), vm.left() + vm.right() + 1600. + 20.);
}

TEST(TableRecord, AThreeByThreeWithATwoByTwoSpanRoundTrips) {
	auto f = TableCanvas(TableRecord(3, 3));
	ASSERT_NE(f.table, nullptr);
	f.table->setSpan(0, 0, 2, 2);
	// This cell lies under the span. Its font is changed to show that a covered cell keeps its own
	// data through writing and reading.
	auto serif = f.table->item(1, 1)->font();
	serif.setFamily("DejaVu Serif");
	f.table->item(1, 1)->setFont(serif);
	auto bold = f.table->item(2, 2)->font();
	bold.setBold(true);
	bold.setItalic(true);
	bold.setPixelSize(18);
	f.table->item(2, 2)->setFont(bold);
	f.table->item(2, 0)->setTextAlignment(int(Qt::AlignRight));
	f.table->setItemLineSpacing(f.table->item(0, 2), 1.5);

	const auto written = f.table->serialization();
	const auto &cells = written["formAttribution"];
	// Of nine cells the span covers three, which are written inside the start cell's merge list
	// and not in the main list.
	ASSERT_EQ(cells.size(), 6u);
	auto order = std::vector<std::pair<int, int>>();
	for (const auto &cell : cells) {
		order.emplace_back(cell["rowNum"].get<int>(), cell["colNum"].get<int>());
	}
	EXPECT_EQ(order, (std::vector<std::pair<int, int>>{
		{ 0, 0 }, { 0, 2 }, { 1, 2 }, { 2, 0 }, { 2, 1 }, { 2, 2 } }));
	// The covered cells come row by row without the start cell: 0,1 then 1,0 then 1,1. Their own
	// merge lists are empty, so the nesting ends after one level.
	const auto &merged = cells[0]["formItemMerge"];
	ASSERT_EQ(merged.size(), 3u);
	EXPECT_EQ(merged[0]["colNum"], 1);
	EXPECT_EQ(merged[1]["rowNum"], 1);
	EXPECT_EQ(merged[2]["text"], "1,1");
	EXPECT_EQ(merged[2]["formItemMerge"], json::array());
	EXPECT_EQ(written["rowNumbers"], 3);
	// Json compares 3 and 3.0 as equal, so the number types need checks of their own.
	EXPECT_TRUE(written["rowNumbers"].is_number_integer());
	EXPECT_TRUE(written["zIndex"].is_number_float());
	EXPECT_TRUE(written["x"].is_number_float());
	// After the merge, index 3 is the cell at 2,0 and index 5 the one at 2,2.
	EXPECT_EQ(cells[3]["horizontalAlign"], 2);
	EXPECT_EQ(cells[5]["isBold"], true);
	EXPECT_EQ(cells[5]["fontSize"], 18);

	auto back = TableCanvas(written);
	ASSERT_NE(back.table, nullptr);
	EXPECT_EQ(back.texts(), f.texts());
	EXPECT_EQ(back.spans(), (QStringList{ "0,0:2x2" }));
	EXPECT_EQ(back.rowHeights(), f.rowHeights());
	EXPECT_EQ(back.columnWidths(), f.columnWidths());
	EXPECT_EQ(back.table->sceneContentRect(), f.table->sceneContentRect());
	EXPECT_EQ(back.table->item(1, 1)->font().family(), "DejaVu Serif");
	EXPECT_TRUE(back.table->item(2, 2)->font().bold());
	EXPECT_TRUE(back.table->item(2, 2)->font().italic());
	EXPECT_EQ(back.table->item(2, 0)->textAlignment(), int(Qt::AlignRight));
	EXPECT_DOUBLE_EQ(cellLineSpacing(back.table->item(0, 2)), 1.5);
	// The laid-out lines come back as the stored lines, drawn as they are.
	const auto cell = back.table->item(0, 2);
	EXPECT_TRUE(jsonInitDrawState(cell));
	EXPECT_EQ(cell->data(kStringListRole).toStringList(), (QStringList{ "0,2" }));
	// Writing the table again gives the same record, so repeated saving and loading does not
	// drift.
	EXPECT_EQ(back.table->serialization(), written);
}

TEST(TableRecord, AlignmentsAndStackingReadAndWriteByTheirTables) {
	struct Case {
		int read;
		int alignment;
		int written;
	};
	// Values outside 0 to 3 read like 1 and are written back as 1, so the unknown number does not
	// survive a save.
	for (const auto &[read, alignment, written] : {
			Case{ 0, int(Qt::AlignLeft), 0 },
			Case{ 1, 132, 1 },
			Case{ 2, int(Qt::AlignRight), 2 },
			Case{ 3, int(Qt::AlignJustify), 3 },
			Case{ 7, 132, 1 },
			Case{ -1, 132, 1 } }) {
		auto record = TableRecord(1, 1);
		Cell(record, 0, 0)["horizontalAlign"] = read;
		const auto table = Read(record);
		ASSERT_NE(table, nullptr);
		EXPECT_EQ(table->item(0, 0)->textAlignment(), alignment) << read;
		const auto out = table->serialization()["formAttribution"][0];
		EXPECT_EQ(out["horizontalAlign"], written) << read;
	}
	// Reading raises 0, 1 and -5 by one but keeps 2, so stored values 1 and 2 end up at the same
	// height.
	for (const auto &[z, expected] : {
			std::pair{ 0, 1 }, { 1, 2 }, { 2, 2 }, { -5, -4 } }) {
		auto record = TableRecord(1, 1);
		record["zIndex"] = z;
		const auto table = Read(record);
		ASSERT_NE(table, nullptr);
		EXPECT_EQ(table->zValue(), expected) << z;
	}
}

TEST(TableRecord, FontsComeByFamilyThenByDownloadedRecord) {
	auto hooks = Graphics::EditorHooks();
	hooks.remoteFontById = [](int id) -> std::optional<Database::Dao::RemoteFont> {
		if (id == 7) {
			return Database::Dao::RemoteFont(7, "Remote", "remote.ttf", "DejaVu Serif", "https://fonts.example/7");
		}
		return std::nullopt;
	};
	hooks.remoteFontByFamily = [](const QString &family) -> std::optional<Database::Dao::RemoteFont> {
		if (family == "DejaVu Serif") {
			return Database::Dao::RemoteFont(7, "Remote", "remote.ttf", "DejaVu Serif", "https://fonts.example/7");
		}
		return std::nullopt;
	};
	// The guard has to live until the end of the test, because each Read below relies on these
	// hooks.
	const auto guard = HooksGuard(hooks);
	struct Case {
		std::string name;
		json id;
		QString family;
	};
	// An installed family wins over the id, so the first case ignores 7. Otherwise the id decides,
	// as a number or as a string, and an id without a record falls back to the default family.
	for (const auto &[name, id, family] : {
			Case{ "DejaVu Sans", 7, "DejaVu Sans" },
			Case{ "No Such Face", 7, "DejaVu Serif" },
			Case{ "No Such Face", "7", "DejaVu Serif" },
			Case{ "No Such Face", 8, kDefaultFontFamily } }) {
		auto record = TableRecord(1, 1);
		Cell(record, 0, 0)["fontName"] = name;
		Cell(record, 0, 0)["fontId"] = id;
		const auto table = Read(record);
		ASSERT_NE(table, nullptr);
		EXPECT_EQ(table->item(0, 0)->font().family(), family) << name;
	}
	auto record = TableRecord(1, 1);
	Cell(record, 0, 0)["fontName"] = "No Such Face";
	Cell(record, 0, 0)["fontId"] = 7;
	// The element is copied out of the temporary record, so it stays valid after this line. The
	// table holds the family that was really used, and the written name, id and address are those
	// of that font's record.
	const auto out = Read(record)->serialization()["formAttribution"][0];
	EXPECT_EQ(out["fontName"], "DejaVu Serif");
	EXPECT_EQ(out["fontId"], 7);
	EXPECT_EQ(out["fontUrl"], "https://fonts.example/7");
	// Without the family in the database the id must be there.
	Cell(record, 0, 0).erase("fontId");
	EXPECT_EQ(Read(record), nullptr);
}

TEST(TableRecord, TheRatioScalesSizesButNotLetterSpacing) {
	for (const auto &[ratio, pixels, width] : {
			// Sizes are cut down to whole numbers: 81 * 1.5 = 121.5 gives 121 and 81 * 0.5 = 40.5
			// gives 40. The font goes from 22 to 33 or 11, while the letter spacing stays 3.
			std::tuple{ 1.5, 33, 121 },
			std::tuple{ 0.5, 11, 40 } }) {
		auto record = TableRecord(1, 1, 81);
		Cell(record, 0, 0)["letterSpaces"] = 3.;
		const auto table = Read(record, ratio);
		ASSERT_NE(table, nullptr);
		const auto font = table->item(0, 0)->font();
		EXPECT_EQ(font.pixelSize(), pixels) << ratio;
		EXPECT_DOUBLE_EQ(font.letterSpacing(), 3.) << ratio;
		EXPECT_EQ(table->columnWidth(0), width) << ratio;
	}
}

TEST(TableRecord, CountsAreReadWholeAndBadRecordsAreSkipped) {
	// Twelve columns are legal in a file; everything reads and the
	// overlay keeps a place for each boundary.
	auto wide = TableCanvas(TableRecord(2, 12, 50));
	ASSERT_NE(wide.table, nullptr);
	EXPECT_EQ(wide.table->columnCount(), 12);
	EXPECT_EQ(wide.texts().back(), "1,11");
	wide.selectTable();
	EXPECT_EQ(wide.table->overlayItem()->columnInsertPoints().size(), 13u);
	// The end is included because 12 columns have 13 boundaries. As columns come first in the
	// hover index, it equals the column number.
	for (auto i = 0; i <= 12; ++i) {
		wide.table->overlayItem()->checkHover(
			wide.table->overlayItem()->columnInsertPoints()[i].center());
		EXPECT_EQ(wide.table->overlayItem()->hoverIndex(), i);
	}

	// The log is emptied first, so the four lines counted below come from the four refused
	// records.
	test::InstallIntegration().clear();
	for (const auto &[key, value] : {
			std::pair{ "rowNumbers", -1 },
			{ "columnNumbers", -2 },
			{ "rowNumbers", 101 },
			{ "columnNumbers", 1000000 } }) {
		auto record = TableRecord(1, 1);
		record[key] = value;
		EXPECT_EQ(Read(record), nullptr) << key << value;
	}
	const auto lines = test::InstallIntegration().mainLines();
	ASSERT_EQ(lines.size(), 4);
	EXPECT_TRUE(lines[0].contains("rowNumbers")) << lines[0].toStdString();

	// Cells outside the counts are left out.
	auto record = TableRecord(2, 2);
	// Only the count is lowered; the list still holds the cells of row 1, which now lie outside
	// and are dropped.
	record["rowNumbers"] = 1;
	const auto small = Read(record);
	ASSERT_NE(small, nullptr);
	EXPECT_EQ(small->rowCount(), 1);
	EXPECT_EQ(small->item(0, 1)->text(), "0,1");
}

TEST(TableRecord, TheLockArrivesQueuedAndNeverReachesAGoneTable) {
	auto record = TableRecord(1, 1);
	record["locked"] = true;
	{
		// This table is destroyed while its lock is still waiting in the event queue. The later
		// processEvents must pass over it and lock only the second table.
		const auto gone = Read(record);
		ASSERT_NE(gone, nullptr);
	}
	const auto table = Read(record);
	// Read returns before the event loop has run, so the table is still unlocked here; code that
	// needs the lock has to let events run first.
	EXPECT_FALSE(table->isLocked());
	QCoreApplication::processEvents();
	EXPECT_TRUE(table->isLocked());
}

} // namespace
