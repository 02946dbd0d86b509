#include "panel_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_table.h"

#include <QtWidgets/QTableWidgetItem>

#include <gtest/gtest.h>

namespace {

using Graphics::Item::Table;

[[nodiscard]] QFont CellFont(QTableWidgetItem *cell) {
	return cell->data(Qt::FontRole).value<QFont>();
}

TEST(PropertyChangeTest, TableCellEditsAreOneUndoStepEach) {
	auto f = test::PanelFixture();
	const auto table = f.add(new Table(QPointF(), nullptr));
	const auto cells = QList<QTableWidgetItem*>{
		table->item(0, 0),
		table->item(0, 1),
	};
	ASSERT_TRUE(cells[0] && cells[1]);
	auto events = std::vector<std::tuple<int, Graphics::Item::Command::Action>>();
	auto lifetime = rpl::lifetime();
	f.change()->undoCommandEvent() | rpl::start_with_next([&](auto event) {
		events.push_back(event);
	}, lifetime);
	const auto stack = f.view()->undoStack();
	const auto base = stack->count();

	// No cells: nothing pushed.
	f.change()->onTableFontBoldChanged(table, false, {}, {}, true);
	EXPECT_EQ(stack->count(), base);

	f.change()->onTableFontBoldChanged(table, false, cells, { false, false }, true);
	ASSERT_EQ(stack->count(), base + 1);
	EXPECT_TRUE(CellFont(cells[0]).bold());
	EXPECT_TRUE(CellFont(cells[1]).bold());
	stack->undo();
	EXPECT_FALSE(CellFont(cells[0]).bold());
	EXPECT_FALSE(CellFont(cells[1]).bold());
	ASSERT_FALSE(events.empty());
	EXPECT_EQ(events.back(), std::make_tuple(
		int(Graphics::Item::Command::Id::TableFontBold),
		Graphics::Item::Command::Action::Undo));

	const auto oldText = cells[0]->text();
	f.change()->onTableContentChanged(table, { cells[0] }, { oldText }, "new");
	EXPECT_EQ(cells[0]->text(), "new");
	stack->undo();
	EXPECT_EQ(cells[0]->text(), oldText);
}

TEST(PropertyChangeTest, HeldTableSizeIsOneCommandWithTheWholeTableFlag) {
	auto f = test::PanelFixture();
	const auto table = f.add(new Table(QPointF(), nullptr));
	auto cells = QList<QTableWidgetItem*>();
	auto sizes = QList<int>();
	for (auto column = 0; column != 2; ++column) {
		const auto cell = table->item(0, column);
		ASSERT_TRUE(cell);
		cells.push_back(cell);
		sizes.push_back(CellFont(cell).pixelSize());
	}
	const auto oldDefault = table->defaultFont().pixelSize();
	const auto size = sizes[0] + 3;
	const auto stack = f.view()->undoStack();
	const auto base = stack->count();

	const auto change = f.change();
	for (auto step = 1; step <= 3; ++step) {
		change->beginFontSizeRepeat();
		change->onTableFontSizeChanged(table, true, cells, sizes, sizes[0] + step);
	}
	EXPECT_EQ(stack->count(), base); // Previewed only.
	EXPECT_EQ(table->defaultFont().pixelSize(), size);
	change->endFontSizeRepeat();
	change->commitFontSizePreview();
	change->commitTableFontSizePreview();
	ASSERT_EQ(stack->count(), base + 1);
	EXPECT_EQ(CellFont(cells[1]).pixelSize(), size);

	stack->undo();
	EXPECT_EQ(CellFont(cells[0]).pixelSize(), sizes[0]);
	EXPECT_EQ(table->defaultFont().pixelSize(), oldDefault);

	// A hold that ends where it began pushes nothing.
	change->beginFontSizeRepeat();
	change->onTableFontSizeChanged(table, false, cells, sizes, sizes[0]);
	change->endFontSizeRepeat();
	change->commitTableFontSizePreview();
	EXPECT_EQ(stack->count(), base + 1);
	EXPECT_EQ(stack->index(), base);
}

} // namespace
