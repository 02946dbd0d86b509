// The table widget under the pointer, the keyboard, the clipboard and
// input methods.
#include "Graphics/Item/table_widget.h"

#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_delegate.h"
#include "Graphics/Item/table_parts.h"
#include "ui/style/style_palette.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <map>

namespace Graphics::Item {
namespace {

// Distance in pixels from a cell's right or bottom edge at which the pointer counts as on the
// border. The cell measured is the one indexAt() finds, so pixels beyond it are compared with the
// next cell's own edge: with right() at 99, the zone starts at x = 96 and ends where the cell
// ends.
constexpr auto kBorderReach = 3;
const auto kPreviewFill = QColor(231, 245, 241);

// Keys that move the selection. keyPressEvent() tests them before typing, which matters for Tab
// and Return: their text counts as white space and would otherwise pass the check in
// handleTyping().
[[nodiscard]] bool IsNavigationKey(int key) {
	switch (key) {
	case Qt::Key_Tab:
	case Qt::Key_Backtab:
	case Qt::Key_Return:
	case Qt::Key_Enter:
	case Qt::Key_Left:
	case Qt::Key_Up:
	case Qt::Key_Right:
	case Qt::Key_Down:
		return true;
	}
	return false;
}

// Accepts null, so the result of item() or getSelectedItem() can be passed straight in.
[[nodiscard]] bool IsEditable(const QTableWidgetItem *item) {
	return item && (item->flags() & Qt::ItemIsEditable);
}

} // namespace

// While the element is not selected, mouse events are ignored but reported as handled: the base
// class does nothing with them, and the cleared accept flag lets Qt offer them to the parent
// widget.
bool TableWidget::event(QEvent *e) {
	switch (e->type()) {
	case QEvent::MouseButtonPress:
	case QEvent::MouseButtonRelease:
	case QEvent::MouseButtonDblClick:
	case QEvent::MouseMove:
		if (!_selected) {
			e->ignore();
			return true;
		}
		break;
	default:
		break;
	}
	return RpWidgetBase::event(e);
}

// The viewport handlers below call the QTableWidget version by its qualified name, so they bypass
// this override and have to test _locked themselves. The same holds for the release, double click
// and move overrides.
void TableWidget::mousePressEvent(QMouseEvent *e) {
	if (!_locked) {
		QTableWidget::mousePressEvent(e);
	}
}

void TableWidget::mouseReleaseEvent(QMouseEvent *e) {
	if (!_locked) {
		QTableWidget::mouseReleaseEvent(e);
	}
}

void TableWidget::mouseDoubleClickEvent(QMouseEvent *e) {
	if (!_locked) {
		QTableWidget::mouseDoubleClickEvent(e);
	}
}

void TableWidget::mouseMoveEvent(QMouseEvent *e) {
	if (!_locked) {
		QTableWidget::mouseMoveEvent(e);
	}
}

// QWidget's handler ignores the event, so a key release travels on to the parent widget.
void TableWidget::keyReleaseEvent(QKeyEvent *e) {
	QWidget::keyReleaseEvent(e);
}

// Mouse events end here with true, so the stock selecting and editing of QTableWidget runs just
// where a handler calls it explicitly. Hover events reach the base class unless the table is
// locked; other events take the normal way.
bool TableWidget::viewportEvent(QEvent *e) {
	switch (e->type()) {
	case QEvent::MouseButtonPress:
		viewportMousePressEvent(static_cast<QMouseEvent*>(e));
		return true;
	case QEvent::MouseButtonRelease:
		viewportMouseReleaseEvent(static_cast<QMouseEvent*>(e));
		return true;
	case QEvent::MouseButtonDblClick:
		viewportMouseDoubleClickEvent(static_cast<QMouseEvent*>(e));
		return true;
	case QEvent::MouseMove:
		viewportMouseMoveEvent(static_cast<QMouseEvent*>(e));
		return true;
	case QEvent::HoverEnter:
		if (!_locked) {
			QTableWidget::viewportEvent(e);
		}
		return true;
	case QEvent::HoverLeave:
		if (!_locked) {
			QTableWidget::viewportEvent(e);
			// Leaving the viewport forgets the hovered border; the repaint is requested only if
			// there was one.
			if (_hoverRowBorder != -1 || _hoverColumnBorder != -1) {
				_hoverRowBorder = -1;
				_hoverColumnBorder = -1;
				viewport()->update();
			}
		}
		return true;
	case QEvent::HoverMove:
		viewportHoverMoveEvent(static_cast<QHoverEvent*>(e));
		return true;
	default:
		break;
	}
	return QTableWidget::viewportEvent(e);
}

// Finds the border under the pointer and keeps it as a section index, -1 for none. A column border
// wins over a row border, so at a cell's bottom right corner only the column is hovered.
void TableWidget::viewportHoverMoveEvent(QHoverEvent *e) {
	if (_locked) {
		return;
	}
	QTableWidget::viewportEvent(e);
	// During a border drag or a rubber band the hovered border stays as it was, even when the
	// pointer runs over other borders.
	if (_borderDragging || _rubberBandSelecting) {
		return;
	}
	const auto pos = e->pos();
	const auto index = indexAt(pos);
	const auto rect = index.isValid() ? visualRect(index) : QRect();
	auto column = -1;
	if (index.isValid() && std::abs(pos.x() - rect.right()) <= kBorderReach) {
		// indexAt() gives the first cell of a span, so the border belongs to the span's last
		// column: a cell at column 2 spanning 3 columns has its right border at 2 + 3 - 1 = 4.
		column = index.column() + columnSpan(index.row(), index.column()) - 1;
	}
	if (column != _hoverColumnBorder) {
		_hoverColumnBorder = column;
		viewport()->update();
	}
	if (_hoverColumnBorder != -1) {
		// Needs no repaint of its own: a row is hovered only while no column is, so a row cleared
		// here goes together with the column change that has just called update().
		_hoverRowBorder = -1;
		return;
	}
	auto row = -1;
	if (index.isValid() && std::abs(pos.y() - rect.bottom()) <= kBorderReach) {
		row = index.row() + rowSpan(index.row(), index.column()) - 1;
	}
	if (row != _hoverRowBorder) {
		_hoverRowBorder = row;
		viewport()->update();
	}
}

// Starts one of two gestures: a border drag when the press lands near a right or bottom edge,
// otherwise a click that viewportMouseMoveEvent() may turn into a rubber band. An open editor is
// committed and closed in both cases.
void TableWidget::viewportMousePressEvent(QMouseEvent *e) {
	if (_locked) {
		return;
	}
	if (e->button() != Qt::LeftButton) {
		QTableWidget::mousePressEvent(e);
		return;
	}
	// A press ends the keyboard walk; the next navigation key starts from the selected range
	// again.
	_keyboardRow = -1;
	_keyboardColumn = -1;
	_mousePressed = true;
	_pressPos = e->pos();
	// Has to be read before clearSelection() below. The release compares it with the clicked cell
	// to tell a click on an already selected cell, which opens the editor, from one that just
	// selects.
	_selectionBeforePress = selectedRanges();
	clearImePreview();
	clearSelection();
	showToolView(false);
	if (const auto editor = currentCellEditor()) {
		// Commit first: closing alone does not write the editor's text to the model.
		commitData(editor);
		closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
	}

	const auto pos = e->pos();
	const auto index = indexAt(pos);
	if (index.isValid()) {
		const auto rect = visualRect(index);
		const auto row = index.row();
		const auto column = index.column();
		if (std::abs(pos.x() - rect.right()) <= kBorderReach) {
			_borderDragging = true;
			_dragColumn = column + columnSpan(row, column) - 1;
			// With -1 the last column has no neighbour to trade width with, so dragStep() changes
			// the width of the whole table instead.
			_dragNextColumn = (_dragColumn == columnCount() - 1)
				? -1
				: (_dragColumn + 1);
			_dragNextRow = -1;
			_lastDragPos = pos;
			_dragCellBorderBegin.fire({});
			_columnResizeBegin.fire_copy(_dragColumn);
			// Returning before the base class sees the press keeps a border drag from selecting
			// the cell under it.
			return;
		} else if (std::abs(pos.y() - rect.bottom()) <= kBorderReach) {
			_borderDragging = true;
			_dragRow = row + rowSpan(row, column) - 1;
			_dragNextRow = (_dragRow == rowCount() - 1) ? -1 : (_dragRow + 1);
			_dragNextColumn = -1;
			_lastDragPos = pos;
			_dragCellBorderBegin.fire({});
			_rowResizeBegin.fire_copy(_dragRow);
			return;
		}
	}
	_rubberBandRect = QRect();
	viewport()->update();
	QTableWidget::mousePressEvent(e);
}

void TableWidget::viewportMouseMoveEvent(QMouseEvent *e) {
	if (_locked) {
		return;
	}
	const auto moved = _mousePressed && (e->pos() != _pressPos);
	// One pixel of movement is enough to start the rubber band, and it stays on until the release
	// even if the pointer comes back to the press point.
	if (moved && !_borderDragging) {
		_rubberBandSelecting = true;
	}
	if (_borderDragging) {
		dragStep(e->pos());
	} else if (_rubberBandSelecting) {
		// normalized() allows the band to be drawn up or left from the press point.
		_rubberBandRect = QRect(_pressPos, e->pos()).normalized();
		selectCellsInRect(_rubberBandRect);
		viewport()->update();
	} else {
		QTableWidget::mouseMoveEvent(e);
	}
}

// Moves the dragged border by the distance since the previous step, not since the press, because
// the sizes read here already contain the earlier steps. A border between two sections shifts size
// from one to the other; the border of the last section resizes the table.
void TableWidget::dragStep(QPoint position) {
	if (_dragColumn >= 0) {
		const auto dx = position.x() - _lastDragPos.x();
		const auto c = _dragColumn;
		if (_dragNextColumn < 0) {
			const auto width = columnWidth(c) + dx;
			// A step that would make the width negative is skipped, while the cells size is still
			// reported.
			if (width >= 0) {
				setColumnWidth(c, width, true);
			}
			_cellsSizeChanges.fire(calcCellsRect().size());
		} else {
			const auto w1 = columnWidth(c);
			const auto w2 = columnWidth(_dragNextColumn);
			const auto min = _horizontalHeader->minimumSectionSize();
			const auto max = _horizontalHeader->maximumSectionSize();
			// Limits the step so that both columns stay within min and max. With widths 100 and
			// 60, limits 40 and 200 and dx = 35, the second column can give up only 20, so the
			// step is 20 and the widths become 120 and 40.
			auto step = std::min(dx, std::min(w2 - min, max - w1));
			step = std::max(step, std::max(min - w1, w2 - max));
			// The sum of both widths is unchanged, so the header is kept silent and no cells size
			// is fired; a repaint is enough.
			setColumnWidth(c, w1 + step, false);
			setColumnWidth(_dragNextColumn, w2 - step, false);
			viewport()->update();
		}
	} else if (_dragRow >= 0) {
		// Rows follow the same scheme as columns, with heights and the vertical header's limits.
		const auto dy = position.y() - _lastDragPos.y();
		const auto r = _dragRow;
		if (_dragNextRow < 0) {
			const auto height = rowHeight(r) + dy;
			if (height >= 0) {
				setRowHeight(r, height, true);
			}
			_cellsSizeChanges.fire(calcCellsRect().size());
		} else {
			const auto h1 = rowHeight(r);
			const auto h2 = rowHeight(_dragNextRow);
			const auto min = _verticalHeader->minimumSectionSize();
			const auto max = _verticalHeader->maximumSectionSize();
			auto step = std::min(dy, std::min(h2 - min, max - h1));
			step = std::max(step, std::max(min - h1, h2 - max));
			setRowHeight(r, h1 + step, false);
			setRowHeight(_dragNextRow, h2 - step, false);
			viewport()->update();
		}
	}
	_lastDragPos = position;
	_dragCellBorderMoving.fire({});
}

// Takes viewport coordinates, as calcCellsRect() does. Each call replaces the selection, so cells
// drop out again when the band shrinks, and a band outside the cells leaves nothing selected.
void TableWidget::selectCellsInRect(const QRect &rect) {
	const auto area = calcCellsRect().intersected(rect);
	if (area.isEmpty()) {
		clearSelection();
		return;
	}
	setSelection(area, QItemSelectionModel::ClearAndSelect);
}

// Ends the gesture the press or move started. Only a plain click can open an editor, and only if
// its cell was already the whole selection before the press.
void TableWidget::viewportMouseReleaseEvent(QMouseEvent *e) {
	if (_locked) {
		return;
	}
	if (e->button() != Qt::LeftButton) {
		QTableWidget::mouseReleaseEvent(e);
		return;
	}
	_mousePressed = false;
	if (_borderDragging) {
		_borderDragging = false;
		// The resize end streams carry the section index, so they fire before the indexes are
		// reset. They also fire before _dragCellBorderEnd, which mirrors the press: the section's
		// begin and end lie inside those of the drag.
		if (_dragRow != -1) {
			_rowResizeEnd.fire_copy(_dragRow);
		}
		if (_dragColumn != -1) {
			_columnResizeEnd.fire_copy(_dragColumn);
		}
		// dragStep() looks at the column first, so a column index left over here would hijack a
		// later row drag.
		_dragRow = _dragColumn = _dragNextRow = _dragNextColumn = -1;
		_dragCellBorderEnd.fire({});
		showToolView(true);
	} else if (_rubberBandSelecting) {
		_rubberBandSelecting = false;
		_rubberBandRect = QRect();
		QTableWidget::mouseReleaseEvent(e);
		showToolView(true);
		viewport()->update();
	} else {
		QTableWidget::mouseReleaseEvent(e);
		showToolView(true);
		const auto before = _selectionBeforePress;
		const auto index = indexAt(e->pos());
		if (index.isValid()
			&& !isEditing()
			&& isSelectedOneAndMergedCell(before)
			&& before.front().topRow() == index.row()
			&& before.front().leftColumn() == index.column()
			&& IsEditable(itemFromIndex(index))) {
			_editStartedByMouse = true;
			// AllEditTriggers forces editing whatever triggers the view has been given. The filter
			// can be installed only afterwards, as the editor does not exist before.
			QAbstractItemView::edit(index, AllEditTriggers, nullptr);
			installEditorFilter();
		}
	}
	_selectionBeforePress.clear();
}

// Qt delivers the second press of a double click as this event, so viewportMousePressEvent() does
// not run again and the selection made by the first click is still there to compare with. The
// release that follows finds _selectionBeforePress already emptied.
void TableWidget::viewportMouseDoubleClickEvent(QMouseEvent *e) {
	if (_locked) {
		return;
	}
	if (e->button() != Qt::LeftButton) {
		QTableWidget::mouseDoubleClickEvent(e);
		return;
	}
	const auto ranges = selectedRanges();
	const auto index = indexAt(e->pos());
	if (index.isValid()
		&& isSelectedOneAndMergedCell(ranges)
		&& ranges.front().topRow() == index.row()
		&& ranges.front().leftColumn() == index.column()
		&& IsEditable(itemFromIndex(index))) {
		_editStartedByMouse = true;
		QAbstractItemView::edit(index, AllEditTriggers, nullptr);
		installEditorFilter();
	}
}

// Navigation keys end here even when nothing is selected, so the base class does not move its
// current cell by them. Typing comes before the clipboard shortcuts without taking their keys,
// because handleTyping() turns down Ctrl. A paste that finds no text or no editable cell falls
// through to the base class.
void TableWidget::keyPressEvent(QKeyEvent *e) {
	if (IsNavigationKey(e->key())) {
		if (handleNavigationKey(e)) {
			e->accept();
		}
		return;
	}
	if (handleTyping(e)) {
		e->accept();
		return;
	}
	if (e->matches(QKeySequence::Paste)) {
		if (handlePaste()) {
			e->accept();
			return;
		}
	} else if (e->matches(QKeySequence::Copy)) {
		copyOrCut(false);
		e->accept();
		return;
	} else if (e->matches(QKeySequence::Cut)) {
		copyOrCut(true);
		e->accept();
		return;
	}
	QTableWidget::keyPressEvent(e);
}

// Moves the selection to the neighbouring cell or merged cell and returns false only when nothing
// is selected. Steps stop at the table's edges: Tab in the last column does not go on to the next
// row.
bool TableWidget::handleNavigationKey(QKeyEvent *e) {
	const auto ranges = selectedRanges();
	if (ranges.isEmpty()) {
		return false;
	}
	const auto &range = ranges.front();
	const auto top = range.topRow();
	const auto left = range.leftColumn();
	const auto bottom = range.bottomRow();
	const auto right = range.rightColumn();
	const auto lastRow = rowCount() - 1;
	const auto lastColumn = columnCount() - 1;
	// The next row is counted from below the selection and below the span of its first cell,
	// whichever reaches further down.
	const auto spanBottom = std::max(bottom, top + rowSpan(top, left) - 1);
	const auto spanWidth = columnSpan(top, left);
	const auto key = e->key();
	const auto down = (key == Qt::Key_Return)
		|| (key == Qt::Key_Enter)
		|| (key == Qt::Key_Down);
	// Nothing lies below, so the key counts as handled and the selection stays as it is.
	if (down && spanBottom == lastRow) {
		return true;
	}
	// The remembered position keeps the walk straight through merged cells. Going down from (0, 2)
	// into a cell merged over columns 0 to 2 of row 1 selects from column 0, but _keyboardColumn
	// stays 2, so the next Down leads to (2, 2) and not to (2, 0).
	auto row = (_keyboardRow >= 0) ? _keyboardRow : top;
	auto column = (_keyboardColumn >= 0) ? _keyboardColumn : left;
	switch (key) {
	case Qt::Key_Tab:
	case Qt::Key_Right:
		// Steps past the span: from column 1 spanning 2 columns the target is max(1 + 2 - 1,
		// right) + 1 = 3, held to the last column.
		column = std::min(std::max(left + spanWidth - 1, right) + 1, lastColumn);
		break;
	case Qt::Key_Backtab:
	case Qt::Key_Left:
		column = std::max(left - 1, 0);
		break;
	case Qt::Key_Up:
		row = std::max(top - 1, 0);
		break;
	default:
		row = std::min(spanBottom + 1, lastRow);
		break;
	}
	clearSelection();
	const auto target = model()->index(row, column);
	auto chosen = false;
	const auto area = TableHelper::span(this, row, column);
	if (area.width() > 1 || area.height() > 1) {
		const auto start = model()->index(area.top(), area.left());
		// NoUpdate moves the current index without touching the selection, which is set separately
		// on the next line.
		selectionModel()->setCurrentIndex(start, QItemSelectionModel::NoUpdate);
		selectRangeCells(area.top(), area.left(), area.bottom(), area.right());
		chosen = true;
	} else if (const auto found = item(row, column)) {
		selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
		found->setSelected(true);
		chosen = true;
	}
	// If the target has no item and is not merged, nothing is selected and the remembered position
	// keeps its former value.
	if (chosen) {
		_keyboardRow = row;
		_keyboardColumn = column;
	}
	showToolView(true);
	return true;
}

// Selects by cell index, both corners included, and replaces what was selected before.
void TableWidget::selectRangeCells(int top, int left, int bottom, int right) {
	selectionModel()->select(
		QItemSelection(model()->index(top, left), model()->index(bottom, right)),
		QItemSelectionModel::ClearAndSelect);
}

// Returns true when the key's text went into an editor, opening one on the selected cell if
// needed. Control characters such as Backspace are neither printable nor space and are left to the
// caller.
bool TableWidget::handleTyping(QKeyEvent *e) {
	const auto text = e->text();
	if (text.isEmpty()) {
		return false;
	}
	const auto first = text.front();
	if (!first.isPrint() && !first.isSpace()) {
		return false;
	}
	// KeypadModifier is let through because digits from the numeric keypad carry it; Ctrl, Alt and
	// the like mean a shortcut.
	const auto allowed = Qt::ShiftModifier | Qt::KeypadModifier;
	if (e->modifiers() & ~allowed) {
		return false;
	}
	if (const auto editor = currentCellEditor(); editor && isEditing()) {
		auto copy = QKeyEvent(
			e->type(),
			e->key(),
			e->modifiers(),
			e->text(),
			e->isAutoRepeat(),
			e->count());
		QCoreApplication::sendEvent(editor, &copy);
		return true;
	}
	if (const auto editor = ensureCurrentCellEditor(nullptr, true)) {
		// The editor was not there when the key was pressed and has not received the event, so the
		// text is handed over directly.
		editor->setTextAtEnd(text);
		return true;
	}
	return false;
}

// Spreads tab separated text from the selected cell to the right and down, cutting off what
// exceeds the table. The texts are not written here but reported together through
// _cellContentChanges.
bool TableWidget::handlePaste() {
	const auto text = QGuiApplication::clipboard()->text();
	const auto selected = getSelectedItem();
	if (text.isEmpty() || !IsEditable(selected)) {
		return false;
	}
	clearSelection();
	const auto r0 = selected->row();
	const auto c0 = selected->column();
	auto contents = QMap<QTableWidgetItem*, QString>();
	// Empty lines take up no row, while empty fields keep their column. Pasting "a\t\tb\n\nc" at
	// (1, 1) gives a at (1, 1), an empty text at (1, 2), b at (1, 3) and c at (2, 1).
	auto lines = text.split('\n', Qt::SkipEmptyParts);
	for (auto i = 0; i != lines.size() && r0 + i < rowCount(); ++i) {
		const auto fields = lines[i].split('\t', Qt::KeepEmptyParts);
		for (auto j = 0; j != fields.size() && c0 + j < columnCount(); ++j) {
			const auto cell = item(r0 + i, c0 + j);
			// A cell that cannot be edited still uses up its field, so the fields after it stay in
			// their columns.
			if (!IsEditable(cell)) {
				continue;
			}
			cell->setSelected(true);
			// trimmed() also removes the carriage return that Windows line ends leave on the last
			// field.
			contents.insert(cell, fields[j].trimmed());
		}
	}
	if (!contents.isEmpty()) {
		_cellContentChanges.fire_copy(contents);
	}
	return true;
}

// Writes the selected items as lines of tab separated text, the form handlePaste() reads. A cut
// then reports an empty text for the cells to be cleared instead of changing them here.
void TableWidget::copyOrCut(bool cut) {
	auto items = selectedItems();
	// Row by row order is required by the loop below, which chooses the separator by comparing an
	// item's row with the previous one: a and b in row 0 and c in row 1 become "a\tb\nc".
	std::sort(items.begin(), items.end(), [](
			const QTableWidgetItem *a,
			const QTableWidgetItem *b) {
		return (a->row() < b->row())
			|| (a->row() == b->row() && a->column() < b->column());
	});
	auto text = QString();
	auto row = -1;
	for (const auto item : items) {
		if (row >= 0) {
			text += (item->row() == row) ? QChar('\t') : QChar('\n');
		}
		row = item->row();
		text += item->text();
	}
	QGuiApplication::clipboard()->setText(text);
	if (!cut) {
		return;
	}
	auto contents = QMap<QTableWidgetItem*, QString>();
	for (const auto item : items) {
		// Cells that are already empty are left out, so cutting blank cells reports no change.
		if (IsEditable(item) && !item->text().isEmpty()) {
			contents.insert(item, QString());
		}
	}
	if (!contents.isEmpty()) {
		_cellContentChanges.fire_copy(contents);
	}
}

// Watches the cell editor's key presses and turns those that leave the cell into moves of the
// table's selection. Returning false lets the editor handle the key itself.
bool TableWidget::eventFilter(QObject *object, QEvent *e) {
	const auto editor = qobject_cast<QWidget*>(object);
	if (e->type() == QEvent::KeyPress
		&& editor
		&& dynamic_cast<CellTextEditor*>(editor)) {
		const auto key = static_cast<QKeyEvent*>(e);
		const auto enter = (key->key() == Qt::Key_Return)
			|| (key->key() == Qt::Key_Enter);
		// Enter with Alt stays in the editor.
		if (enter && key->modifiers() == Qt::AltModifier) {
			return false;
		}
		const auto arrow = (key->key() == Qt::Key_Left)
			|| (key->key() == Qt::Key_Up)
			|| (key->key() == Qt::Key_Right)
			|| (key->key() == Qt::Key_Down);
		// In an editor opened by mouse the arrows move the text cursor; in one opened by typing
		// they leave the cell.
		if (arrow && _editStartedByMouse) {
			return false;
		}
		if (arrow
			|| enter
			|| key->key() == Qt::Key_Tab
			|| key->key() == Qt::Key_Backtab) {
			auto copy = QKeyEvent(
				key->type(),
				key->key(),
				key->modifiers(),
				key->text(),
				key->isAutoRepeat(),
				key->count());
			// The text is committed, the editor closed, and only then the key sent to the table,
			// where keyPressEvent() moves on from the cell. Returning true keeps the editor from
			// handling the same key too.
			commitData(editor);
			closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
			QCoreApplication::sendEvent(this, &copy);
			key->accept();
			return true;
		}
		return false;
	}
	return QTableWidget::eventFilter(object, e);
}

// Returns the editor of the selected cell, opening it unless it is already open there, or null if
// there is no editable selection or editing does not start.
CellTextEditor *TableWidget::ensureCurrentCellEditor(QEvent *event, bool focus) {
	const auto selected = getSelectedItem();
	if (!IsEditable(selected)) {
		return nullptr;
	}
	// The item was fetched before this point because clearSelection() removes what
	// getSelectedItem() looks for.
	const auto index = indexFromItem(selected);
	clearSelection();
	setCurrentItem(selected);
	if (!currentCellEditor() || !isEditing() || currentIndex() != index) {
		// Marks the edit as started from the keyboard, which makes eventFilter() treat arrows as
		// moves between cells.
		_editStartedByMouse = false;
		if (!event) {
			QAbstractItemView::edit(index, AllEditTriggers, nullptr);
		} else if (!QAbstractItemView::edit(index, AllEditTriggers, event)) {
			return nullptr;
		}
		installEditorFilter();
	}
	const auto editor = currentCellEditor();
	if (!editor) {
		return nullptr;
	}
	if (focus) {
		editor->setFocus();
	}
	updateInputMethodStatus();
	return editor;
}

CellTextEditor *TableWidget::currentCellEditor() const {
	return _delegate->currentEditor();
}

void TableWidget::closeCurrentCellEditor() {
	const auto editor = currentCellEditor();
	if (!editor) {
		return;
	}
	// The typed text is kept: the editor commits before it closes, and it
	// closes once (its end is one edit).
	if (isEditing()) {
		commitData(editor);
	}
	closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TableWidget::installEditorFilter() {
	if (!isEditing()) {
		return;
	}
	if (const auto editor = currentCellEditor()) {
		// Removing first keeps the filter installed once, however often this is called for the
		// same editor.
		uninstallEditorFilter(editor);
		editor->installEventFilter(this);
	}
}

void TableWidget::uninstallEditorFilter(QWidget *editor) {
	if (editor && dynamic_cast<CellTextEditor*>(editor)) {
		editor->removeEventFilter(this);
	}
}

// Makes the input method ask inputMethodQuery() again. Needed whenever the answers change their
// source, between the editor and the selected cell.
void TableWidget::updateInputMethodStatus() {
	updateMicroFocus();
	if (const auto method = QGuiApplication::inputMethod()) {
		method->update(Qt::ImQueryAll);
	}
}

// The filter goes before the base class disposes of the editor, and the input method is refreshed
// after it, when the queries no longer go to that editor.
void TableWidget::closeEditor(
		QWidget *editor,
		QAbstractItemDelegate::EndEditHint hint) {
	uninstallEditorFilter(editor);
	clearImePreview();
	QTableWidget::closeEditor(editor, hint);
	updateInputMethodStatus();
}

void TableWidget::clearImePreview() {
	// Returns early when there is nothing to clear, which spares a repaint on each press and each
	// closed editor.
	if (!_imePreviewActive
		&& !QModelIndex(_imePreviewIndex).isValid()
		&& _imePreviewText.isEmpty()) {
		return;
	}
	_imePreviewActive = false;
	_imePreviewIndex = QPersistentModelIndex();
	_imePreviewText.clear();
	_imePreviewAttributes.clear();
	viewport()->update();
}

bool TableWidget::isImePreviewActive() const {
	return _imePreviewActive;
}

QString TableWidget::imePreviewText() const {
	return _imePreviewText;
}

QModelIndex TableWidget::imePreviewIndex() const {
	return _imePreviewIndex;
}

// Composed text goes to an open editor if there is one. Otherwise the unfinished text is kept as a
// preview, painted by drawImePreviewEditor(), and an editor is opened only once text is committed.
void TableWidget::inputMethodEvent(QInputMethodEvent *e) {
	const auto forward = [&](QWidget *editor) {
		// The constructor takes only the preedit part, so the commit string and its replacement
		// range are copied separately.
		auto copy = QInputMethodEvent(e->preeditString(), e->attributes());
		copy.setCommitString(
			e->commitString(),
			e->replacementStart(),
			e->replacementLength());
		editor->setFocus();
		QCoreApplication::sendEvent(editor, &copy);
		e->accept();
	};
	const auto editor = currentCellEditor();
	if (!_imePreviewActive && editor && isEditing()) {
		forward(editor);
		return;
	}
	const auto selected = getSelectedItem();
	if (!IsEditable(selected)) {
		clearImePreview();
		QTableWidget::inputMethodEvent(e);
		return;
	}
	const auto index = indexFromItem(selected);
	if (!e->preeditString().isEmpty()) {
		clearSelection();
		setCurrentItem(selected);
		_imePreviewActive = index.isValid();
		_imePreviewIndex = index;
		_imePreviewText = e->preeditString();
		_imePreviewAttributes = e->attributes();
		viewport()->update();
		// The table keeps the focus while composing, so the following input method events arrive
		// here as well.
		setFocus();
		updateInputMethodStatus();
		e->accept();
		return;
	}
	if (!e->commitString().isEmpty()) {
		clearSelection();
		setCurrentItem(selected);
		// Cleared before the editor opens: ensureCurrentCellEditor() refreshes the input method,
		// and inputMethodQuery() turns to the editor only when no preview is active.
		clearImePreview();
		if (const auto opened = ensureCurrentCellEditor(nullptr, true)) {
			opened->setTextAtEnd(e->commitString());
			e->accept();
			return;
		}
	}
	// Neither preedit nor committed text was taken above, so a preview still showing means the
	// composition was cancelled.
	if (_imePreviewActive) {
		clearImePreview();
		e->accept();
	} else if (const auto open = currentCellEditor(); open && isEditing()) {
		forward(open);
	} else {
		QTableWidget::inputMethodEvent(e);
	}
}

QVariant TableWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
	const auto editor = currentCellEditor();
	if (!_imePreviewActive && editor && isEditing()) {
		const auto answer = editor->inputMethodQuery(query);
		if (query == Qt::ImCursorRectangle && answer.canConvert<QRect>()) {
			auto rect = answer.toRect();
			// The editor answers in its own coordinates, while the caller expects those of this
			// widget; the way leads through global ones.
			const auto corner = mapFromGlobal(editor->mapToGlobal(rect.topLeft()));
			rect.moveTopLeft(corner);
			return rect;
		}
		return answer;
	}
	const auto selected = getSelectedItem();
	if (!IsEditable(selected)) {
		return QTableWidget::inputMethodQuery(query);
	}
	switch (query) {
	case Qt::ImEnabled:
		// Lets composing begin on a cell that is merely selected, before any editor exists.
		return true;
	case Qt::ImCursorRectangle:
		// visualItemRect() is relative to the viewport, so its offset within the widget is added.
		return visualItemRect(selected).translated(viewport()->pos());
	// Without an editor the input method sees an empty text with the cursor at 0; the cell's own
	// text is not offered to it.
	case Qt::ImCursorPosition:
	case Qt::ImAnchorPosition:
		return 0;
	case Qt::ImSurroundingText:
	case Qt::ImCurrentSelection:
		return QString();
	default:
		break;
	}
	return QTableWidget::inputMethodQuery(query);
}

void TableWidget::drawImePreviewEditor(QPainter *painter) const {
	const auto index = QModelIndex(_imePreviewIndex);
	if (!_imePreviewActive || !index.isValid() || _imePreviewText.isEmpty()) {
		return;
	}
	using Position = TableHelper::Position;
	const auto position = TableHelper::position(this, index);
	auto r = visualRect(index);
	// Grows the frame by one pixel on each side for which TableHelper::position() does not set the
	// flag.
	r.adjust(
		position.has(Position::Left) ? 0 : -1,
		position.has(Position::Top) ? 0 : -1,
		position.has(Position::Right) ? 0 : 1,
		position.has(Position::Bottom) ? 0 : 1);
	painter->save();
	// Filled before the frame is drawn, so the frame's line lies on top where they meet.
	painter->fillRect(r.adjusted(2, 2, -2, -2), kPreviewFill);
	auto pen = QPen(st::themeColor->c, 3., Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::MiterJoin);
	painter->setPen(pen);
	painter->setBrush(Qt::NoBrush);
	painter->drawRect(r.adjusted(1, 1, -1, -1));

	const auto fontData = index.data(Qt::FontRole);
	const auto font = fontData.isValid() ? fontData.value<QFont>() : this->font();
	const auto alignData = index.data(Qt::TextAlignmentRole);
	const auto alignment = alignData.isValid()
		? Qt::Alignment(alignData.toInt())
		: Qt::Alignment(Qt::AlignLeft);
	auto layout = QTextLayout(_imePreviewText, font);
	auto option = QTextOption(alignment);
	option.setWrapMode(QTextOption::WrapAnywhere);
	layout.setTextOption(option);
	auto formats = QVector<QTextLayout::FormatRange>();
	const auto length = _imePreviewText.size();
	for (const auto &attribute : _imePreviewAttributes) {
		// Only text formats are applied; cursor and other attributes are skipped. Ranges are
		// clamped to the text: start 2 and length 5 in a text of 4 characters give a range of 2
		// characters from 2.
		if (attribute.type != QInputMethodEvent::TextFormat || attribute.length <= 0) {
			continue;
		}
		const auto format = attribute.value.value<QTextFormat>().toCharFormat();
		const auto start = std::clamp(attribute.start, 0, length);
		const auto end = std::clamp(attribute.start + attribute.length, 0, length);
		if (end > start) {
			formats.push_back({ start, end - start, format });
		}
	}
	layout.setFormats(formats);
	// Three pixels are kept free on either side, matching the offset of x below.
	const auto width = r.width() - 6;
	auto height = 0.;
	layout.beginLayout();
	while (true) {
		auto line = layout.createLine();
		if (!line.isValid()) {
			break;
		}
		// The width comes first because it decides how much text the line takes; only then is its
		// height known for placing the next one.
		line.setLineWidth(width);
		line.setPosition(QPointF(0., height));
		height += line.height();
	}
	layout.endLayout();

	const auto foreground = index.data(Qt::ForegroundRole);
	auto color = QColor(Qt::black);
	if (foreground.canConvert<QBrush>()) {
		color = foreground.value<QBrush>().color();
	} else if (foreground.canConvert<QColor>()) {
		color = foreground.value<QColor>();
	} else {
		color = palette().color(QPalette::Text);
	}
	painter->setPen(color);
	const auto innerHeight = r.height() - 6;
	const auto x = r.left() + 3.;
	// Text shorter than the room is centred vertically, whatever the alignment role says; taller
	// text starts at the top so its beginning stays in place. For a cell 46 high and text 16 high,
	// the offset is 3 + (40 - 16) / 2 = 15.
	const auto y = (height < innerHeight)
		? (r.top() + 3. + (innerHeight - height) / 2.)
		: (r.top() + 3.);
	layout.draw(painter, QPointF(x, y));
	painter->restore();
}

} // namespace Graphics::Item
