/*
 * Drives the import dialog and its pickers as a user would, with real widgets and small workbooks.
 * The fixture shows a dialog, waits until its rows are built, its lock is off and its preview is
 * idle, and only then lets a test click or read. The dialog's callbacks record their results in
 * the fixture, so a test can tell an accepted selection from a refused or cancelled one. Dialogs
 * delete themselves on closing and are therefore watched through guarded pointers. The last tests
 * cover the layout arithmetic of tags and popups, the column picker and the sheet viewer.
 */
#include "dialogs/excel/select_data.h"

#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/scene_services.h"
#include "dialogs/excel/column_rows.h"
#include "dialogs/excel/excel_bind_list.h"
#include "dialogs/excel/excel_services.h"
#include "dialogs/excel/select_column_types.h"
#include "dialogs/excel/select_columns.h"
#include "dialogs/excel/show_excel_content.h"
#include "excel_fixture.h"
#include "graphics_fixture.h"
#include "styles/style_window.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/text_fit.h"
#include "Data/data_import.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/checkbox.h"
#include "widgets_extra/search_line_edit.h"

#include <QtCore/QFile>
#include <QtGui/QFontInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using Dialog::SelectData;
using test::dialogs::Flush;
using test::dialogs::WaitUntil;
using test::excel::Book;
using test::excel::Rows;
using Kind = Core::GraphicsType;

// A label bound to column 0 as text.
[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> Seeded() {
	auto result = std::make_shared<Data::DataExcelSelected>();
	// Row 1 is the first data row, as row 0 is the header.
	result->setRowSelected(1);
	result->setColSelected(0);
	result->columnTypes.push_back({ { { Kind::Text, 0 } } });
	return result;
}

// Holds what the last accepted dialog handed over. The call count tells a refused OK, which leaves
// it at 0, from one that went through, and a loop over cases resets the whole struct before a new
// round.
struct Confirmed {
	int calls = 0;
	std::shared_ptr<Data::DataExcelSelected> selection;
	bool switched = false;
};

class SelectDataTest : public test::excel::ExcelTest {
public:
	// Shows the dialog over a document already in memory and returns once it has settled. Without
	// a selection it starts from Seeded(), so column 0 is checked. The result turns null when the
	// dialog is deleted, which is how tests see that it closed.
	QPointer<SelectData> open(
			std::shared_ptr<Data::DataExcelDocument> document,
			std::shared_ptr<Data::DataExcelSelected> selection = nullptr,
			bool rebind = false) {
		const auto box = new SelectData(
			document,
			selection ? selection : Seeded(),
			[this](auto, auto selection, bool switched) {
				++confirmed.calls;
				confirmed.selection = selection;
				confirmed.switched = switched;
			},
			[this] { ++cancels; },
			window.get(),
			rebind);
		box->setEditorScene(canvasHolder->scene());
		// Ownership passes to the layer here, so from now on the box may be deleted by it and is
		// reached only through the guarded pointer below.
		Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::ReplaceShown);
		const auto result = QPointer<SelectData>(box);
		// The null test comes first because settled() reads through the pointer; a dialog that
		// closes while loading ends the wait instead of being read after deletion.
		EXPECT_TRUE(waitFor([&] { return !result || settled(result); }));
		return result;
	}
	// Goes through a real workbook on disk, so reading the file is part of the test. The path is
	// the same on every call and a second call in one test replaces the first book. No selection
	// is passed in, so the starting checks come from the dialog itself.
	QPointer<SelectData> openFile(
			bool firstImport,
			const std::vector<std::vector<QString>> &rows) {
		const auto path = _dir.path() + "/book.xlsx";
		EXPECT_TRUE(test::excel::WriteBook(path, rows));
		const auto box = new SelectData(
			firstImport,
			"book.xlsx",
			path,
			nullptr,
			[this](auto, auto selection, bool switched) {
				++confirmed.calls;
				confirmed.selection = selection;
				confirmed.switched = switched;
			},
			[this] { ++cancels; },
			window.get(),
			false);
		box->setEditorScene(canvasHolder->scene());
		Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::ReplaceShown);
		const auto result = QPointer<SelectData>(box);
		EXPECT_TRUE(waitFor([&] { return !result || settled(result); }));
		return result;
	}
	// Runs the event loop until the condition holds.
	[[nodiscard]] bool waitFor(const std::function<bool()> &condition) const {
		return WaitUntil(condition);
	}
	// All three must hold at once: rows are added in steps, an edit can lock the dialog, and the
	// preview loads after a delay. The pointer must not be null.
	[[nodiscard]] static bool settled(const QPointer<SelectData> &box) {
		return box->rowsBuilt()
			&& !box->isInteractionLocked()
			&& box->previewIdle();
	}

	void SetUp() override {
		ExcelTest::SetUp();
		canvasHolder = std::make_unique<test::graphics::Canvas>();
	}
	void TearDown() override {
		// The dialog goes first, and Flush lets its deletion happen, because it was given the
		// scene of the canvas that is destroyed next. The base fixture is torn down last, since
		// its window is the dialog's parent.
		Dialog::hideDialog();
		Flush();
		canvasHolder = nullptr;
		ExcelTest::TearDown();
	}

	// Held by pointer so that a test can put a canvas of another size in its place.
	std::unique_ptr<test::graphics::Canvas> canvasHolder;
	Confirmed confirmed;
	int cancels = 0;
};

TEST_F(SelectDataTest, FirstImportChecksTheFirstNamedColumn) {
	const auto box = openFile(true, Rows(3, 3, { "", "Name", "Price" }));
	ASSERT_TRUE(box);
	EXPECT_EQ(box->openMode(), 0);
	const auto rows = box->builtRows();
	ASSERT_EQ(rows.size(), 3u);
	// The nameless column cannot be checked and shows a notice instead. The check therefore falls
	// on column 1, the first one with a name, which gets a single tag.
	EXPECT_FALSE(rows[0]->checkBox()->isEnabled());
	EXPECT_NE(rows[0]->disabledNotice(), nullptr);
	EXPECT_TRUE(rows[1]->checkBox()->isChecked());
	ASSERT_EQ(rows[1]->tags().size(), 1u);
	EXPECT_FALSE(rows[2]->checkBox()->isChecked());
	EXPECT_EQ(box->allCheckBox()->checkState(), Qt::PartiallyChecked);

	// Checking gives the text tag, shown in place of the prompt.
	rows[2]->checkBox()->click();
	Flush();
	EXPECT_TRUE(rows[2]->checkBox()->isChecked());
	EXPECT_EQ(box->state().getButtonsFromColumn(2).size(), 1);
	ASSERT_EQ(rows[2]->tags().size(), 1u);
	EXPECT_TRUE(rows[2]->tags().front()->isVisible());
	EXPECT_TRUE(rows[2]->tags().front()->parentWidget()->isVisible());
	EXPECT_GT(rows[2]->tags().front()->parentWidget()->width(), 0);
	EXPECT_TRUE(rows[2]->typeField()->text().isEmpty());
	// The column without a name counts as unchecked.
	EXPECT_EQ(box->allCheckBox()->checkState(), Qt::PartiallyChecked);
	// Closing the only tag takes away the column's last kind, and with it the check.
	test::dialogs::Click(rows[2]->tags().front()->closeButton());
	Flush();
	EXPECT_FALSE(rows[2]->checkBox()->isChecked());
	EXPECT_TRUE(rows[2]->tags().empty());
}

TEST_F(SelectDataTest, SheetIndexIsClampedIntoTheDocument) {
	auto selection = Seeded();
	// The book has sheets 0 to 2, so 5 becomes 2, whose three columns give the three rows. The
	// caller's selection still says 5, as the dialog changes its own copy.
	selection->selectedSheet = 5;
	const auto box = open(Book({ Rows(1, 1), Rows(1, 2), Rows(1, 3) }), selection);
	ASSERT_TRUE(box);
	EXPECT_EQ(box->sheetBox()->currentIndex(), 2);
	EXPECT_EQ(box->selection()->selectedSheet, 2);
	EXPECT_EQ(selection->selectedSheet, 5);
	EXPECT_EQ(box->builtRows().size(), 3u);

	const auto empty = open(Book({}));
	ASSERT_TRUE(empty);
	// With no sheet to choose the index is -1. OK is then refused and the callback does not run.
	EXPECT_EQ(empty->selection()->selectedSheet, -1);
	EXPECT_TRUE(empty->filePreviewButton()->isHidden());
	EXPECT_TRUE(empty->columnConfigButton()->isHidden());
	empty->okClicked();
	Flush();
	EXPECT_EQ(confirmed.calls, 0);
}

namespace WarningsOfArg {

QStringList Seen;
QtMessageHandler Previous = nullptr;

// Qt takes a plain function as message handler, so it cannot capture anything, and what it
// collects lives in the namespace variables above. Messages still go on to the handler that was
// installed before.
void Keep(QtMsgType type, const QMessageLogContext &context, const QString &text) {
	if (text.contains("QString::arg")) {
		Seen.push_back(text);
	}
	if (Previous) {
		Previous(type, context, text);
	}
}

} // namespace WarningsOfArg

// The tip names the limit that was met and what is kept, without a
// placeholder the text does not hold.
TEST_F(SelectDataTest, OkTakesAtMostAThousandRowsAndLeavesTheCallersSelection) {
	struct Case {
		int dataRows;
		int columns;
		int selected;
		QString tip;
	};
	// The limit, then how many data rows of how many are kept.
	const auto rows = [](int kept, int of) {
		return QString("At most 1000 data rows are imported: %1 of the %2 here")
			.arg(kept)
			.arg(of);
	};
	const auto columns = QString("Over 100 columns: at most 100 can be checked at once");
	WarningsOfArg::Seen.clear();
	WarningsOfArg::Previous = qInstallMessageHandler(WarningsOfArg::Keep);
	// The row tip appears from 1000 rows on, even when all of them are kept, and 999 give none.
	// The column tip needs more than 100 columns. When both limits are met, the row text comes
	// first and a semicolon joins the two.
	for (const auto &c : {
			Case{ 0, 2, 0, QString() },
			Case{ 999, 2, 999, QString() },
			Case{ 1000, 2, 1000, rows(1000, 1000) },
			Case{ 1001, 2, 1000, rows(1000, 1001) },
			Case{ 2000, 2, 1000, rows(1000, 2000) },
			Case{ 3, 101, 3, columns },
			Case{ 1500, 101, 1000, rows(1000, 1500) + "; " + columns } }) {
		SCOPED_TRACE(c.dataRows);
		// The fixture lives through the whole loop, so the count of the round before must be
		// cleared.
		confirmed = {};
		auto caller = Seeded();
		const auto box = open(Book({ Rows(c.dataRows, c.columns) }), caller);
		ASSERT_TRUE(box);
		EXPECT_EQ(box->bottomTip()->isHidden(), c.tip.isEmpty());
		if (!c.tip.isEmpty()) {
			EXPECT_EQ(box->bottomTip()->text(), c.tip);
			// Whole, and clear of the buttons.
			const auto tip = box->bottomTip();
			const auto problem = test::TextFitProblem(
				*test::ReadOwnLabel(tip),
				tip->toolTip());
			EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
			EXPECT_LE(
				tip->geometry().right(),
				box->cancelButton()->geometry().left());
		}
		box->okClicked();
		Flush();
		// With a header but no data rows OK is refused: the callback stays silent and the dialog
		// remains open, so it is closed by hand before the next case.
		if (c.selected == 0) {
			EXPECT_EQ(confirmed.calls, 0);
			EXPECT_TRUE(box);
			Dialog::hideDialog();
			Flush();
			continue;
		}
		EXPECT_FALSE(box);
		ASSERT_EQ(confirmed.calls, 1);
		EXPECT_EQ(int(confirmed.selection->selectedRows.size()), c.selected);
		EXPECT_EQ(*confirmed.selection->selectedRows.begin(), 1);
		EXPECT_EQ(confirmed.selection->columnOrder, (std::vector<int>{ 0 }));
		// The kinds have an entry for each column of the sheet, checked or not, while the order
		// holds only the checked column 0.
		EXPECT_EQ(int(confirmed.selection->columnTypes.size()), c.columns);
		// The result is another object than the one passed in, and the caller's still has its one
		// row and one kind.
		EXPECT_NE(confirmed.selection, caller);
		EXPECT_EQ(caller->selectedRows.size(), 1u);
		EXPECT_TRUE(caller->visibleColumns.empty());
		EXPECT_EQ(caller->columnTypes.size(), 1);
	}
	// The former handler returns before the collected warnings are judged, so nothing after this
	// point is recorded.
	qInstallMessageHandler(WarningsOfArg::Previous);
	EXPECT_TRUE(WarningsOfArg::Seen.isEmpty())
		<< WarningsOfArg::Seen.join('\n').toStdString();
}

TEST_F(SelectDataTest, CancelRunsItsCallbackAndTheTitleDoesNot) {
	const auto box = open(Book({ Rows(2, 2) }));
	ASSERT_TRUE(box);
	box->cancelClicked();
	Flush();
	EXPECT_FALSE(box);
	EXPECT_EQ(cancels, 1);

	const auto second = open(Book({ Rows(2, 2) }));
	ASSERT_TRUE(second);
	// Closing from outside removes the dialog without running the cancel callback, so the count
	// stays at the 1 of the first dialog.
	Dialog::hideDialog();
	Flush();
	EXPECT_FALSE(second);
	EXPECT_EQ(cancels, 1);
	EXPECT_EQ(confirmed.calls, 0);
}

TEST_F(SelectDataTest, TwoSwitchFlipsGiveOneRefresh) {
	const auto box = open(Book({ Rows(2, 2) }));
	ASSERT_TRUE(box);
	const auto before = box->previewRefreshes();
	const auto initial = box->headerSwitch()->checked();
	// The second flip undoes the first. One refresh is still expected, as the two requests are
	// merged and not cancelled against each other.
	box->headerSwitch()->setChecked(!initial);
	box->headerSwitch()->setChecked(initial);
	ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
	// The wait could end right after the first refresh, so the loop runs on for a while to let a
	// second one, if there were any, be counted.
	test::dialogs::Spin(300);
	EXPECT_EQ(box->previewRefreshes(), before + 1);
	EXPECT_EQ(box->headerSwitch()->checked(), initial);
	EXPECT_FALSE(box->loadingDimmed());
}

TEST_F(SelectDataTest, ThreeEditsWithinTheDelayGiveOneRefresh) {
	const auto box = open(Book({ Rows(2, 4) }));
	ASSERT_TRUE(box);
	const auto refreshes = box->previewRefreshes();
	const auto loads = box->previewLoadingStarts();
	// The three calls follow each other with no event loop between them, so they all fall within
	// one delay. Column 0 was checked by the seed and leads the order.
	box->rowCheckClicked(1, true);
	box->rowCheckClicked(2, true);
	box->rowCheckClicked(3, true);
	ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
	EXPECT_EQ(box->previewRefreshes(), refreshes + 1);
	EXPECT_EQ(box->previewLoadingStarts(), loads + 1);
	EXPECT_EQ(box->state().checkedColumnOrder(), (std::vector<int>{ 0, 1, 2, 3 }));
}

TEST_F(SelectDataTest, SheetChangeWhileLockedPutsTheBoxBack) {
	const auto box = open(Book({ Rows(2, 2), Rows(2, 5) }));
	ASSERT_TRUE(box);
	// The flip locks the dialog at once, before the event loop runs, and so the sheet change below
	// meets the lock.
	box->headerSwitch()->setChecked(!box->headerSwitch()->checked());
	ASSERT_TRUE(box->isInteractionLocked());
	box->sheetBox()->setCurrentIndex(1);
	// The box returns to sheet 0 within the same call. OK then confirms sheet 0 with its two
	// columns, not the five of the other sheet.
	EXPECT_EQ(box->sheetBox()->currentIndex(), 0);
	ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
	box->okClicked();
	Flush();
	ASSERT_EQ(confirmed.calls, 1);
	EXPECT_EQ(confirmed.selection->selectedSheet, 0);
	EXPECT_EQ(confirmed.selection->columnTypes.size(), 2);
}

TEST_F(SelectDataTest, SheetChangeLoadsTheOtherSheetsColumns) {
	const auto box = open(Book({ Rows(2, 2), Rows(2, 5) }));
	ASSERT_TRUE(box);
	box->sheetBox()->setCurrentIndex(1);
	// Right after the index changes, settled() could still be true for the old sheet, so the wait
	// asks for the new sheet as well.
	ASSERT_TRUE(WaitUntil([&] {
		return box->state().currentSheet() == 1 && settled(box);
	}));
	EXPECT_EQ(box->builtRows().size(), 5u);
	box->okClicked();
	Flush();
	ASSERT_EQ(confirmed.calls, 1);
	EXPECT_EQ(confirmed.selection->selectedSheet, 1);
	EXPECT_EQ(confirmed.selection->columnTypes.size(), 5);
}

TEST_F(SelectDataTest, SelectAllChecksInStepsAndRefusesMoreThanAHundred) {
	for (const auto columns : { 100, 101 }) {
		SCOPED_TRACE(columns);
		const auto box = open(Book({ Rows(1, columns) }));
		ASSERT_TRUE(box);
		box->selectAllClicked(true);
		// 101 columns are over the limit, so no step starts and only the seeded column stays
		// checked. The box shows the partial state again rather than the click. This case runs
		// last, and TearDown closes its dialog.
		if (columns > 100) {
			EXPECT_FALSE(box->bulkUpdateRunning());
			EXPECT_EQ(box->state().checkedColumnOrder().size(), 1u);
			EXPECT_EQ(box->allCheckBox()->checkState(), Qt::PartiallyChecked);
			continue;
		}
		ASSERT_TRUE(box->bulkUpdateRunning());
		// The box shows the final state at once, while the rows are still being checked in steps.
		EXPECT_EQ(box->allCheckBox()->checkState(), Qt::Checked);
		// A second click while the steps run is ignored.
		box->selectAllClicked(false);
		ASSERT_TRUE(waitFor([&] { return settled(box); }));
		EXPECT_EQ(box->state().checkedColumnOrder().size(), 100u);
		EXPECT_EQ(box->allCheckBox()->checkState(), Qt::Checked);

		// All checked: a click clears them.
		box->selectAllClicked(true);
		ASSERT_TRUE(waitFor([&] { return settled(box); }));
		EXPECT_TRUE(box->state().checkedColumnOrder().empty());
	}
}

TEST_F(SelectDataTest, RebuildMidBuildLeavesNoOldRow) {
	const auto box = open(Book({ Rows(1, 40), Rows(1, 3) }));
	ASSERT_TRUE(box);
	box->sheetBox()->setCurrentIndex(1);
	// Waits for the sheet only and not for settled rows, so that the change back can come while
	// rows are still being added. At the end exactly the three rows of sheet 1 may be left, with
	// none of the forty.
	ASSERT_TRUE(WaitUntil([&] { return box->state().currentSheet() == 1; }));
	box->sheetBox()->setCurrentIndex(0);
	ASSERT_TRUE(WaitUntil([&] {
		return box->state().currentSheet() == 0 && settled(box);
	}));
	box->sheetBox()->setCurrentIndex(1);
	ASSERT_TRUE(WaitUntil([&] {
		return box->state().currentSheet() == 1 && settled(box);
	}));
	Flush();
	EXPECT_EQ(box->builtRows().size(), 3u);
}

TEST_F(SelectDataTest, PreviewShowsTheRowOfTheCanvasPosition) {
	// The position counts data rows from 0, while the cell texts count them from 1: position 2 is
	// the third data row, whose first cell is "3,0". Only the end of the text is compared, which
	// leaves open what may stand before it.
	canvasHolder->scene()->setSelectExcelRowIndex(2);
	const auto box = openFile(true, Rows(5, 2));
	ASSERT_TRUE(box);
	ASSERT_NE(box->previewScene(), nullptr);
	EXPECT_EQ(box->previewRowIndex(), 2);
	auto texts = QStringList();
	for (const auto item : box->previewScene()->excelTextItems()) {
		if (const auto text = dynamic_cast<Graphics::Item::Text*>(item)) {
			texts.push_back(text->toPlainText());
		}
	}
	ASSERT_EQ(texts.size(), 1);
	EXPECT_TRUE(texts.front().endsWith("3,0")) << texts.front().toStdString();
}

// The tip under the preview follows the label's content: hidden while the
// content fits, up to the label's very edge, shown while any of it lies
// past the edge or wholly outside, hidden again once the element is gone.
TEST_F(SelectDataTest, ContentTipFollowsTheContent) {
	const auto scene = canvasHolder->scene();
	const auto area = scene->sceneRect();
	const auto size = QSizeF(80., 60.);
	const auto shape = canvasHolder->add(
		std::make_unique<Graphics::Item::Shape>(QPointF(), QSize(80, 60), nullptr),
		QRectF(area.topLeft(), size));
	// Moves by the difference between the wanted corner and the corner the content has now, as the
	// content need not start at the item's own position. With the content's left at 10 and a
	// target of 4 the shape moves by -6.
	const auto place = [&](QPointF topLeft) {
		const auto content = shape->sceneContentRect();
		shape->moveBy(topLeft.x() - content.left(), topLeft.y() - content.top());
	};
	// Opens a new dialog for each answer and closes it again, so the tip is judged from the scene
	// as it is at that moment and nothing carries over from the previous check.
	const auto tipShown = [&] {
		const auto box = open(Book({ Rows(3, 2) }));
		EXPECT_TRUE(box);
		if (!box) {
			return false;
		}
		EXPECT_NE(box->previewScene(), nullptr);
		const auto result = !box->contentTip()->isHidden();
		Dialog::hideDialog();
		Flush();
		return result;
	};
	struct Case {
		const char *where = nullptr;
		QPointF topLeft;
		bool shown = false;
	};
	// The size is measured and not taken as 80 by 60, so that the cases at the bottom right end
	// exactly at the label's edge.
	const auto content = shape->sceneContentRect().size();
	const auto far = QPointF(content.width(), content.height());
	const auto cases = std::vector<Case>{
		{ "at the top left edge", area.topLeft(), false },
		{ "at the bottom right edge", area.bottomRight() - far, false },
		{ "past the left edge", area.topLeft() - QPointF(16., 0.), true },
		{ "past the bottom edge", area.bottomRight() - far + QPointF(0., 16.), true },
		{ "wholly left of the label", area.topLeft() - QPointF(200., 0.), true },
		{ "back inside", area.center() - far / 2., false },
	};
	// The order matters: the last case puts the shape back inside, which is where the checks with
	// the narrowed label need it to start.
	for (const auto &[where, topLeft, shown] : cases) {
		place(topLeft);
		EXPECT_EQ(tipShown(), shown) << where;
	}

	// The label made narrower than the content, then wide again.
	const auto label = scene->currentLabel();
	auto narrow = label;
	narrow.width = label.width / 2;
	scene->setCurrentLabel(narrow);
	EXPECT_TRUE(tipShown()) << "label narrowed";
	scene->setCurrentLabel(label);
	EXPECT_FALSE(tipShown()) << "label widened";
	// The tip must be shown just before the deletion, or finding it hidden afterwards would prove
	// nothing.
	place(area.topLeft() - QPointF(16., 0.));
	ASSERT_TRUE(tipShown());
	// Qt takes a deleted graphics item out of its scene, so the next dialog sees a label without
	// it.
	delete shape;
	EXPECT_FALSE(tipShown()) << "element deleted";
}

TEST_F(SelectDataTest, ClosedWhilePreviewLoads) {
	const auto box = open(Book({ Rows(50, 6) }));
	ASSERT_TRUE(box);
	box->rowCheckClicked(3, true);
	// A refresh is requested and the events are run only once, so the dialog is closed without
	// waiting for the preview to finish. What is still pending must cope with the dialog being
	// gone.
	box->schedulePreviewRefresh(0, true);
	QCoreApplication::processEvents();
	Dialog::hideDialog();
	Flush();
	EXPECT_TRUE(test::dialogs::WaitUntil([&] { return !box; }));
}

// The pickers are tested without an editor scene, so this fixture adds no canvas to the base.
class ExcelPickersTest : public test::excel::ExcelTest {
};

// Every text of the dialog fits its room, or is elided with a tool tip,
// follows the interface scale, and every part lies inside the dialog and
// the dialog inside the window, in each language, in a wide and in the
// smallest main window, with a column of an empty name among the rows.
class SelectDataTextFit
	: public SelectDataTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
public:
	// The language is switched before any dialog is built, so that the texts are made in it from
	// the start and not translated later.
	void SetUp() override {
		SelectDataTest::SetUp();
		_lang.switchToCustomFile(QString::fromLatin1(GetParam().file));
		test::SetFitChecks({ .scale = style::Scale() });
	}
	void TearDown() override {
		test::SetFitChecks({});
		SelectDataTest::TearDown();
	}
};

TEST_P(SelectDataTextFit, WideAndSmallestWindow) {
	const auto sizes = {
		QSize(style::ConvertScale(1400), style::ConvertScale(900)),
		QSize(st::windowMinWidth, st::windowMinHeight),
	};
	for (const auto &size : sizes) {
		// The window gets its size before the dialog opens, so the dialog is laid out for that
		// size from the beginning.
		window->resize(size);
		Flush();
		// A column without a name shows the notice in place of its kinds.
		const auto box = open(Book({ Rows(4, 4, { "Name", "Phone", "", "Address" }) }));
		ASSERT_TRUE(box);
		test::Settle(box->window());
		// The search starts one level above the box, so that the parts of the dialog around it are
		// measured too.
		const auto problems = test::TextFitProblems(
			box->parentWidget(),
			test::ReadOwnLabel);
		EXPECT_TRUE(problems.isEmpty())
			<< GetParam().code << ", " << size.width() << ": "
			<< problems.join('\n').toStdString();
		Dialog::hideDialog();
		Flush();
	}
}

// The language code becomes the end of the test's name. It must be unique and made of characters
// Google Test accepts in names.
INSTANTIATE_TEST_SUITE_P(
	Languages,
	SelectDataTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

TEST_F(ExcelPickersTest, KindPickerReportsAsTheUserChanges) {
	auto picker = Dialog::SelectColumnTypes(nullptr, true);
	picker.columnIndex = 3;
	auto reports = std::vector<Dialog::SelectColumnTypes::ColumnTypes>();
	auto rfid = std::vector<int>();
	// Declared after the picker and the two vectors and therefore destroyed before them, so the
	// subscriptions end while what they write to still exists.
	auto lifetime = rpl::lifetime();
	picker.columnTypeChanged() | rpl::start_with_next([&](const auto &report) {
		EXPECT_EQ(std::get<0>(report), 3);
		reports.push_back(std::get<1>(report));
	}, lifetime);
	picker.removeRfidFromOtherColumnEvent() | rpl::start_with_next([&](int c) {
		rfid.push_back(c);
	}, lifetime);
	using Types = Dialog::SelectColumnTypes::ColumnTypes;
	const auto of = [](std::vector<std::pair<Kind, int>> kinds) {
		auto result = Types();
		for (const auto &[kind, code] : kinds) {
			result.push_back({ { kind, code } });
		}
		return result;
	};

	picker.barCodeBox()->click();
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports.back(), of({ { Kind::BarCode, 0 } }));
	picker.qrCodeBox()->click();
	EXPECT_EQ(reports.back(), of({ { Kind::BarCode, 0 }, { Kind::QrCode, 0 } }));

	reports.clear();
	// Changing the code type is reported in two steps: first the list without the bar code, then
	// the list with the new type, again ahead of the QR Code. A listener must therefore accept a
	// short state between them.
	picker.barCodeEntry(2)->click();
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0], of({ { Kind::QrCode, 0 } }));
	EXPECT_EQ(reports[1], of({ { Kind::BarCode, 2 }, { Kind::QrCode, 0 } }));
	reports.clear();
	// Choosing the entry that is already chosen changes nothing and must stay silent.
	picker.barCodeEntry(2)->click();
	EXPECT_TRUE(reports.empty());

	for (const auto number : { 4, 8, 13 }) {
		picker.barCodeEntry(number)->click();
		EXPECT_EQ(reports.back().front().value(Kind::BarCode), number);
	}
	// The place of an entry in the grid is not its code type: type 2 stands at place 0. The two
	// functions are checked as inverses of each other on this pair.
	EXPECT_EQ(Dialog::SelectColumnTypes::ColumnNumberOfBarCodeType(2), 0);
	EXPECT_EQ(Dialog::SelectColumnTypes::BarCodeTypeOfColumnNumber(0), 2);

	// Filling from a list sends no report but announces RFID.
	reports.clear();
	picker.setColumnTypeList(of({ { Kind::Rfid, 1 } }));
	EXPECT_TRUE(reports.empty());
	// An empty list would pass the all_of below, so it is ruled out first. Each announcement must
	// carry column 3, the index given to the picker.
	ASSERT_FALSE(rfid.empty());
	EXPECT_TRUE(std::all_of(begin(rfid), end(rfid), [](int c) { return c == 3; }));
	EXPECT_TRUE(picker.rfidEntry(1)->isChecked());
	EXPECT_FALSE(picker.rfidTip()->isHidden());

	// A code type without an entry, here 20, falls back to entry 0 and does not leave the bar code
	// without a choice. The second pair must not check the text box.
	picker.setColumnTypeList(of({ { Kind::BarCode, 20 }, { Kind(3), 0 } }));
	EXPECT_TRUE(picker.barCodeEntry(0)->isChecked());
	EXPECT_FALSE(picker.textBox()->isChecked());
	EXPECT_TRUE(reports.empty());

	// The tip, once closed, stays closed in every picker.
	picker.setColumnTypeList(of({ { Kind::Rfid, 0 } }));
	picker.rfidTipClose()->click();
	// The setting turns true once the tip has been closed. It lies in the shared settings and not
	// in the picker, so the second picker keeps its tip hidden although RFID is checked.
	EXPECT_TRUE(settings->rfidTipShown());
	auto other = Dialog::SelectColumnTypes(nullptr, true);
	other.rfidBox()->click();
	EXPECT_TRUE(other.rfidTip()->isHidden());

	auto continuous = Dialog::SelectColumnTypes(nullptr, false);
	EXPECT_FALSE(continuous.rfidOffered());
}

// The kind picker's texts are at the interface scale, as the rest of the
// dialog (run once more at twice the scale): its code entries and caption
// stayed at their 100 % size.
TEST_F(ExcelPickersTest, KindPickerFollowsTheScale) {
	auto picker = Dialog::SelectColumnTypes(nullptr, true);
	// QFontInfo gives the size of the font really used, while QFont would only give the one
	// requested, so both sides of the comparison are measured in the same way.
	const auto wanted = QFontInfo(
		style::AtInterfaceScale(QApplication::font())).pixelSize();
	auto texts = 0;
	for (const auto widget : picker.findChildren<QWidget*>()) {
		const auto label = qobject_cast<QLabel*>(widget);
		const auto button = qobject_cast<QPushButton*>(widget);
		if ((label && !label->text().isEmpty())
			|| (button && !button->text().isEmpty())) {
			++texts;
			// The picker is never shown here, and Qt applies style sheet fonts when a widget is
			// polished. Without this call the size read could be the one from before the styling.
			widget->ensurePolished();
			EXPECT_EQ(QFontInfo(widget->font()).pixelSize(), wanted)
				<< (label ? label->text() : button->text()).toStdString();
		}
	}
	// Makes sure the loop found texts to compare; with no match it would pass without checking
	// anything.
	EXPECT_GT(texts, 10);
}

// The column kind tags and the tip under the preview are at the interface
// scale as the rest of the dialog (run once more at twice the scale).
TEST_F(SelectDataTest, KindTagsAndContentTipFollowTheScale) {
	const auto scene = canvasHolder->scene();
	const auto area = scene->sceneRect();
	// The shape begins 40 to the left of the label and is 80 wide, so about half of it sticks out.
	// That makes the dialog show the tip whose font is measured below.
	const auto shape = canvasHolder->add(
		std::make_unique<Graphics::Item::Shape>(QPointF(), QSize(80, 60), nullptr),
		QRectF(area.topLeft() - QPointF(40., 0.), QSizeF(80., 60.)));
	ASSERT_NE(shape, nullptr);
	auto sheetFile = QFile(":/qss/editor.css");
	ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly));
	const auto was = qApp->styleSheet();
	qApp->setStyleSheet(style::ScaleSheetPixels(
		QString::fromUtf8(sheetFile.readAll()),
		style::Scale()));
	// The style sheet belongs to the whole application. The guard puts the old one back even when
	// an ASSERT leaves the test early.
	const auto restore = gsl::finally([&] { qApp->setStyleSheet(was); });
	const auto box = openFile(true, Rows(3, 3, { "", "Name", "Price" }));
	ASSERT_TRUE(box);
	const auto wanted = QFontInfo(
		style::AtInterfaceScale(QApplication::font())).pixelSize();
	const auto rows = box->builtRows();
	ASSERT_EQ(rows.size(), 3u);
	ASSERT_EQ(rows[1]->tags().size(), 1u);
	const auto tag = rows[1]->tags().front();
	auto texts = 0;
	for (const auto label : tag->findChildren<QLabel*>()) {
		++texts;
		EXPECT_EQ(QFontInfo(label->font()).pixelSize(), wanted)
			<< label->text().toStdString();
	}
	EXPECT_EQ(texts, 1);
	EXPECT_GE(tag->height(), QFontMetrics(tag->font()).height());

	// The tip's text in its own size, at the scale.
	ASSERT_FALSE(box->contentTip()->isHidden());
	auto tipTexts = 0;
	for (const auto label : box->contentTip()->findChildren<QLabel*>()) {
		if (label->text().isEmpty()) {
			continue;
		}
		++tipTexts;
		EXPECT_EQ(QFontInfo(label->font()).pixelSize(), style::ConvertScale(11))
			<< label->text().toStdString();
		EXPECT_GE(label->height(), QFontMetrics(label->font()).height());
	}
	EXPECT_EQ(tipTexts, 1);
}

TEST_F(SelectDataTest, SwitchedFileOpensInThisDialogsPlace) {
	// The scene services are shared by the whole program, so the current ones are kept here and
	// put back at the end. The dialog's own are installed in between.
	const auto was = Graphics::InstalledSceneServices();
	Dialog::InstallExcelSceneServices();
	const auto other = _dir.path() + "/other.xlsx";
	ASSERT_TRUE(test::excel::WriteBook(other, Rows(4, 5)));
	const auto box = openFile(false, Rows(2, 2));
	ASSERT_TRUE(box);
	// A choice made in the old file, to show that it is not carried over: the new dialog starts
	// with only column 0 checked.
	box->rowCheckClicked(1, true);
	ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
	box->openSwitchedExcelFile("other.xlsx", other);
	Flush();
	EXPECT_FALSE(box);
	const auto next = QPointer<SelectData>(dynamic_cast<SelectData*>(topBody()));
	ASSERT_TRUE(next);
	ASSERT_TRUE(WaitUntil([&] { return settled(next); }));
	EXPECT_EQ(next->document()->path, other);
	EXPECT_EQ(next->builtRows().size(), 5u);
	// Nothing is bound on the canvas yet: a first import on the new file.
	EXPECT_EQ(next->openMode(), 0);
	EXPECT_EQ(next->state().checkedColumnOrder(), (std::vector<int>{ 0 }));
	next->okClicked();
	Flush();
	// The new dialog reports to the callback given to the first one, so its four data rows arrive
	// in the same fixture.
	ASSERT_EQ(confirmed.calls, 1);
	EXPECT_EQ(confirmed.selection->selectedRows.size(), 4u);
	Graphics::SetSceneServices(was);
}

// A new label with the stock's margins, a sheet imported through the
// dialog and its two columns bound as QR Codes: a column of 38-character
// web addresses and one of "0". The codes the import makes lie in the
// printable area and hold every row's content at two dots a module; on a
// label too small for the addresses' symbol the address code keeps its
// size and is flagged.
TEST_F(SelectDataTest, ImportedCodesFitTheirRowsInsideThePrintableArea) {
	struct Case {
		const char *name = nullptr;
		float width = 0.f;
		float height = 0.f;
		bool addressesFit = true;
	};
	// At 8 dots a unit and margins of 1.5, the first label has (40 - 3) * 8 = 296 by 216 dots to
	// print on, the second only 136 by 56.
	const auto cases = std::vector<Case>{
		{ "a 40 x 30 label", 40.f, 30.f, true },
		{ "a 20 x 10 label", 20.f, 10.f, false },
	};
	const auto was = Graphics::InstalledSceneServices();
	Dialog::InstallExcelSceneServices();
	auto rows = std::vector<std::vector<QString>>{ { "url", "n" } };
	for (auto i = 0; i != 5; ++i) {
		rows.push_back({
			QString("https://www.example.com/item/%1").arg(i, 9, 10, QChar('0')),
			"0",
		});
	}
	ASSERT_EQ(rows[1][0].size(), 38);
	const auto path = _dir.path() + "/codes.xlsx";
	ASSERT_TRUE(test::excel::WriteBook(path, rows));
	for (const auto &[name, width, height, addressesFit] : cases) {
		SCOPED_TRACE(name);
		constexpr auto kMargin = 1.5;
		constexpr auto kDots = 8.;
		auto label = Core::Label();
		label.labelId = "9002";
		label.labelName = "K57";
		label.width = width;
		label.height = height;
		label.editTop = label.editBottom = kMargin;
		label.editLeft = label.editRight = kMargin;
		// The editor's scene is the printable area, the label less its
		// margins.
		const auto printable = QSizeF(
			(width - 2 * kMargin) * kDots,
			(height - 2 * kMargin) * kDots);
		canvasHolder = std::make_unique<test::graphics::Canvas>(printable);
		const auto scene = canvasHolder->scene();
		scene->setCurrentLabel(label);
		// No dialog is created here: the scene asks the installed services for one, so it has to
		// be fetched from the top of the layer.
		scene->importExcel("codes.xlsx", path, nullptr, nullptr, nullptr);
		const auto box = QPointer<SelectData>(
			dynamic_cast<SelectData*>(topBody()));
		ASSERT_TRUE(box);
		ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
		const auto built = box->builtRows();
		ASSERT_EQ(built.size(), 2u);
		for (const auto row : built) {
			// On a first import column 0 is already checked, and a click would uncheck it.
			if (!row->checkBox()->isChecked()) {
				row->checkBox()->click();
			}
			ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
			// The QR Code is added before Text is taken away. The other way round the column would
			// have no kind for a moment, and a column that loses its last kind is unchecked.
			row->picker()->qrCodeBox()->click();
			if (row->picker()->textBox()->isChecked()) {
				row->picker()->textBox()->click();
			}
			ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
		}
		box->okClicked();
		// Collects the visible codes anew on each call, as it is used both while the import is
		// still making them and for each row afterwards.
		const auto codes = [&] {
			auto result = std::vector<Graphics::Item::QrCode*>();
			for (const auto item : scene->excelTextItems()) {
				if (const auto code = dynamic_cast<Graphics::Item::QrCode*>(item)) {
					if (code->isVisible()) {
						result.push_back(code);
					}
				}
			}
			return result;
		};
		// The load ends with its undo step.
		ASSERT_TRUE(WaitUntil([&] {
			return !box
				&& codes().size() == 2
				&& canvasHolder->view()->undoStack()->count() > 0;
		}));
		const auto area = scene->sceneRect();
		ASSERT_EQ(area.size(), printable);
		// Half a dot of slack on each side absorbs rounding in the positions.
		const auto inside = area.adjusted(-0.5, -0.5, 0.5, 0.5);
		for (auto i = 0; i != 5; ++i) {
			// Puts the contents of data row i, counted from 0, into the codes, so that each of the
			// five rows is measured and not just the one shown after the import.
			scene->previewExcelText(i);
			for (const auto code : codes()) {
				const auto address = code->text().startsWith("https://");
				SCOPED_TRACE(code->text().toStdString());
				EXPECT_TRUE(inside.contains(code->sceneContentRect().topLeft()));
				// The short "0" must fit on both labels. Only the address on the small label is
				// expected to be flagged, and even then its top left corner has to lie inside the
				// area, as checked above.
				if (addressesFit || !address) {
					EXPECT_TRUE(code->fitsFrame());
					EXPECT_TRUE(inside.contains(code->sceneContentRect()));
					EXPECT_GE(code->moduleDots(), Graphics::Item::QrCode::MinModuleDots());
				} else {
					EXPECT_FALSE(code->fitsFrame());
				}
			}
		}
		Dialog::hideDialog();
		Flush();
	}
	Graphics::SetSceneServices(was);
}

TEST_F(SelectDataTest, BindListRebindsAndUnlinks) {
	const auto path = _dir.path() + "/again.xlsx";
	ASSERT_TRUE(test::excel::WriteBook(path, Rows(3, 2)));
	auto added = false;
	// The list shows files from the history, so the book is entered there first. The callback has
	// run by the time the call returns, as the check below relies on it.
	DataImport().addHistoryFile(path, path, [&](const QString &) { added = true; }, true);
	ASSERT_TRUE(added);
	auto bound = 0;
	auto unlinked = 0;
	const auto list = new Dialog::ExcelBindList(
		Seeded(),
		[&](auto document, auto selection, bool switched) {
			++bound;
			EXPECT_EQ(document->path, path);
			EXPECT_TRUE(switched);
			EXPECT_EQ(selection->selectedRows.size(), 3u);
		},
		[&] { ++unlinked; },
		window.get());
	const auto guard = QPointer<Dialog::ExcelBindList>(list);
	Dialog::show(object_ptr<Dialog::Content>(list), Dialog::LayerOption::ReplaceShown);
	Flush();
	ASSERT_EQ(list->radios().size(), 1u);
	// Nothing is chosen yet, so there is no file to rebind to; choosing the radio enables the
	// button.
	EXPECT_TRUE(list->rebindButton()->isDisabled());
	list->radios().front()->click();
	EXPECT_FALSE(list->rebindButton()->isDisabled());
	list->openSelectData(path, QString());
	const auto box = QPointer<SelectData>(dynamic_cast<SelectData*>(topBody()));
	ASSERT_TRUE(box);
	// The list created this dialog itself, so the scene can be given only after it is shown,
	// unlike in the fixture's own open methods.
	box->setEditorScene(canvasHolder->scene());
	EXPECT_EQ(box->openMode(), 3);
	ASSERT_TRUE(WaitUntil([&] { return settled(box); }));
	box->okClicked();
	Flush();
	EXPECT_EQ(bound, 1);
	// Accepting the file closes the list as well as the dialog on top of it, and the unlink
	// callback must not run along the way.
	EXPECT_FALSE(guard);
	EXPECT_EQ(unlinked, 0);
}

TEST(ColumnTags, OverflowTagTakesThePlaceOfTheLast) {
	struct Case {
		std::vector<int> widths;
		int room;
		int placed;
		int overflow;
	};
	const auto overflow = [](int) { return 30; };
	for (const auto &c : {
			// Tags stand 4 apart and the overflow tag is 30 wide. In a room of 120, three tags
			// need 128; two with the overflow tag need 84 + 4 + 30 = 118 and fit. In 110 they do
			// not, so one is placed and two are counted. A tag wider than the room leaves the
			// overflow tag alone.
			Case{ { 40, 40 }, 100, 2, 0 },
			Case{ { 40, 40, 40, 40 }, 100, 1, 3 },
			Case{ { 40, 40, 40 }, 120, 2, 1 },
			Case{ { 40, 40, 40 }, 110, 1, 2 },
			Case{ { 200 }, 100, 0, 1 } }) {
		const auto result = Dialog::LayoutColumnTags(c.widths, c.room, 4, overflow);
		EXPECT_EQ(result.placed, c.placed);
		EXPECT_EQ(result.overflow, c.overflow);
	}
}

TEST(ColumnTypePopup, OpensInsideTheDialog) {
	struct Case {
		QRect anchor;
		QSize size;
		QPoint expected;
	};
	const auto bounds = QRect(0, 0, 400, 300);
	for (const auto &c : {
			// The popup starts 2 below the anchor: 10 + 20 + 2 = 32. Placed above, it ends 2
			// before it, so an anchor at 250 and a height of 100 give 148.
			Case{ { 10, 10, 100, 20 }, { 200, 100 }, { 10, 32 } },
			// At the right edge: moved left to end at the dialog's edge.
			Case{ { 350, 10, 40, 20 }, { 200, 100 }, { 200, 32 } },
			// Low in the dialog: above the anchor.
			Case{ { 10, 250, 100, 20 }, { 200, 100 }, { 10, 148 } },
			// No room above either: it ends at the dialog's bottom, over
			// the field (the picker at 200 %, below its field, ran past
			// the screen).
			Case{ { 10, 90, 100, 20 }, { 200, 250 }, { 10, 50 } },
			// Taller than the dialog: from its top.
			Case{ { 10, 90, 100, 20 }, { 200, 350 }, { 10, 0 } },
			// Wider than the dialog: from its left edge.
			Case{ { 350, 10, 40, 20 }, { 500, 100 }, { 0, 32 } } }) {
		EXPECT_EQ(
			Dialog::PlacePopupInside(c.anchor, c.size, bounds),
			c.expected) << c.anchor.x() << "," << c.anchor.y();
	}
}

TEST_F(ExcelPickersTest, ColumnPickerSearchesTrimmedAndCaseBlind) {
	auto result = std::vector<int>();
	auto sheet = -1;
	const auto box = new Dialog::SelectColumns(
		{ "Name", "Price", "name2", "Code" },
		1,
		{ 1, 7, -1 },
		[&](int s, std::vector<int> columns) {
			sheet = s;
			result = columns;
		},
		window.get());
	const auto guard = QPointer<Dialog::SelectColumns>(box);
	Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::ReplaceShown);
	Flush();
	EXPECT_EQ(box->shownBoxes().size(), 4u);
	EXPECT_EQ(box->selectAll()->checkState(), Qt::PartiallyChecked);
	box->searchField()->setText(" NAM ");
	ASSERT_EQ(box->shownBoxes().size(), 2u);
	EXPECT_EQ(box->shownBoxes()[0]->text(), "Name");
	EXPECT_EQ(box->shownBoxes()[1]->text(), "name2");
	// The box speaks for the shown columns only: neither match is checked, although the hidden
	// Price is. Clicking it then checks the two matches and leaves Price as it was, which gives 0,
	// 1 and 2 in the end.
	EXPECT_EQ(box->selectAll()->checkState(), Qt::Unchecked);
	box->selectAll()->click();
	box->searchField()->setText("zzz");
	EXPECT_TRUE(box->shownBoxes().empty());
	EXPECT_FALSE(box->emptyText()->isHidden());
	test::dialogs::Click(box->searchField()->clearButton());
	EXPECT_EQ(box->shownBoxes().size(), 4u);
	EXPECT_EQ(box->checkedColumns(), (std::vector<int>{ 0, 1, 2 }));
	test::dialogs::Click(box->confirmButton());
	Flush();
	EXPECT_FALSE(guard);
	EXPECT_EQ(sheet, 1);
	EXPECT_EQ(result, (std::vector<int>{ 0, 1, 2 }));
}

TEST_F(ExcelPickersTest, ViewerShowsTitlesAndData) {
	struct Case {
		std::vector<std::vector<QString>> rows;
		int dataRows;
		int columns;
	};
	for (const auto &c : {
			// Titles are not counted as data, so a sheet with only a header has 0 data rows. A
			// sheet with nothing at all is shown as an empty grid of 19 rows and 10 columns.
			Case{ Rows(1, 3), 1, 3 },
			Case{ Rows(0, 2), 0, 2 },
			Case{ {}, 19, 10 } }) {
		const auto box = new Dialog::ShowExcelContent(Book({ c.rows }), 0, {}, window.get());
		Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::ReplaceShown);
		Flush();
		EXPECT_EQ(box->dataRowCount(), c.dataRows);
		EXPECT_EQ(box->table()->columnCount(), c.columns);
		// The table may have more rows than there are data, so only the lower bound is checked.
		EXPECT_GE(box->table()->rowCount(), c.dataRows);
		if (c.dataRows == 1) {
			const auto model = box->table()->model();
			// The header row has become the column titles, so row 0 of the model is the first data
			// row. Titles count columns from 0, and "1,2" is data row 1 in column 2.
			EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "c1");
			EXPECT_EQ(model->index(0, 2).data().toString(), "1,2");
		}
		Dialog::hideDialog();
		Flush();
	}
}

} // namespace
