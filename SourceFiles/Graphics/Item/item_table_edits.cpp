// The table's structure edits: each one undo command on the scene's view.
#include "Graphics/Item/item_table.h"

#include "Graphics/Item/Command/command_table.h"
#include "Graphics/Item/item_table_impl.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <limits>

namespace Graphics::Item {
namespace {

namespace C = Command::Table;

} // namespace

Graphics::Scene *Table::editScene() const {
	const auto result = dynamic_cast<Graphics::Scene*>(scene());
	return (result && result->view()) ? result : nullptr;
}

void Table::pushCommand(QUndoCommand *command) {
	const auto scene = editScene();
	if (!scene) {
		delete command;
		return;
	}
	scene->view()->push(command);
}

void Table::toast(int key) {
	ShowToast(
		Lang::details::Current(ushort(key)),
		Ui::Toast::Warning,
		3000);
}

void Table::insertOneRowUp() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty() || !editScene()) {
		return;
	} else if (rowCount() >= kTableMaxRows) {
		toast(lng_table_max_ten_row);
		return;
	}
	const auto top = ranges.front().topRow();
	insertRow(top, 1, rowHeight((top > 0) ? (top - 1) : 0));
}

void Table::insertOneRowDown() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty() || !editScene()) {
		return;
	} else if (rowCount() >= kTableMaxRows) {
		toast(lng_table_max_ten_row);
		return;
	}
	const auto bottom = ranges.front().bottomRow();
	insertRow(bottom + 1, 1, rowHeight((bottom > 0) ? (bottom - 1) : 0));
}

void Table::insertOneColLeft() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty() || !editScene()) {
		return;
	} else if (columnCount() >= kTableMaxColumns) {
		toast(lng_table_max_ten_col);
		return;
	}
	const auto left = ranges.front().leftColumn();
	insertColumn(left, 1, columnWidth((left > 0) ? (left - 1) : 0));
}

void Table::insertOneColRight() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty() || !editScene()) {
		return;
	} else if (columnCount() >= kTableMaxColumns) {
		toast(lng_table_max_ten_col);
		return;
	}
	const auto right = ranges.front().rightColumn();
	insertColumn(right + 1, 1, columnWidth((right > 0) ? (right - 1) : 0));
}

void Table::insertRow(int position, int count, int height) {
	if (const auto scene = editScene()) {
		pushCommand(new C::InsertRow(
			this,
			{ position, count, height },
			scene,
			_impl->undoCallback));
	}
}

void Table::insertColumn(int position, int count, int width) {
	if (const auto scene = editScene()) {
		pushCommand(new C::InsertColumn(
			this,
			{ position, count, width },
			scene,
			_impl->undoCallback));
	}
}

void Table::deleteRow(int position, int count) {
	if (const auto scene = editScene()) {
		pushCommand(new C::DeleteRow(
			this,
			{ position, count },
			scene,
			_impl->undoCallback));
	}
}

void Table::deleteColumn(int position, int count) {
	if (const auto scene = editScene()) {
		pushCommand(new C::DeleteColumn(
			this,
			{ position, count },
			scene,
			_impl->undoCallback));
	}
}

void Table::deleteWholeTable() {
	const auto weak = QPointer<Table>(this);
	if (_impl->deleteItem) {
		_impl->deleteItem();
	}
	if (weak) {
		_tableWidget->resetDeleteBtnState();
	}
}

void Table::deleteSelectedRow() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty()) {
		return;
	}
	const auto selection = selectionModel();
	for (auto column = 0; column != columnCount(); ++column) {
		if (selection->isColumnSelected(column, QModelIndex())) {
			deleteWholeTable();
			return;
		}
	}
	const auto &range = ranges.front();
	deleteRow(range.topRow(), range.bottomRow() - range.topRow() + 1);
}

void Table::deleteSelectedCol() {
	const auto ranges = _tableWidget->selectedRanges();
	if (ranges.isEmpty()) {
		return;
	}
	const auto selection = selectionModel();
	for (auto row = 0; row != rowCount(); ++row) {
		if (selection->isRowSelected(row, QModelIndex())) {
			deleteWholeTable();
			return;
		}
	}
	const auto &range = ranges.front();
	deleteColumn(
		range.leftColumn(),
		range.rightColumn() - range.leftColumn() + 1);
}

void Table::deleteFromToolView() {
	const auto selection = selectionModel();
	auto wholeRow = false;
	auto wholeColumn = false;
	for (auto row = 0; row != rowCount() && !wholeRow; ++row) {
		wholeRow = selection->isRowSelected(row, QModelIndex());
	}
	for (auto column = 0; column != columnCount() && !wholeColumn; ++column) {
		wholeColumn = selection->isColumnSelected(column, QModelIndex());
	}
	if (wholeRow && wholeColumn) {
		deleteWholeTable();
	} else if (wholeRow) {
		deleteSelectedRow();
	} else if (wholeColumn) {
		deleteSelectedCol();
	}
}

namespace {

// The bounding rectangle of the selected cells grown to whole spans, as
// (left column, top row, columns, rows); empty without a selection.
[[nodiscard]] QRect SelectedRectangle(const TableWidget *widget) {
	const auto indexes = widget->selectionModel()->selectedIndexes();
	if (indexes.isEmpty()) {
		return QRect();
	}
	auto top = std::numeric_limits<int>::max();
	auto left = std::numeric_limits<int>::max();
	auto bottom = 0;
	auto right = 0;
	for (const auto &index : indexes) {
		top = std::min(top, index.row());
		left = std::min(left, index.column());
		bottom = std::max(bottom, index.row());
		right = std::max(right, index.column());
	}
	auto result = QRect(QPoint(left, top), QPoint(right, bottom));
	for (auto grown = true; grown;) {
		grown = false;
		for (auto r = result.top(); r <= result.bottom(); ++r) {
			for (auto c = result.left(); c <= result.right(); ++c) {
				const auto area = TableHelper::span(widget, r, c);
				if (!result.contains(area)) {
					result |= area;
					grown = true;
				}
			}
		}
	}
	return result;
}

[[nodiscard]] C::SpanState SpanStateOf(const Table *table, const QRect &rect) {
	auto result = C::SpanState();
	result.row = rect.top();
	result.column = rect.left();
	result.rowCount = rect.height();
	result.columnCount = rect.width();
	for (auto r = rect.top(); r <= rect.bottom(); ++r) {
		for (auto c = rect.left(); c <= rect.right(); ++c) {
			auto cell = C::SpanCellState();
			cell.row = r;
			cell.column = c;
			if (table->isMergeStartCell(r, c)) {
				cell.rowSpan = table->rowSpan(r, c);
				cell.columnSpan = table->columnSpan(r, c);
			}
			if (const auto item = table->item(r, c)) {
				cell.text = item->text();
			}
			result.cells.emplace(CellKey(r, c), cell);
		}
	}
	return result;
}

} // namespace

void Table::mergeCell() {
	const auto scene = editScene();
	if (!scene || _tableWidget->isSelectedMergedCell()) {
		return;
	}
	const auto rect = SelectedRectangle(_tableWidget);
	if (rect.isEmpty() || (rect.width() == 1 && rect.height() == 1)) {
		// Nothing selected, or one plain cell: no span to make.
		return;
	}
	pushCommand(new C::MergeCell(
		this,
		SpanStateOf(this, rect),
		scene,
		_impl->undoCallback));
	const auto widget = QPointer<TableWidget>(_tableWidget.get());
	QTimer::singleShot(0, widget, [=] {
		if (widget) {
			widget->setFocus(Qt::OtherFocusReason);
			widget->updateInputMethodStatus();
		}
	});
}

void Table::splitCell() {
	const auto scene = editScene();
	if (!scene || !_tableWidget->isSelectedMergedCell()) {
		return;
	}
	const auto rect = SelectedRectangle(_tableWidget);
	if (rect.isEmpty()) {
		return;
	}
	pushCommand(new C::SplitCell(
		this,
		SpanStateOf(this, rect),
		scene,
		_impl->undoCallback));
}

void Table::columnBorderDragBegin(int column) {
	_impl->oldColumnWidth = columnWidth(column);
	_impl->oldNextColumnWidth = (column < columnCount() - 1)
		? columnWidth(column + 1)
		: 0;
	_impl->savedDrawStates.clear();
	for (auto row = 0; row != rowCount(); ++row) {
		const auto cell = item(row, column);
		_impl->savedDrawStates[CellKey(row, column)] = jsonInitDrawState(cell);
		setJsonInitDrawState(cell, false);
	}
}

void Table::columnBorderDragEnd(int column) {
	if (columnWidth(column) == _impl->oldColumnWidth) {
		return;
	}
	const auto scene = editScene();
	if (!scene) {
		return;
	}
	auto state = C::SetColumnWidthState();
	state.column = column;
	state.oldWidth = _impl->oldColumnWidth;
	state.newWidth = columnWidth(column);
	const auto last = (column == columnCount() - 1);
	state.nextColumn = (_impl->oldNextColumnWidth > 0 && !last) ? (column + 1) : -1;
	state.nextOldWidth = _impl->oldNextColumnWidth;
	state.nextNewWidth = (state.nextColumn >= 0) ? columnWidth(state.nextColumn) : 0;
	state.cellInitDraw = _impl->savedDrawStates;
	pushCommand(new C::SetColumnWidth(this, state, scene, _impl->undoCallback));
	_impl->oldColumnWidth = 0;
	_impl->oldNextColumnWidth = 0;
}

void Table::rowBorderDragBegin(int row) {
	_impl->oldRowHeight = rowHeight(row);
	_impl->oldNextRowHeight = (row < rowCount() - 1) ? rowHeight(row + 1) : 0;
	_impl->savedDrawStates.clear();
	for (auto column = 0; column != columnCount(); ++column) {
		const auto cell = item(row, column);
		_impl->savedDrawStates[CellKey(row, column)] = jsonInitDrawState(cell);
		setJsonInitDrawState(cell, false);
	}
}

void Table::rowBorderDragEnd(int row) {
	if (rowHeight(row) == _impl->oldRowHeight) {
		return;
	}
	const auto scene = editScene();
	if (!scene) {
		return;
	}
	auto state = C::SetRowHeightState();
	state.row = row;
	state.oldHeight = _impl->oldRowHeight;
	state.newHeight = rowHeight(row);
	const auto last = (row == rowCount() - 1);
	state.nextRow = (_impl->oldNextRowHeight > 0 && !last) ? (row + 1) : -1;
	state.nextOldHeight = _impl->oldNextRowHeight;
	state.nextNewHeight = (state.nextRow >= 0) ? rowHeight(state.nextRow) : 0;
	state.cellInitDraw = _impl->savedDrawStates;
	pushCommand(new C::SetRowHeight(this, state, scene, _impl->undoCallback));
	_impl->oldRowHeight = 0;
	_impl->oldNextRowHeight = 0;
}

void Table::commitContents(const QMap<QTableWidgetItem*, QString> &contents) {
	auto states = QList<C::CellState<QString>>();
	for (auto i = contents.begin(); i != contents.end(); ++i) {
		const auto cell = i.key();
		if (!cell || !(cell->flags() & Qt::ItemIsEditable)) {
			continue;
		}
		states.push_back({ cell, cell->text(), i.value() });
		cell->setText(i.value());
		clearJsonInitDrawState(cell);
	}
	if (states.isEmpty()) {
		return;
	}
	if (const auto scene = editScene()) {
		pushCommand(new C::Content(this, states, scene, _impl->undoCallback));
	}
}

void Table::showMenu() {
	_impl->showMenu();
}

} // namespace Graphics::Item
