/*
 * Answers questions about table cells: the draw state and line spacing kept in item data roles,
 * the starting property of a cell, and where a cell stands in its table and its span. The span
 * function does the geometry; the merge tests read its rectangle, and the edge flags build on the
 * merge-start test. Nothing is cached between calls, so an answer holds until the table's spans or
 * counts change.
 */
#include "Graphics/Item/table_helper.h"

#include "Graphics/Item/item_font.h"
#include "Graphics/Item/table_widget.h"

#include <QtWidgets/QTableWidget>

namespace Graphics::Item {

void clearJsonInitDrawState(QTableWidgetItem *item) {
	if (!item) {
		return;
	}
	item->setData(kJsonInitDrawRole, false);
	item->setData(kStringListRole, QVariant());
}

void setJsonInitDrawState(QTableWidgetItem *item, bool value) {
	if (item) {
		item->setData(kJsonInitDrawRole, value);
	}
}

bool jsonInitDrawState(const QTableWidgetItem *item) {
	if (!item) {
		return false;
	}
	const auto value = item->data(kJsonInitDrawRole);
	return value.isValid() && value.toBool();
}

double cellLineSpacing(const QTableWidgetItem *item) {
	if (!item) {
		return 1.;
	}
	const auto value = item->data(kLineSpacingRole);
	return (value.isValid() && !value.isNull()) ? value.toDouble() : 1.;
}

const CellProperty &DefaultCellProperty() {
	// Built on the first call and kept until the program ends, so callers may hold the reference.
	static const auto result = [] {
		auto property = CellProperty();
		property.family = QString::fromUtf8(kDefaultFontFamily);
		return property;
	}();
	return result;
}

namespace TableHelper {
namespace {

// Gives null for a null widget as well as for a plain QTableWidget.
[[nodiscard]] const TableWidget *Table(const QTableWidget *widget) {
	return dynamic_cast<const TableWidget*>(widget);
}

} // namespace

Positions position(const QTableWidget *widget, const QModelIndex &index) {
	const auto table = Table(widget);
	if (!table || !index.isValid()) {
		return Position::None;
	}
	const auto rows = table->rowCount();
	const auto columns = table->columnCount();
	if (!rows || !columns) {
		return Position::None;
	}
	const auto row = index.row();
	const auto column = index.column();
	auto lastRow = row;
	auto lastColumn = column;
	// A merged cell reaches to the end of its span: one at row 1 with a row span of 2 ends at row
	// 2, so in a table of 3 rows it gets Bottom although its own row is not the last.
	if (isMergeStartCell(widget, row, column)) {
		lastRow = row + table->rowSpan(row, column) - 1;
		lastColumn = column + table->columnSpan(row, column) - 1;
	}
	auto result = Positions();
	if (row == 0) {
		result |= Position::Top;
	}
	if (lastRow == rows - 1) {
		result |= Position::Bottom;
	}
	if (column == 0) {
		result |= Position::Left;
	}
	if (lastColumn == columns - 1) {
		result |= Position::Right;
	}
	return result;
}

bool isMerged(const QTableWidget *widget, const QModelIndex &index) {
	if (!Table(widget) || !index.isValid()) {
		return false;
	}
	const auto area = span(widget, index.row(), index.column());
	return area.width() > 1 || area.height() > 1;
}

bool isMergeStartCell(const QTableWidget *widget, int row, int column) {
	if (!Table(widget)) {
		return false;
	}
	const auto area = span(widget, row, column);
	return (area.width() > 1 || area.height() > 1)
		&& area.left() == column
		&& area.top() == row;
}

QRect span(const QTableWidget *widget, int row, int column) {
	// QRect takes x before y, so the column comes first here and in the results below.
	const auto cell = QRect(column, row, 1, 1);
	if (!widget
		|| row < 0
		|| column < 0
		|| row >= widget->rowCount()
		|| column >= widget->columnCount()) {
		return cell;
	}
	const auto rows = widget->rowSpan(row, column);
	const auto columns = widget->columnSpan(row, column);
	if (rows <= 1 && columns <= 1) {
		return cell;
	}
	// A covered cell reports the size of its span but not where it starts;
	// the view answers a point of the span with the span's first cell.
	const auto area = widget->visualRect(widget->model()->index(row, column));
	if (area.width() > 0 && area.height() > 0) {
		const auto start = widget->indexAt(area.center());
		if (start.isValid()) {
			return QRect(start.column(), start.row(), columns, rows);
		}
	}
	// With an empty rect or no cell under its centre the start stays unknown, so the span is given
	// from the asked cell.
	return QRect(column, row, columns, rows);
}

bool isMergeStartCell(const QTableWidget *widget, const QModelIndex &index) {
	return index.isValid()
		&& isMergeStartCell(widget, index.row(), index.column());
}

} // namespace TableHelper
} // namespace Graphics::Item
