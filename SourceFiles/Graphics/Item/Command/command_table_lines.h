#pragma once

#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/item_table.h"

namespace Graphics::Item::Command::Table {

// The table's operations along one axis. A line is a row (column), an
// index a position across it; the cell (line, index) is the cell (row,
// column) for rows and (column, row) for columns.
template <Axis A>
struct Along {
	static constexpr auto kRows = (A == Axis::Row);

	[[nodiscard]] static int row(int line, int index) {
		return kRows ? line : index;
	}
	[[nodiscard]] static int column(int line, int index) {
		return kRows ? index : line;
	}
	// The same swap read the other way: the line of the cell (row, column).
	[[nodiscard]] static int line(int row, int column) {
		return kRows ? row : column;
	}
	[[nodiscard]] static int index(int row, int column) {
		return kRows ? column : row;
	}
	// The number of lines, and of cells across a line.
	[[nodiscard]] static int count(const Element *table) {
		return kRows ? table->rowCount() : table->columnCount();
	}
	[[nodiscard]] static int across(const Element *table) {
		return kRows ? table->columnCount() : table->rowCount();
	}
	[[nodiscard]] static QTableWidgetItem *item(
			const Element *table,
			int line,
			int index) {
		return table->item(row(line, index), column(line, index));
	}
	static void insert(Element *table, int line) {
		if constexpr (kRows) {
			table->insertRow(line);
		} else {
			table->insertColumn(line);
		}
	}
	static void remove(Element *table, int line) {
		if constexpr (kRows) {
			table->removeRow(line);
		} else {
			table->removeColumn(line);
		}
	}
	[[nodiscard]] static int size(const Element *table, int line) {
		return kRows ? table->rowHeight(line) : table->columnWidth(line);
	}
	static void setSize(Element *table, int line, int size, bool notify) {
		if constexpr (kRows) {
			table->setRowHeight(line, size, notify);
		} else {
			table->setColumnWidth(line, size, notify);
		}
	}
};

} // namespace Graphics::Item::Command::Table
