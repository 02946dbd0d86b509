/*
 * Drives the table property page through its own controls and checks what reaches the table, the
 * recorded calls and the undo stack. Each test builds a Fixture, which fills a table with
 * "row,column" texts, selects it and picks up the page shown for it. The take functions of the
 * panel fixture are called first to drop what the setup recorded, so later checks see only the
 * test's own actions. Signals and focus events are sent directly where real input would need an
 * open popup or an active window.
 */
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_widget.h"
#include "widgets_extra/drop_down_widget.h"
#include "panel_fixture.h"
#include "panels/number_widget.h"
#include "panels/table_page.h"
#include "panels/text_property.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/text_edit.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidgetItem>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using Graphics::Item::Table;
using Inner = RightBar::Table::Inner;

// Delivers the event straight to the widget, so the handler runs without the real keyboard focus
// moving.
void FocusIn(QWidget *widget) {
	auto e = QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason);
	QApplication::sendEvent(widget, &e);
}

void FocusOut(QWidget *widget) {
	auto e = QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason);
	QApplication::sendEvent(widget, &e);
}

// Types into the counter's field and ends the edit with Return.
void Enter(RightBar::NumberWidget *counter, int n) {
	const auto field = counter->field();
	// Without the selection the digits would join the old ones: 5 typed into "3" must give 5, not
	// 35.
	field->selectAll();
	field->insert(QString::number(n));
	QTest::keyClick(field, Qt::Key_Return);
}

struct Fixture {
	explicit Fixture(int rows = 3, int columns = 3) {
		table = f.add(new Table(QPointF(), nullptr));
		// These loops only add, so a size smaller than a new Table starts with is not reached.
		while (table->rowCount() < rows) {
			table->insertRow(table->rowCount());
		}
		while (table->columnCount() < columns) {
			table->insertColumn(table->columnCount());
		}
		for (auto r = 0; r != rows; ++r) {
			for (auto c = 0; c != columns; ++c) {
				if (!table->item(r, c)) {
					table->setItem(r, c, table->createItem(QString()));
				}
				table->item(r, c)->setText(QString("%1,%2").arg(r).arg(c));
			}
		}
		show();
	}
	// Can be called again after the table is changed by hand; page and inner are then fetched anew
	// and the records start empty.
	void show() {
		f.select({ table });
		page = f.page<RightBar::Table>();
		inner = page ? page->inner() : nullptr;
		f.takeCalls();
		f.takeEvents();
	}
	void selectCells(QList<QTableWidgetItem*> cells) {
		table->clearSelection();
		for (const auto cell : cells) {
			cell->setSelected(true);
		}
	}
	[[nodiscard]] QUndoStack *stack() {
		return f.view()->undoStack();
	}

	test::PanelFixture f;
	Table *table = nullptr;
	RightBar::Table *page = nullptr;
	Inner *inner = nullptr;
};

TEST(TablePageTest, WorkingSetSkipsPositionsUnderASpan) {
	auto fixture = Fixture(2, 3);
	const auto table = fixture.table;
	// The span makes (0,0) cover (0,1). Of the 2 x 3 = 6 positions five are left, and the old
	// values below must count the same five.
	table->setSpan(0, 0, 1, 2);
	// takeItem() gives up ownership of the item, so it is deleted here.
	delete table->takeItem(0, 1);
	const auto cells = RightBar::TableWorkingSet(table, {});
	auto texts = QStringList();
	for (const auto cell : cells) {
		texts.push_back(cell->text());
	}
	EXPECT_EQ(texts, (QStringList{ "0,0", "0,2", "1,0", "1,1", "1,2" }));
	// An explicit list is filtered too: (1,2) stays and the covered (0,1) drops out.
	EXPECT_EQ(
		RightBar::TableWorkingSet(table, { { 1, 2 }, { 0, 1 } }),
		(QList<QTableWidgetItem*>{ table->item(1, 2) }));
	EXPECT_TRUE(RightBar::TableWorkingSet(nullptr, {}).isEmpty());

	// A font choice with no cell selected holds one old value per item.
	fixture.show();
	fixture.inner->property()->fontTypeBox()->currentTextChanged("Serif");
	const auto calls = fixture.f.takeCalls();
	ASSERT_EQ(calls.size(), 1);
	EXPECT_EQ(calls[0].operation, "onTableFontFamilyChanged");
	EXPECT_EQ(calls[0].oldValues.size(), 5);
}

TEST(TablePageTest, CountersAddOrRemoveRowsAndColumnsInOneCommand) {
	auto fixture = Fixture();
	const auto rows = fixture.inner->rowsCounter();
	// Read before the edit, as the added rows 3 and 4 are expected to copy the height of the last
	// row, index 2.
	const auto third = fixture.table->rowHeight(2);
	Enter(rows, 5);
	EXPECT_EQ(fixture.table->rowCount(), 5);
	// Going from 3 to 5 inserts two rows but must be undone in one step.
	EXPECT_EQ(fixture.f.undoCount(), 1);
	EXPECT_EQ(fixture.table->rowHeight(3), third);
	EXPECT_EQ(fixture.table->rowHeight(4), third);

	Enter(rows, 2);
	EXPECT_EQ(fixture.table->rowCount(), 2);
	EXPECT_EQ(fixture.f.undoCount(), 2);

	// Undo comes back through the count stream.
	fixture.stack()->undo();
	EXPECT_EQ(fixture.table->rowCount(), 5);
	EXPECT_EQ(rows->field()->text(), "5");

	Enter(fixture.inner->columnsCounter(), 4);
	EXPECT_EQ(fixture.table->columnCount(), 4);
	// Two commands were pushed and one undone. Pushing the column command discards the undone one,
	// so the count is 2 again rather than 3.
	EXPECT_EQ(fixture.f.undoCount(), 2);
	fixture.stack()->undo();
	EXPECT_EQ(fixture.table->columnCount(), 3);
	EXPECT_EQ(fixture.inner->columnsCounter()->field()->text(), "3");
}

TEST(TablePageTest, AColumnAddedWithNoSelectionKeepsOldValuesInStep) {
	auto fixture = Fixture(2, 2);
	EXPECT_EQ(fixture.inner->savedFamilies().size(), 4);
	Enter(fixture.inner->columnsCounter(), 3);
	ASSERT_EQ(fixture.table->columnCount(), 3);
	// With nothing selected the page works on the whole table, so the saved families grow from 2 x
	// 2 = 4 to 2 x 3 = 6. A stale list would leave the command with fewer old values than cells.
	EXPECT_EQ(fixture.inner->savedFamilies().size(), 6);
	fixture.inner->property()->fontTypeBox()->currentTextChanged("Serif");
	const auto calls = fixture.f.takeCalls();
	ASSERT_EQ(calls.size(), 1);
	EXPECT_EQ(calls[0].oldValues.size(), 6);
}

TEST(TablePageTest, ATableDeletedWhileShownTakesNoEdit) {
	auto fixture = Fixture();
	fixture.selectCells({ fixture.table->item(0, 0) });
	// The page stays open while its table goes. Each control used below, and the undo notice, must
	// then do nothing instead of reaching for the deleted item.
	delete fixture.table;
	fixture.table = nullptr;
	const auto block = fixture.inner->property();
	QTest::mouseClick(block->boldBtn(), Qt::LeftButton);
	QTest::mouseClick(block->fontAlignRightBtn(), Qt::LeftButton);
	Enter(fixture.inner->rowsCounter(), 6);
	block->fontTypeBox()->textHighlighted("Serif");
	fixture.inner->onUndoCommand(
		Graphics::Item::Command::Id::TableFontBold,
		Graphics::Item::Command::Action::Undo);
	EXPECT_TRUE(fixture.f.takeCalls().empty());
	EXPECT_EQ(fixture.f.undoCount(), 0);
}

TEST(TablePageTest, ACellDeletedMeanwhileIsNeverTouched) {
	auto fixture = Fixture();
	fixture.selectCells({ fixture.table->item(2, 0) });
	ASSERT_EQ(fixture.inner->selectedCells().size(), 1);
	// The last row goes without the selection being told.
	{
		// Blocking the signals keeps the page from hearing that its selected cell is gone.
		// removeRow() deletes that cell, so the click must notice it by itself and record no call.
		const auto blocker = QSignalBlocker(fixture.table->tableWidget());
		fixture.table->tableWidget()->removeRow(2);
	}
	QTest::mouseClick(fixture.inner->property()->boldBtn(), Qt::LeftButton);
	EXPECT_TRUE(fixture.f.takeCalls().empty());
}

TEST(TablePageTest, StyleButtonsTakeTheFirstCellAndAlignmentMayPushNothing) {
	auto fixture = Fixture();
	const auto first = fixture.table->item(0, 0);
	// Only the first of the two cells is bold. The button shows that cell's state, so the click
	// turns bold off for both, while the old values keep true and false apart for undo.
	auto bold = first->font();
	bold.setWeight(QFont::Bold);
	first->setFont(bold);
	fixture.selectCells({ first, fixture.table->item(0, 1) });
	const auto block = fixture.inner->property();
	EXPECT_TRUE(block->boldBtn()->isChecked());
	fixture.f.takeEvents();

	QTest::mouseClick(block->boldBtn(), Qt::LeftButton);
	auto calls = fixture.f.takeCalls();
	ASSERT_EQ(calls.size(), 1);
	EXPECT_EQ(calls[0].operation, "onTableFontBoldChanged");
	EXPECT_EQ(calls[0].oldValues, (QVariantList{ true, false }));
	EXPECT_EQ(calls[0].newValue, QVariant(false));

	// Puts the cells at the alignment about to be chosen, so the click changes nothing and no
	// command is expected, though the usage event still is.
	for (const auto cell : fixture.inner->workingSet()) {
		cell->setTextAlignment(Qt::AlignLeft);
	}
	QTest::mouseClick(block->fontAlignLeftBtn(), Qt::LeftButton);
	EXPECT_TRUE(fixture.f.takeCalls().empty());
	const auto events = fixture.f.takeEvents();
	ASSERT_EQ(events.size(), 2);
	EXPECT_EQ(events[1], (test::UsageEvent{
		"text_set_fontAlign",
		QString::fromUtf8("左对齐"),
		QString::fromUtf8("表格"),
		"" }));
	QTest::mouseClick(block->fontAlignCenterBtn(), Qt::LeftButton);
	calls = fixture.f.takeCalls();
	ASSERT_EQ(calls.size(), 1);
	// 132 is Qt::AlignCenter: AlignHCenter (4) plus AlignVCenter (128).
	EXPECT_EQ(calls[0].newValue, QVariant(132));
}

TEST(TablePageTest, ContentBoxEditsTheCellAndLeavingRecordsOnce) {
	auto fixture = Fixture();
	const auto box = fixture.inner->contentBox();
	EXPECT_TRUE(box->isHidden());
	const auto cell = fixture.table->item(1, 1);
	fixture.selectCells({ cell });
	ASSERT_FALSE(box->isHidden());
	EXPECT_EQ(box->toPlainText(), "1,1");

	// Entering and leaving without a change must not record a command.
	FocusIn(box);
	FocusOut(box);
	EXPECT_TRUE(fixture.f.takeCalls().empty());

	FocusIn(box);
	box->setPlainText("new");
	// The cell follows the box at once, with no command yet. By the time the focus leaves, the
	// cell already holds "new", so the old value "1,1" has to come from before the edit.
	EXPECT_EQ(cell->text(), "new");
	EXPECT_EQ(fixture.f.undoCount(), 0);
	FocusOut(box);
	const auto calls = fixture.f.takeCalls();
	ASSERT_EQ(calls.size(), 1);
	EXPECT_EQ(calls[0].operation, "onTableContentChanged");
	EXPECT_EQ(calls[0].oldValues, QVariantList{ "1,1" });
	EXPECT_EQ(calls[0].newValue, QVariant("new"));
}

TEST(TablePageTest, PreviewedFamiliesFallBackToEachCellsOwn) {
	auto fixture = Fixture(1, 2);
	const auto a = fixture.table->item(0, 0);
	const auto b = fixture.table->item(0, 1);
	// The two cells get different families, so restoring one shared value to both would be caught.
	// family() returns the requested name, so the fonts need not be installed.
	auto font = a->font();
	font.setFamily("Sans");
	a->setFont(font);
	font.setFamily("Monospace");
	b->setFont(font);
	fixture.selectCells({ a, b });
	const auto field = fixture.inner->property()->fontTypeBox();
	// Highlighting an entry only previews it: both cells change, but no call may be recorded.
	field->textHighlighted("Serif");
	EXPECT_EQ(a->font().family(), "Serif");
	EXPECT_EQ(b->font().family(), "Serif");
	ASSERT_NE(field->dropDownWidget(), nullptr);
	auto leave = QEvent(QEvent::Leave);
	// Leaving the list without a choice ends the preview, and each cell gets back its own family.
	QApplication::sendEvent(field->dropDownWidget(), &leave);
	EXPECT_EQ(a->font().family(), "Sans");
	EXPECT_EQ(b->font().family(), "Monospace");
	EXPECT_TRUE(fixture.f.takeCalls().empty());
}

} // namespace
