/*
 * Tracks the row under the pointer and repaints when it changes. Enter and leave events reach
 * eventFilter(), which finds the row with rowAtCursor() and passes it to setTableHoverRow(); the
 * delegate holds the current row.
 */
#include "dialogs/hover_event_table_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QCursor>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

namespace Dialog {

HoverEventTableWidget::HoverEventTableWidget(QWidget *parent)
: QTableWidget(parent)
, _delegate(std::make_unique<TableHoverRowDelegate>()) {
	setItemDelegate(_delegate.get());
	setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
	installEventFilter(this);
}

HoverEventTableWidget::~HoverEventTableWidget() {
	removeEventFilter(this);
	_delegate = nullptr;
}

// Stores the new row before repainting, so both the old and the new row are drawn with the changed
// state.
void HoverEventTableWidget::setTableHoverRow(int row) {
	if (row < 0 || row >= rowCount()) {
		row = -1;
	}
	const auto was = _delegate->hoveredRow();
	if (row == was) {
		return;
	} else if (row < 0) {
		_delegate->setHoveredRow(-1);
		viewport()->update();
		return;
	}
	_delegate->setHoveredRow(row);
	if (was >= 0 && was < rowCount()) {
		updateRow(was);
	}
	updateRow(row);
}

void HoverEventTableWidget::updateRow(int row) {
	for (auto column = 0, count = columnCount(); column != count; ++column) {
		update(model()->index(row, column));
	}
}

int HoverEventTableWidget::rowAtCursor() const {
	const auto position = mapFromGlobal(QCursor::pos());
	const auto y = position.y() - horizontalHeader()->height();
	if (rowCount() <= 0 || y < 0) {
		return -1;
	}
	// Adding the scroll value works because the constructor sets per-pixel scrolling. With rows of
	// 25, y 30 and a scroll of 40 give 70, which is row 2.
	const auto target = y + verticalScrollBar()->value();
	auto top = 0;
	for (auto row = 0, count = rowCount(); row != count; ++row) {
		const auto bottom = top + rowHeight(row);
		if (target >= top && target < bottom) {
			return row;
		}
		top = bottom;
	}
	return -1;
}

bool HoverEventTableWidget::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() == QEvent::Enter) {
		setTableHoverRow(rowAtCursor());
		// Returning true keeps the event from the table's own handling.
		return true;
	} else if (event->type() == QEvent::Leave) {
		setTableHoverRow(-1);
		return true;
	}
	return QTableWidget::eventFilter(watched, event);
}

} // namespace Dialog
