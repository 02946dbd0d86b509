#pragma once

#include "graphics_fixture.h"

#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_widget.h"

#include <QtWidgets/QTableWidget>

#include <memory>

namespace test::graphics {

// A canvas with one table element on it.
struct TableCanvas {
	TableCanvas();
	explicit TableCanvas(const nlohmann::json &record);
	~TableCanvas();

	Canvas canvas;
	Graphics::Item::Table *table = nullptr;

	[[nodiscard]] Graphics::Item::TableWidget *widget() const;
	[[nodiscard]] QUndoStack *stack() const;
	// Selects the table element alone.
	void selectTable();
	// Selects the cells of a rectangle of the table.
	void selectCells(int top, int left, int bottom, int right);
	// The texts of the cells, row by row ("" for a cell without item).
	[[nodiscard]] QStringList texts() const;
	// The spans as "row,column:rows x columns" for every span start.
	[[nodiscard]] QStringList spans() const;
	[[nodiscard]] std::vector<int> rowHeights() const;
	[[nodiscard]] std::vector<int> columnWidths() const;
	// The viewport point of the centre of a cell.
	[[nodiscard]] QPoint cellCentre(int row, int column) const;
	// The scene point of a point of the table widget's viewport.
	[[nodiscard]] QPointF sceneAt(QPoint viewportPoint) const;
	// Fills the texts of every cell with "r,c".
	void fillTexts();
};

// What the scene does with a finished cell edit (one content command with
// the scene's callback when the text changed), until the scene wires it.
void CommitCellEdits(Graphics::Scene *scene, Graphics::Item::Table *table);

// A table record as the writer makes it: a grid of rows x columns with
// texts "r,c", optional spans given as the start cell's merge lists.
[[nodiscard]] nlohmann::json TableRecord(
	int rows,
	int columns,
	int columnWidth = 80,
	int rowHeight = 40);

} // namespace test::graphics
