/*
 * Builds a 600 by 400 canvas with one table on it, either a new one or one read from a json
 * record, and lets tests drive it and read back its cells, spans, sizes and undo stack. The scene
 * takes the table on addItem, so the plain pointer kept beside it owns nothing. Changes to the
 * element's selection are followed by a settle of the canvas before control returns. Texts and
 * spans are listed row by row, so two tables can be compared by comparing their lists.
 */
#include "table_fixture.h"

#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/table_helper.h"
#include "Graphics/Item/table_parts.h"

#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QUndoStack>

namespace test::graphics {

using namespace Graphics::Item;

TableCanvas::TableCanvas() : canvas(QSizeF(600., 400.)) {
	table = new Table(QPointF(20., 20.), nullptr);
	canvas.scene()->addItem(table);
	table->setSelected(false);
	canvas.settle();
}

TableCanvas::TableCanvas(const nlohmann::json &record)
: canvas(QSizeF(600., 400.)) {
	auto context = ReadContext();
	auto built = BuildFromRecord(record, context);
	table = dynamic_cast<Table*>(built.release());
	// The pointer is null when the record gives no table. The canvas then stays empty, and a test
	// has to check table first, because the helpers use it unchecked.
	if (table) {
		canvas.scene()->addItem(table);
		table->setSelected(false);
	}
	canvas.settle();
}

TableCanvas::~TableCanvas() {
	// The view's stack still holds commands on the table; the scene goes
	// first with its elements, as in the program.
}

TableWidget *TableCanvas::widget() const {
	return table->tableWidget();
}

QUndoStack *TableCanvas::stack() const {
	return canvas.view()->undoStack();
}

void TableCanvas::selectTable() {
	canvas.scene()->clearSelection();
	table->setSelected(true);
	canvas.settle();
}

void TableCanvas::selectCells(int top, int left, int bottom, int right) {
	const auto model = widget()->model();
	// Both corners belong to the selection: 0, 0, 1, 1 selects four cells and 1, 1, 1, 1 just one.
	// Cells selected before are dropped.
	widget()->selectionModel()->select(
		QItemSelection(model->index(top, left), model->index(bottom, right)),
		QItemSelectionModel::ClearAndSelect);
}

QStringList TableCanvas::texts() const {
	auto result = QStringList();
	for (auto r = 0; r != table->rowCount(); ++r) {
		for (auto c = 0; c != table->columnCount(); ++c) {
			const auto item = table->item(r, c);
			result.push_back(item ? item->text() : QString());
		}
	}
	return result;
}

QStringList TableCanvas::spans() const {
	auto result = QStringList();
	for (auto r = 0; r != table->rowCount(); ++r) {
		for (auto c = 0; c != table->columnCount(); ++c) {
			if (table->isMergeStartCell(r, c)) {
				result.push_back(QString("%1,%2:%3x%4").arg(r).arg(c)
					.arg(table->rowSpan(r, c)).arg(table->columnSpan(r, c)));
			}
		}
	}
	return result;
}

std::vector<int> TableCanvas::rowHeights() const {
	auto result = std::vector<int>();
	for (auto r = 0; r != table->rowCount(); ++r) {
		result.push_back(table->rowHeight(r));
	}
	return result;
}

std::vector<int> TableCanvas::columnWidths() const {
	auto result = std::vector<int>();
	for (auto c = 0; c != table->columnCount(); ++c) {
		result.push_back(table->columnWidth(c));
	}
	return result;
}

QPoint TableCanvas::cellCentre(int row, int column) const {
	return widget()->visualRect(widget()->model()->index(row, column)).center();
}

QPointF TableCanvas::sceneAt(QPoint viewportPoint) const {
	// Cell rectangles count from the viewport, while the proxy maps points of the whole widget, so
	// the viewport's offset inside the widget is added first.
	const auto inWidget = viewportPoint + widget()->viewport()->pos();
	return table->proxyWidget()->mapToScene(QPointF(inWidget));
}

void TableCanvas::fillTexts() {
	for (auto r = 0; r != table->rowCount(); ++r) {
		for (auto c = 0; c != table->columnCount(); ++c) {
			if (const auto item = table->item(r, c)) {
				item->setText(QString("%1,%2").arg(r).arg(c));
			}
		}
	}
}

void CommitCellEdits(Graphics::Scene *scene, Table *table) {
	// Both handlers capture by value, so the text from before the edit is shared through a
	// pointer: the begin handler writes it and the end handler compares with it.
	const auto old = std::make_shared<QString>();
	table->beginEditEvent(
	) | rpl::start_with_next([=](std::tuple<int, int> cell) {
		const auto item = table->item(std::get<0>(cell), std::get<1>(cell));
		*old = item ? item->text() : QString();
	}, table->lifetime());
	table->endEditEvent(
	) | rpl::start_with_next([=](std::tuple<int, int> cell) {
		const auto item = table->item(std::get<0>(cell), std::get<1>(cell));
		// An edit that leaves the text as it was pushes nothing, so undo gets no step without
		// effect. Without a view there is nothing to push on.
		if (!item || !scene->view() || item->text() == *old) {
			return;
		}
		scene->view()->push(new Command::Table::Content(
			table,
			{ { item, *old, item->text() } },
			scene,
			scene->undoCallback()));
	}, table->lifetime());
}

nlohmann::json TableRecord(int rows, int columns, int columnWidth, int rowHeight) {
	// An explicit array keeps the value a list even for zero rows or columns, where a default json
	// value would be null.
	auto cells = nlohmann::json::array();
	for (auto r = 0; r != rows; ++r) {
		for (auto c = 0; c != columns; ++c) {
			cells.push_back({
				{ "rowNum", r },
				{ "colNum", c },
				{ "width", columnWidth },
				{ "height", rowHeight },
				{ "isBold", false },
				{ "isItalic", false },
				{ "isUnderLine", false },
				{ "horizontalAlign", 1 },
				{ "text", QString("%1,%2").arg(r).arg(c).toStdString() },
				{ "fontId", 0 },
				{ "fontName", "DejaVu Sans" },
				{ "fontSize", 22 },
				{ "letterSpaces", 0. },
				{ "lineSpacing", 1. },
				{ "formItemMerge", nlohmann::json::array() },
			});
		}
	}
	// The size follows from the grid: 2 rows and 3 columns of 80 by 40 give a width of 240 and a
	// height of 80.
	return {
		{ "type", 15 },
		{ "x", 40. },
		{ "y", 30. },
		{ "width", double(columns * columnWidth) },
		{ "height", double(rows * rowHeight) },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 3. },
		{ "rowNumbers", rows },
		{ "columnNumbers", columns },
		{ "formAttribution", std::move(cells) },
	};
}

} // namespace test::graphics
