// A label bound to another book takes that book's rows: the pager counts
// them, the row shown stays where the new book has it, and an open cell
// editor ends before the binding. Paging through the rows changes nothing
// of the document.
#include "scene_excel_fixture.h"

#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/widgets/excel_preview.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;

// A book of one column, "Item", and that many rows under it, "<prefix> n".
[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> Book(
		int rows,
		const QString &prefix,
		const QString &path) {
	auto cells = std::vector<std::vector<QString>>{ { "Item" } };
	for (auto row = 1; row <= rows; ++row) {
		cells.push_back({ prefix + ' ' + QString::number(row) });
	}
	return MemoryBook(cells, path);
}

[[nodiscard]] std::set<int> Rows(int count) {
	auto result = std::set<int>();
	for (auto row = 1; row <= count; ++row) {
		result.insert(row);
	}
	return result;
}

[[nodiscard]] QString BoundText(Graphics::Scene *scene) {
	for (const auto item : scene->itemList(false)) {
		if (const auto bound = dynamic_cast<Graphics::Item::Excel*>(item)) {
			if (bound->isMatchExcel() && !bound->getIsMirrorSelected()) {
				return bound->text();
			}
		}
	}
	return QString();
}

// A canvas bound to a book of ten rows, showing the row at the index.
struct BoundCanvas {
	explicit BoundCanvas(int shown) {
		scene()->bindExcelText(Book(10, "Item", "ten.xlsx"), Binding(1, { 0 }, Rows(10)));
		canvas.settle();
		pager()->showExcelPreviewByIndex(shown);
		canvas.settle();
	}
	[[nodiscard]] Graphics::Scene *scene() const {
		return canvas.scene();
	}
	[[nodiscard]] Graphics::ExcelPreview *pager() const {
		return canvas.view()->excelPreview();
	}

	Canvas canvas;
};

// Bound to a book of five rows, with the rows chosen for it or with the
// selection of the ten kept: the pager shows five, the row shown stays
// where the book has it and goes to the first where it has not, and undo
// gives back the ten rows at the row shown before.
TEST(SceneRebindRows, AnotherBooksRowsAreThePagersRows) {
	struct Case {
		int shown = 0;
		bool keepSelection = false;
		int wantedIndex = 0;
	};
	const Case cases[] = {
		{ 2, false, 2 },
		{ 2, true, 2 },
		{ 7, false, 0 },
		{ 7, true, 0 },
	};
	for (const auto &entry : cases) {
		SCOPED_TRACE(std::to_string(entry.shown) + (entry.keepSelection ? " kept" : " chosen"));
		auto label = BoundCanvas(entry.shown);
		const auto scene = label.scene();
		ASSERT_EQ(label.pager()->text(), QString("%1/10").arg(entry.shown + 1));
		auto selection = entry.keepSelection
			? scene->excelSelected()->copy()
			: Binding(1, { 0 }, Rows(5));
		scene->bindExcelText(Book(5, "Five", "five.xlsx"), std::move(selection));
		label.canvas.settle();
		EXPECT_EQ(scene->selectExcelRowCount(), 5);
		EXPECT_EQ(scene->selectExcelRowIndex(), entry.wantedIndex);
		EXPECT_EQ(label.pager()->count(), 5);
		EXPECT_EQ(label.pager()->index(), entry.wantedIndex);
		EXPECT_TRUE(BoundText(scene).endsWith(
			"Five " + QString::number(entry.wantedIndex + 1))) << BoundText(scene).toStdString();
		// The last page is the book's last row, and there is none after.
		label.pager()->showExcelPreviewByIndex(4);
		label.canvas.settle();
		EXPECT_TRUE(BoundText(scene).endsWith("Five 5")) << BoundText(scene).toStdString();
		label.pager()->next();
		label.canvas.settle();
		EXPECT_EQ(label.pager()->text(), "5/5");

		label.pager()->showExcelPreviewByIndex(entry.wantedIndex);
		label.canvas.settle();
		label.canvas.view()->undo();
		label.canvas.settle();
		EXPECT_EQ(scene->selectExcelRowCount(), 10);
		EXPECT_EQ(label.pager()->count(), 10);
		EXPECT_EQ(label.pager()->index(), entry.shown);
		EXPECT_TRUE(BoundText(scene).endsWith(
			"Item " + QString::number(entry.shown + 1))) << BoundText(scene).toStdString();
	}
}

// A saved bound label paged from row to row and back is still saved: the
// pager is a view of the rows, no edit.
TEST(SceneRebindRows, PagingASavedLabelLeavesItSaved) {
	auto label = BoundCanvas(0);
	const auto scene = label.scene();
	scene->addByType(Type::BarCode, QPointF(100., 100.));
	label.canvas.settle();
	label.canvas.view()->setSaved(true);
	const auto stack = label.canvas.view()->undoStack()->count();
	for (const auto row : { 1, 2, 0 }) {
		label.pager()->showExcelPreviewByIndex(row);
		label.canvas.settle();
		EXPECT_TRUE(label.canvas.view()->isSaved()) << "at row " << row;
		EXPECT_TRUE(label.canvas.view()->alreadySaved()) << "at row " << row;
	}
	label.pager()->next();
	label.canvas.settle();
	EXPECT_TRUE(label.canvas.view()->isSaved());
	EXPECT_EQ(label.canvas.view()->undoStack()->count(), stack);
}

// A binding to another book made while a table cell's editor is open ends
// the edit first, as a step of its own before the binding's: the editor
// is closed and the cell keeps what was typed.
TEST(SceneRebindRows, ABindingEndsAnOpenCellEditorFirst) {
	auto label = BoundCanvas(0);
	const auto scene = label.scene();
	const auto table = dynamic_cast<Graphics::Item::Table*>(scene->addTable(QPointF(40., 40.)));
	ASSERT_NE(table, nullptr);
	label.canvas.settle();
	scene->clearSelection(nullptr);
	table->setSelected(true);
	label.canvas.settle();
	const auto widget = table->tableWidget();
	widget->setCurrentCell(0, 0);
	widget->editItem(table->item(0, 0));
	const auto editor = widget->currentCellEditor();
	ASSERT_NE(editor, nullptr);
	editor->setPlainText("typed");
	ASSERT_TRUE(table->isEditing());
	const auto stack = label.canvas.view()->undoStack();
	const auto before = stack->count();
	scene->bindExcelText(Book(5, "Five", "five.xlsx"), Binding(1, { 0 }, Rows(5)));
	label.canvas.settle();
	EXPECT_FALSE(table->isEditing());
	EXPECT_EQ(table->item(0, 0)->text(), "typed");
	EXPECT_EQ(stack->count(), before + 2);
	label.canvas.view()->undo();
	label.canvas.settle();
	EXPECT_EQ(scene->excelDoc()->path, "ten.xlsx");
	EXPECT_EQ(table->item(0, 0)->text(), "typed");
}

} // namespace
