/*
 * Drives the column picker and the sheet table as real widgets in a test window and checks what a
 * user would see: check states, geometry, painted pixels, and the cost of opening huge sheets. The
 * fixture's helpers build a dialog, show it in place of the one before and let pending events run,
 * so the tests read finished layouts. Expected sizes come mostly from the style values, so they
 * follow the interface scale. The parameterized fixture at the end repeats the opening steps once
 * per language to check that the texts fit.
 */
#include "dialogs/excel/select_columns.h"
#include "dialogs/excel/show_excel_content.h"

#include "excel_fixture.h"
#include "styles/style_Dialog.h"
#include "support/memory_use.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/slowness.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/scroll_area.h"
#include "widgets_extra/search_line_edit.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtWidgets/QCheckBox>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using test::dialogs::Flush;
using test::excel::Book;
using test::excel::Rows;

class SheetViewsTest : public test::excel::ExcelTest {
public:
	// Shows a picker over the given names, where `checked` holds column indexes. The box is handed
	// to `object_ptr`, so the returned pointer does not own it and must not be used once the
	// dialog is replaced or hidden.
	Dialog::SelectColumns *openPicker(
			std::vector<QString> names,
			std::vector<int> checked,
			Dialog::SelectColumns::Done done = nullptr) {
		const auto box = new Dialog::SelectColumns(
			std::move(names),
			0,
			std::move(checked),
			std::move(done),
			window.get());
		Dialog::show(
			object_ptr<Dialog::Content>(box),
			Dialog::LayerOption::ReplaceShown);
		Flush();
		return box;
	}
	Dialog::ShowExcelContent *openTable(
			std::vector<std::vector<QString>> rows,
			QSize windowSize) {
		return openTable(Book({ std::move(rows) }), windowSize);
	}
	// The window gets its size before the box is made, because the table derives its own size from
	// the window. The overload above only wraps plain rows into a document of one sheet.
	Dialog::ShowExcelContent *openTable(
			std::shared_ptr<Data::DataExcelDocument> document,
			QSize windowSize) {
		window->resize(windowSize);
		Flush();
		const auto box = new Dialog::ShowExcelContent(
			std::move(document),
			0,
			{},
			window.get());
		Dialog::show(
			object_ptr<Dialog::Content>(box),
			Dialog::LayerOption::ReplaceShown);
		// One round is not enough to rely on: handling events can post new ones, such as a
		// relayout after a resize, and the tests measure the final geometry.
		for (auto i = 0; i != 5; ++i) {
			Flush();
		}
		return box;
	}
};

// A user's click on a box of the grid: it reacts only to presses inside
// the content it has painted.
void ClickBox(Ui::CheckBox *box) {
	box->grab();
	test::dialogs::Click(box);
}

// With "x" searched, columns 0, 2 and 6 are shown and only 2 is checked, hence the partial state.
// The first click checks all three, the second clears them.
TEST_F(SheetViewsTest, SelectAllActsOnTheShownColumnsOnly) {
	// Declared before the picker because the callback writes to it by reference.
	auto result = std::vector<int>();
	const auto box = openPicker(
		{ "ax", "b", "cx", "d", "e", "f", "gx", "h", "i", "j" },
		{ 2 },
		[&](int, std::vector<int> columns) { result = columns; });
	box->searchField()->setText("x");
	// An assertion, not an expectation: the steps below make sense only if exactly the three
	// matching boxes are shown.
	ASSERT_EQ(box->shownBoxes().size(), 3u);
	EXPECT_EQ(box->selectAll()->checkState(), Qt::PartiallyChecked);

	box->selectAll()->click();
	EXPECT_EQ(box->selectAll()->checkState(), Qt::Checked);
	EXPECT_EQ(box->checkedColumns(), (std::vector<int>{ 0, 2, 6 }));
	for (const auto shown : box->shownBoxes()) {
		EXPECT_TRUE(shown->isChecked());
	}
	box->selectAll()->click();
	EXPECT_EQ(box->selectAll()->checkState(), Qt::Unchecked);
	EXPECT_TRUE(box->checkedColumns().empty());
	// The only checked columns were the three just cleared, so nothing is left to confirm.
	EXPECT_TRUE(box->confirmButton()->isDisabled());

	// A checked column hidden by the search keeps Confirm enabled, and the
	// result is in column order, not in click order.
	box->searchField()->setText(QString());
	// With the search empty, a box's position equals its column index. Clicking 4 before 1 is what
	// lets the final {1, 4} prove the ordering.
	ClickBox(box->shownBoxes()[4]);
	ClickBox(box->shownBoxes()[1]);
	box->searchField()->setText("x");
	// "Select all" reflects the shown columns alone: 1 and 4 are checked but hidden, so it reads
	// unchecked while Confirm stays enabled.
	EXPECT_EQ(box->selectAll()->checkState(), Qt::Unchecked);
	EXPECT_FALSE(box->confirmButton()->isDisabled());
	test::dialogs::Click(box->confirmButton());
	Flush();
	EXPECT_EQ(result, (std::vector<int>{ 1, 4 }));
}

TEST_F(SheetViewsTest, NoColumnsOrNoMatchLeaveNothingToConfirm) {
	// Index 0 is passed as checked although there is no column 0. It must not count as a
	// selection, or Confirm would be enabled with nothing behind it.
	const auto none = openPicker({}, { 0 });
	EXPECT_FALSE(none->selectAll()->isEnabled());
	EXPECT_EQ(none->selectAll()->checkState(), Qt::Unchecked);
	EXPECT_TRUE(none->confirmButton()->isDisabled());
	// The empty text belongs to a search without a match, not to a sheet without columns.
	EXPECT_TRUE(none->emptyText()->isHidden());

	const auto box = openPicker({ "Name", "Phone" }, { 1 });
	box->searchField()->setText("zzz");
	EXPECT_TRUE(box->shownBoxes().empty());
	EXPECT_FALSE(box->selectAll()->isEnabled());
	// Column 1 is still checked behind the search, so the choice can be confirmed even though no
	// box is visible.
	EXPECT_FALSE(box->confirmButton()->isDisabled());
	const auto grid = box->grid();
	const auto icon = box->emptyIcon()->geometry();
	const auto text = box->emptyText()->geometry();
	ASSERT_FALSE(box->emptyIcon()->isHidden());
	ASSERT_FALSE(box->emptyText()->isHidden());
	// An empty grid still takes the full height of the area, and the icon and text are centred
	// within that height.
	EXPECT_EQ(grid->height(), st::selectColumns.areaSize.height());
	EXPECT_LE(std::abs(icon.center().x() - grid->width() / 2), 1);
	EXPECT_LE(std::abs(text.center().x() - grid->width() / 2), 1);
	const auto above = icon.top();
	// `QRect::bottom()` is the last row of pixels inside the rectangle, hence the extra 1. In a
	// grid 100 high, a text at 60 that is 20 high has its bottom at 79 and leaves 20 pixels below.
	const auto below = grid->height() - text.bottom() - 1;
	// One pixel of slack allows for the rounding when the free height is odd.
	EXPECT_LE(std::abs(above - below), 1);
	EXPECT_LT(icon.bottom(), text.top());
}

// Checks the grid's rules on four sets of names: boxes stay inside the padding, follow reading
// order without overlapping, and wrap long names instead of running out of the row.
TEST_F(SheetViewsTest, GridWrapsNamesInsideTheFrame) {
	const auto longName = QString("A column title long enough to need ")
		+ "more than one line in a third of the row";
	const auto wordy = QString("word ").repeated(60).trimmed();
	struct Case {
		std::vector<QString> names;
		int rows; // 0: more than one
	};
	auto many = std::vector<QString>();
	for (auto i = 0; i != 40; ++i) {
		many.push_back(QString("Column %1").arg(i));
	}
	const auto cases = std::vector<Case>{
		{ { "a", "b", "c" }, 1 },
		{ { "a", longName, "c" }, 0 },
		{ { wordy, "b" }, 0 },
		{ many, 0 },
	};
	const auto &st = st::selectColumns;
	const auto available = st.size.width()
		- st.areaPadding.left()
		- st.areaPadding.right()
		- 2 * st.gridPadding;
	// A third of the row once the two gaps between three boxes are taken off: 320 available with
	// gaps of 10 gives (320 - 20) / 3 = 100.
	const auto minimum = (available - 2 * st.gridSpacing) / 3;
	for (const auto &c : cases) {
		const auto box = openPicker(c.names, {});
		const auto grid = box->grid();
		const auto boxes = box->shownBoxes();
		ASSERT_EQ(boxes.size(), c.names.size());
		// Boxes of one row share their top, so the number of distinct tops is the number of rows.
		auto tops = std::set<int>();
		auto previous = QRect();
		for (const auto shown : boxes) {
			const auto g = shown->geometry();
			tops.insert(g.top());
			EXPECT_GE(g.left(), st.gridPadding);
			EXPECT_LE(g.right(), grid->width() - st.gridPadding);
			EXPECT_LE(g.bottom(), grid->height() - st.gridPadding);
			// The first box has no predecessor: a default `QRect` is null.
			if (!previous.isNull()) {
				// Reading order: to the right on the row, or below it.
				EXPECT_TRUE((g.top() == previous.top() && g.left() > previous.right())
					|| g.top() > previous.bottom());
			}
			previous = g;
		}
		if (c.rows == 1) {
			EXPECT_EQ(tops.size(), 1u);
		} else {
			EXPECT_GT(tops.size(), 1u);
		}
		for (const auto shown : boxes) {
			if (shown->text() == longName) {
				// Narrowed and wrapped, not below a third of the row.
				EXPECT_GE(shown->width(), minimum);
				// The front box holds "a", a single line, and serves as the measure for a name
				// that wrapped. In the wordy case below, the back box "b" plays that part.
				EXPECT_GT(shown->height(), boxes.front()->height());
			} else if (shown->text() == wordy) {
				EXPECT_LE(shown->width(), available);
				EXPECT_GT(shown->height(), boxes.back()->height());
			}
		}
		// The dialog grows with the grid up to its limit; beyond it the
		// area scrolls.
		const auto area = box->scrollArea();
		// The area is never lower than its normal height, even for one row of boxes, and never
		// higher than its full height.
		EXPECT_EQ(area->height(), std::clamp(
			grid->height(),
			st.areaSize.height(),
			st.fullAreaSize.height()));
		EXPECT_LE(box->height(), st.fullSize.height());
		EXPECT_EQ(area->scrollTopMax() > 0, grid->height() > area->height());
		EXPECT_LE(area->geometry().bottom(), box->height());
	}
}

// The size has three regimes: the minimum for no sheet or few columns, the columns plus margins in
// between, and 70 % of the window as the ceiling. For a window of 1400 by 900 the ceiling is 980
// by 630, for 1000 by 700 it is 700 by 490.
TEST_F(SheetViewsTest, SheetTableSizeFollowsColumnsAndWindow) {
	const auto &st = st::excelContent;
	// The left and right margins together, scaled like the style values so that the sums hold at
	// other interface scales.
	const auto side = 2 * style::ConvertScale(30);
	struct Case {
		int columns; // -1: no sheet at all
		QSize window;
		QSize expected;
	};
	const auto min = st.minSize;
	const auto cases = std::vector<Case>{
		{ -1, { 1400, 900 }, min },
		{ 3, { 1400, 900 }, min },
		{ 4, { 1400, 900 }, { 4 * st.columnWidth + side, 630 } },
		{ 8, { 1400, 900 }, { 980, 630 } },
		{ 4, { 1000, 700 }, { 4 * st.columnWidth + side, 490 } },
		// Five columns and their margins do not fit: 70 % of the window,
		// which the table scrolls.
		{ 5, { 1000, 700 }, { 700, 490 } },
	};
	for (const auto &c : cases) {
		window->resize(c.window);
		const auto document = (c.columns < 0)
			? Book({})
			: Book({ Rows(2, c.columns) });
		// The box is never shown. Its size is asked for directly, so the window must already have
		// the size of the case.
		auto box = Dialog::ShowExcelContent(document, 0, {}, window.get());
		EXPECT_EQ(box.adaptiveContentSize(), c.expected) << c.columns;
	}
}

TEST_F(SheetViewsTest, FewColumnsFillTheWidthAndMoreKeepTheirWidth) {
	const auto &st = st::excelContent;
	for (const auto columns : { 1, 2, 3, 5 }) {
		const auto box = openTable(Rows(3, columns), QSize(1400, 900));
		const auto table = box->table();
		const auto viewport = table->viewport()->width();
		auto sum = 0;
		for (auto c = 0; c != columns; ++c) {
			sum += table->columnWidth(c);
		}
		if (columns <= 3) {
			EXPECT_EQ(sum, viewport) << columns;
			// The division drops the remainder, yet the sum above must equal the viewport exactly,
			// so later columns take the rest: at 1000 pixels and three columns the first gets 333
			// and the other two share 667.
			EXPECT_EQ(table->columnWidth(0), viewport / columns);
			EXPECT_FALSE(table->horizontalOverlay()->isVisibleTo(table));
		} else {
			EXPECT_EQ(sum, columns * st.columnWidth);
			// `isVisibleTo(table)` asks about the overlay's own state relative to the table,
			// whether or not the table itself is on screen.
			EXPECT_EQ(
				table->horizontalOverlay()->isVisibleTo(table),
				sum > viewport);
		}
	}
}

// When the data is shorter than the viewport, filler rows complete it and the viewport is a
// multiple of the row height. With rows of 40 and a viewport of 400, two data rows get eight
// fillers. Otherwise there are no fillers and the vertical overlay appears.
TEST_F(SheetViewsTest, ViewportHoldsWholeRowsAtEverySize) {
	const auto &st = st::excelContent;
	const auto h = st.rowHeight;
	const auto line = st.gridFg->c;
	struct Case {
		int dataRows;
		QSize window;
	};
	for (const auto &c : {
			Case{ 0, { 1400, 900 } },
			Case{ 2, { 1400, 900 } },
			Case{ 2, { 1000, 700 } },
			Case{ 2, { 820, 560 } },
			Case{ 60, { 1000, 700 } } }) {
		// The second title is empty, which makes column 1 the untitled one in the checks below.
		const auto box = openTable(Rows(c.dataRows, 5, { "a", "", "c", "d", "e" }), c.window);
		const auto table = box->table();
		const auto vh = table->viewport()->height();
		EXPECT_EQ(box->dataRowCount(), c.dataRows);
		EXPECT_GE(box->height(), st.minSize.height());
		if (c.dataRows * h < vh) {
			EXPECT_EQ(vh % h, 0) << vh;
			EXPECT_EQ(table->rowCount() * h, vh);
			EXPECT_FALSE(table->verticalOverlay()->isVisibleTo(table));
		} else {
			EXPECT_EQ(table->rowCount(), c.dataRows);
			EXPECT_TRUE(table->verticalOverlay()->isVisibleTo(table));
		}
		// The untitled column carries its flag to data and filler cells.
		const auto model = table->model();
		EXPECT_TRUE(model->headerData(1, Qt::Horizontal, Qt::UserRole).toBool());
		EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::UserRole).toBool());
		// The last row is a filler when the data leaves room, and a data row when it fills the
		// viewport. The expectations hold for both kinds.
		const auto last = table->rowCount() - 1;
		EXPECT_TRUE(model->index(last, 1).data(Qt::UserRole).toBool());
		EXPECT_FALSE(model->index(last, 0).flags() & Qt::ItemIsSelectable);

		// The grab: rounded corners whitened, a grid line at the end of
		// every whole row, the header filled by the column's kind.
		const auto image = table->grab().toImage();
		const auto v = table->viewport()->geometry();
		// The middle of the first column keeps the samples away from the vertical grid lines.
		const auto x = v.left() + table->columnWidth(0) / 2;
		EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::white));
		// A line is the last pixel of its row, so the first lies at top + h - 1. The bound leaves
		// out the line of the last whole row, which falls on the viewport's own bottom edge.
		for (auto y = v.top() + h - 1; y < v.bottom() - 2; y += h) {
			EXPECT_EQ(QColor(image.pixel(x, y)), line) << y;
			EXPECT_NE(QColor(image.pixel(x, y - h / 2)), line) << y;
		}
		const auto header = table->horizontalHeader()->height() / 2;
		EXPECT_EQ(QColor(image.pixel(x, header)), line);
		// `columnViewportPosition` counts from the viewport, while the image covers the whole
		// table, so the viewport's left edge is added.
		const auto untitled = v.left() + table->columnViewportPosition(1)
			+ table->columnWidth(1) / 2;
		EXPECT_EQ(QColor(image.pixel(untitled, header)), st.headerBg->c);
		Dialog::hideDialog();
		Flush();
	}
}

// A sheet of two cells far apart costs the table what its cells hold, not
// the range they span: it opens within 2 s and 64 MiB over what a clean
// sheet left, both cells in place.
TEST_F(SheetViewsTest, TwoCellsFarApartOpenWithinBounds) {
	// Under AddressSanitizer freed memory stays resident and the work
	// takes some times longer: neither shows the table's own bounds.
	constexpr auto kBoundsShown = test::PeakMemoryShowsBounds();
	constexpr auto kMaxMilliseconds = 2000;
	// 64 MiB in bytes, computed as a 64-bit value like the memory figures it is compared with.
	constexpr auto kMaxGrowth = qint64(64) << 20;
	struct Case {
		const char *name;
		std::function<std::shared_ptr<Data::DataExcelDocument>()> make;
		int rows;
		int columns;
		QString first;
		QString last;
	};
	const auto cases = std::vector<Case>{
		{
			"xls: 65,536 rows of 152 columns",
			[] {
				return std::make_shared<Data::DataExcelDocument>(QString(
					KORVID_FUZZ_CORPUS "/xls/biff8-two-cells-far-apart.xls"));
			},
			65536,
			152,
			"first",
			"last",
		},
		{
			"1,048,576 rows of 16,384 columns, the largest range of .xlsx",
			[] {
				// All rows but the first and last stay empty, and only the last has 16,384 cells.
				// The sheet's column count must therefore come from its widest row, not from the
				// first.
				auto rows = std::vector<std::vector<QString>>(1048576);
				rows.front() = { "a" };
				rows.back() = std::vector<QString>(16384);
				rows.back().back() = "z";
				return Book({ rows });
			},
			1048576,
			16384,
			"a",
			"z",
		},
	};
	const auto size = QSize(1400, 900);
	// What any table costs once: styles, fonts, the layer.
	openTable(Rows(3, 4), size);
	Dialog::hideDialog();
	Flush();
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		auto document = c.make();
		ASSERT_EQ(document->sheetCount, 1);
		const auto &sheet = document->sheetData(0);
		ASSERT_TRUE(sheet.loaded);
		ASSERT_EQ(sheet.rowCount, c.rows);
		ASSERT_EQ(sheet.colCount, c.columns);

		// The document is already loaded here, so reading it counts neither as time nor as growth.
		// The peak is reset before the baseline is taken.
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		auto timer = QElapsedTimer();
		timer.start();
		const auto box = openTable(std::move(document), size);
		const auto table = box->table();
		const auto model = table->model();
		// The far corner, scrolled to and painted.
		const auto corner = model->index(c.rows - 2, c.columns - 1);
		table->scrollTo(corner);
		const auto image = table->grab().toImage();
		const auto elapsed = timer.elapsed();
		// Measured from the peak, so memory that was taken and released while opening, scrolling
		// or painting counts too.
		const auto growth = test::PeakResidentMemory() - before;

		EXPECT_FALSE(image.isNull());
		EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(corner)));
		EXPECT_EQ(box->dataRowCount(), c.rows - 1);
		EXPECT_EQ(model->rowCount(), c.rows - 1);
		ASSERT_EQ(model->columnCount(), c.columns);
		EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), c.first);
		EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::UserRole).toBool());
		EXPECT_TRUE(model->headerData(1, Qt::Horizontal, Qt::UserRole).toBool());
		EXPECT_EQ(model->index(c.rows - 2, c.columns - 1).data().toString(), c.last);
		EXPECT_EQ(model->index(c.rows - 2, c.columns - 2).data().toString(), QString());
		// The flag follows the title, not the cell: the far column has no title, so its one filled
		// cell carries the flag as well.
		EXPECT_TRUE(model->index(c.rows - 2, c.columns - 1).data(Qt::UserRole).toBool());
		// Without usable bounds the case still runs and checks every cell. Only the two limits are
		// skipped.
		if (kBoundsShown) {
			EXPECT_LT(elapsed, test::Scaled(kMaxMilliseconds));
			EXPECT_LT(growth, kMaxGrowth) << growth;
		}
		Dialog::hideDialog();
		Flush();
	}
}

class SheetViewsTextFit
	: public SheetViewsTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
public:
	// The base comes first because it provides the window that is resized here. The language is
	// switched before any dialog is built, so the texts are laid out in it from the start.
	void SetUp() override {
		SheetViewsTest::SetUp();
		_lang.switchToCustomFile(QString::fromLatin1(GetParam().file));
		window->resize(style::ConvertScale(800), style::ConvertScale(600));
	}

	// Adds one failure per text that does not fit, naming the language and the view, instead of
	// stopping at the first. `root` must lie inside the test window, since its parent is mapped to
	// window coordinates.
	void expectFits(QWidget *root, const char *what) {
		test::Settle(root->window());
		for (const auto &problem : test::TextFitProblems(root, test::ReadOwnLabel)) {
			ADD_FAILURE() << GetParam().code << ", " << what << ": "
				<< problem.toStdString();
		}
		// Nothing of the box lies outside the window it is shown in.
		const auto layer = root->parentWidget();
		EXPECT_TRUE(window->rect().contains(
			QRect(layer->mapTo(window.get(), QPoint()), layer->size())))
			<< what;
	}
};

TEST_P(SheetViewsTextFit, ColumnPickerAndSheetTable) {
	const auto picker = openPicker({ "Name", "Phone", "Address" }, { 0 });
	// The picker's parent is passed, so whatever surrounds the content within it is checked along
	// with the content.
	expectFits(picker->parentWidget(), "column picker");
	picker->searchField()->setText("zzz");
	expectFits(picker->parentWidget(), "column picker without a match");
	Dialog::hideDialog();
	Flush();

	const auto table = openTable(
		Rows(3, 4),
		QSize(style::ConvertScale(800), style::ConvertScale(600)));
	expectFits(table->parentWidget(), "sheet table");
}

// The language code becomes part of the test name, so the codes must be unique and use only
// characters that gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(
	Languages,
	SheetViewsTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
